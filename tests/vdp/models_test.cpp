// The rules on which the specified chip and the second revision of the real one part ways,
// each as one table with a row per chip: frame length and the 224-line mode, the V counter,
// the interrupts, the sprite flags and limit, and the shape of a drawn line.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

const VdpModel kSpecified{};
const VdpModel kNtsc{.hardware = true, .region = Region::kNtsc};
const VdpModel kPal{.hardware = true, .region = Region::kPal};
const VdpModel kJapan{.hardware = true, .region = Region::kJapan};

std::vector<int> Counts(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> v;
  for (auto [first, last] : ranges) {
    for (int n = first; n <= last; ++n) v.push_back(n);
  }
  return v;
}

class VdpModels : public VdpFixture {
 protected:
  // The chip, freshly on, in the 224-line mode if asked (display on either way), with line 0
  // told so that the mode holds for the frame.
  void Start(const VdpModel& model, bool tall = false) {
    UseModel(model);
    if (tall) {
      Mode224();
    } else {
      DisplayOn();
    }
    vdp.VdpScanline(0);
  }
  // The frame's last line and the next frame's first told: the hardware chip latches its
  // vertical scroll between them.
  void NextFrame() {
    vdp.VdpScanline(vdp.LinesPerFrame() - 1);
    vdp.VdpScanline(0);
  }
  std::vector<int> LinesShowing(int x, int colour) {
    std::vector<int> lines;
    for (int line = 0; line < vdp.ActiveHeight(); ++line) {
      Render(line);
      if (Pixel(x, line) == Colour(16 + colour)) lines.push_back(line);
    }
    return lines;
  }
  std::vector<int> ColumnsShowing(int line, uint32_t pixel) {
    std::vector<int> xs;
    for (int x = 0; x < 256; ++x) {
      if (Pixel(x, line) == pixel) xs.push_back(x);
    }
    return xs;
  }
  // Sprite patterns from tile 0: tile 0 transparent, tiles 1..3 solid colours 5..7.
  void SpriteTiles() {
    SetReg(6, 0x00);
    SetSolidTile(0, 0);
    SetSolidTile(1, 5);
    SetSolidTile(2, 6);
    SetSolidTile(3, 7);
  }
};

TEST_F(VdpModels, FrameLengthActiveHeightAndPictureRows) {
  struct Case {
    const char* name;
    VdpModel model;
    uint8_t reg0, reg1;
    int lines, height, rows;
  };
  const Case cases[] = {
      {"specified, 224-line bits", kSpecified, 0x06, 0x50, 313, 192, 193},
      {"NTSC", kNtsc, 0x06, 0x40, 262, 192, 224},
      {"NTSC, 224-line mode", kNtsc, 0x06, 0x50, 262, 224, 224},
      {"PAL", kPal, 0x06, 0x40, 313, 192, 224},
      {"PAL, 224-line mode", kPal, 0x06, 0x50, 313, 224, 224},
      {"Japan, 224-line mode", kJapan, 0x06, 0x50, 262, 224, 224},
      {"M1 without mode 4", kNtsc, 0x02, 0x50, 262, 192, 224},
      {"M1 without M2", kNtsc, 0x04, 0x50, 262, 192, 224},
      {"M1 with M3", kNtsc, 0x06, 0x58, 262, 192, 224},
      {"M3 alone (240 lines, not modelled)", kPal, 0x06, 0x48, 313, 192, 224},
  };
  for (const Case& c : cases) {
    UseModel(c.model);
    SetReg(0, c.reg0);
    SetReg(1, c.reg1);
    EXPECT_EQ(vdp.ActiveHeight(), 192) << c.name << ": the mode counts from line 0";
    vdp.VdpScanline(0);
    EXPECT_EQ(vdp.LinesPerFrame(), c.lines) << c.name;
    EXPECT_EQ(vdp.ActiveHeight(), c.height) << c.name;
    EXPECT_EQ(vdp.FrameRows(), c.rows) << c.name;
    EXPECT_EQ(vdp.ConsoleFrame().size(), 256u * c.rows) << c.name;
    SetReg(1, 0x40);  // mid-frame mode change: the frame keeps its height
    vdp.VdpScanline(1);
    EXPECT_EQ(vdp.ActiveHeight(), c.height) << c.name;
  }
}

// The V counter read during each line of a frame, from line 0 to the last.
TEST_F(VdpModels, VCounterOverAWholeFrame) {
  struct Case {
    const char* name;
    VdpModel model;
    bool tall;
    std::vector<int> counts;
  };
  const Case cases[] = {
      // The specified chip reports the line completed before: 312 (held at 255) during
      // line 0, then 0..218, the step back by six, and 255 from line 262 on.
      {"specified", kSpecified, false, Counts({{255, 255}, {0, 218}, {213, 255}, {255, 255}})},
      {"NTSC", kNtsc, false, Counts({{0x00, 0xDA}, {0xD5, 0xFF}})},
      {"NTSC, 224-line mode", kNtsc, true, Counts({{0x00, 0xEA}, {0xE5, 0xFF}})},
      {"Japan", kJapan, false, Counts({{0x00, 0xDA}, {0xD5, 0xFF}})},
      {"PAL", kPal, false, Counts({{0x00, 0xF2}, {0xBA, 0xFF}})},
      {"PAL, 224-line mode", kPal, true, Counts({{0x00, 0xFF}, {0x00, 0x02}, {0xCA, 0xFF}})},
  };
  for (const Case& c : cases) {
    UseModel(c.model);
    if (c.tall) Mode224();
    std::vector<int> want = c.counts;
    if (!c.model.hardware) want.insert(want.end(), 49, 255);  // lines 264..312
    vdp.VdpScanline(vdp.LinesPerFrame() - 1);
    std::vector<int> seen;
    for (int line = 0; line < vdp.LinesPerFrame(); ++line) {
      seen.push_back(vdp.VdpVCounter());
      vdp.VdpScanline(line);
    }
    EXPECT_EQ(seen, want) << c.name;
  }
  UseModel(kPal);
  EXPECT_EQ(vdp.VdpVCounter(), 0) << "a hardware reset starts at the top of a frame";
  vdp.VdpScanline(313);
  vdp.VdpScanline(-1);
  EXPECT_EQ(vdp.VdpLine(), 312) << "lines past the frame are not told to the hardware chip";
}

// Frame interrupts enabled: the line whose telling sets the frame flag, and the first line
// after whose telling the interrupt line is up.
TEST_F(VdpModels, FrameFlagAndInterrupt) {
  struct Case {
    const char* name;
    VdpModel model;
    bool tall;
    int flagLine, irqLine;
  };
  const Case cases[] = {
      {"specified", kSpecified, false, 192, 193},
      {"NTSC: at V counter 0xC1", kNtsc, false, 192, 192},
      {"PAL: at V counter 0xC1", kPal, false, 192, 192},
      {"NTSC, 224-line mode: at 0xE1", kNtsc, true, 224, 224},
      {"PAL, 224-line mode: at 0xE1", kPal, true, 224, 224},
  };
  for (const Case& c : cases) {
    UseModel(c.model);
    SetReg(10, 0xFF);
    vdp.VdpScanline(vdp.LinesPerFrame() - 1);
    (void)vdp.VdpStatusRead();
    if (c.tall) {
      Mode224(0x20);
    } else {
      SetReg(1, 0x20);
    }
    int flagLine = -1, irqLine = -1;
    for (int line = 0; line < vdp.LinesPerFrame(); ++line) {
      vdp.VdpScanline(line);
      if (flagLine < 0 && (vdp.VdpStatus() & 0x80)) flagLine = line;
      if (irqLine < 0 && vdp.VdpIrq()) irqLine = line;
    }
    EXPECT_EQ(flagLine, c.flagLine) << c.name;
    EXPECT_EQ(irqLine, c.irqLine) << c.name;
    EXPECT_TRUE(vdp.VdpIrq()) << c.name << ": held to the end of the frame";
    EXPECT_EQ(vdp.VdpStatusRead(), 0x80) << c.name;
    EXPECT_FALSE(vdp.VdpIrq()) << c.name;
  }
}

// The lines on which the line counter runs out, with the counter reloaded before line 0.
TEST_F(VdpModels, LineCounterCountsOverTheDrawnLinesAndOneMore) {
  struct Case {
    const char* name;
    VdpModel model;
    bool tall;
    uint8_t reg10;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"specified, every line", kSpecified, false, 0, Counts({{0, 192}})},
      {"specified, 224-line bits", kSpecified, true, 0, Counts({{0, 192}})},
      {"NTSC, every line", kNtsc, false, 0, Counts({{0, 192}})},
      {"PAL, every line", kPal, false, 0, Counts({{0, 192}})},
      {"NTSC, 224-line mode", kNtsc, true, 0, Counts({{0, 224}})},
      {"PAL, 224-line mode", kPal, true, 0, Counts({{0, 224}})},
      {"NTSC, register 10 = 100", kNtsc, false, 100, {100}},
      {"PAL, 224-line mode, register 10 = 224", kPal, true, 224, {224}},
      {"specified, register 10 = 224", kSpecified, true, 224, {}},
  };
  for (const Case& c : cases) {
    UseModel(c.model);
    if (c.tall) Mode224();
    SetReg(10, c.reg10);
    vdp.VdpScanline(vdp.LinesPerFrame() - 1);
    (void)vdp.VdpStatusRead();
    std::vector<int> seen;
    for (int line = 0; line < vdp.LinesPerFrame(); ++line) {
      vdp.VdpScanline(line);
      if (vdp.LineIrqPending()) seen.push_back(line);
      (void)vdp.VdpStatusRead();
    }
    EXPECT_EQ(seen, c.lines) << c.name;
  }
}

// Both flags pending, then the enables rewritten: the specified chip lets each write decide
// for its own source alone; the hardware chip's line is (frame flag AND register 1 bit 5)
// OR (line flag AND register 0 bit 4) after every step.
TEST_F(VdpModels, InterruptLineAfterRegisterWrites) {
  struct Step {
    const char* what;
    int reg;  // -1: a status read
    uint8_t value;
    bool specified, hardware;
  };
  const Step steps[] = {
      {"frame enabled", 1, 0x20, true, true},
      {"line disabled: the frame still asks", 0, 0x00, false, true},
      {"another register", 2, 0x0E, false, true},
      {"frame disabled", 1, 0x00, false, false},
      {"line enabled", 0, 0x10, true, true},
      {"frame enabled too", 1, 0x20, true, true},
      {"status read", -1, 0, false, false},
      {"enables rewritten after the read", 0, 0x10, false, false},
  };
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    UseModel(model);
    SetReg(10, 0);
    for (int line = 0; line <= 193; ++line) vdp.VdpScanline(line);
    ASSERT_TRUE(vdp.LineIrqPending() && vdp.FrameIrqPending());
    ASSERT_FALSE(vdp.VdpIrq());
    for (const Step& s : steps) {
      if (s.reg < 0) {
        (void)vdp.VdpStatusRead();
      } else {
        SetReg(s.reg, s.value);
      }
      EXPECT_EQ(vdp.VdpIrq(), model.hardware ? s.hardware : s.specified)
          << (model.hardware ? "hardware: " : "specified: ") << s.what;
    }
  }
}

// Status after drawing one line with the sprites a case places, then after a second read.
TEST_F(VdpModels, SpriteOverflowAndCollisionFlags) {
  struct Case {
    const char* name;
    std::function<void()> place;
    uint8_t hardware;  // the specified chip never sets either flag
  };
  auto row = [this](int count, int y, int x0, int dx, int tile) {
    return [=, this] {
      for (int i = 0; i < count; ++i) SetSprite(i, y, x0 + i * dx, tile);
      EndSprites(count);
    };
  };
  const Case cases[] = {
      {"eight on the line", row(8, 49, 0, 20, 1), 0x00},
      {"nine on the line", row(9, 49, 0, 20, 1), 0x40},
      {"nine transparent ones", row(9, 49, 0, 20, 0), 0x40},
      {"nine off the right edge, stacked", row(9, 49, 255, 0, 0), 0x40},
      {"two overlapping", row(2, 49, 100, 4, 1), 0x20},
      {"two overlapping transparent ones", row(2, 49, 100, 4, 0), 0x00},
      {"two touching, not overlapping", row(2, 49, 100, 8, 1), 0x00},
      {"two at the right edge, meeting at x = 255", row(2, 49, 255, 0, 2), 0x20},
      {"nine, the ninth over the first",
       [this] {
         for (int i = 0; i < 8; ++i) SetSprite(i, 49, i * 20, 1);
         SetSprite(8, 49, 0, 1);
         EndSprites(9);
       },
       0x40},
      {"overlap behind a priority tile",
       [this] {
         SetTileRows(20, {9, 9, 9, 9, 9, 9, 9, 9});
         SetName(6, 12, 20, 0x10);  // x = 96..103 on line 50
         SetSprite(0, 49, 96, 1);
         SetSprite(1, 49, 98, 2);
         EndSprites(2);
       },
       0x20},
      {"overlap under the left-column blank",
       [this] {
         SetReg(0, 0x20);
         SetSprite(0, 49, 0, 1);
         SetSprite(1, 49, 4, 2);
         EndSprites(2);
       },
       0x20},
      {"overlap left of the line (register 0 bit 3)",
       [this] {
         SetReg(0, 0x08);
         SetSprite(0, 49, 0, 1);
         SetSprite(1, 49, 4, 2);
         EndSprites(2);
       },
       0x00},
      {"zoomed sprites eight apart",
       [this] {
         DisplayOn(0x01);
         SetSprite(0, 49, 0, 1);
         SetSprite(1, 49, 8, 2);
         EndSprites(2);
       },
       0x20},
      {"nine on a line with the display off",
       [this] {
         for (int i = 0; i < 9; ++i) SetSprite(i, 49, 0, 1);
         EndSprites(9);
         SetReg(1, 0x00);
       },
       0x00},
  };
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    for (const Case& c : cases) {
      Start(model);
      SpriteTiles();
      c.place();
      (void)vdp.VdpStatusRead();
      Render(50);
      EXPECT_EQ(vdp.VdpStatusRead(), model.hardware ? c.hardware : 0)
          << (model.hardware ? "hardware: " : "specified: ") << c.name;
      EXPECT_EQ(vdp.VdpStatusRead(), 0) << c.name << ": the first read clears";
    }
  }
}

TEST_F(VdpModels, AtMostEightSpritesALineInTableOrder) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    Start(model);
    SpriteTiles();
    for (int i = 0; i < 10; ++i) SetSprite(i, 49, i * 16, 1 + i % 3);
    EndSprites(10);
    Render(50);
    for (int i = 0; i < 10; ++i) {
      const bool drawn = !model.hardware || i < 8;
      EXPECT_EQ(Pixel(i * 16 + 3, 50), drawn ? Colour(16 + 5 + i % 3) : Colour(0))
          << (model.hardware ? "hardware" : "specified") << ", sprite " << i;
    }
    Render(58);  // the next band: none of them
    EXPECT_EQ(Pixel(3, 58), Colour(0));
  }
}

// Entries 0-2 on line 50, entry 3 holding Y = 0xD0, entry 4 on line 50 again.
TEST_F(VdpModels, Y208EndsTheTableInThe192LineModeOnly) {
  struct Case {
    const char* name;
    VdpModel model;
    bool tall, entry4Drawn;
  };
  const Case cases[] = {
      {"specified", kSpecified, false, false},
      {"specified, 224-line bits", kSpecified, true, false},
      {"NTSC", kNtsc, false, false},
      {"NTSC, 224-line mode", kNtsc, true, true},
      {"PAL, 224-line mode", kPal, true, true},
  };
  for (const Case& c : cases) {
    Start(c.model, c.tall);
    SpriteTiles();
    for (int i = 0; i < 3; ++i) SetSprite(i, 49, i * 10, 1);
    SetSprite(3, 0xD0, 100, 2);
    SetSprite(4, 49, 200, 3);
    EndSprites(5);
    SetSprite(5, 0x20, 0, 0);  // in the 224-line mode the table runs on: an empty sprite
    for (int i = 6; i < 64; ++i) SetSprite(i, 0xE0, 0, 0);
    Render(50);
    EXPECT_EQ(Pixel(20, 50), Colour(16 + 5)) << c.name;
    EXPECT_EQ(Pixel(200, 50) == Colour(16 + 7), c.entry4Drawn) << c.name;
    if (c.tall && c.model.hardware) {
      Render(209);
      EXPECT_EQ(Pixel(100, 209), Colour(16 + 6)) << c.name << ": Y = 0xD0 is a sprite";
    }
  }
}

TEST_F(VdpModels, SpritesNearTheBottomWrapToTheTop) {
  struct Case {
    int y;
    std::vector<int> specified, hardware;
  };
  const Case cases[] = {
      {0, Counts({{1, 8}}), Counts({{1, 8}})},
      {255, Counts({{0, 7}}), Counts({{0, 7}})},
      {250, {}, Counts({{0, 2}})},
      {249, {}, Counts({{0, 1}})},
      {240, {}, {}},
      {183, Counts({{184, 191}}), Counts({{184, 191}})},
  };
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    for (const Case& c : cases) {
      Start(model);
      SpriteTiles();
      FillNames(0);
      SetSprite(0, c.y, 40, 1);
      EndSprites(1);
      EXPECT_EQ(LinesShowing(40, 5), model.hardware ? c.hardware : c.specified)
          << (model.hardware ? "hardware" : "specified") << ", Y = " << c.y;
    }
  }
  // A wrapped 8 x 16 sprite shows its lower rows at the top: Y = 0xF8 covers lines 0..8 with
  // pattern rows 7..15, the second tile's from line 1 on.
  Start(kNtsc);
  SpriteTiles();
  FillNames(0);
  SetSprite(0, 0xF8, 40, 2);
  EndSprites(1);
  DisplayOn(0x02);
  EXPECT_EQ(LinesShowing(40, 6), std::vector<int>{0});
  EXPECT_EQ(LinesShowing(40, 7), Counts({{1, 8}}));
}

TEST_F(VdpModels, OverlappingSpritesShowTheFirstEntryOnHardware) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    Start(model);
    SpriteTiles();
    SetSprite(0, 49, 100, 1);  // colour 5 at 100..107
    SetSprite(1, 49, 104, 2);  // colour 6 at 104..111
    EndSprites(2);
    Render(50);
    const int front = model.hardware ? 5 : 6;
    EXPECT_EQ(Pixel(105, 50), Colour(16 + front)) << (model.hardware ? "hardware" : "specified");
    EXPECT_EQ(Pixel(101, 50), Colour(16 + 5));
    EXPECT_EQ(Pixel(110, 50), Colour(16 + 6));
  }
}

TEST_F(VdpModels, LeftColumnBlank) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    Start(model);
    SetSolidTile(1, 5);
    FillNames(1);
    SetReg(0, 0x20);
    SetReg(7, 0xF3);
    Render(10);
    const std::vector<int> blank = model.hardware ? Counts({{0, 7}}) : Counts({{0, 8}});
    EXPECT_EQ(ColumnsShowing(10, Colour(16 + 3)), blank)
        << (model.hardware ? "hardware" : "specified");
  }
}

// Register 8 = 11 (fine scroll 3, one column): the three pixels left of the fine scroll.
TEST_F(VdpModels, AScrolledLineWrapsWithinItsOwnRowOnHardware) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    Start(model);
    for (int c = 0; c < 32; ++c) SetSolidTile(1 + c, static_cast<uint8_t>(1 + c % 15));
    for (int c = 0; c < 32; ++c) SetName(0, c, 1 + c, c >= 15 ? 0x08 : 0x00);
    SetReg(8, 11);
    Render(0);
    const char* name = model.hardware ? "hardware" : "specified";
    const uint32_t column30 = Colour(1 + 30 % 15 + 16);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(Pixel(x, 0), model.hardware ? column30 : 0u) << name << ", x = " << x;
      EXPECT_EQ(Pixel(x, 1), model.hardware ? 0u : column30) << name << ", next row x = " << x;
    }
    EXPECT_EQ(Pixel(3, 0), Colour(1 + 31 % 15 + 16)) << name << ": slot 0 shows column 31";
    EXPECT_EQ(Pixel(255, 0), Colour(1 + 30 % 15 + 16)) << name << ": x = 255 in column 30";
  }
}

// Register 0 bit 7 with register 9 = 16 and a fine scroll of 3: the tile columns that start
// at x = 192 or later show name table row 0, the others row 2.
TEST_F(VdpModels, VerticalLockPinsTheColumnsFromX192) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    Start(model);
    SetSolidTile(1, 5);
    SetSolidTile(2, 6);
    for (int c = 0; c < 32; ++c) {
      SetName(0, c, 1);
      SetName(2, c, 2);
    }
    SetReg(9, 16);
    SetReg(8, 3);
    SetReg(0, 0x80);
    if (model.hardware) NextFrame();  // the vertical scroll counts from the next frame
    Render(0);
    const char* name = model.hardware ? "hardware" : "specified";
    EXPECT_EQ(ColumnsShowing(0, Colour(5)), Counts({{195, 255}})) << name;
    EXPECT_EQ(ColumnsShowing(0, Colour(6)),
              model.hardware ? Counts({{0, 194}}) : Counts({{3, 194}}))
        << name;
  }
}

// A line drawn with the display off, over a row that held a picture and with nine sprites
// crossing it.
TEST_F(VdpModels, DisplayOffLineShowsTheBackdropOnHardware) {
  for (const VdpModel& model : {kSpecified, kNtsc}) {
    Start(model);
    SpriteTiles();
    SetSolidTile(4, 9);
    FillNames(4);
    for (int i = 0; i < 9; ++i) SetSprite(i, 49, 0, 1);
    EndSprites(9);
    Render(50);
    (void)vdp.VdpStatusRead();
    SetReg(1, 0x00);
    SetReg(7, 0x13);
    Render(50);
    const char* name = model.hardware ? "hardware" : "specified";
    EXPECT_EQ(ColumnsShowing(50, Colour(16 + 3)),
              model.hardware ? Counts({{0, 255}}) : std::vector<int>{})
        << name;
    if (!model.hardware) {
      EXPECT_EQ(Pixel(100, 50), Colour(9)) << name << ": the row keeps its picture";
    }
    EXPECT_EQ(vdp.VdpStatusRead(), 0) << name << ": no sprite is looked at";
  }
}

// In the 224-line mode the name table has 32 rows at (register 2 & 0x0C) << 10 | 0x700, and
// the vertical scroll wraps at 256.
TEST_F(VdpModels, The224LineModeDrawsFromA32RowNameTable) {
  struct Case {
    uint8_t reg2, reg9;
    int line, row;
    int base;
  };
  const Case cases[] = {
      {0xFF, 0, 0, 0, 0x3700},    {0xFF, 0, 223, 27, 0x3700}, {0xFF, 32, 223, 31, 0x3700},
      {0xFF, 40, 223, 0, 0x3700}, {0xFF, 224, 0, 28, 0x3700}, {0xF3, 0, 100, 12, 0x0700},
      {0x0D, 255, 1, 0, 0x3700},
  };
  for (const Case& c : cases) {
    Start(kNtsc, true);
    SetReg(2, c.reg2);
    SetReg(9, c.reg9);
    NextFrame();
    for (int r = 0; r < 32; ++r) {
      SetSolidTile(1 + r, static_cast<uint8_t>(1 + r % 15));
      WriteVRam(c.base + r * 64 + 2 * 5,
                {static_cast<uint8_t>(1 + r), r >= 15 ? uint8_t{8} : uint8_t{0}});
    }
    Render(c.line);
    EXPECT_EQ(Pixel(40, c.line), Colour(1 + c.row % 15 + (c.row >= 15 ? 16 : 0)))
        << "register 2 = " << int(c.reg2) << ", register 9 = " << int(c.reg9) << ", line "
        << c.line;
  }
  // The specified chip has no such mode: it draws 192 lines from the 28-row table.
  Start(kSpecified, true);
  SetSolidTile(1, 5);
  FillNames(1);
  for (int line = 0; line < 224; ++line) Render(line);
  EXPECT_EQ(Pixel(40, 191), Colour(5));
  EXPECT_EQ(Pixel(40, 192), 0u) << "row 192 takes only the overrun of line 191";
  EXPECT_EQ(vdp.FrameRows(), kFrameBufferRows);
}

// Register 9 written in the middle of the display: the specified chip scrolls from the next
// line drawn, the hardware chip from the next frame on, whatever the writes in between.
TEST_F(VdpModels, VerticalScrollIsLatchedForTheFrameOnHardware) {
  for (const VdpModel& model : {kSpecified, kNtsc, kPal}) {
    Start(model);
    for (int r = 0; r < 28; ++r) {
      SetSolidTile(1 + r, static_cast<uint8_t>(1 + r % 15));
      for (int c = 0; c < 32; ++c) SetName(r, c, 1 + r);
    }
    auto rowAt = [&](int line) {
      Render(line);
      for (int r = 0; r < 15; ++r) {
        if (Pixel(40, line) == Colour(1 + r)) return r;
      }
      return -1;
    };
    const char* name =
        model.hardware ? (model.region == Region::kPal ? "PAL" : "NTSC") : "specified";
    EXPECT_EQ(rowAt(99), 12) << name;
    SetReg(9, 64);
    EXPECT_EQ(rowAt(100), model.hardware ? 12 : (100 + 64) / 8 % 15) << name << ", same frame";
    SetReg(9, 8);
    SetReg(9, 64);  // the last write before the frame's end counts
    NextFrame();
    SetReg(9, 0);
    EXPECT_EQ(rowAt(100), model.hardware ? (100 + 64) / 8 % 15 : 12) << name << ", next frame";
  }
}

}  // namespace
}  // namespace sms::test
