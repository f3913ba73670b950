// The background layer: name table, scrolling and its locks, flips, palettes, priority.
#include <string>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

class VdpBackground : public VdpFixture {
 protected:
  VdpBackground() { DisplayOn(); }

  // Tile 1 + c is solid colour index 1 + (c % 15); column c of name-table row r shows it
  // when r is even and tile 100 + (c % 15) (the same colour from palette 16-31, via
  // attribute bit 3) when r is odd. A pixel's colour then tells column and row parity.
  void NumberColumns() {
    for (int c = 0; c < 15; ++c) SetSolidTile(1 + c, static_cast<uint8_t>(1 + c));
    for (int r = 0; r < 28; ++r) {
      for (int c = 0; c < 32; ++c) SetName(r, c, 1 + c % 15, (r & 1) ? 0x08 : 0x00);
    }
  }
  uint32_t ColumnColour(int column, int row) const {
    return Colour(1 + column % 15 + ((row & 1) ? 16 : 0));
  }
  // Every column of name-table row r shows a colour of its own: index 1 + r % 15, from
  // palette 16-31 for rows 15 and up.
  void NumberRows() {
    for (int c = 0; c < 15; ++c) SetSolidTile(1 + c, static_cast<uint8_t>(1 + c));
    for (int r = 0; r < 28; ++r) {
      for (int c = 0; c < 32; ++c) SetName(r, c, 1 + r % 15, r >= 15 ? 0x08 : 0x00);
    }
  }
  uint32_t RowColour(int row) const { return Colour(1 + row % 15 + (row >= 15 ? 16 : 0)); }
  void ExpectRow(int line, int x0, int row, const std::string& what) {
    for (int x = x0; x < x0 + 8; ++x) {
      ASSERT_EQ(Pixel(x, line), RowColour(row)) << what << ", x = " << x;
    }
  }
  void ExpectSlot(int line, int x0, int column, int row, const std::string& what) {
    for (int x = x0; x < x0 + 8; ++x) {
      ASSERT_EQ(Pixel(x, line), ColumnColour(column, row)) << what << ", x = " << x;
    }
  }
};

TEST_F(VdpBackground, UnscrolledColumnsAndTheSlotThatRunsIntoTheNextRow) {
  NumberColumns();
  Render(0);
  for (int k = 0; k < 32; ++k) ExpectSlot(0, 8 * k, k, 0, "slot " + std::to_string(k));
  ExpectSlot(1, 0, 0, 0, "slot 32 lands in row 1");
  Render(1);
  ExpectSlot(1, 0, 0, 0, "line 1 redraws its row");
  ExpectSlot(2, 0, 0, 0, "line 1's slot 32");
  EXPECT_EQ(Pixel(8, 2), 0u);
}

TEST_F(VdpBackground, FineAndCoarseHorizontalScroll) {
  NumberColumns();
  // Column 30 of row 0 carries pixels of eight different colours, to see which three of
  // them reach the next row.
  SetTileRows(20, {1, 2, 3, 4, 5, 6, 7, 8});
  SetName(0, 30, 20);
  SetReg(8, 11);  // f = 3, s = 1
  Render(0);
  EXPECT_EQ(Pixel(2, 0), 0u) << "left of f, row 0 keeps its reset black";
  ExpectSlot(0, 3, 31, 0, "slot 0 shows column 31");
  ExpectSlot(0, 11, 0, 0, "slot 1 shows column 0");
  ExpectSlot(0, 3 + 8 * 30, 29, 0, "slot 30 shows column 29");
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Pixel(251 + p, 0), Colour(1 + p));
  for (int p = 5; p < 8; ++p) EXPECT_EQ(Pixel(p - 5, 1), Colour(1 + p)) << "overrun, pixel " << p;
  Render(1);
  for (int p = 5; p < 8; ++p) EXPECT_EQ(Pixel(p - 5, 1), Colour(1 + p)) << "kept, pixel " << p;
  ExpectSlot(1, 3, 31, 0, "line 1, slot 0");
}

TEST_F(VdpBackground, Register0Bit6PinsTheTopSixteenLines) {
  NumberColumns();
  SetReg(8, 11);
  SetReg(0, 0x40);
  for (int line : {0, 15}) {
    Render(line);
    ExpectSlot(line, 0, 0, line / 8, "line " + std::to_string(line));
    ExpectSlot(line, 248, 31, line / 8, "line " + std::to_string(line));
  }
  Render(16);
  ExpectSlot(16, 3, 31, 2, "line 16 scrolls");
}

TEST_F(VdpBackground, VerticalScroll) {
  NumberRows();
  // Row 3, tile row 7 gets its own pattern in column 0, to tell tile rows apart.
  SetTileRow(40, 7, {9, 9, 9, 9, 9, 9, 9, 9});
  SetName(3, 0, 40);
  struct Case {
    uint8_t reg9;
    int line, nameRow;
  };
  const Case cases[] = {{16, 0, 2},     {224, 0, 0},  {224, 100, 12}, {255, 0, 3},
                        {255, 191, 27}, {200, 40, 2}, {0, 191, 23},   {32, 191, 27}};
  for (const Case& c : cases) {
    SetReg(9, c.reg9);
    Render(c.line);
    ExpectRow(c.line, 8, c.nameRow,
              "register 9 = " + std::to_string(c.reg9) + ", line " + std::to_string(c.line));
  }
  SetReg(9, 255);
  Render(0);
  EXPECT_EQ(Pixel(0, 0), Colour(9)) << "register 9 = 255 shows tile row 7 on line 0";
  SetReg(9, 254);
  Render(0);
  EXPECT_EQ(Pixel(0, 0), Colour(0)) << "tile row 6 of tile 40 is blank";
}

TEST_F(VdpBackground, Register0Bit7PinsSlots24AndUp) {
  NumberRows();
  SetReg(9, 16);
  SetReg(0, 0x80);
  Render(0);
  ExpectRow(0, 8 * 23, 2, "slot 23 from row 2");
  ExpectRow(0, 8 * 24, 0, "slot 24 from row 0");
  ExpectRow(0, 8 * 31, 0, "slot 31 from row 0");
  ExpectRow(1, 0, 0, "slot 32 from row 0, in the next row");
  Render(100);
  ExpectRow(100, 0, 14, "line 100 left part, scrolled");
  ExpectRow(100, 8 * 24, 12, "line 100 right part, pinned");
}

TEST_F(VdpBackground, Attribute1FSelectsTile261FlippedWithSpritePaletteAndPriority) {
  // Tile 261: row 0 is 1..7 then 0, row 7 is 0 then 15..9; other rows empty.
  SetTileRow(261, 0, {1, 2, 3, 4, 5, 6, 7, 0});
  SetTileRow(261, 7, {0, 15, 14, 13, 12, 11, 10, 9});
  SetSolidTile(5, 4);  // tile 5 would be drawn if bit 0 of the attributes were lost
  FillNames(0);
  SetName(0, 0, 0x05, 0x1F);  // low byte 0x05, attributes 0x1F: tile 261
  Render(0);
  // Vertical flip: line 0 shows pattern row 7; horizontal flip: pixel p at x = 7 - p.
  const int expected[8] = {9, 10, 11, 12, 13, 14, 15, 0};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(Pixel(x, 0), Colour(16 + expected[x])) << "x = " << x;
    EXPECT_EQ(vdp.BgPriority()[x], expected[x] != 0) << "x = " << x;
  }
  Render(7);
  EXPECT_EQ(Pixel(7, 7), Colour(16 + 1));
  EXPECT_EQ(Pixel(0, 7), Colour(16 + 0)) << "colour 0 of palette 16-31 is drawn, opaque";
  EXPECT_FALSE(vdp.BgPriority()[0]);
  EXPECT_FALSE(vdp.BgPriority()[8]) << "tiles without bit 4 never claim priority";
}

TEST_F(VdpBackground, NameTableBaseFollowsRegister2) {
  SetSolidTile(1, 6);
  SetSolidTile(2, 7);
  for (uint8_t reg2 : {0x00, 0x02, 0x0C, 0x0F, 0xF1}) {
    SetReg(2, 0x0E);
    SetName(12, 5, 2);
    SetReg(2, reg2);
    SetName(12, 5, 1);
    Render(100);  // row 12, column 5 at x = 40..47
    EXPECT_EQ(Pixel(40, 100), Colour(6)) << "register 2 = " << int(reg2);
    EXPECT_EQ(Pixel(47, 100), Colour(6)) << "register 2 = " << int(reg2);
  }
}

TEST_F(VdpBackground, DisplayOffKeepsRowsButStillBlanksTheLeftColumn) {
  NumberColumns();
  RenderFrame();
  const uint32_t before = Pixel(100, 50);
  SetSolidTile(1 + 12, 15);  // column 12 (x = 96..103) would change if redrawn
  SetReg(1, 0x00);
  SetReg(0, 0x20);
  SetReg(7, 0x13);
  RenderFrame();
  EXPECT_EQ(Pixel(100, 50), before);
  for (int line = 0; line < 192; ++line) {
    for (int x = 0; x <= 8; ++x) ASSERT_EQ(Pixel(x, line), Colour(19)) << x << "," << line;
    ASSERT_EQ(Pixel(9, line), ColumnColour(1, line / 8)) << line;
  }
}

TEST_F(VdpBackground, LinesOutsideTheVisibleRangeDrawNothing) {
  NumberColumns();
  SetReg(0, 0x20);
  for (int line : {-1, 192, 312, 100000}) Render(line);
  for (int i = 0; i < 256 * kFrameBufferRows; ++i) ASSERT_EQ(vdp.FrameBuffer()[i], 0u) << i;
}

}  // namespace
}  // namespace sms::test
