// The Game Gear's video chip: its colour RAM of twelve-bit entries filled through a byte
// latch, host colours from four-bit components, and the 160 x 144 window on a frame the chip
// still draws whole.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

const VdpModel kGameGear{.hardware = true, .region = Region::kNtsc, .gameGear = true};

class GameGearVdp : public VdpFixture {
 protected:
  // The fixture numbers the Master System colour RAM; here it starts as at power-on.
  GameGearVdp() {
    UseModel(kGameGear);
    vdp.ResetVdp();
  }

  // Colour RAM writes from `address` on (code 3), one byte after another.
  void WriteCRamBytes(int address, std::initializer_list<uint8_t> bytes) {
    Control(static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(0xC0 | (address >> 8)));
    for (uint8_t b : bytes) vdp.VdpDataWrite(b);
  }
  void SetColour(int entry, uint16_t colour) {
    WriteCRamBytes(entry * 2, {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8)});
  }
  // What a colour looks like on the host: each four-bit component times 17.
  static uint32_t Host(uint16_t colour) {
    return ((colour & 15u) * 17) << 16 | ((colour >> 4 & 15u) * 17) << 8 | (colour >> 8 & 15u) * 17;
  }
};

TEST_F(GameGearVdp, ColourRamTakesWholeEntriesThroughTheLatch) {
  struct Write {
    int address;  // where a run of data-port writes starts (code 3)
    std::vector<uint8_t> bytes;
  };
  struct Case {
    std::string name;
    std::vector<Write> writes;
    std::vector<std::pair<int, uint16_t>> entries;  // entry, colour afterwards
    uint8_t latch;
  };
  const std::vector<Case> cases = {
      {"even then odd store low and high byte", {{0x00, {0x21, 0x03}}}, {{0, 0x0321}}, 0x21},
      {"an even write alone changes nothing", {{0x04, {0x5A}}}, {{2, 0x0000}}, 0x5A},
      {"an odd write alone stores the reset latch", {{0x07, {0x0F}}}, {{3, 0x0F00}}, 0x00},
      {"the high byte's top nibble is dropped", {{0x08, {0xFF, 0xFF}}}, {{4, 0x0FFF}}, 0xFF},
      {"the latch waits for an odd address far away",
       {{0x02, {0x34}}, {0x3F, {0x02}}},
       {{1, 0x0000}, {31, 0x0234}},
       0x34},
      {"a later even write replaces the latch",
       {{0x10, {0x11}}, {0x20, {0x22}}, {0x11, {0x05}}},
       {{8, 0x0522}, {16, 0x0000}},
       0x22},
      {"the address wraps at 0x3F",
       {{0x3E, {0x12, 0x03, 0x45, 0x06}}},
       {{31, 0x0312}, {0, 0x0645}},
       0x45},
      {"addresses above 0x3F fold onto it", {{0x3FFE, {0x9A, 0x0B}}}, {{31, 0x0B9A}}, 0x9A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vdp.ResetVdp();
    for (const Write& w : c.writes) {
      Control(static_cast<uint8_t>(w.address & 0xFF),
              static_cast<uint8_t>(0xC0 | (w.address >> 8)));
      for (uint8_t b : w.bytes) vdp.VdpDataWrite(b);
    }
    for (auto [entry, colour] : c.entries) {
      EXPECT_EQ(vdp.GameGearCRam()[entry], colour) << "entry " << entry;
      EXPECT_EQ(vdp.CRamColour(entry), Host(colour)) << "entry " << entry;
    }
    EXPECT_EQ(vdp.GameGearLatch(), c.latch);
    // The Master System's colour RAM is not where these bytes go.
    EXPECT_EQ(vdp.CRam(), (std::array<uint8_t, 32>{}));
  }
}

// A twelve-bit colour is drawn as its entry and shown in its own host colour, line by line:
// a colour changed between two lines changes only the lines drawn after it.
TEST_F(GameGearVdp, PixelsShowEachLinesColoursInFourBitComponents) {
  SetSolidTile(1, 5);
  FillNames(1);
  DisplayOn();
  SetColour(5, 0x0F84);
  vdp.VdpScanline(0);
  Render(24);
  SetColour(5, 0x0123);
  Render(25);
  EXPECT_EQ(Pixel(100, 24), 0x4488FFu) << "red 4, green 8, blue 15";
  EXPECT_EQ(Pixel(100, 25), 0x332211u) << "red 3, green 2, blue 1";
  EXPECT_EQ(vdp.ConsoleFrame()[24 * 256 + 100], 5) << "the frame keeps entry numbers";
}

TEST_F(GameGearVdp, SpritesAndBackdropDrawFromTheSpriteEntries) {
  SetReg(7, 0x03);
  SetColour(16 + 3, 0x00F0);
  SetColour(16 + 9, 0x0F0F);
  SetSolidTile(256, 9);
  SetSprite(0, 49, 80, 0);
  EndSprites(1);
  SetReg(6, 0xFF);
  SetReg(0, 0x20);  // the left-column blank: none on the Game Gear
  DisplayOn();
  vdp.VdpScanline(0);
  Render(50);
  EXPECT_EQ(Pixel(80, 50), Host(0x0F0F));
  EXPECT_EQ(Pixel(79, 50), 0u) << "background entry 0, black";
  SetSolidTile(0, 2);
  SetColour(2, 0x0777);
  Render(51);
  EXPECT_EQ(Pixel(3, 51), Host(0x0777)) << "column 0 is drawn, not blanked";
  SetReg(1, 0x00);
  Render(52);
  EXPECT_EQ(Pixel(3, 52), Host(0x00F0)) << "display off shows the backdrop";
}

// The window is the frame's middle: columns 48..207 and lines 24..167; in the 224-line mode
// (where it sits is not in our notes) the middle of the taller frame, lines 40..183.
TEST_F(GameGearVdp, TheWindowIsTheFramesMiddle160By144) {
  DisplayOn();
  vdp.VdpScanline(0);
  EXPECT_EQ(vdp.Window(), (PictureWindow{48, 24, 160, 144}));
  Mode224();
  vdp.VdpScanline(0);
  EXPECT_EQ(vdp.ActiveHeight(), 224) << "the chip still draws the whole frame";
  EXPECT_EQ(vdp.Window(), (PictureWindow{48, 40, 160, 144}));

  UseModel({.hardware = true});
  EXPECT_EQ(vdp.Window(), (PictureWindow{0, 0, 256, 192}));
}

TEST_F(GameGearVdp, AStateKeepsTheColourRamAndItsLatch) {
  SetColour(7, 0x0ABC);
  WriteCRamBytes(0x10, {0x42});
  const VdpState saved = vdp.State();
  EXPECT_EQ(saved.ggCram[7], 0x0ABC);
  EXPECT_EQ(saved.ggLatch, 0x42);
  vdp.ResetVdp();
  ASSERT_TRUE(vdp.SetState(saved));
  EXPECT_EQ(vdp.CRamColour(7), Host(0x0ABC));
  WriteCRamBytes(0x11, {0x01});
  EXPECT_EQ(vdp.GameGearCRam()[8], 0x0142);

  VdpState spoilt = saved;
  spoilt.ggCram[3] = 0x1000;
  EXPECT_FALSE(vdp.SetState(spoilt)) << "a colour wider than twelve bits";
  spoilt = saved;
  spoilt.frame[0] = 32;
  EXPECT_FALSE(vdp.SetState(spoilt)) << "a pixel naming no entry";
  EXPECT_FALSE(Vdp(palette, {.hardware = true}).SetState(saved)) << "another chip";
}

}  // namespace
}  // namespace sms::test
