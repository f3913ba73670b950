// The sprite layer, zoom, priority against the background, and the left-column blank.
#include <string>
#include <vector>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

class VdpSprites : public VdpFixture {
 protected:
  VdpSprites() {
    SetReg(6, 0x00);  // sprite patterns from tile 0, unless a test says otherwise
    SetSolidTile(0, 0);
    FillNames(0);  // background: tile 0, colour 0 everywhere
    SetSolidTile(1, 5);
    SetSolidTile(2, 6);
    SetSolidTile(3, 7);
    EndSprites(0);
    DisplayOn();
  }

  // Lines 0..191 on which pixel x shows sprite colour `colour`.
  std::vector<int> LinesShowing(int x, int colour) {
    RenderFrame();
    std::vector<int> lines;
    for (int line = 0; line < 192; ++line) {
      if (Pixel(x, line) == Colour(16 + colour)) lines.push_back(line);
    }
    return lines;
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
  }
  // The screen columns of `line` that show sprite colour `colour`.
  std::vector<int> ColumnsShowing(int line, int colour) {
    std::vector<int> xs;
    for (int x = 0; x < 256; ++x) {
      if (Pixel(x, line) == Colour(16 + colour)) xs.push_back(x);
    }
    return xs;
  }
};

TEST_F(VdpSprites, VerticalPlacementAndTheHangingSprites) {
  struct Case {
    int y;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {0, Range(1, 8)}, {255, Range(0, 7)},     {250, {}}, {240, {}},
      {207, {}},        {183, Range(184, 191)}, {239, {}}, {100, Range(101, 108)},
  };
  EndSprites(1);
  for (const Case& c : cases) {
    SetSprite(0, c.y, 40, 1);
    EXPECT_EQ(LinesShowing(40, 5), c.lines) << "Y = " << c.y;
  }
}

TEST_F(VdpSprites, Y208EndsTheTable) {
  for (int i = 0; i < 8; ++i) SetSprite(i, 50, 8 * i, 1);
  SetSprite(5, 208, 40, 1);
  Render(51);
  std::vector<int> xs = ColumnsShowing(51, 5);
  EXPECT_EQ(xs, Range(0, 39)) << "entries 0-4 only";
  SetSprite(0, 208, 0, 1);
  Render(51);
  EXPECT_TRUE(ColumnsShowing(51, 5).empty());
}

TEST_F(VdpSprites, HorizontalPlacementAndTheEightPixelShift) {
  SetTileRows(4, {1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    uint8_t reg0;
    int x;
    std::vector<int> columns;  // pixel p of the pattern (colour p + 1) lands at columns[p]
  };
  const Case cases[] = {
      {0x00, 250, {250, 251, 252, 253, 254, 255, -1, -1}},
      {0x08, 4, {-1, -1, -1, -1, 0, 1, 2, 3}},
      {0x08, 0, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {0x08, 255, {247, 248, 249, 250, 251, 252, 253, 254}},
      {0x00, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  EndSprites(1);
  for (const Case& c : cases) {
    SetSprite(0, 9, c.x, 4);
    SetReg(0, c.reg0);
    Render(10);  // row 11 is never drawn: the clipped pixels must not land there
    for (int p = 0; p < 8; ++p) {
      const std::vector<int> want =
          c.columns[p] < 0 ? std::vector<int>{} : std::vector<int>{c.columns[p]};
      EXPECT_EQ(ColumnsShowing(10, p + 1), want)
          << "register 0 = " << int(c.reg0) << ", X = " << c.x << ", pixel " << p;
      EXPECT_TRUE(ColumnsShowing(11, p + 1).empty());
    }
  }
}

TEST_F(VdpSprites, TallSpritesTakeAnEvenTileAndItsSuccessor) {
  SetSolidTile(0x12, 1);
  SetSolidTile(0x13, 2);
  SetSolidTile(0x112, 3);
  SetSolidTile(0x113, 4);
  SetSprite(0, 99, 60, 0x13);  // lines 100..115
  EndSprites(1);
  DisplayOn(0x02);
  EXPECT_EQ(LinesShowing(60, 1), Range(100, 107));
  EXPECT_EQ(LinesShowing(60, 2), Range(108, 115));
  SetReg(6, 0x04);
  EXPECT_EQ(LinesShowing(60, 3), Range(100, 107));
  EXPECT_EQ(LinesShowing(60, 4), Range(108, 115));
  SetReg(6, 0xFB);  // bit 2 alone picks the upper tiles
  EXPECT_EQ(LinesShowing(60, 1), Range(100, 107));
}

TEST_F(VdpSprites, LaterEntriesPaintOverEarlierOnesAndTransparencyShowsThrough) {
  SetTileRows(5, {0, 0, 0, 0, 3, 3, 3, 3});  // left half transparent
  SetSprite(0, 19, 100, 1);                  // colour 5 at 100..107
  SetSprite(1, 19, 100, 5);                  // colour 3 at 104..107
  SetSprite(2, 19, 106, 2);                  // colour 6 at 106..113
  EndSprites(3);
  Render(20);
  EXPECT_EQ(ColumnsShowing(20, 5), Range(100, 103));
  EXPECT_EQ(ColumnsShowing(20, 3), Range(104, 105));
  EXPECT_EQ(ColumnsShowing(20, 6), Range(106, 113));
}

TEST_F(VdpSprites, NoLimitOnSpritesPerLine) {
  for (int i = 0; i < 64; ++i) SetSprite(i, 29, i * 4, 1 + i % 3);
  Render(30);
  // Each sprite covers four columns of its own before the next one paints over the rest.
  for (int i = 0; i < 64; ++i) {
    for (int x = i * 4; x < i * 4 + 4; ++x) {
      ASSERT_EQ(Pixel(x, 30), Colour(16 + 5 + i % 3)) << "sprite " << i << ", x = " << x;
    }
  }
}

TEST_F(VdpSprites, PriorityTilesHideSpritesOnlyWhereTheirColourIsNotZero) {
  SetTileRows(10, {0, 0, 0, 0, 9, 9, 9, 9});
  SetName(0, 1, 10, 0x10);  // x = 8..15: priority, colour 0 then colour 9
  SetName(0, 2, 10, 0x00);  // x = 16..23: same pattern without priority
  SetSprite(0, 255, 8, 3);
  SetSprite(1, 255, 16, 3);
  EndSprites(2);
  Render(0);
  EXPECT_EQ(ColumnsShowing(0, 7), (std::vector<int>{8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23}));
  for (int x = 12; x < 16; ++x) EXPECT_EQ(Pixel(x, 0), Colour(9)) << x;
}

// Left of the line's fine scroll, BgPriority still holds what the line before left there.
TEST_F(VdpSprites, StalePriorityLeftOfTheFineScroll) {
  SetTileRows(10, {9, 9, 9, 9, 9, 9, 9, 9});
  SetName(0, 0, 10, 0x10);
  SetSprite(0, 255, 0, 1);
  EndSprites(1);
  Render(0);  // f = 0: x = 0..7 priority
  EXPECT_TRUE(ColumnsShowing(0, 5).empty());
  SetName(0, 0, 0);
  SetReg(8, 5);  // f = 5: positions 0..4 are not redrawn
  Render(1);
  EXPECT_EQ(ColumnsShowing(1, 5), Range(5, 7));
}

TEST_F(VdpSprites, ZoomDoublesHeightAndWidth) {
  SetTileRow(4, 0, {1, 0, 2, 0, 0, 0, 0, 8});
  SetTileRow(4, 1, {3, 3, 3, 3, 3, 3, 3, 3});
  SetSprite(0, 49, 20, 4);
  EndSprites(1);
  DisplayOn(0x01);
  Render(50);
  EXPECT_EQ(ColumnsShowing(50, 1), Range(20, 21));
  EXPECT_EQ(ColumnsShowing(50, 2), Range(24, 25));
  EXPECT_EQ(ColumnsShowing(50, 8), Range(34, 35));
  Render(51);
  EXPECT_EQ(ColumnsShowing(51, 1), Range(20, 21)) << "each pattern row serves two lines";
  Render(52);
  EXPECT_EQ(ColumnsShowing(52, 3), Range(20, 35));
  // 8 x 16 zoomed: 32 lines tall.
  SetSolidTile(5, 4);
  SetSprite(0, 49, 20, 4);
  DisplayOn(0x03);
  EXPECT_EQ(LinesShowing(20, 4), Range(66, 81));
}

TEST_F(VdpSprites, ZoomedPixelsClipAndMeetPriorityOneByOne) {
  SetTileRows(4, {1, 2, 3, 4, 5, 6, 7, 8});
  SetTileRows(10, {0, 0, 0, 9, 0, 0, 0, 0});
  SetName(0, 1, 10, 0x10);    // x = 11 has priority
  SetSprite(0, 255, 8, 4);    // pattern pixel 1 covers x = 10, 11
  SetSprite(1, 255, 250, 4);  // x = 250..255 only
  EndSprites(2);
  DisplayOn(0x01);
  Render(0);  // row 1 is left undrawn: no zoomed pixel may spill into it
  EXPECT_EQ(ColumnsShowing(0, 1), (std::vector<int>{8, 9, 250, 251}));
  EXPECT_EQ(ColumnsShowing(0, 2), (std::vector<int>{10, 252, 253}));
  EXPECT_EQ(Pixel(11, 0), Colour(9)) << "the priority pixel holds its own position";
  EXPECT_EQ(ColumnsShowing(0, 3), (std::vector<int>{12, 13, 254, 255}));
  EXPECT_EQ(ColumnsShowing(0, 8), Range(22, 23));
  for (int c = 1; c <= 8; ++c) EXPECT_TRUE(ColumnsShowing(1, c).empty()) << c;

  SetReg(0, 0x08);
  SetSprite(1, 208, 0, 0);
  SetSprite(0, 255, 3, 4);  // starts at x = -5: pixels 0 and 1 and half of pixel 2 drop
  Render(0);
  EXPECT_TRUE(ColumnsShowing(0, 1).empty());
  EXPECT_TRUE(ColumnsShowing(0, 2).empty());
  EXPECT_EQ(ColumnsShowing(0, 3), Range(0, 0));
  EXPECT_EQ(ColumnsShowing(0, 4), Range(1, 2));
}

TEST_F(VdpSprites, LeftColumnBlankCoversNinePixelsOverEverything) {
  FillNames(1);  // background colour 5 of palette 0
  SetSprite(0, 255, 0, 2);
  EndSprites(1);
  SetReg(0, 0x20);
  SetReg(7, 0x13);
  RenderFrame();
  for (int line = 0; line < 192; ++line) {
    for (int x = 0; x <= 8; ++x) ASSERT_EQ(Pixel(x, line), Colour(19)) << x << "," << line;
    ASSERT_EQ(Pixel(9, line), Colour(5)) << line;
  }
  SetReg(7, 0xF0);  // only the low four bits count
  Render(3);
  EXPECT_EQ(Pixel(0, 3), Colour(16));
}

}  // namespace
}  // namespace sms::test
