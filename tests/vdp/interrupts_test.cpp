// The line counter, the frame interrupt, the status read and the vertical counter.
#include <vector>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

class VdpInterrupts : public VdpFixture {
 protected:
  // The vertical blank of the frame before, where the counter takes register 10.
  void RunBlank() {
    for (int line = 193; line <= 312; ++line) vdp.VdpScanline(line);
  }
};

// Lines 0..192 on which the counter is found at 0, after a blank that loaded register 10.
TEST_F(VdpInterrupts, LineInterruptTimingFollowsRegister10) {
  struct Case {
    uint8_t reg10;
    std::vector<int> lines;
  };
  std::vector<int> every4, all;
  for (int l = 3; l <= 192; l += 4) every4.push_back(l);
  for (int l = 0; l <= 192; ++l) all.push_back(l);
  const Case cases[] = {{3, every4}, {0, all}, {192, {192}}, {200, {}}, {255, {}}};
  for (const Case& c : cases) {
    SetReg(10, c.reg10);
    RunBlank();
    std::vector<int> seen;
    for (int line = 0; line <= 192; ++line) {
      vdp.VdpScanline(line);
      if (vdp.LineIrqPending()) seen.push_back(line);
      (void)vdp.VdpStatusRead();
    }
    EXPECT_EQ(seen, c.lines) << "register 10 = " << int(c.reg10);
  }
}

TEST_F(VdpInterrupts, EnabledLineInterruptHoldsUntilTheStatusIsRead) {
  SetReg(10, 3);
  SetReg(0, 0x10);
  RunBlank();
  for (int line = 0; line <= 2; ++line) {
    vdp.VdpScanline(line);
    EXPECT_FALSE(vdp.VdpIrq()) << line;
  }
  for (int line = 3; line <= 10; ++line) {
    vdp.VdpScanline(line);
    EXPECT_TRUE(vdp.VdpIrq()) << line;
  }
  (void)vdp.VdpStatusRead();
  EXPECT_FALSE(vdp.VdpIrq());
  vdp.VdpScanline(11);  // counter found at 0 again
  EXPECT_TRUE(vdp.VdpIrq());
}

TEST_F(VdpInterrupts, PendingWithoutEnableRaisesOnTheEnablingWrite) {
  RunBlank();  // register 10 = 1 after reset
  vdp.VdpScanline(0);
  vdp.VdpScanline(1);
  ASSERT_TRUE(vdp.LineIrqPending());
  EXPECT_FALSE(vdp.VdpIrq());
  SetReg(0, 0x10);
  EXPECT_TRUE(vdp.VdpIrq());
  SetReg(0, 0x00);
  EXPECT_FALSE(vdp.VdpIrq());
}

TEST_F(VdpInterrupts, Register10WaitsForTheNextReload) {
  SetReg(10, 5);
  RunBlank();
  vdp.VdpScanline(0);  // 5 -> 4
  SetReg(10, 0);
  std::vector<int> seen;
  for (int line = 1; line <= 8; ++line) {
    vdp.VdpScanline(line);
    if (vdp.LineIrqPending()) seen.push_back(line);
    (void)vdp.VdpStatusRead();
  }
  // The old count runs out on line 5; from then on the new value 0 fires every line.
  EXPECT_EQ(seen, (std::vector<int>{5, 6, 7, 8}));
}

TEST_F(VdpInterrupts, FrameInterruptRisesOnLine193AndStatusFromLine192) {
  for (uint8_t reg1 : {0x00, 0x20}) {
    SetReg(1, reg1);
    RunBlank();
    for (int line = 0; line <= 191; ++line) vdp.VdpScanline(line);
    (void)vdp.VdpStatusRead();  // drop the line interrupts of register 10 = 1
    vdp.VdpScanline(192);
    EXPECT_FALSE(vdp.VdpIrq()) << "line 192, register 1 = " << int(reg1);
    vdp.VdpScanline(193);
    EXPECT_EQ(vdp.VdpIrq(), reg1 != 0) << "line 193, register 1 = " << int(reg1);
    EXPECT_EQ(vdp.VdpStatusRead(), 0x80);
    EXPECT_EQ(vdp.VdpStatusRead(), 0x00);
    EXPECT_FALSE(vdp.VdpIrq());
    EXPECT_FALSE(vdp.LineIrqPending());
    EXPECT_FALSE(vdp.FrameIrqPending());
  }
}

// Frame interrupt enabled, register 1 rewritten at various points of the blank.
TEST_F(VdpInterrupts, Register1RewritesWhileTheFrameInterruptIsPending) {
  auto toLine = [&](int from, int to) {
    for (int line = from; line <= to; ++line) vdp.VdpScanline(line);
  };
  SetReg(1, 0x00);
  toLine(192, 229);
  EXPECT_FALSE(vdp.VdpIrq());
  SetReg(1, 0x20);  // line 230: no later scanline would raise it, the write does
  EXPECT_TRUE(vdp.VdpIrq());
  toLine(230, 312);
  EXPECT_TRUE(vdp.VdpIrq()) << "only a status read, a register write or a reset lowers it";

  vdp.ResetVdp();
  SetReg(1, 0x20);
  toLine(192, 210);
  ASSERT_TRUE(vdp.VdpIrq());
  SetReg(1, 0x00);
  EXPECT_FALSE(vdp.VdpIrq());
  toLine(211, 215);
  EXPECT_FALSE(vdp.VdpIrq());
  SetReg(1, 0x20);
  EXPECT_TRUE(vdp.VdpIrq());

  (void)vdp.VdpStatusRead();  // on line 215: the frame interrupt is over for this frame
  SetReg(1, 0x20);
  toLine(216, 312);
  EXPECT_FALSE(vdp.VdpIrq());
}

// With the frame interrupt pending and enabled, a scanline asserts it on lines 193..223 only.
// Before each call the request is dropped through the line source (register 0 written with
// bit 4 clear while a line interrupt is pending), leaving the frame interrupt pending.
TEST_F(VdpInterrupts, FrameInterruptIsAssertedOnLines193To223Only) {
  SetReg(10, 0);
  for (int line = 0; line <= 192; ++line) vdp.VdpScanline(line);
  SetReg(1, 0x20);
  for (int line = 193; line <= 312; ++line) {
    SetReg(0, 0x00);
    ASSERT_FALSE(vdp.VdpIrq());
    vdp.VdpScanline(line);
    EXPECT_EQ(vdp.VdpIrq(), line <= 223) << "line " << line;
  }
}

// Each source answers only for itself when its enable register is rewritten.
TEST_F(VdpInterrupts, RegisterWriteDropsTheRequestOfTheOtherSourceToo) {
  SetReg(10, 0);
  for (int line = 0; line <= 193; ++line) vdp.VdpScanline(line);
  ASSERT_TRUE(vdp.LineIrqPending() && vdp.FrameIrqPending());
  SetReg(1, 0x20);
  ASSERT_TRUE(vdp.VdpIrq());
  SetReg(0, 0x00);  // line source disabled: drops the line even though the frame asks
  EXPECT_FALSE(vdp.VdpIrq());
  SetReg(2, 0x0E);  // other registers leave it alone
  EXPECT_FALSE(vdp.VdpIrq());
  SetReg(0, 0x10);
  EXPECT_TRUE(vdp.VdpIrq());
  SetReg(1, 0x00);
  EXPECT_FALSE(vdp.VdpIrq());
}

TEST_F(VdpInterrupts, VerticalCounter) {
  struct Case {
    int line;
    uint8_t counter;
  };
  const Case cases[] = {{0, 0},     {1, 1},     {192, 192}, {218, 218}, {219, 213},
                        {255, 249}, {261, 255}, {262, 255}, {300, 255}, {312, 255}};
  for (const Case& c : cases) {
    vdp.VdpScanline(c.line);
    EXPECT_EQ(vdp.VdpVCounter(), c.counter) << "line " << c.line;
  }
  vdp.ResetVdp();
  EXPECT_EQ(vdp.VdpVCounter(), 255) << "the line survives a reset";
}

}  // namespace
}  // namespace sms::test
