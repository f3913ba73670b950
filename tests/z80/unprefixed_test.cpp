// Unprefixed instructions: cycle counts of all of them, rows per family, HALT, and the run
// loop's steps around an instruction (interrupt acceptance, RunLine).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

// The cycle summary of the unprefixed opcodes: {taken, not taken} (equal when unconditional).
std::map<int, std::pair<int, int>> SummaryTable() {
  // Each list holds hex opcodes separated by spaces, with a dash joining the ends of a range; gaps
  // such as 46 and 4E in the 4-cycle row are the (HL) forms listed under 7.
  const std::vector<std::pair<int, std::string>> fixed = {
      {4,
       "00 04 05 07 08 0C 0D 0F 14 15 17 1C 1D 1F 24 25 27 2C 2D 2F 37 3C 3D 3F 40-45 47-4D "
       "4F-55 57-5D 5F-65 67-6D 6F 76 78-7D 7F 80-85 87-8D 8F-95 97-9D 9F-A5 A7-AD AF-B5 "
       "B7-BD BF D9 E9 EB F3 FB"},
      {6, "03 0B 13 1B 23 2B 33 3B F9"},
      {7,
       "02 06 0A 0E 12 16 1A 1E 26 2E 3E 46 4E 56 5E 66 6E 70-75 77 7E 86 8E 96 9E A6 AE B6 "
       "BE C6 CE D6 DE E6 EE F6 FE"},
      {10, "01 11 21 31 36 C1 C3 C9 D1 E1 F1 C2 CA D2 DA E2 EA F2 FA"},
      {11, "09 19 29 34 35 39 C5 D5 E5 F5 C7 CF D7 DF E7 EF F7 FF D3 DB"},
      {12, "18"},
      {13, "32 3A"},
      {16, "22 2A"},
      {17, "CD"},
      {19, "E3"},
  };
  // Each conditional opcode maps to {taken, not taken}: JR cc 12 or 7, DJNZ 13 or 8, RET cc 11 or
  // 5, CALL cc 17 or 10. JP cc sits in the fixed rows at 10 either way.
  const std::vector<std::pair<std::pair<int, int>, std::string>> conditional = {
      {{12, 7}, "20 28 30 38"},
      {{13, 8}, "10"},
      {{11, 5}, "C0 C8 D0 D8 E0 E8 F0 F8"},
      {{17, 10}, "C4 CC D4 DC E4 EC F4 FC"},
  };
  std::map<int, std::pair<int, int>> table;
  for (const auto& [cycles, list] : fixed) {
    // emplace fails on a key already present, so this check catches an opcode listed twice across
    // rows.
    for (int op : Opcodes(list)) EXPECT_TRUE(table.emplace(op, std::pair{cycles, cycles}).second);
  }
  for (const auto& [cycles, list] : conditional) {
    for (int op : Opcodes(list)) EXPECT_TRUE(table.emplace(op, cycles).second);
  }
  return table;
}

TEST(Z80Unprefixed, EveryOpcodeTakesTheCyclesOfTheSummaryTables) {
  const auto table = SummaryTable();
  // 252 is 256 less the four prefix bytes CB, DD, ED and FD.
  ASSERT_EQ(table.size(), 252u);  // all but the four prefixes
  for (const auto& [op, cycles] : table) {
    // F = 0x00 makes NZ, NC, PO and P true; F = 0xFF the other four. B = 2 or 1 makes DJNZ
    // jump or fall through.
    for (const bool flagsSet : {false, true}) {
      Rig rig;
      // Two zero operand bytes follow the opcode, enough for any three-byte form.
      rig.Load({static_cast<uint8_t>(op), 0x00, 0x00});
      rig.cpu.UnpackFlags(flagsSet ? 0xFF : 0x00);
      rig.cpu.RegB = flagsSet ? 2 : 1;
      // The condition number sits in bits 3 to 5. From C0 to FF it runs 0 to 7 (NZ, Z, NC, C, PO,
      // PE, P, M); JR cc from 20 to 38 has 4 to 7 there, so 4 is subtracted to reach NZ to C. Odd
      // numbers test a set flag: 0x28 gives 5 - 4 = 1, taken with F = 0xFF, and 0xE2 gives 4,
      // taken with F = 0x00. Unconditional opcodes have equal counts, so the value does not matter
      // for them.
      const int code = op < 0x40 ? ((op >> 3) & 7) - 4 : (op >> 3) & 7;
      // DJNZ ignores F: B = 2 decrements to 1 and jumps, and B = 1 reaches 0 and falls through, so
      // it is taken exactly when flagsSet.
      const bool taken = op == 0x10 ? flagsSet : ((code & 1) != 0) == flagsSet;
      EXPECT_EQ(rig.cpu.Step(), taken ? cycles.first : cycles.second)
          << std::hex << "opcode " << op << (flagsSet ? " with F=FF" : " with F=00");
      // No unprefixed opcode adds to R in this model.
      EXPECT_EQ(rig.cpu.RegR, 0) << std::hex << "opcode " << op << " changed R";
    }
  }
}

TEST(Z80Unprefixed, Loads) {
  // LD (nn),HL with HL 0xBEEF writes 0xEF at nn and 0xBE at nn+1. LD H,(HL) with HL 0xC012 reads
  // 0xAB through the old HL, giving 0xAB12, and LD (HL),H stores 0xC0. EX AF,AF' brings in the
  // zero alternate set.
  RunRows({
      {"LD BC,nn", {}, {0x01, 0x34, 0x12}, {.bc = 0x1234}, 10},
      {"LD SP,nn", {}, {0x31, 0x00, 0xF0}, {.sp = 0xF000}, 10},
      {"LD (BC),A", {.a = 0x5A, .bc = 0xC000}, {0x02}, {}, 7, {}, {{0xC000, 0x5A}}},
      {"LD A,(DE)", {.de = 0xC001}, {0x1A}, {.a = 0x77}, 7, {{0xC001, 0x77}}},
      {"LD (nn),HL stores L first",
       {.hl = 0xBEEF},
       {0x22, 0x00, 0xC0},
       {},
       16,
       {},
       {{0xC000, 0xEF}, {0xC001, 0xBE}}},
      {"LD HL,(nn) takes L from nn",
       {},
       {0x2A, 0x00, 0xC0},
       {.hl = 0x1234},
       16,
       {{0xC000, 0x34}, {0xC001, 0x12}}},
      {"LD (nn),A", {.a = 0x99}, {0x32, 0x10, 0xC0}, {}, 13, {}, {{0xC010, 0x99}}},
      {"LD A,(nn)", {}, {0x3A, 0x10, 0xC0}, {.a = 0x42}, 13, {{0xC010, 0x42}}},
      {"LD E,n changes only E", {.de = 0x1234}, {0x1E, 0xFF}, {.de = 0x12FF}, 7},
      {"LD D,E", {.de = 0x1234}, {0x53}, {.de = 0x3434}, 4},
      {"LD L,B", {.bc = 0x9900, .hl = 0x1234}, {0x68}, {.hl = 0x1299}, 4},
      {"LD A,A changes nothing", {.a = 5, .f = 0xFF}, {0x7F}, {}, 4},
      {"LD H,(HL) reads before it replaces H",
       {.hl = 0xC012},
       {0x66},
       {.hl = 0xAB12},
       7,
       {{0xC012, 0xAB}}},
      {"LD (HL),H stores the high byte of its own address",
       {.hl = 0xC012},
       {0x74},
       {},
       7,
       {},
       {{0xC012, 0xC0}}},
      {"LD (HL),n", {.hl = 0xC000}, {0x36, 0x5A}, {}, 10, {}, {{0xC000, 0x5A}}},
      {"EX AF,AF' with a zero alternate set", {.a = 0x12, .f = 0xFF}, {0x08}, {.a = 0, .f = 0}, 4},
  });
}

TEST(Z80Unprefixed, ArithmeticOnRegistersAndPairs) {
  // ADD HL,DE: 0x0FFF + 1 = 0x1000 carries out of bit 11, setting H, clearing N and keeping S, Z
  // and P/V; Y and X follow the new high byte, clear for 0x10 and set for ADD HL,SP's 0x38. INC
  // (HL) of 0x7F gives 0x80, a signed overflow, so P/V with S and H. CP 0x28 from 0 borrows,
  // setting C and H, and the result 0xD8 sets S, while Y and X come from the operand 0x28, not the
  // result.
  RunRows({
      {"INC BC wraps and keeps flags", {.f = kZ, .bc = 0xFFFF}, {0x03}, {.bc = 0}, 6},
      {"DEC SP wraps", {.sp = 0}, {0x3B}, {.sp = 0xFFFF}, 6},
      {"ADD HL,HL carries out of bit 15", {.hl = 0x8000}, {0x29}, {.f = kC, .hl = 0}, 11},
      {"ADD HL,DE keeps S Z P/V",
       {.f = kS | kZ | kP | kN, .de = 0x0001, .hl = 0x0FFF},
       {0x19},
       {.f = kS | kZ | kH | kP, .hl = 0x1000},
       11},
      {"ADD HL,SP", {.hl = 0x1000, .sp = 0x2800}, {0x39}, {.f = kY | kX, .hl = 0x3800}, 11},
      {"INC B of FF sets Z", {.bc = 0xFF00}, {0x04}, {.f = kZ | kH, .bc = 0x0000}, 4},
      {"DEC C keeps carry", {.f = kC, .bc = 0x0001}, {0x0D}, {.f = kZ | kN | kC, .bc = 0}, 4},
      {"INC L changes only L", {.hl = 0x12FF}, {0x2C}, {.f = kZ | kH, .hl = 0x1200}, 4},
      {"DEC D", {.de = 0x0012}, {0x15}, {.f = kS | kY | kH | kX | kN, .de = 0xFF12}, 4},
      {"INC (HL)",
       {.hl = 0xC000},
       {0x34},
       {.f = kS | kH | kP},
       11,
       {{0xC000, 0x7F}},
       {{0xC000, 0x80}}},
      {"DEC (HL)", {.hl = 0xC000}, {0x35}, {.f = kZ | kN}, 11, {{0xC000, 0x01}}, {{0xC000, 0}}},
      {"ADD A,(HL)", {.a = 0x10, .hl = 0xC000}, {0x86}, {.a = 0x30, .f = kY}, 7, {{0xC000, 0x20}}},
      {"ADC A,E", {.a = 0x0F, .f = kC, .de = 0x0000}, {0x8B}, {.a = 0x10, .f = kH}, 4},
      {"SUB A", {.a = 0x42, .f = kC}, {0x97}, {.a = 0, .f = kZ | kN}, 4},
      {"SBC A,A with carry clear", {.a = 0x42}, {0x9F}, {.a = 0, .f = kZ | kN}, 4},
      {"AND A keeps A, sets H", {.a = 0x81, .f = kC}, {0xA7}, {.f = kS | kH | kP}, 4},
      {"XOR A", {.a = 0x42, .f = kC}, {0xAF}, {.a = 0, .f = kZ | kP}, 4},
      {"OR H", {.a = 0x01, .hl = 0x8000}, {0xB4}, {.a = 0x81, .f = kS | kP}, 4},
      {"CP A sets Z", {.a = 0x42}, {0xBF}, {.f = kZ | kN}, 4},
      {"CP n copies the operand's bits",
       {.a = 0x00},
       {0xFE, 0x28},
       {.f = kS | kY | kH | kX | kN | kC},
       7},
      {"SUB n", {.a = 0x80}, {0xD6, 0x01}, {.a = 0x7F, .f = kY | kH | kX | kP | kN}, 7},
  });
}

TEST(Z80Unprefixed, RelativeJumps) {
  // Displacements are signed and added to the address after the two-byte instruction: 0xFE (-2)
  // lands on kOrigin, 0x10 on kOrigin + 0x12, and 0x80 (-128) on kOrigin + 2 - 128. JR NC with F =
  // kZ is taken because only carry is tested, and DJNZ with B = 0 wraps B to 0xFF and jumps.
  RunRows({
      {"JR -2 jumps to its own first byte", {}, {0x18, 0xFE}, {.pc = kOrigin}, 12},
      {"JR forward from the next instruction", {}, {0x18, 0x10}, {.pc = kOrigin + 0x12}, 12},
      {"JR Z not taken skips the displacement", {.f = 0}, {0x28, 0x05}, {}, 7},
      {"JR Z taken", {.f = kZ}, {0x28, 0x05}, {.pc = kOrigin + 7}, 12},
      {"JR NZ taken", {.f = 0}, {0x20, 0x80}, {.pc = kOrigin + 2 - 128}, 12},
      {"JR NC taken", {.f = kZ}, {0x30, 0xFE}, {.pc = kOrigin}, 12},
      {"JR C not taken", {.f = kZ}, {0x38, 0xFE}, {}, 7},
      {"DJNZ with B = 1 falls through", {.bc = 0x0100}, {0x10, 0xFE}, {.bc = 0}, 8},
      {"DJNZ with B = 0 jumps and keeps Z",
       {.f = kZ},
       {0x10, 0xFE},
       {.bc = 0xFF00, .pc = kOrigin},
       13},
  });
}

TEST(Z80Unprefixed, ControlFlowAndStack) {
  // With SP at 0xDFF0 and the code at kOrigin 0x0100, as the pushed bytes show, CALL pushes 0x0103
  // low byte first at 0xDFEE and RST 38h pushes 0x0101. PUSH AF with Z and C packs F as 0x41. EX
  // (SP),HL swaps HL with the word at 0xDFF0 and leaves SP where it was.
  RunRows({
      {"CALL nn pushes the address after it",
       {},
       {0xCD, 0x00, 0x20},
       {.sp = 0xDFEE, .pc = 0x2000},
       17,
       {},
       {{0xDFEE, 0x03}, {0xDFEF, 0x01}}},
      {"RET",
       {.sp = 0xDFEE},
       {0xC9},
       {.sp = 0xDFF0, .pc = 0x1003},
       10,
       {{0xDFEE, 0x03}, {0xDFEF, 0x10}}},
      {"RST 38h pushes the next address",
       {},
       {0xFF},
       {.sp = 0xDFEE, .pc = 0x0038},
       11,
       {},
       {{0xDFEE, 0x01}, {0xDFEF, 0x01}}},
      {"RET NZ with Z set pops nothing", {.f = kZ}, {0xC0}, {}, 5},
      {"RET Z taken",
       {.f = kZ, .sp = 0xDFEE},
       {0xC8},
       {.sp = 0xDFF0, .pc = 0x1234},
       11,
       {{0xDFEE, 0x34}, {0xDFEF, 0x12}}},
      {"CALL C not taken skips the operand", {}, {0xDC, 0x00, 0x20}, {}, 10},
      {"CALL M taken", {.f = kS}, {0xFC, 0x00, 0x20}, {.sp = 0xDFEE, .pc = 0x2000}, 17},
      {"JP PE follows P/V", {.f = kP}, {0xEA, 0x34, 0x12}, {.pc = 0x1234}, 10},
      {"JP PO not taken", {.f = kP}, {0xE2, 0x34, 0x12}, {}, 10},
      {"JP M not taken", {.f = kP}, {0xFA, 0x34, 0x12}, {}, 10},
      {"JP P follows S", {.f = kZ | kC}, {0xF2, 0x34, 0x12}, {.pc = 0x1234}, 10},
      {"JP nn", {}, {0xC3, 0x34, 0x12}, {.pc = 0x1234}, 10},
      {"JP (HL)", {.hl = 0x4321}, {0xE9}, {.pc = 0x4321}, 4},
      {"PUSH AF packs the flags",
       {.a = 0x5A, .f = kZ | kC},
       {0xF5},
       {.sp = 0xDFEE},
       11,
       {},
       {{0xDFEE, 0x41}, {0xDFEF, 0x5A}}},
      {"POP BC",
       {.sp = 0xDFEE},
       {0xC1},
       {.bc = 0x1234, .sp = 0xDFF0},
       10,
       {{0xDFEE, 0x34}, {0xDFEF, 0x12}}},
      {"EX (SP),HL",
       {.hl = 0x1234},
       {0xE3},
       {.hl = 0xBEEF},
       19,
       {{0xDFF0, 0xEF}, {0xDFF1, 0xBE}},
       {{0xDFF0, 0x34}, {0xDFF1, 0x12}}},
      {"EX DE,HL", {.de = 0x1111, .hl = 0x2222}, {0xEB}, {.de = 0x2222, .hl = 0x1111}, 4},
      {"LD SP,HL", {.hl = 0x1234}, {0xF9}, {.sp = 0x1234}, 6},
  });
}

TEST_F(Z80Test, CallAndReturnFromAnyAddress) {
  // CALL from 0x1000 pushes 0x1003 at 0xDFEE; RET pops it and puts SP back at 0xDFF0.
  Load({0xCD, 0x00, 0x20}, 0x1000);  // CALL 0x2000
  bus.ram[0x2000] = 0xC9;            // RET
  EXPECT_EQ(Step(), 17);
  EXPECT_EQ(bus.ram[0xDFEE] | bus.ram[0xDFEF] << 8, 0x1003);
  EXPECT_EQ(Step(), 10);
  EXPECT_EQ(cpu.RegPC, 0x1003u);
  EXPECT_EQ(cpu.RegSP, 0xDFF0);
}

TEST_F(Z80Test, RelativeJumpMasksTheTargetToSixteenBits) {
  // From 0xFFF0 the next address, 0xFFF2, plus 0x7F is 0x10071, which wraps to 0x0071.
  Load({0x18, 0x7F}, 0xFFF0);
  EXPECT_EQ(Step(), 12);
  EXPECT_EQ(cpu.RegPC, 0x0071u);
}

TEST_F(Z80Test, PortInstructionsUseTheImmediatePortAndLeaveFlags) {
  bus.portValue[0xDC] = 0xEF;
  // F is set to 0xD7 beforehand so both port instructions must leave it as it was.
  cpu.UnpackFlags(0xD7);
  cpu.RegA = 0x12;
  Load({0xDB, 0xDC, 0xD3, 0xBE});  // IN A,(0xDC); OUT (0xBE),A
  EXPECT_EQ(Step(), 11);
  EXPECT_EQ(cpu.RegA, 0xEF);
  EXPECT_EQ(cpu.PackFlags(), 0xD7);
  EXPECT_EQ(bus.portReads, std::vector<uint8_t>{0xDC});
  // OUT sends A, which now holds the 0xEF that IN just read, to the operand byte's port.
  EXPECT_EQ(Step(), 11);
  EXPECT_EQ(bus.portWrites, (std::vector<std::pair<uint8_t, uint8_t>>{{0xBE, 0xEF}}));
}

TEST_F(Z80Test, HaltRepeatsOnItselfFourCyclesAtATime) {
  Load({0x76});
  int cycles = 0;
  // HALT keeps PC on itself and costs 4 cycles per step, so 57 steps fill one 228-cycle line.
  for (int i = 0; i < 57; ++i) cycles += Step();
  EXPECT_EQ(cycles, 228);
  EXPECT_EQ(cpu.RegPC, kOrigin);
  EXPECT_TRUE(cpu.Halted);
}

// IterationTop's interrupt acceptance with the request raised.
TEST(Z80Interrupts, AcceptanceByModeAndState) {
  struct Case {
    const char* name;
    bool halted, iff1;
    uint8_t mode;
    uint16_t sp;
    uint32_t pcOut;
    uint16_t spOut;
    int cyclesAdded;
  };
  // PC 0x1234 is where the CPU resumes, which is the HALT itself when halted, so leaving it gives
  // 0x1235. IM 0 and IM 1 push and enter 0x0038 for 13 cycles, IM 2 here only clears the
  // flip-flops, and with interrupts off a halted CPU still leaves the HALT but pushes nothing.
  const std::vector<Case> cases = {
      {"IM 1 pushes PC and enters 0x38", false, true, 1, 0xDFF0, 0x0038, 0xDFEE, 13},
      {"IM 0 behaves as IM 1", false, true, 0, 0xDFF0, 0x0038, 0xDFEE, 13},
      {"IM 2 only clears the flip-flops", false, true, 2, 0xDFF0, 0x1234, 0xDFF0, 0},
      {"disabled: nothing", false, false, 1, 0xDFF0, 0x1234, 0xDFF0, 0},
      {"disabled but halted: leaves the HALT", true, false, 1, 0xDFF0, 0x1235, 0xDFF0, 0},
      {"halted and enabled: pushes the address after the HALT", true, true, 1, 0xDFF0, 0x0038,
       0xDFEE, 13},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.cpu.RegPC = 0x1234;
    rig.cpu.Halted = c.halted;
    rig.cpu.Iff1 = rig.cpu.Iff2 = c.iff1;
    rig.cpu.InterruptMode = c.mode;
    rig.cpu.RegSP = c.sp;
    rig.bus.irq = true;
    // The start value is arbitrary; only the 13 cycles an accepted call adds are checked against
    // it.
    int32_t counter = -100;
    rig.cpu.IterationTop(counter);
    EXPECT_EQ(rig.cpu.RegPC, c.pcOut) << c.name;
    EXPECT_EQ(rig.cpu.RegSP, c.spOut) << c.name;
    EXPECT_EQ(counter, -100 + c.cyclesAdded) << c.name;
    // Every case, disabled ones included, ends with HALT cleared and both flip-flops clear.
    EXPECT_FALSE(rig.cpu.Halted) << c.name;
    EXPECT_FALSE(rig.cpu.Iff1 || rig.cpu.Iff2) << c.name;
    if (c.cyclesAdded) {
      const uint16_t pushed = c.halted ? 0x1235 : 0x1234;
      EXPECT_EQ(rig.bus.ram[0xDFEE] | rig.bus.ram[0xDFEF] << 8, pushed) << c.name;
    }
  }
}

TEST_F(Z80Test, InterruptPushWrapsTheStackLowByteFirst) {
  // With SP at 0x0001 the push wraps: PC's low byte goes to 0xFFFF first, then the high byte to
  // 0x0000, and SP ends at 0xFFFF.
  cpu.RegSP = 0x0001;
  cpu.RegPC = 0x1234;
  cpu.Iff1 = cpu.Iff2 = true;
  cpu.InterruptMode = 1;
  bus.irq = true;
  int32_t counter = 0;
  cpu.IterationTop(counter);
  EXPECT_EQ(cpu.RegSP, 0xFFFF);
  EXPECT_EQ(bus.memoryWrites,
            (std::vector<std::pair<uint32_t, uint8_t>>{{0xFFFF, 0x34}, {0x0000, 0x12}}));
}

TEST_F(Z80Test, EiTakesEffectBeforeTheNextInstruction) {
  Load({0xFB, 0x00});  // EI; NOP
  cpu.InterruptMode = 1;
  bus.irq = true;
  int32_t counter = -228;
  cpu.IterationTop(counter);  // interrupts are still disabled here
  EXPECT_EQ(cpu.RegPC, kOrigin);
  counter += Step();
  // After EI's 4 cycles the next top accepts, pushing kOrigin + 1, the NOP's address, and adding
  // 13.
  cpu.IterationTop(counter);
  EXPECT_EQ(cpu.RegPC, 0x0038u);
  EXPECT_EQ(bus.ram[0xDFEE] | bus.ram[0xDFEF] << 8, kOrigin + 1);
  EXPECT_EQ(counter, -228 + 4 + 13);
}

TEST_F(Z80Test, DiThenHaltStillEndsOnARequestWithoutACall) {
  Load({0xF3, 0x76, 0x00});  // DI; HALT; NOP
  // The third step repeats the HALT, so PC stays on it; a request with interrupts off then moves
  // PC past the HALT with no push and no cycles.
  Step();
  Step();
  Step();
  EXPECT_EQ(cpu.RegPC, kOrigin + 1);
  bus.irq = true;
  int32_t counter = 0;
  cpu.IterationTop(counter);
  EXPECT_EQ(cpu.RegPC, kOrigin + 2);
  EXPECT_EQ(cpu.RegSP, 0xDFF0);
  EXPECT_EQ(counter, 0);
}

TEST_F(Z80Test, RunLineStopsOnceTheCounterReachesZeroAndCarriesTheExcess) {
  Load(std::vector<uint8_t>(16, 0x00));  // NOPs
  int32_t counter = -10;                 // -6, -2, +2
  // RunLine runs instructions until the counter is zero or above: three NOPs take it from -10 to
  // +2, and the 2 left over stays in the counter for the next line.
  cpu.RunLine(counter);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(cpu.RegPC, kOrigin + 3);
  // Always at least one instruction, even with the counter already at zero.
  counter = 0;
  cpu.RunLine(counter);
  EXPECT_EQ(counter, 4);
  EXPECT_EQ(cpu.RegPC, kOrigin + 4);
}

TEST_F(Z80Test, RunLineRunsTheIterationTopAfterTheLastInstruction) {
  Load({0xFB, 0x00, 0x00});  // EI; NOP; NOP
  cpu.InterruptMode = 1;
  bus.irq = true;
  int32_t counter = -1;  // the EI alone closes the line
  // EI takes the counter from -1 to 3, which ends the line, yet the top that follows still runs,
  // sees interrupts on with a request up, and calls 0x0038 for 13 more cycles.
  cpu.RunLine(counter);
  EXPECT_EQ(cpu.RegPC, 0x0038u);
  EXPECT_EQ(counter, -1 + 4 + 13);
}

}  // namespace
}  // namespace sms::test
