// Behaviour at the edges of the address space and over long runs: a program running off the
// end of memory, words that straddle 0xFFFF, and the R counter after many instructions.
#include <cstdint>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

TEST_F(Z80Test, FetchAtTheLastAddressLeavesPcPastItAndThenReadsZero) {
  bus.ram[0xFFFF] = 0x3C;  // INC A
  cpu.RegPC = 0xFFFF;
  EXPECT_EQ(Step(), 4);
  EXPECT_EQ(cpu.RegA, 1);
  EXPECT_EQ(cpu.RegPC, 0x10000u);
  bus.ram[0x0000] = 0x3C;  // not what is read at 0x10000
  EXPECT_EQ(Step(), 4);
  EXPECT_EQ(cpu.RegA, 1);
  EXPECT_EQ(cpu.RegPC, 0x10001u);
}

// Past 0xFFFF there are only zeros, so a runaway program executes NOPs for ever. PC keeps its
// low 16 bits exact and stays below 0x20000, and no read goes further, however long it runs.
TEST_F(Z80Test, RunningOffTheEndStaysBoundedAndKeepsTheLow16Bits) {
  cpu.RegPC = 0xFFF0;  // RAM is all NOPs
  constexpr int kSteps = 3 * 65536 + 1234;
  int32_t counter = -4 * kSteps;
  cpu.RunLine(counter);
  EXPECT_EQ(counter, 0);
  EXPECT_GE(cpu.RegPC, 0x10000u);
  EXPECT_LT(cpu.RegPC, 0x20000u);
  EXPECT_EQ(cpu.RegPC & 0xFFFF, (0xFFF0u + kSteps) & 0xFFFF);
  EXPECT_LT(bus.highestRead, 0x20000u);

  // An interrupt then saves those low 16 bits and a RET resumes in the zero page.
  bus.ram[0x0038] = 0xC9;  // RET
  cpu.Iff1 = true;
  cpu.InterruptMode = 1;
  bus.irq = true;
  cpu.IterationTop(counter);
  bus.irq = false;
  EXPECT_EQ(cpu.RegPC, 0x0038u);
  EXPECT_EQ(bus.ram[0xDFEE] | bus.ram[0xDFEF] << 8, (0xFFF0 + kSteps) & 0xFFFF);
  Step();
  EXPECT_EQ(cpu.RegPC, static_cast<uint32_t>((0xFFF0 + kSteps) & 0xFFFF));
}

TEST(Z80Faults, InstructionsThatStraddleTheEndOfMemory) {
  RunRows({
      {"LD HL,(0xFFFF) takes 0 as its high byte, not the byte at 0x0000",
       {},
       {0x2A, 0xFF, 0xFF},
       {.hl = 0x0042},
       16,
       {{0xFFFF, 0x42}, {0x0000, 0x55}}},
      {"LD (0xFFFF),HL wraps its second write to 0x0000",
       {.hl = 0x1234},
       {0x22, 0xFF, 0xFF},
       {},
       16,
       {},
       {{0xFFFF, 0x34}, {0x0000, 0x12}}},
      {"POP with SP 0xFFFF",
       {.sp = 0xFFFF},
       {0xC1},
       {.bc = 0x0042, .sp = 0x0001},
       10,
       {{0xFFFF, 0x42}, {0x0000, 0x55}}},
      {"PUSH with SP 0x0000",
       {.de = 0x1234, .sp = 0x0000},
       {0xD5},
       {.sp = 0xFFFE},
       11,
       {},
       {{0xFFFE, 0x34}, {0xFFFF, 0x12}}},
      {"EX (SP),HL with SP 0xFFFF",
       {.hl = 0x1234, .sp = 0xFFFF},
       {0xE3},
       {.hl = 0x0042},
       19,
       {{0xFFFF, 0x42}, {0x0000, 0x55}},
       {{0xFFFF, 0x34}, {0x0000, 0x12}}},
  });
}

TEST(Z80Faults, ControlTransfersAtTheEndOfMemory) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // placed so that it ends at 0xFFFF
    uint32_t pc;
    int pushed;  // the word pushed, or -1
  };
  const std::vector<Case> cases = {
      {"RST at 0xFFFF pushes 0x0000", {0xFF}, 0x0038, 0x0000},
      {"CALL ending at 0xFFFF pushes 0x0000", {0xCD, 0x00, 0x30}, 0x3000, 0x0000},
      {"JP not taken steps on unmasked", {0xC2, 0x00}, 0x10001, -1},
      {"JR not taken masks", {0x20}, 0x0001, -1},
      {"DD without index form steps back, masked", {0xDD}, 0x0000, -1},
      {"HALT parks on itself", {0x76}, 0xFFFF, -1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Load(c.code, static_cast<uint16_t>(0x10000 - c.code.size()));
    rig.cpu.UnpackFlags(kZ);  // JP NZ and JR NZ not taken
    rig.cpu.Step();
    EXPECT_EQ(rig.cpu.RegPC, c.pc) << c.name;
    if (c.pushed >= 0) {
      EXPECT_EQ(rig.cpu.RegSP, 0xDFEE) << c.name;
      EXPECT_EQ(rig.bus.ram[0xDFEE] | rig.bus.ram[0xDFEF] << 8, c.pushed) << c.name;
    }
  }
}

// R only ever shows its low 7 bits, with bit 7 as LD R,A left it; the count wraps there
// instead of growing without bound.
TEST_F(Z80Test, RCountStaysSevenBitsOverLongRuns) {
  std::vector<uint8_t> code;
  for (int i = 0; i < 0x8000; ++i) code.insert(code.end(), {0xCB, 0x00});  // RLC B
  Load(code, 0x0000);
  cpu.RegR7 = 0x80;
  cpu.RegR = 0x7E;
  constexpr int kInstructions = 1000003;
  for (int i = 0; i < kInstructions; ++i) {
    cpu.Step();
    if (cpu.RegPC >= 0x10000) cpu.RegPC = 0;
    ASSERT_LT(cpu.RegR, 0x80);
  }
  EXPECT_EQ(cpu.GetR(), 0x80 | ((0x7E + kInstructions) & 0x7F));
  cpu.RegPC = 0xC000;
  bus.ram[0xC000] = 0xED;
  bus.ram[0xC001] = 0x5F;  // LD A,R
  Step();
  EXPECT_EQ(cpu.RegA, 0x80 | ((0x7E + kInstructions + 1) & 0x7F));
}

}  // namespace
}  // namespace sms::test
