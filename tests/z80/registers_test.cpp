// The register model: reset state, F packing, exchanges, the I and R loads and how R counts.
#include <cstdint>
#include <vector>

#include "tests/z80/flat_bus.h"

namespace sms::test {
namespace {

// After ResetCpu, Get shows every main register zero except SP at 0xDFF0, while the alternates, I,
// both flip-flops, HALT and the mode are cleared and R reads 0x80; IndexReg keeps the 0x1234 set
// below.
TEST_F(Z80Test, ResetClearsBothSetsAndKeepsIndexReg) {
  cpu.SetAF(0x12FF);
  cpu.SetBC(0x3456);
  cpu.RegDE = 0x789A;
  cpu.RegHL = 0xBCDE;
  cpu.AltAF = cpu.AltBC = cpu.AltDE = cpu.AltHL = 0xFFFF;
  cpu.RegIX = cpu.RegIY = 0x1111;
  cpu.RegI = 0x22;
  cpu.RegR = 0x33;
  // RegR7 holds bit 7 of R apart from the seven-bit count in RegR; zeroing it here means the 0x80
  // read after reset must come from ResetCpu.
  cpu.RegR7 = 0;
  cpu.Iff1 = cpu.Iff2 = cpu.Halted = true;
  cpu.InterruptMode = 2;
  cpu.IndexReg = 0x1234;
  cpu.RegPC = 0x4321;

  cpu.ResetCpu();

  EXPECT_EQ(rig_->Get(), (Regs{.sp = 0xDFF0}));
  EXPECT_EQ(cpu.RegPC, 0u);
  EXPECT_EQ(cpu.AltAF | cpu.AltBC | cpu.AltDE | cpu.AltHL, 0);
  EXPECT_EQ(cpu.RegI, 0);
  EXPECT_EQ(cpu.GetR(), 0x80);
  EXPECT_FALSE(cpu.Iff1 || cpu.Iff2 || cpu.Halted);
  EXPECT_EQ(cpu.InterruptMode, 0);
  EXPECT_EQ(cpu.IndexReg, 0x1234);
}

// A save state keeps the register model through Z80State: every field comes back as it went.
TEST(Z80Registers, StateRoundTripsEveryField) {
  // pc is 0x10003, above sixteen bits, so the round trip shows the state carries it unmasked; r is
  // 0xC5, so GetR must give back both its bit 7 and its count.
  const Z80State in{.af = 0x12D7,
                    .bc = 0x3456,
                    .de = 0x789A,
                    .hl = 0xBCDE,
                    .ix = 0x1111,
                    .iy = 0x2222,
                    .sp = 0xDFEE,
                    .pc = 0x10003,
                    .af2 = 0xA5C3,
                    .bc2 = 0x0102,
                    .de2 = 0x0304,
                    .hl2 = 0x0506,
                    .i = 0x77,
                    .r = 0xC5,
                    .iff1 = true,
                    .iff2 = false,
                    .interruptMode = 2,
                    .halted = true,
                    .indexReg = 0x4321};
  Rig rig;
  rig.cpu.SetState(in);
  const Z80State out = rig.cpu.State();
  EXPECT_TRUE(out == in);
  EXPECT_EQ(rig.cpu.GetR(), 0xC5);
  EXPECT_EQ(rig.cpu.RegPC, 0x10003u);
}

TEST_F(Z80Test, AfterResetAfReadsZeroInBothSetsAndRReads0x80) {
  cpu.SetAF(0xFFFF);
  cpu.AltAF = 0xFFFF;
  cpu.ResetCpu();
  Load({0xF5,          // PUSH AF
        0x08, 0xF5,    // EX AF,AF'; PUSH AF
        0xED, 0x5F});  // LD A,R
  Step();
  Step();
  Step();
  EXPECT_EQ(cpu.RegSP, 0xDFEC);
  // Both PUSH AF store zero bytes in 0xDFEC to 0xDFEF, below the reset SP of 0xDFF0, so AF and AF'
  // were cleared despite the 0xFFFF written above.
  for (uint16_t a = 0xDFEC; a < 0xDFF0; ++a) EXPECT_EQ(bus.ram[a], 0) << a;
  EXPECT_EQ(Step(), 9);
  // R was 0x80 and LD A,R counts itself first: 0x81.
  EXPECT_EQ(cpu.RegA, 0x81);
  // 0x81 has bit 7 set, so S; Y and X follow A's clear bits 5 and 3, and P/V copies IFF2, which
  // reset cleared.
  EXPECT_EQ(cpu.PackFlags(), kS);
}

TEST_F(Z80Test, EveryFByteUnpacksAndPacksBack) {
  for (int f = 0; f < 256; ++f) {
    cpu.SetAF(static_cast<uint16_t>(0x1200 | f));
    // F's bits from bit 0 up are C, N, P/V, X, H, Y, Z, S; each bit of f must come back under its
    // own mask, and the whole byte through GetAF.
    const uint8_t bits[8] = {kC, kN, kP, kX, kH, kY, kZ, kS};
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ((cpu.PackFlags() & bits[b]) != 0, ((f >> b) & 1) != 0) << f << " bit " << b;
    }
    EXPECT_EQ(cpu.GetAF(), 0x1200 | f);
    EXPECT_EQ(cpu.RegA, 0x12);
  }
}

TEST_F(Z80Test, PopAfThenPushAfRoundTrips) {
  for (const uint16_t word : {0x12FF, 0x0000, 0x5A41}) {
    auto rig = std::make_unique<Rig>();
    rig->bus.ram[0xDFF0] = word & 0xFF;
    rig->bus.ram[0xDFF1] = word >> 8;
    rig->Load({0xF1, 0xF5});  // POP AF; PUSH AF
    rig->cpu.Step();
    // Only 0x12FF carries an F of 0xFF; 0x0000 and 0x5A41 must leave some flag clear.
    EXPECT_EQ(rig->cpu.PackFlags() == 0xFF, word == 0x12FF);
    // The stack bytes are cleared so the PUSH must write the word back itself; the POP left SP at
    // 0xDFF2, so the push lands on these same two bytes.
    rig->bus.ram[0xDFF0] = rig->bus.ram[0xDFF1] = 0;
    rig->cpu.Step();
    EXPECT_EQ(rig->bus.ram[0xDFF0] | rig->bus.ram[0xDFF1] << 8, word);
  }
}

TEST_F(Z80Test, ExchangesSwapOnlyTheirRegisters) {
  rig_->Set({.a = 0x11,
             .f = 0xD7,
             .bc = 0x2233,
             .de = 0x4455,
             .hl = 0x6677,
             .ix = 0x8899,
             .iy = 0xAABB,
             .sp = 0xCCDD});
  cpu.AltAF = 0x0102;
  cpu.AltBC = 0x0304;
  cpu.AltDE = 0x0506;
  cpu.AltHL = 0x0708;
  // EXX swaps BC, DE and HL with their alternates and EX AF,AF' swaps AF with AF'; each runs
  // twice, so the second of a pair must undo the first.
  Load({0xD9, 0xD9, 0x08, 0x08});  // EXX; EXX; EX AF,AF'; EX AF,AF'
  Step();
  EXPECT_EQ(rig_->Get(), (Regs{.a = 0x11,
                               .f = 0xD7,
                               .bc = 0x0304,
                               .de = 0x0506,
                               .hl = 0x0708,
                               .ix = 0x8899,
                               .iy = 0xAABB,
                               .sp = 0xCCDD}));
  EXPECT_EQ(cpu.AltBC, 0x2233);
  EXPECT_EQ(cpu.AltDE, 0x4455);
  EXPECT_EQ(cpu.AltHL, 0x6677);
  Step();
  const Regs original = rig_->Get();
  EXPECT_EQ(original.bc, 0x2233);
  Step();
  // AltAF 0x0102 comes in as A 0x01 and F 0x02, and the old A and F go out packed as 0x11D7.
  EXPECT_EQ(rig_->Get().a, 0x01);
  EXPECT_EQ(rig_->Get().f, 0x02);
  EXPECT_EQ(cpu.AltAF, 0x11D7);
  Step();
  EXPECT_EQ(rig_->Get(), original);
}

TEST(Z80Registers, LoadAFromIAndRSetFlagsFromAAndIff2) {
  struct Case {
    uint8_t i, r, r7;
    bool iff2;
    uint8_t opcode;
    uint8_t a, f;  // after; carry was set before and stays
  };
  // LD A,R adds one to the seven-bit count before reading and keeps R7: 0x34 becomes 0x35, or 0xB5
  // with bit 7, and 0x7F wraps to 0x00 with R7 zero. Both loads take P/V from IFF2.
  const std::vector<Case> cases = {
      {0x00, 0, 0, false, 0x57, 0x00, kZ | kC},                // LD A,I of 0
      {0xA8, 0, 0, true, 0x57, 0xA8, kS | kY | kX | kP | kC},  // P/V is IFF2
      {0, 0x34, 0x80, false, 0x5F, 0xB5, kS | kY | kC},        // R counted, bit 7 kept
      {0, 0x7F, 0x00, true, 0x5F, 0x00, kZ | kP | kC},         // the count wraps in 7 bits
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Load({0xED, c.opcode});
    rig.cpu.RegI = c.i;
    rig.cpu.RegR = c.r;
    rig.cpu.RegR7 = c.r7;
    rig.cpu.Iff2 = c.iff2;
    // Only carry is set beforehand, so every other flag a case expects must be written by the
    // load.
    rig.cpu.UnpackFlags(kC);
    EXPECT_EQ(rig.cpu.Step(), 9);
    EXPECT_EQ(rig.cpu.RegA, c.a) << int{c.opcode};
    EXPECT_EQ(rig.cpu.PackFlags(), c.f) << int{c.opcode};
  }
}

TEST_F(Z80Test, LoadRThenReadItBackCountsTheReadingInstruction) {
  // LD R,A sets both the count and bit 7 from A, and LD A,R then adds its own one: 0x35 reads back
  // 0x36 and 0xB5 reads 0xB6 with bit 7 untouched.
  for (const auto& [a, read] : {std::pair{0x35, 0x36}, std::pair{0xB5, 0xB6}}) {
    Load({0xED, 0x4F, 0xED, 0x5F});  // LD R,A; LD A,R
    cpu.RegA = static_cast<uint8_t>(a);
    Step();
    Step();
    EXPECT_EQ(cpu.RegA, read);
  }
}

// How much each kind of instruction adds to R, over the steps it takes.
TEST(Z80Registers, RCountsOncePerPrefixedInstruction) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    int steps;
    int added;
  };
  // In this model only prefixed instructions count. Each CB, ED, DD or FD instruction adds one,
  // and DD CB d op adds one in total. A DD in front of an opcode without an index form takes its
  // count back, a chain of prefixes counts only the last, and each repeated LDIR step counts
  // again.
  const std::vector<Case> cases = {
      {"unprefixed", {0x00, 0x3E, 0x01, 0xC3, 0x00, 0x02}, 3, 0},
      {"CB", {0xCB, 0x00, 0xCB, 0x46}, 2, 2},
      {"ED", {0xED, 0x44, 0xED, 0x00, 0xED, 0xC9}, 3, 3},
      {"DD and FD", {0xDD, 0x21, 0x00, 0x00, 0xFD, 0x23}, 2, 2},
      {"DD CB d op counts once", {0xDD, 0xCB, 0x01, 0x06}, 1, 1},
      {"DD without index form takes its count back", {0xDD, 0x3E, 0x07}, 2, 0},
      {"DD FD: only the last prefix counts", {0xDD, 0xFD, 0x21, 0x00, 0x00}, 2, 1},
      {"LDIR counts once per step", {0xED, 0xB0}, 3, 3},
      {"reported ED still counts", {0xED, 0xBC}, 1, 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Load(c.code);
    // A BC of 3 makes LDIR repeat across its three steps.
    rig.cpu.SetBC(3);
    rig.cpu.RegR = 0x10;
    for (int i = 0; i < c.steps; ++i) rig.cpu.Step();
    EXPECT_EQ(rig.cpu.RegR, 0x10 + c.added) << c.name;
    // The count stays in seven bits, so R7 keeps the 0x80 that a fresh rig starts with.
    EXPECT_EQ(rig.cpu.RegR7, 0x80) << c.name;
  }
}

}  // namespace
}  // namespace sms::test
