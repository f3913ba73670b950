// Whatever a program writes, every line stays inside the memories and the frame buffer. The
// sanitizer build turns any stray index here into a failure; the checks below catch writes
// that land in the wrong row while staying inside the buffer.
#include <random>
#include <vector>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

class VdpBounds : public VdpFixture {
 protected:
  VdpBounds() {
    std::mt19937 random(208);
    SetWriteAddress(0);
    for (int i = 0; i < kVRamSize; ++i) vdp.VdpDataWrite(static_cast<uint8_t>(random()));
    // Every colour RAM entry is a non-zero pixel value in this fixture, so any drawn pixel
    // shows, and a row that no line may touch stays 0.
  }

  // Rows of `lines` and, on the specified chip, the overrun into the row below each are the
  // only pixels drawn.
  void ExpectOnlyTheseRowsDrawn(const std::vector<int>& lines) {
    const bool overrun = !vdp.Model().hardware;
    std::vector<int> allowedColumns(vdp.FrameRows(), 0);
    for (int line : lines) {
      allowedColumns[line] = 256;
      if (overrun && allowedColumns[line + 1] < 16) allowedColumns[line + 1] = 16;  // f + 8
    }
    for (int row = 0; row < vdp.FrameRows(); ++row) {
      for (int x = allowedColumns[row]; x < 256; ++x) {
        ASSERT_EQ(Pixel(x, row), 0u) << "row " << row << ", x = " << x;
      }
    }
  }
};

TEST_F(VdpBounds, EveryScrollValue) {
  const std::vector<int> lines = {0, 15, 16, 191};
  SetReg(1, 0x43);
  SetReg(2, 0xFF);
  SetReg(7, 0xFF);
  for (int h = 0; h < 256; ++h) {
    SetReg(8, static_cast<uint8_t>(h));
    for (int v = 0; v < 256; ++v) {
      SetReg(9, static_cast<uint8_t>(v));
      // Half the pairs with both scroll locks, the sprite shift and the blank.
      SetReg(0, ((h ^ v) & 1) ? 0xE8 : 0x00);
      for (int line : lines) Render(line);
    }
  }
  ExpectOnlyTheseRowsDrawn(lines);
}

TEST_F(VdpBounds, SpritesAtEveryPositionInEveryShape) {
  struct Mode {
    uint8_t reg0, reg1, reg6;
  };
  const Mode modes[] = {
      {0x00, 0x40, 0x00}, {0x08, 0x43, 0x04}, {0x00, 0x41, 0xFF}, {0xE8, 0x42, 0xFF}};
  const std::vector<int> lines = {0, 1, 100, 190, 191};
  SetReg(5, 0xFF);  // attribute table at 0x3F00, its last byte at 0x3FFF
  for (const Mode& m : modes) {
    SetReg(0, m.reg0);
    SetReg(1, m.reg1);
    SetReg(6, m.reg6);
    for (int y = 0; y < 256; ++y) {
      if (y == 208) continue;
      for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 64; ++i) SetSprite(i, y, i * 4 + pass, 255 - i * 4 - pass);
        for (int line : lines) Render(line);
      }
    }
  }
  ExpectOnlyTheseRowsDrawn(lines);
}

// The hardware chip in both its modes: its line buffer, the 32-row name table and the
// wrapping sprites stay in range too.
TEST_F(VdpBounds, HardwareChipEveryScrollValueAndSpritePosition) {
  for (bool tall : {false, true}) {
    UseModel(VdpModel{.hardware = true, .region = Region::kPal});
    SetWriteAddress(0);
    std::mt19937 random(224);
    for (int i = 0; i < kVRamSize; ++i) vdp.VdpDataWrite(static_cast<uint8_t>(random()));
    SetReg(0, tall ? 0x06 : 0x00);
    SetReg(1, tall ? 0x53 : 0x43);
    SetReg(2, 0xFF);
    SetReg(5, 0xFF);
    SetReg(7, 0xFF);
    vdp.VdpScanline(0);
    ASSERT_EQ(vdp.ActiveHeight(), tall ? 224 : 192);
    const std::vector<int> lines = {0, 15, 16, 191, vdp.ActiveHeight() - 1};
    for (int h = 0; h < 256; h += 3) {
      SetReg(8, static_cast<uint8_t>(h));
      for (int v = 0; v < 256; ++v) {
        SetReg(9, static_cast<uint8_t>(v));
        SetReg(0, static_cast<uint8_t>((((h ^ v) & 1) ? 0xE8 : 0x00) | (tall ? 0x06 : 0x00)));
        for (int i = 0; i < 64; i += 8) SetSprite(i, v, h + i, v ^ h);
        for (int line : lines) Render(line);
      }
    }
    ExpectOnlyTheseRowsDrawn(lines);
  }
}

}  // namespace
}  // namespace sms::test
