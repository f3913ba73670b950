// The ED group: cycles and reports of all 256 second bytes, rows per instruction, and the
// block instructions step by step.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

// Cycles of ED op as the tables give them; -1 for the reported ones (which cost 0).
int EdCycles(int op) {
  // Second bytes 0x00-0x3F and 0x80-0x9F do nothing, for 8 cycles.
  if (op < 0x40 || (op >= 0x80 && op < 0xA0)) return 8;
  if (op < 0x80) {
    switch (op) {
      case 0x47:
      case 0x4F:
      case 0x57:
      case 0x5F: return 9;
      case 0x67:
      case 0x6F: return 18;
      case 0x77: return -1;
      case 0x7F: return 8;
      default: break;
    }
    // For 0x40-0x7F the cost follows op & 7 (e.g. 0x52 & 7 = 2 gives 15). Every opcode with low
    // bits 7 is handled by the switch above.
    static constexpr int kColumn[8] = {12, 12, 15, 20, 8, 14, 8, 0};
    return kColumn[op & 7];
  }
  if (op >= 0xBC && op <= 0xBF) return -1;
  // 0xC0 and up cost nothing and report nothing.
  if (op >= 0xC0) return 0;
  // In 0xA0-0xBB, bit 2 set marks the second bytes that do nothing (8 cycles). The rest are block
  // instructions costing 16 on the step that ends them; 0xB0 has bit 2 clear, so 16.
  return (op & 4) ? 8 : 16;  // the block group with counts that end it at once
}

TEST(Z80GroupED, EverySecondByteCostsItsCyclesAndCountsR) {
  for (int op = 0; op < 256; ++op) {
    Rig rig;
    rig.Load({0xED, static_cast<uint8_t>(op)});
    // Counts that end a repeating block instruction at once: BC = 1, or B = 1 for IN/OUT.
    const bool portBlock = op >= 0xA0 && op < 0xC0 && (op & 2);
    // DE and HL point into RAM away from the code, and SP points at the word 0x1234 for the
    // returns to pop.
    rig.Set({.bc = static_cast<uint16_t>(portBlock ? 0x0100 : 0x0001),
             .de = 0xC100,
             .hl = 0xC000,
             .sp = 0xDFF0});
    rig.bus.ram[0xDFF0] = 0x34;
    rig.bus.ram[0xDFF1] = 0x12;
    const int cycles = rig.cpu.Step();
    const int want = EdCycles(op);
    SCOPED_TRACE(testing::Message() << "ED " << std::hex << op);
    // A reported opcode must cost 0 cycles and add exactly one report.
    EXPECT_EQ(cycles, want < 0 ? 0 : want);
    EXPECT_EQ(rig.bus.reports.size(), want < 0 ? 1u : 0u);
    // A is 0 from the Regs defaults, so LD R,A leaves R at 0.
    EXPECT_EQ(rig.cpu.RegR, op == 0x4F ? 0 : 1);  // LD R,A loads it from A = 0
    // Every opcode with low bits 5 in 0x40-0x7F returns, popping 0x1234.
    const bool retn = op >= 0x40 && op < 0x80 && (op & 7) == 5;
    // 0x43, 0x4B, ..., 0x7B carry a 16-bit address, so PC moves two bytes further.
    EXPECT_EQ(rig.cpu.RegPC, retn ? 0x1234u : kOrigin + 2u + ((op & 0xC7) == 0x43 ? 2u : 0u));
  }
}

// Reports name the opcode in decimal (0x77 is 119, 0xBC is 188) and the address as 258, which is
// 0x0102: the PC just past both bytes. No register may change, and the next step runs the NOP
// after them.
TEST(Z80GroupED, ReportsAndContinuesAfterTheTwoBytes) {
  struct Case {
    uint8_t op;
    std::string text;
  };
  for (const Case& c :
       {Case{0x77, "Unknown opcode 0xED 119"}, Case{0xBC, "Unknown ED instruction 188 at 258"},
        Case{0xBD, "Unknown ED instruction 189 at 258"}}) {
    Rig rig;
    rig.Load({0xED, c.op, 0x00});
    EXPECT_EQ(rig.cpu.Step(), 0);
    EXPECT_EQ(rig.bus.reports, std::vector<std::string>{c.text});
    EXPECT_EQ(rig.cpu.RegPC, 0x0102u);
    EXPECT_EQ(rig.Get(), Regs{});
    EXPECT_EQ(rig.cpu.Step(), 4);  // the NOP after it
  }
}

TEST(Z80GroupED, Instructions) {
  // RLD with A = 0x12 and (HL) = 0x34 gives (HL) = 0x42 and A = 0x13, which has three set bits, so
  // P is clear. RRD gives (HL) = 0x23 and A = 0x14, with even parity.
  RunRows({
      {"NEG of 0x80 overflows", {.a = 0x80}, {0xED, 0x44}, {.f = kS | kP | kN | kC}, 8},
      {"NEG of 0", {.a = 0, .f = kC}, {0xED, 0x44}, {.f = kZ | kN}, 8},
      {"NEG of 1 (an undocumented copy)",
       {.a = 1},
       {0xED, 0x7C},
       {.a = 0xFF, .f = kS | kY | kH | kX | kN | kC},
       8},
      {"RLD",
       {.a = 0x12, .f = kC, .hl = 0xC000},
       {0xED, 0x6F},
       {.a = 0x13, .f = kC},
       18,
       {{0xC000, 0x34}},
       {{0xC000, 0x42}}},
      {"RRD",
       {.a = 0x12, .hl = 0xC000},
       {0xED, 0x67},
       {.a = 0x14, .f = kP},
       18,
       {{0xC000, 0x34}},
       {{0xC000, 0x23}}},
      {"SBC HL,DE",
       {.f = kC, .de = 0x0001, .hl = 0x0002},
       {0xED, 0x52},
       {.f = kZ | kN, .hl = 0},
       15},
      {"ADC HL,SP",
       {.f = kC, .hl = 0x7FFF, .sp = 0},
       {0xED, 0x7A},
       {.f = kS | kH | kP, .hl = 0x8000},
       15},
      {"LD (nn),BC",
       {.bc = 0x1234},
       {0xED, 0x43, 0x00, 0xC0},
       {},
       20,
       {},
       {{0xC000, 0x34}, {0xC001, 0x12}}},
      {"LD HL,(nn) through ED 6B",
       {},
       {0xED, 0x6B, 0x00, 0xC0},
       {.hl = 0xBEEF},
       20,
       {{0xC000, 0xEF}, {0xC001, 0xBE}}},
      {"LD SP,(nn)",
       {},
       {0xED, 0x7B, 0x00, 0xC0},
       {.sp = 0x1234},
       20,
       {{0xC000, 0x34}, {0xC001, 0x12}}},
      {"ED 7F does nothing", {.a = 1}, {0xED, 0x7F}, {}, 8},
      {"ED 00 does nothing", {}, {0xED, 0x00}, {}, 8},
      {"ED C9 does nothing, for nothing", {}, {0xED, 0xC9}, {}, 0},
  });
}

TEST_F(Z80Test, PortInstructionsUseCAloneAndLeaveFlags) {
  bus.portValue[0x34] = 0x5A;
  // Flags 0xD7 go in, and the final check expects them back unchanged after all four instructions.
  rig_->Set({.a = 0x77, .f = 0xD7, .bc = 0x1234});
  Load({0xED, 0x78, 0xED, 0x70, 0xED, 0x71, 0xED, 0x59});  // IN A,(C); IN (C); OUT (C),0;
                                                           // OUT (C),E
  cpu.RegDE = 0x00E5;
  EXPECT_EQ(Step(), 12);
  EXPECT_EQ(cpu.RegA, 0x5A);
  EXPECT_EQ(Step(), 12);
  EXPECT_EQ(Step(), 12);
  EXPECT_EQ(Step(), 12);
  EXPECT_EQ(bus.portReads, (std::vector<uint8_t>{0x34, 0x34}));
  EXPECT_EQ(bus.portWrites, (std::vector<std::pair<uint8_t, uint8_t>>{{0x34, 0}, {0x34, 0xE5}}));
  EXPECT_EQ(rig_->Get(), (Regs{.a = 0x5A, .f = 0xD7, .bc = 0x1234, .de = 0x00E5}));
}

TEST_F(Z80Test, InterruptModesRetnAndTheIRegister) {
  const std::vector<std::pair<uint8_t, uint8_t>> modes = {
      {0x46, 0}, {0x4E, 0}, {0x56, 1}, {0x5E, 2}, {0x66, 0}, {0x6E, 0}, {0x76, 1}, {0x7E, 2}};
  for (const auto& [op, mode] : modes) {
    // Mode 3 is preset each time, so every IM opcode has to write the mode itself.
    cpu.InterruptMode = 3;
    Load({0xED, op});
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(cpu.InterruptMode, mode) << int{op};
  }
  for (const uint8_t op : {0x45, 0x4D}) {  // RETN, RETI
    // Iff1 starts clear and Iff2 set, so Iff1 ending true shows it was restored from Iff2.
    cpu.Iff1 = false;
    cpu.Iff2 = true;
    cpu.RegSP = 0xDFEE;
    bus.ram[0xDFEE] = 0x00;
    bus.ram[0xDFEF] = 0x30;
    Load({0xED, op});
    EXPECT_EQ(Step(), 14);
    EXPECT_TRUE(cpu.Iff1);
    EXPECT_EQ(cpu.RegPC, 0x3000u);
  }
  cpu.RegA = 0x9C;
  Load({0xED, 0x47});  // LD I,A
  EXPECT_EQ(Step(), 9);
  EXPECT_EQ(cpu.RegI, 0x9C);
}

// ---- Block instructions ----

struct BlockStep {
  // Cycles returned by Step, PC afterwards, and F packed.
  int cycles;
  uint32_t pc;
  uint8_t f;
};

// One Step per entry. A repeating instruction that continues leaves PC on its own ED byte, so each
// entry is one iteration.
void ExpectSteps(Rig& rig, const std::vector<BlockStep>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i + 1);
    EXPECT_EQ(rig.cpu.Step(), steps[i].cycles);
    EXPECT_EQ(rig.cpu.RegPC, steps[i].pc);
    EXPECT_EQ(rig.cpu.PackFlags(), steps[i].f);
  }
}

TEST(Z80Blocks, LdirRepeatsOnItsOwnEdByteUntilBcRunsOut) {
  Rig rig;
  rig.Load({0xED, 0xB0});
  rig.Set({.f = kS | kZ | kC, .bc = 3, .de = 0xC100, .hl = 0xC000});
  // Y copies bit 1 and X bit 3 of the byte plus A. 0x11 sets neither, 0x22 sets Y and 0x08 sets X.
  // P stays set while BC is not yet 0 after its decrement.
  rig.bus.ram[0xC000] = 0x11;
  rig.bus.ram[0xC001] = 0x22;
  rig.bus.ram[0xC002] = 0x08;
  // S, Z and C stay; X and Y follow the byte plus A (here 0).
  ExpectSteps(rig, {{21, kOrigin, kS | kZ | kP | kC},
                    {21, kOrigin, kS | kZ | kY | kP | kC},
                    {16, kOrigin + 2, kS | kZ | kX | kC}});
  EXPECT_EQ(rig.Get(), (Regs{.f = kS | kZ | kX | kC, .bc = 0, .de = 0xC103, .hl = 0xC003}));
  EXPECT_EQ(rig.bus.ram[0xC100] << 16 | rig.bus.ram[0xC101] << 8 | rig.bus.ram[0xC102], 0x112208);
}

// BC = 1 ends after a single 16-cycle step with P clear. BC = 0 wraps to 0xFFFF, giving 65536
// iterations.
TEST(Z80Blocks, LdirWithBcOneStopsAtOnceAndWithZeroRunsAllOfMemory) {
  Rig one;
  one.Load({0xED, 0xB0});
  one.Set({.bc = 1, .de = 0xC100, .hl = 0xC000});
  ExpectSteps(one, {{16, kOrigin + 2, 0}});

  Rig all;
  all.Load({0xED, 0xB0});
  // DE equals HL, so each byte is copied onto itself and the code at 0x0100 survives the pass over
  // all of memory.
  all.Set({.bc = 0, .de = 0x8000, .hl = 0x8000});
  int steps = 0;
  int cycles = 0;
  do {
    cycles += all.cpu.Step();
    ++steps;
  } while (all.cpu.RegPC == kOrigin && steps < 70000);
  EXPECT_EQ(steps, 65536);
  EXPECT_EQ(cycles, 65535 * 21 + 16);
  EXPECT_EQ(all.cpu.GetBC(), 0);
}

TEST(Z80Blocks, TransferFlagsComeFromTheCopiedBytePlusA) {
  struct Case {
    uint8_t op, a, byte;
    uint8_t f;
  };
  // H and N set before must come out clear. The LDDR case stops after one of its two steps, with
  // BC = 1, so P is set.
  for (const Case& c : {Case{0xA0, 0x00, 0x0A, kY | kX | kP},  // LDI: bits 3 and 1
                        Case{0xA0, 0x00, 0x20, kP},            // bit 5 of the byte: no Y
                        Case{0xA8, 0x01, 0x01, kY | kP},       // LDD: 1 + 1 = 2
                        Case{0xB8, 0x04, 0x04, kX | kP}}) {    // LDDR, one step of two
    Rig rig;
    rig.Load({0xED, c.op});
    rig.Set({.a = c.a, .f = kH | kN, .bc = 2, .de = 0xC100, .hl = 0xC000});
    rig.bus.ram[0xC000] = c.byte;
    rig.cpu.Step();
    EXPECT_EQ(rig.cpu.PackFlags(), c.f) << std::hex << int{c.op} << " " << int{c.byte};
    EXPECT_EQ(rig.bus.ram[0xC100], c.byte);
    EXPECT_EQ(rig.cpu.RegHL, c.op == 0xA0 ? 0xC001 : 0xBFFF);
  }
}

TEST(Z80Blocks, CpirStopsAtTheMatchAndKeepsCarry) {
  Rig rig;
  rig.Load({0xED, 0xB1});
  rig.Set({.a = 0x33, .f = kC, .bc = 10, .hl = 0xC000});
  rig.bus.ram[0xC000] = 0x11;
  rig.bus.ram[0xC001] = 0x33;
  // Y and X copy the compared byte (0x11, then 0x33); the carry set before stays.
  ExpectSteps(rig, {{21, kOrigin, kP | kN | kC}, {16, kOrigin + 2, kZ | kY | kP | kN | kC}});
  // Two bytes were compared, so HL has moved past the match and BC went from 10 to 8.
  EXPECT_EQ(rig.cpu.RegHL, 0xC002);
  EXPECT_EQ(rig.cpu.GetBC(), 8);
}

TEST(Z80Blocks, CompareSetsPvWhileBcIsLeft) {
  for (const auto& [bc, pv] : {std::pair{1, false}, std::pair{2, true}}) {
    Rig rig;
    rig.Load({0xED, 0xA1});  // CPI
    // RAM at 0xC000 is zero, so A = 0 matches and Z is set. P shows whether BC is nonzero after
    // its decrement.
    rig.Set({.a = 0x00, .bc = static_cast<uint16_t>(bc), .hl = 0xC000});
    EXPECT_EQ(rig.cpu.Step(), 16);
    EXPECT_EQ((rig.cpu.PackFlags() & kP) != 0, pv);
    EXPECT_TRUE(rig.cpu.PackFlags() & kZ);
  }
  Rig down;
  down.Load({0xED, 0xB9});  // CPDR runs out without a match
  down.Set({.a = 0x01, .bc = 2, .hl = 0xC001});
  // A = 1 never matches the zero bytes, so both steps run and HL moves down from 0xC001 to 0xBFFF.
  ExpectSteps(down, {{21, kOrigin, kP | kN}, {16, kOrigin + 2, kN}});
  EXPECT_EQ(down.cpu.RegHL, 0xBFFF);
}

TEST(Z80Blocks, InputAndOutputCountBAndSetZ) {
  struct Case {
    const char* name;
    uint8_t op;
    uint8_t b;
    std::vector<BlockStep> steps;
    uint8_t bAfter;
  };
  // Z is set when B reaches 0. OUTI with B = 0 wraps B to 0xFF and leaves Z clear.
  const std::vector<Case> cases = {
      {"INI with B = 1", 0xA2, 1, {{16, kOrigin + 2, kZ | kN}}, 0},
      {"INI with B = 2", 0xA2, 2, {{16, kOrigin + 2, kN}}, 1},
      {"OUTI with B = 1", 0xA3, 1, {{16, kOrigin + 2, kZ | kN}}, 0},
      {"OUTI with B = 0", 0xA3, 0, {{16, kOrigin + 2, kN}}, 0xFF},
      {"INIR sets Z on every step",
       0xB2,
       2,
       {{21, kOrigin, kZ | kN}, {16, kOrigin + 2, kZ | kN}},
       0},
      {"OTDR sets Z on every step",
       0xBB,
       2,
       {{21, kOrigin, kZ | kN}, {16, kOrigin + 2, kZ | kN}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.Load({0xED, c.op});
    rig.Set({.bc = static_cast<uint16_t>(c.b << 8 | 0xBE), .hl = 0xC000});
    rig.bus.portValue[0xBE] = 0x5A;
    rig.bus.ram[0xC000] = 0x77;
    rig.bus.ram[0xBFFF] = 0x66;
    ExpectSteps(rig, c.steps);
    EXPECT_EQ(rig.cpu.RegB, c.bAfter);
    EXPECT_EQ(rig.cpu.RegC, 0xBE);
    // Bit 0 of the second byte clear means input; bit 3 set means HL counts down.
    const bool input = (c.op & 1) == 0;
    const bool down = c.op & 0x08;
    const size_t count = c.steps.size();
    EXPECT_EQ(rig.cpu.RegHL, static_cast<uint16_t>(down ? 0xC000 - count : 0xC000 + count));
    if (input) {
      // The first input lands at 0xC000. Each step reads port 0xBE once.
      EXPECT_EQ(rig.bus.ram[0xC000], 0x5A);
      EXPECT_EQ(rig.bus.portReads, std::vector<uint8_t>(count, 0xBE));
    } else {
      // The first output takes the byte at 0xC000. Each step writes once.
      EXPECT_EQ(rig.bus.portWrites.front(), (std::pair<uint8_t, uint8_t>{0xBE, 0x77}));
      EXPECT_EQ(rig.bus.portWrites.size(), count);
    }
  }
}

}  // namespace
}  // namespace sms::test
