// DD/FD (IX/IY) and DD CB / FD CB: every second byte, the edge cases, the fall-back to the
// unprefixed opcode and the reports.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/z80/flat_bus.h"
#include "tests/z80/reference.h"

namespace sms::test {
namespace {

// The index table: cycles of the implemented second bytes.
std::map<int, int> IndexedCycles() {
  // Each entry pairs a cycle count with the second bytes that cost it, written as hexadecimal text
  // with ranges such as 60-65 and handed to Opcodes; 0xCB counts as one byte here, and its cost is
  // checked with final opcode 06.
  const std::vector<std::pair<int, std::string>> lists = {
      {15, "09 19 29 39 E5"},
      {14, "21 E1"},
      {20, "22 2A"},
      {10, "23 2B F9"},
      {9,
       "24 25 2C 2D 44 4C 54 5C 7C 45 4D 55 5D 7D 60-65 67 68-6D 6F 84 8C 94 9C A4 AC B4 BC "
       "85 8D 95 9D A5 AD B5 BD"},
      {11, "26 2E"},
      {23, "34 35 E3"},
      {19, "36 46 4E 56 5E 66 6E 7E 70-75 77 86 8E 96 9E A6 AE B6 BE"},
      {8, "E9"},
      {23, "CB"},  // with a final opcode outside BIT
  };
  std::map<int, int> table;
  for (const auto& [cycles, list] : lists) {
    // emplace fails on a byte that is already in the table, so a byte listed under two costs fails
    // the test instead of keeping whichever cost came first.
    for (int op : Opcodes(list)) EXPECT_TRUE(table.emplace(op, cycles).second) << op;
  }
  return table;
}

// These second bytes have no index form: the core runs only the prefix and leaves the byte for the
// next step, as the third branch below checks.
const char* const kFallBack =
    "00-08 0A-18 1A-20 27 28 2F-33 37 38 3A-43 47-4B 4F-53 57-5B 5F 78-7B 7F-83 87-8B 8F-93 "
    "97-9B 9F-A3 A7-AB AF-B3 B7-BB BF-CA CC-E0 E2 E4 E6-E8 EA-F8 FA-FF";

TEST(Z80GroupIndexed, EverySecondByteIsImplementedFallsBackOrIsReported) {
  const auto implemented = IndexedCycles();
  const std::vector<int> fallBack = Opcodes(kFallBack);
  // Only the counts are checked here, so a byte missing from both lists makes the total 255; the
  // loop below then checks what each byte does.
  ASSERT_EQ(implemented.size() + fallBack.size() + 1, 256u);  // and 0x76
  for (const uint8_t prefix : {0xDD, 0xFD}) {
    for (int op = 0; op < 256; ++op) {
      SCOPED_TRACE(testing::Message() << std::hex << int{prefix} << " " << op);
      Rig rig;
      // Operand bytes that keep every form harmless: d = 0, n = 0, nn = 0xC000, final 06.
      rig.Load({prefix, static_cast<uint8_t>(op), 0x00, 0xC0, 0x00});
      // In DD CB d op the final opcode is the fourth byte, so 06 replaces the 0xC0 there and
      // selects RLC (IX+0), a 23-cycle form outside BIT.
      if (op == 0xCB) rig.bus.ram[kOrigin + 3] = 0x06;
      // Different index values in RAM let the d = 0 forms touch distinct bytes, and let the last
      // check tell which register an instruction used.
      rig.Set({.ix = 0xC010, .iy = 0xC020});
      // Starting R at 5 separates the cases: the implemented forms end at 6, while the fall-backs
      // leave 5.
      rig.cpu.RegR = 5;
      const int cycles = rig.cpu.Step();
      // 0x76 after a prefix is the one byte that is neither implemented nor a fall-back: it costs
      // 0 cycles, is reported once, and PC moves past both bytes.
      if (op == 0x76) {
        EXPECT_EQ(cycles, 0);
        EXPECT_EQ(rig.bus.reports.size(), 1u);
        EXPECT_EQ(rig.cpu.RegPC, kOrigin + 2u);
      } else if (implemented.count(op)) {
        EXPECT_EQ(cycles, implemented.at(op));
        EXPECT_EQ(rig.cpu.RegR, 6);
        EXPECT_TRUE(rig.bus.reports.empty());
      } else {
        // The prefix costs 4 and leaves PC on the opcode, R as it was.
        EXPECT_EQ(cycles, 4);
        EXPECT_EQ(rig.cpu.RegPC, kOrigin + 1u);
        EXPECT_EQ(rig.cpu.RegR, 5);
        // The expected Regs holds only the two index values, so any other register the lone prefix
        // changed would show as a difference.
        EXPECT_EQ(rig.Get(), (Regs{.ix = 0xC010, .iy = 0xC020}));
      }
      // The other index register is never touched.
      EXPECT_EQ(prefix == 0xDD ? rig.cpu.RegIY : rig.cpu.RegIX, prefix == 0xDD ? 0xC020 : 0xC010);
    }
  }
}

TEST(Z80GroupIndexed, Instructions) {
  // Each row gives a name, the registers before, the code, the registers expected to change, the
  // cycles, the memory before and the writes expected. Traced examples: ADD IX,IX on 0x8000 gives
  // 0x10000, so IX becomes 0 with C set; ADD IY,BC adds 1 to 0x0FFF, which carries out of bit 11
  // and sets H; INC (IX+d) turns 0xFF into 0x00, setting Z and H with C left clear; d is signed,
  // so 0xFF is -1 and IX 0 reads 0xFFFF.
  RunRows({
      {"LD IX,nn", {}, {0xDD, 0x21, 0x34, 0x12}, {.ix = 0x1234}, 14},
      {"LD IY,nn leaves IX", {.ix = 0x5555}, {0xFD, 0x21, 0x34, 0x12}, {.iy = 0x1234}, 14},
      {"LD A,(IX-1) wraps to 0xFFFF", {}, {0xDD, 0x7E, 0xFF}, {.a = 0x42}, 19, {{0xFFFF, 0x42}}},
      {"LD (IX+d),n: d before n",
       {.ix = 0xC000},
       {0xDD, 0x36, 0x05, 0xAA},
       {},
       19,
       {},
       {{0xC005, 0xAA}}},
      {"LD H,(IX+d) loads the real H",
       {.hl = 0x1111, .ix = 0xC000},
       {0xDD, 0x66, 0x02},
       {.hl = 0x7711},
       19,
       {{0xC002, 0x77}}},
      {"LD (IY+d),L stores the real L",
       {.hl = 0x1122, .iy = 0xC000},
       {0xFD, 0x75, 0xFE},
       {},
       19,
       {},
       {{0xBFFE, 0x22}}},
      {"LD IXH,IXH changes nothing", {.ix = 0x1234}, {0xDD, 0x64}, {}, 9},
      {"LD IXL,IXL changes nothing", {.ix = 0x1234}, {0xDD, 0x6D}, {}, 9},
      {"LD IXH,B", {.bc = 0x9900, .ix = 0x1234}, {0xDD, 0x60}, {.ix = 0x9934}, 9},
      {"LD E,IYL", {.iy = 0x1234}, {0xFD, 0x5D}, {.de = 0x0034}, 9},
      {"LD IXL,n", {.ix = 0x1234}, {0xDD, 0x2E, 0x56}, {.ix = 0x1256}, 11},
      {"INC IXH", {.ix = 0x7F00}, {0xDD, 0x24}, {.f = kS | kH | kP, .ix = 0x8000}, 9},
      {"DEC IYL", {.iy = 0x0001}, {0xFD, 0x2D}, {.f = kZ | kN, .iy = 0x0000}, 9},
      {"INC (IX+d)",
       {.ix = 0xC000},
       {0xDD, 0x34, 0x10},
       {.f = kZ | kH},
       23,
       {{0xC010, 0xFF}},
       {{0xC010, 0x00}}},
      {"ADD A,IXH", {.a = 0x01, .ix = 0x0200}, {0xDD, 0x84}, {.a = 0x03}, 9},
      {"CP (IY+d)",
       {.a = 0x10, .iy = 0xC000},
       {0xFD, 0xBE, 0x01},
       {.f = kZ | kN},
       19,
       {{0xC001, 0x10}}},
      {"ADD IX,IX", {.ix = 0x8000}, {0xDD, 0x29}, {.f = kC, .ix = 0x0000}, 15},
      {"ADD IY,BC", {.bc = 0x0001, .iy = 0x0FFF}, {0xFD, 0x09}, {.f = kH, .iy = 0x1000}, 15},
      {"INC IX wraps", {.ix = 0xFFFF}, {0xDD, 0x23}, {.ix = 0}, 10},
      {"LD (nn),IX",
       {.ix = 0xBEEF},
       {0xDD, 0x22, 0x00, 0xC0},
       {},
       20,
       {},
       {{0xC000, 0xEF}, {0xC001, 0xBE}}},
      {"LD IY,(nn)",
       {},
       {0xFD, 0x2A, 0x00, 0xC0},
       {.iy = 0x1234},
       20,
       {{0xC000, 0x34}, {0xC001, 0x12}}},
      {"PUSH IX",
       {.ix = 0x1234},
       {0xDD, 0xE5},
       {.sp = 0xDFEE},
       15,
       {},
       {{0xDFEE, 0x34}, {0xDFEF, 0x12}}},
      {"POP IY",
       {.sp = 0xDFEE},
       {0xFD, 0xE1},
       {.iy = 0x1234, .sp = 0xDFF0},
       14,
       {{0xDFEE, 0x34}, {0xDFEF, 0x12}}},
      {"EX (SP),IX",
       {.ix = 0x1234},
       {0xDD, 0xE3},
       {.ix = 0xBEEF},
       23,
       {{0xDFF0, 0xEF}, {0xDFF1, 0xBE}},
       {{0xDFF0, 0x34}, {0xDFF1, 0x12}}},
      {"JP (IX)", {.ix = 0x4321}, {0xDD, 0xE9}, {.pc = 0x4321}, 8},
      {"LD SP,IY", {.iy = 0x4321}, {0xFD, 0xF9}, {.sp = 0x4321}, 10},
  });
}

TEST_F(Z80Test, OpcodeWithoutIndexFormRunsUnprefixedInTheNextStep) {
  Load({0xDD, 0x3E, 0x07,              // DD 3E 07: LD A,7
        0xDD, 0xFD, 0x21, 0x34, 0x12,  // DD FD 21 34 12: LD IY,0x1234
        0xDD, 0xFE, 0x07});            // DD FE 07: CP 7
  // R starts at a known value so that the single increment after the FD 21 form shows.
  cpu.RegR = 0x20;
  // This DD has no form with 3E, so it costs 4 and stops on 3E; the next step runs LD A,7
  // unprefixed in 7 cycles, and R is still 0x20 after both steps.
  EXPECT_EQ(Step(), 4);
  EXPECT_EQ(cpu.RegPC, kOrigin + 1u);
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(cpu.RegA, 7);
  EXPECT_EQ(cpu.RegR, 0x20);
  EXPECT_EQ(Step(), 4);
  // In DD FD 21 the DD falls back, then FD 21 runs as a full LD IY,nn in 14 cycles; IX stays 0 and
  // R rises by one to 0x21.
  EXPECT_EQ(Step(), 14);
  EXPECT_EQ(cpu.RegIY, 0x1234);
  EXPECT_EQ(cpu.RegIX, 0);
  EXPECT_EQ(cpu.RegR, 0x21);
  EXPECT_EQ(Step(), 4);
  EXPECT_EQ(Step(), 7);
  // CP 7 with A holding 7 gives zero, so Z shows that the CP ran unprefixed on the loaded A.
  EXPECT_TRUE(cpu.PackFlags() & kZ);
}

TEST_F(Z80Test, IndexedHaltIsReportedAndSkipped) {
  Load({0xDD, 0x76, 0x00}, 0x0200);
  EXPECT_EQ(Step(), 0);
  // The numbers are decimal: 118 is 0x76, and 514 is 0x0202, the PC after the two bytes loaded at
  // 0x0200.
  EXPECT_EQ(bus.reports, std::vector<std::string>{"Unknown ID instruction 118 at 514"});
  EXPECT_EQ(cpu.RegPC, 0x0202u);
  EXPECT_EQ(cpu.RegR, 1);
  // The prefixed 0x76 is reported and skipped, not taken as HALT.
  EXPECT_FALSE(cpu.Halted);
}

// ---- DD CB d op ----

// Whether DD CB final opcode `op` exists; the others are reported and change nothing.
bool IndexedCbImplemented(int op) {
  // The implemented final opcodes are 0x00-0x37 (every rotate and shift except SRL with a copy
  // into B to L), 0x3E and 0x3F, all of BIT from 0x40 to 0x7F, the code 6 forms of RES and SET,
  // and 0xAC, 0xAF and 0xFF. That makes 56 + 2 + 64 + 16 + 3 = 141, the total checked at the end.
  if (op < 0x38 || op == 0x3E || op == 0x3F) return true;
  if (op < 0x40) return false;
  if (op < 0x80) return true;
  return (op & 7) == 6 || op == 0xAC || op == 0xAF || op == 0xFF;
}

TEST(Z80GroupIndexedCB, EveryFinalOpcodeMatchesTheReferenceOrIsReported) {
  int implemented = 0;
  for (const uint8_t prefix : {0xDD, 0xFD}) {
    for (int op = 0; op < 256; ++op) {
      // The operand values are zero, both end bits set for the rotates' carries, only Y and X
      // (bits 5 and 3), and all ones.
      for (const uint8_t v : {0x00, 0x81, 0x28, 0xFF}) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << int{prefix} << " CB 05 " << op << " on " << int{v});
        Rig rig;
        // d = 5 with IX = IY = 0xC000 puts the operand at 0xC005, which is 49157 in decimal and is
        // the z in the report; both prefixes reach the same byte.
        rig.Load({prefix, 0xCB, 0x05, static_cast<uint8_t>(op)});
        // Distinct values in every pair make a copy into the wrong register show, and f = kC feeds
        // RL and RR a carry.
        const Regs in{.a = 0x11,
                      .f = kC,
                      .bc = 0x2233,
                      .de = 0x4455,
                      .hl = 0x6677,
                      .ix = 0xC000,
                      .iy = 0xC000};
        rig.Set(in);
        rig.bus.ram[0xC005] = v;
        const int cycles = rig.cpu.Step();
        // BIT costs 20 and every other final opcode 23, reported ones included; PC always ends
        // past the four bytes and R rises by one.
        EXPECT_EQ(cycles, (op & 0xC0) == 0x40 ? 20 : 23);
        EXPECT_EQ(rig.cpu.RegPC, kOrigin + 4u);
        EXPECT_EQ(rig.cpu.RegR, 1);
        if (!IndexedCbImplemented(op)) {
          EXPECT_EQ(rig.bus.reports, std::vector<std::string>{
                                         "Invalid ID CB op=" + std::to_string(op) + " z=49157"});
          EXPECT_EQ(rig.Get(), in);
          EXPECT_TRUE(rig.bus.memoryWrites.empty());
          continue;
        }
        // Counting only the DD pass with v 0 counts each final opcode once, so the total is the
        // number of implemented opcodes.
        implemented += prefix == 0xDD && v == 0;
        // The byte at IX+5 is the operand; register code r (not 6) receives a copy.
        const CbResult want = CbReference(static_cast<uint8_t>(op | 6), v, kC);
        const bool bit = (op & 0xC0) == 0x40;
        EXPECT_EQ(rig.bus.ram[0xC005], want.value);
        EXPECT_EQ(rig.cpu.PackFlags(), want.f);
        Regs expected = in;
        expected.f = want.f;
        const int code = op & 7;
        // BIT and code 6 copy nothing; codes 0-5 are B, C, D, E, H and L in the high and low
        // halves of the pairs, and 7 is A. For example, RLC with code 0 on 0x81 gives 0x03, so BC
        // 0x2233 becomes 0x0333.
        if (!bit && code != 6) {
          const uint8_t r = want.value;
          switch (code) {
            case 0: expected.bc = static_cast<uint16_t>(r << 8 | (in.bc & 0xFF)); break;
            case 1: expected.bc = static_cast<uint16_t>((in.bc & 0xFF00) | r); break;
            case 2: expected.de = static_cast<uint16_t>(r << 8 | (in.de & 0xFF)); break;
            case 3: expected.de = static_cast<uint16_t>((in.de & 0xFF00) | r); break;
            case 4: expected.hl = static_cast<uint16_t>(r << 8 | (in.hl & 0xFF)); break;
            case 5: expected.hl = static_cast<uint16_t>((in.hl & 0xFF00) | r); break;
            default: expected.a = r; break;
          }
        }
        EXPECT_EQ(rig.Get(), expected);
        // The only write is the result at IX+5, because the copy goes to a register; BIT writes
        // nothing.
        EXPECT_EQ(rig.bus.memoryWrites.size(), bit ? 0u : 1u);
      }
    }
  }
  EXPECT_EQ(implemented, 141);
}

TEST(Z80GroupIndexedCB, EdgeCases) {
  // Traced examples: RR of 0x02 with a carry in gives 0x81 with carry out 0, so S is set and two
  // bits set gives P; BIT 0 of 0x28 finds 0, so Z and P are set, with H, and Y and X taken from
  // 0x28; RES 5 of 0x2F gives 0x0F, copied into H so HL becomes 0x0F34; SET 7 of 0x01 gives 0x81
  // in both the byte and A.
  RunRows({
      {"SET 0,(IX+3): d before the final opcode",
       {.ix = 0xC000},
       {0xDD, 0xCB, 0x03, 0xC6},
       {},
       23,
       {},
       {{0xC003, 0x01}}},
      {"RLC (IX-2)",
       {.ix = 0xC010},
       {0xDD, 0xCB, 0xFE, 0x06},
       {.f = kC},
       23,
       {{0xC00E, 0x80}},
       {{0xC00E, 0x01}}},
      {"RLC (IY+1) wraps to 0x0000",
       {.iy = 0xFFFF},
       {0xFD, 0xCB, 0x01, 0x06},
       {.f = kS},
       23,
       {{0x0000, 0x40}},
       {{0x0000, 0x80}}},
      {"RR (IY+16) through carry",
       {.f = kC, .iy = 0xC000},
       {0xFD, 0xCB, 0x10, 0x1E},
       {.f = kS | kP},
       23,
       {{0xC010, 0x02}},
       {{0xC010, 0x81}}},
      {"RLC (IX+d) with a copy into B",
       {.bc = 0x1234, .ix = 0xC000},
       {0xDD, 0xCB, 0x01, 0x00},
       {.f = kP | kC, .bc = 0x0334},
       23,
       {{0xC001, 0x81}},
       {{0xC001, 0x03}}},
      {"RL (IX+d) with a copy into H keeps IX",
       {.hl = 0x1234, .ix = 0xC000},
       {0xDD, 0xCB, 0x01, 0x14},
       {.f = kP, .hl = 0x0634},
       23,
       {{0xC001, 0x03}},
       {{0xC001, 0x06}}},
      {"BIT 0 with register code 1 is BIT 0",
       {.ix = 0xC000},
       {0xDD, 0xCB, 0x01, 0x41},
       {.f = kZ | kY | kH | kX | kP},
       20,
       {{0xC001, 0x28}}},
      {"SRL (IX+d) with a copy into A",
       {.a = 0x55, .ix = 0xC000},
       {0xDD, 0xCB, 0x00, 0x3F},
       {.a = 0x40, .f = kC},
       23,
       {{0xC000, 0x81}},
       {{0xC000, 0x40}}},
      {"RES 5,(IX+d) with a copy into H",
       {.hl = 0x1234, .ix = 0xC000},
       {0xDD, 0xCB, 0x00, 0xAC},
       {.hl = 0x0F34},
       23,
       {{0xC000, 0x2F}},
       {{0xC000, 0x0F}}},
      {"SET 7,(IX+d) with a copy into A",
       {.ix = 0xC000},
       {0xDD, 0xCB, 0x00, 0xFF},
       {.a = 0x81},
       23,
       {{0xC000, 0x01}},
       {{0xC000, 0x81}}},
  });
}

TEST_F(Z80Test, InvalidIndexedCbIsReportedWithItsAddress) {
  cpu.RegIX = 0xC000;
  cpu.RegB = 0x12;
  bus.ram[0xC005] = 0x99;
  Load({0xDD, 0xCB, 0x05, 0x80, 0xDD, 0xCB, 0x05, 0x38});
  // Both forms cost 23 but change neither the byte at 0xC005 nor B; each report names the final
  // opcode in decimal (0x80 is 128, 0x38 is 56) and the address 0xC000 + 5.
  EXPECT_EQ(Step(), 23);
  EXPECT_EQ(Step(), 23);
  EXPECT_EQ(bus.reports, (std::vector<std::string>{"Invalid ID CB op=128 z=49157",
                                                   "Invalid ID CB op=56 z=49157"}));
  EXPECT_EQ(bus.ram[0xC005], 0x99);
  EXPECT_EQ(cpu.RegB, 0x12);
}

}  // namespace
}  // namespace sms::test
