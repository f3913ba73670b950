// A whole frame built through the ports, with registers changed between lines as a line
// interrupt handler would, judged against a picture kept in tests/vdp_golden/. A mismatch
// writes the frame it got to the build folder; SMS_UPDATE_GOLDEN=1 rewrites the golden.
#include "tests/support/golden_png.h"
#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

class VdpGolden : public VdpFixture {
 protected:
  VdpGolden() {
    palette = ConsolePalette();
    vdp.SetPalette(palette);
    SetColours();
  }

  // Another chip, powered on with this fixture's colours.
  void UseGoldenModel(const VdpModel& model) {
    vdp.SetModel(model);
    SetColours();
  }
  void SetColours() {
    const uint8_t colours[32] = {0x00, 0x15, 0x2A, 0x3F, 0x03, 0x0C, 0x30, 0x0F,  // background
                                 0x33, 0x3C, 0x05, 0x14, 0x22, 0x01, 0x04, 0x10,
                                 0x00, 0x0B, 0x3F, 0x15, 0x02, 0x08, 0x20, 0x0E,  // sprites
                                 0x38, 0x07, 0x2F, 0x1B, 0x3A, 0x36, 0x2B, 0x16};
    for (int i = 0; i < 32; ++i) SetCRam(i, colours[i]);
  }

  void CompareWithGolden(const std::string& name) { ExpectGolden(name, vdp.FrameBuffer(), 192); }

  void DrawScrolledLayers();
};

// The scene behind ScrolledLayersSpritesAndPriority: every background and sprite feature,
// with registers changed between lines.
void VdpGolden::DrawScrolledLayers() {
  // Background tiles: a checker, a framed box, diagonal stripes, an arrow (to show flips),
  // and vertical bars for the priority tiles.
  SetTileRows(1, {1, 1, 1, 1, 2, 2, 2, 2});
  for (int r = 4; r < 8; ++r) SetTileRow(1, r, {2, 2, 2, 2, 1, 1, 1, 1});
  SetTileRows(2, {3, 4, 4, 4, 4, 4, 4, 3});
  SetTileRow(2, 0, {3, 3, 3, 3, 3, 3, 3, 3});
  SetTileRow(2, 7, {3, 3, 3, 3, 3, 3, 3, 3});
  for (int r = 0; r < 8; ++r) {
    std::array<uint8_t, 8> row{};
    for (int p = 0; p < 8; ++p) row[p] = static_cast<uint8_t>(5 + ((p + r) / 2) % 4);
    SetTileRow(3, r, row);
  }
  const std::array<uint8_t, 8> arrow[8] = {{9, 0, 0, 0, 0, 0, 0, 0}, {9, 9, 0, 0, 0, 0, 0, 0},
                                           {9, 9, 9, 9, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9, 9, 0},
                                           {9, 9, 9, 9, 9, 9, 9, 0}, {9, 9, 9, 9, 0, 0, 0, 0},
                                           {9, 9, 0, 0, 0, 0, 0, 0}, {9, 0, 0, 0, 0, 0, 0, 0}};
  for (int r = 0; r < 8; ++r) SetTileRow(4, r, arrow[r]);
  SetTileRows(5, {0, 10, 10, 0, 0, 11, 11, 0});

  for (int c = 0; c < 32; ++c) {
    for (int r = 0; r < 6; ++r) SetName(r, c, 1);
    for (int r = 6; r < 12; ++r) SetName(r, c, 4, static_cast<uint8_t>((c & 3) << 1));
    for (int r = 12; r < 16; ++r) SetName(r, c, 2, (c & 1) ? 0x08 : 0x00);
    for (int r = 16; r < 20; ++r) SetName(r, c, 5, 0x10);
    for (int r = 20; r < 28; ++r) SetName(r, c, 3, (r & 1) ? 0x04 : 0x00);
  }

  // Sprite patterns from tile 256: a ball, and a tall figure over tiles 258-259.
  SetReg(6, 0xFF);
  const std::array<uint8_t, 8> ball[8] = {{0, 0, 1, 1, 1, 1, 0, 0}, {0, 1, 2, 2, 1, 1, 1, 0},
                                          {1, 2, 2, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1},
                                          {1, 1, 1, 1, 1, 1, 3, 1}, {1, 1, 1, 1, 1, 3, 3, 1},
                                          {0, 1, 1, 1, 3, 3, 1, 0}, {0, 0, 1, 1, 1, 1, 0, 0}};
  for (int r = 0; r < 8; ++r) SetTileRow(256, r, ball[r]);
  for (int r = 0; r < 8; ++r) {
    SetTileRow(258, r, {0, 4, 4, 5, 5, 4, 4, 0});
    SetTileRow(259, r, {6, 6, 0, 7, 7, 0, 6, 6});
  }
  SetTileRow(258, 0, {0, 0, 8, 8, 8, 8, 0, 0});

  int n = 0;
  for (int i = 0; i < 12; ++i) SetSprite(n++, 125 + (i % 3) * 6, 10 + i * 20, 0);  // over bars
  SetSprite(n++, 255, 250, 2);                                      // top line, clipped right
  SetSprite(n++, 180, 100, 2);                                      // runs off the bottom
  SetSprite(n++, 60, 60, 0);                                        // zoomed band
  SetSprite(n++, 62, 66, 2);                                        // zoomed, overlapping
  for (int i = 0; i < 10; ++i) SetSprite(n++, 100, 40 + i * 6, 2);  // ten on a line, stacked
  SetSprite(n++, 245, 30, 0);                                       // hangs over the top: hidden
  EndSprites(n);
  SetSprite(n + 1, 100, 0, 2);  // after the end marker: never drawn

  SetReg(0, 0x60);  // top 16 lines unscrolled, left column blanked
  SetReg(7, 0x03);
  SetReg(8, 20);
  DisplayOn(0x02);  // 8 x 16 sprites
  for (int line = 0; line < 192; ++line) {
    if (line == 48) SetReg(1, 0x43);  // zoom on
    if (line >= 48 && line < 96) SetReg(8, static_cast<uint8_t>((line - 48) / 8 * 13));
    if (line == 96) SetReg(1, 0x42);
    if (line == 112) SetReg(9, 24);
    if (line == 160) {
      SetReg(0, 0xE0);  // right-hand columns pinned vertically
      SetReg(9, 56);
      SetReg(8, 0);
    }
    vdp.VdpScanline(line);
    Render(line);
  }
}

TEST_F(VdpGolden, ScrolledLayersSpritesAndPriority) {
  DrawScrolledLayers();
  CompareWithGolden("scrolled_layers");
}

TEST_F(VdpGolden, ScrolledLayersWithoutTheHostVectorInstructions) {
  vdp.UseScalarPaths();
  DrawScrolledLayers();
  CompareWithGolden("scrolled_layers");
}

// The same scene on the hardware chip: eight of the ten stacked sprites, the first sprite in
// front, the hanging sprite at the top, eight blanked columns, each line wrapped in its row.
TEST_F(VdpGolden, ScrolledLayersOnTheHardwareChip) {
  for (bool scalar : {false, true}) {
    UseGoldenModel(VdpModel{.hardware = true, .region = Region::kNtsc});
    if (scalar) vdp.UseScalarPaths();
    DrawScrolledLayers();
    CompareWithGolden("scrolled_layers_hardware");
  }
}

}  // namespace
}  // namespace sms::test
