// The chip's state as plain values: a copy taken mid-frame carries on exactly as the original,
// and values the chip could never hold are refused without touching it.
#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

const VdpModel kHardware{.hardware = true, .region = Region::kNtsc};

class VdpState : public VdpFixture {
 protected:
  // A chip in the middle of things: scrolled picture half drawn, a line interrupt pending, a
  // first control byte waiting and a read set up. The hardware chip also runs its 224-line
  // mode with nine overlapping sprites on a line, so both sprite flags are up.
  void BusyChip(const VdpModel& model) {
    UseModel(model);
    FillNames(1);
    SetSolidTile(1, 5);
    SetReg(6, 0x00);  // sprite patterns from tile 0
    for (int i = 0; i < 9; ++i) SetSprite(i, 40, 60 + i, 1);
    EndSprites(9);
    SetReg(8, 0x13);
    SetReg(10, 3);
    if (model.hardware) {
      Mode224();
    } else {
      DisplayOn();
    }
    SetReg(0, 0x10 | vdp.VdpReg(0));
    for (int line = 0; line < 100; ++line) {
      vdp.VdpScanline(line);
      Render(line);
    }
    Control(0x10, 0x01);        // read set-up at 0x0110
    vdp.VdpControlWrite(0x21);  // a first byte waiting
  }
};

TEST_F(VdpState, ACopyCarriesOnAsTheOriginal) {
  for (const VdpModel& model : {VdpModel{}, kHardware}) {
    BusyChip(model);
    if (model.hardware) {
      ASSERT_EQ(vdp.VdpStatus() & 0x60, 0x60);
    }
    Vdp copy{palette, model};
    ASSERT_TRUE(copy.SetState(vdp.State()));
    EXPECT_TRUE(copy.State() == vdp.State());
    for (Vdp* chip : {&vdp, &copy}) {
      chip->VdpControlWrite(0x88);  // completes the pair: register 8 = 0x21
      for (int line = 100; line < chip->LinesPerFrame(); ++line) {
        chip->VdpScanline(line);
        chip->RenderLine(line);
      }
      chip->VdpScanline(0);
      chip->RenderLine(0);  // and the first line of the next frame
    }
    EXPECT_EQ(copy.VdpIrq(), vdp.VdpIrq());
    EXPECT_EQ(copy.VdpDataRead(), vdp.VdpDataRead());
    EXPECT_EQ(copy.VdpStatusRead(), vdp.VdpStatusRead());
    EXPECT_TRUE(copy.State() == vdp.State());
    for (int i = 0; i < 256 * vdp.FrameRows(); ++i) {
      ASSERT_EQ(copy.FrameBuffer()[i], vdp.FrameBuffer()[i]) << i;
    }
  }
}

TEST_F(VdpState, ImpossibleValuesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    bool hardware;  // the chip the case is tried on
    void (*spoil)(sms::VdpState&);
  };
  const Case cases[] = {
      {"address past 0x3FFF", false, [](sms::VdpState& s) { s.address = 0x4000; }},
      {"code 4", false, [](sms::VdpState& s) { s.code = 4; }},
      {"line 313", false, [](sms::VdpState& s) { s.line = 313; }},
      {"negative line", false, [](sms::VdpState& s) { s.line = -1; }},
      {"short frame", false, [](sms::VdpState& s) { s.frame.pop_back(); }},
      {"pixel 0x41", false, [](sms::VdpState& s) { s.frame[77] = 0x41; }},
      {"colour 64", false, [](sms::VdpState& s) { s.cram[3] = 64; }},
      {"another model", false, [](sms::VdpState& s) { s.model.hardware = true; }},
      {"224 lines", false, [](sms::VdpState& s) { s.activeHeight = 224; }},
      {"sprite overflow flag", false, [](sms::VdpState& s) { s.status |= 0x40; }},
      {"status bit 0", false, [](sms::VdpState& s) { s.status |= 0x01; }},
      {"priority byte 2", false, [](sms::VdpState& s) { s.bgPriority[100] = 2; }},
      {"another region", true, [](sms::VdpState& s) { s.model.region = Region::kPal; }},
      {"line 262 in NTSC", true, [](sms::VdpState& s) { s.line = 262; }},
      {"200 lines", true, [](sms::VdpState& s) { s.activeHeight = 200; }},
      {"status bit 4", true, [](sms::VdpState& s) { s.status |= 0x10; }},
      {"interrupt line without its flag", true,
       [](sms::VdpState& s) {
         s.lineIrqPending = false;
         s.frameIrqPending = false;
         s.irq = true;
       }},
      {"flag and enable without the interrupt line", true,
       [](sms::VdpState& s) {
         s.lineIrqPending = true;
         s.irq = false;
       }},
      {"the specified chip's frame size", true,
       [](sms::VdpState& s) { s.frame.resize(256 * kFrameBufferRows); }},
  };
  for (const Case& c : cases) {
    BusyChip(c.hardware ? kHardware : VdpModel{});
    const sms::VdpState before = vdp.State();
    sms::VdpState bad = before;
    c.spoil(bad);
    EXPECT_FALSE(vdp.SetState(bad)) << c.what;
    EXPECT_TRUE(vdp.State() == before) << c.what;
  }
}

}  // namespace
}  // namespace sms::test
