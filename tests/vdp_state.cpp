// The chip's state as plain values: a copy taken mid-frame carries on exactly as the original,
// and values the chip could never hold are refused without touching it.
#include "tests/vdp_fixture.h"

namespace sms::test {
namespace {

class VdpState : public VdpFixture {
 protected:
  // A chip in the middle of things: scrolled picture half drawn, a line interrupt pending, a
  // first control byte waiting and a read set up.
  void BusyChip() {
    FillNames(1);
    SetSolidTile(1, 5);
    SetSprite(0, 40, 60, 1);
    EndSprites(1);
    SetReg(8, 0x13);
    SetReg(10, 3);
    DisplayOn();
    SetReg(0, 0x10);
    for (int line = 0; line < 100; ++line) {
      vdp.VdpScanline(line);
      Render(line);
    }
    Control(0x10, 0x01);        // read set-up at 0x0110
    vdp.VdpControlWrite(0x21);  // a first byte waiting
  }
};

TEST_F(VdpState, ACopyCarriesOnAsTheOriginal) {
  BusyChip();
  Vdp copy{palette};
  ASSERT_TRUE(copy.SetState(vdp.State()));
  EXPECT_TRUE(copy.State() == vdp.State());
  for (Vdp* chip : {&vdp, &copy}) {
    chip->VdpControlWrite(0x88);  // completes the pair: register 8 = 0x21
    for (int line = 100; line < 313; ++line) {
      chip->VdpScanline(line);
      chip->RenderLine(line);
    }
  }
  EXPECT_EQ(copy.VdpIrq(), vdp.VdpIrq());
  EXPECT_EQ(copy.VdpDataRead(), vdp.VdpDataRead());
  EXPECT_EQ(copy.VdpStatusRead(), vdp.VdpStatusRead());
  EXPECT_TRUE(copy.State() == vdp.State());
  for (int i = 0; i < 256 * kFrameBufferRows; ++i) {
    ASSERT_EQ(copy.FrameBuffer()[i], vdp.FrameBuffer()[i]) << i;
  }
}

TEST_F(VdpState, ImpossibleValuesAreRefusedAndChangeNothing) {
  BusyChip();
  const sms::VdpState before = vdp.State();
  struct Case {
    const char* what;
    void (*spoil)(sms::VdpState&);
  };
  const Case cases[] = {
      {"address past 0x3FFF", [](sms::VdpState& s) { s.address = 0x4000; }},
      {"code 4", [](sms::VdpState& s) { s.code = 4; }},
      {"line 313", [](sms::VdpState& s) { s.line = 313; }},
      {"negative line", [](sms::VdpState& s) { s.line = -1; }},
      {"short frame", [](sms::VdpState& s) { s.frame.pop_back(); }},
      {"pixel 0x41", [](sms::VdpState& s) { s.frame[77] = 0x41; }},
      {"colour 64", [](sms::VdpState& s) { s.cram[3] = 64; }},
      {"priority byte 2", [](sms::VdpState& s) { s.bgPriority[100] = 2; }},
  };
  for (const Case& c : cases) {
    sms::VdpState bad = before;
    c.spoil(bad);
    EXPECT_FALSE(vdp.SetState(bad)) << c.what;
    EXPECT_TRUE(vdp.State() == before) << c.what;
  }
}

}  // namespace
}  // namespace sms::test
