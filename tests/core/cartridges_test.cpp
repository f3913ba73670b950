// Whole consoles judged by what cartridges leave behind: each row runs a cartridge through
// Machine::RunFrame in one profile and region and compares work RAM bytes, a golden picture
// (tests/vdp_golden/, as tall as the frame the machine returns), or both. Our own cartridges
// come from tests/roms/; third-party ones from the test data folder (SMS_CARTRIDGE_DATA),
// where their rows report skipped when absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/console.h"
#include "core/machine.h"
#include "tests/support/golden_png.h"
#include "tests/support/vdp_fixture.h"

namespace sms::test {
namespace {

namespace fs = std::filesystem;

const MachineConfig kSpecified{};
const MachineConfig kNtsc{.hardware = true, .region = Region::kNtsc};
const MachineConfig kPal{.hardware = true, .region = Region::kPal};
const MachineConfig kJapan{.hardware = true, .region = Region::kJapan};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::string OwnCartridge(const std::string& name) {
  return std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}
std::string ThirdPartyCartridge(const std::string& file) {
  return std::string(SMS_CARTRIDGE_DATA) + "/" + file;
}

std::unique_ptr<Machine> RunCartridge(const std::string& path, const MachineConfig& config,
                                      int frames) {
  auto machine = Machine::Create(config);
  machine->SetPalette(ConsolePalette());
  machine->Start(ReadFile(path));
  for (int f = 0; f < frames; ++f) machine->RunFrame();
  return machine;
}

std::string Name(const MachineConfig& config) {
  if (!config.hardware) return "specified";
  switch (config.region) {
    case Region::kNtsc: return "NTSC";
    case Region::kPal: return "PAL";
    case Region::kJapan: return "Japan";
  }
  return "?";
}

// Work RAM bytes from an address on.
struct RamBytes {
  uint32_t address;
  std::vector<int> bytes;
};

struct Row {
  std::string cartridge;  // tests/roms/NAME
  MachineConfig config;
  int frames;
  std::vector<RamBytes> ram;
  std::string golden;  // tests/vdp_golden/NAME.png, or none
  int height = 192;    // of the frame the machine returns
  std::function<void(const Machine&)> also = nullptr;
};

// The counts a V counter shows from the top of a frame on, `count` of them: the frame's
// sequence, then the next frame's, and so on.
std::vector<int> Counts(std::initializer_list<std::pair<int, int>> frame, size_t count) {
  std::vector<int> sequence;
  for (auto [first, last] : frame) {
    for (int n = first; n <= last; ++n) sequence.push_back(n);
  }
  std::vector<int> v;
  for (size_t i = 0; i < count; ++i) v.push_back(sequence[i % sequence.size()]);
  return v;
}

void ExpectRow(const Row& row) {
  const std::string what = row.cartridge + ", " + Name(row.config);
  auto machine = RunCartridge(OwnCartridge(row.cartridge), row.config, row.frames);
  for (const RamBytes& ram : row.ram) {
    std::vector<int> seen;
    for (size_t i = 0; i < ram.bytes.size(); ++i) {
      seen.push_back(Inside(*machine).memory().ReadByte(ram.address + static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(seen, ram.bytes) << what << ", RAM from " << std::hex << ram.address;
  }
  EXPECT_EQ(machine->PictureHeight(), row.height) << what;
  if (!row.golden.empty()) {
    SCOPED_TRACE(what);
    ExpectGolden(row.golden, machine->Pixels(), machine->PictureHeight());
  }
  if (row.also) {
    SCOPED_TRACE(what);
    row.also(*machine);
  }
}

bool Undrawn(const Machine& machine) {
  const std::vector<uint8_t>& frame = Inside(machine).vdp().ConsoleFrame();
  return std::all_of(frame.begin(), frame.end(), [](uint8_t p) { return p == kUndrawnPixel; });
}

TEST(Cartridges, OwnCartridgesInEachProfile) {
  constexpr size_t kKept = 320;  // counts the V counter cartridge keeps in each mode
  const std::vector<int> ntsc192 = Counts({{0x00, 0xDA}, {0xD5, 0xFF}}, kKept);
  const std::vector<int> ntsc224 = Counts({{0x00, 0xEA}, {0xE5, 0xFF}}, kKept);
  const std::vector<int> pal192 = Counts({{0x00, 0xF2}, {0xBA, 0xFF}}, kKept);
  const std::vector<int> pal224 = Counts({{0x00, 0xFF}, {0x00, 0x02}, {0xCA, 0xFF}}, kKept);
  // The frame interrupt's count in each mode, once everything is kept.
  const RamBytes interruptCounts{0xC000, {1, 0, 0xC1, 0xE1}};

  // Two H counter latches 83 cycles apart in one line: 62 or 63 counts.
  auto latchedApart = [](const Machine& m) {
    const int first = Inside(m).memory().ReadByte(0xC004);
    const int second = Inside(m).memory().ReadByte(0xC005);
    EXPECT_GE(second - first, 62) << first << " then " << second;
    EXPECT_LE(second - first, 63) << first << " then " << second;
    EXPECT_EQ(Inside(m).memory().ReadByte(0xC006), second) << "the latch holds";
  };
  const RamBytes exportConsole{0xC000, {1, 0xC0, 0x00, 1}};

  const std::vector<Row> rows = {
      // The V counter of whole frames in each region and mode, value by value.
      {"vcounter", kNtsc, 10, {{0xC100, ntsc192}, {0xC300, ntsc224}, interruptCounts}, ""},
      {"vcounter", kJapan, 10, {{0xC100, ntsc192}, {0xC300, ntsc224}, interruptCounts}, ""},
      {"vcounter", kPal, 10, {{0xC100, pal192}, {0xC300, pal224}, interruptCounts}, ""},
      // The sprite overflow and collision flags read back and drawn; the specified chip
      // sets neither.
      {"sprite_flags",
       kNtsc,
       30,
       {{0xC000, {1, 0x80, 0xC0, 0x80, 0xA0, 0x80, 0xE0}}},
       "cart_sprite_flags_hardware"},
      {"sprite_flags", kSpecified, 30, {{0xC000, {1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}}}, ""},
      // Backdrop bands from a line interrupt with the display off; the specified chip leaves
      // such lines undrawn.
      {"backdrop_bands", kNtsc, 3, {}, "cart_backdrop_bands_hardware"},
      {"backdrop_bands", kPal, 3, {}, "cart_backdrop_bands_hardware"},
      {"backdrop_bands",
       kSpecified,
       3,
       {},
       "",
       192,
       [](const Machine& m) { EXPECT_TRUE(Undrawn(m)); }},
      // The 224-line mode (clearing the video RAM takes seven NTSC frames).
      {"mode224", kNtsc, 12, {{0xC001, {0xE1}}}, "cart_mode224_hardware", 224},
      {"mode224", kPal, 12, {{0xC001, {0xE1}}}, "cart_mode224_hardware", 224},
      {"mode224", kSpecified, 12, {}, "", 192},
      // Region detection through port 0x3F, and the H counter its TH changes latch. A
      // console without those ports calls itself Japanese.
      {"region", kNtsc, 4, {exportConsole}, "", 192, latchedApart},
      {"region", kPal, 4, {exportConsole}, "", 192, latchedApart},
      {"region", kJapan, 4, {{0xC000, {1, 0x00, 0xC0, 0}}}, "", 192, latchedApart},
      {"region", kSpecified, 4, {{0xC000, {1, 0xC0, 0xC0, 0, 0xFF, 0xFF, 0xFF}}}, ""},
      // A Codemasters cartridge switching its banks, found by its paging stores; the same
      // cartridge on the standard mapper, named on the command line, and in the specified
      // console, whose slot 2 takes writes.
      {"codemasters",
       kNtsc,
       2,
       {{0xC000, {1, 0xA0, 0xA3, 0xA2, 0x5C, 0xA3, 0xB3, 0x5D, 0xA1, 0xC1}}},
       ""},
      {"codemasters",
       {.hardware = true, .mapper = MapperChoice::kSega},
       2,
       {{0xC000, {1, 0xA2, 0xA2, 0xA1, 0xB2, 0xA2, 0xB2, 0xD2, 0xA0, 0xC0}}},
       ""},
      {"codemasters",
       kSpecified,
       2,
       {{0xC000, {1, 0xA2, 0xA2, 0xA1, 0x5C, 0xA2, 0x5C, 0x5D, 0xA0, 0xC0}}},
       ""},
      // The real chip's control port is one command word and its data port goes through
      // the read buffer both ways; the specified chip keeps them apart.
      {"vdp_control", kNtsc, 2, {{0xC000, {1, 0x99, 0x77, 0x00, 0x5A}}}, ""},
      {"vdp_control", kSpecified, 2, {{0xC000, {1, 0x11, 0x00, 0x77, 0x00}}}, ""},
      // Register 9 written from a line interrupt in the middle of the display: the real
      // chip keeps the frame's scroll (unbroken bands of eight lines).
      {"vscroll_latch", kNtsc, 4, {}, "cart_vscroll_latch_hardware"},
      {"vscroll_latch", kPal, 4, {}, "cart_vscroll_latch_hardware"},
      // Port 0x3E switching the cartridge and work RAM off leaves an open bus on the real
      // console (0xFF, writes lost), and a start-up program's 0xAB waits at 0xC000; the
      // specified console has no such port and no start-up program.
      {"slots", kNtsc, 2, {{0xC100, {0xAB, 0xFF, 0xFF, 0xF3, 0xFF, 0x11}}, {0xC000, {1}}}, ""},
      {"slots", kJapan, 2, {{0xC100, {0xAB, 0xFF, 0xFF, 0xF3, 0xFF, 0x11}}, {0xC000, {1}}}, ""},
      {"slots", kSpecified, 2, {{0xC100, {0x00, 0xF3, 0x54, 0xF3, 0x00, 0x55}}, {0xC000, {1}}}, ""},
      // Display and frame interrupt on, DI, HALT: the silicon stays halted, since only an
      // accepted interrupt ends a HALT; the specified CPU leaves it when the request rises
      // on line 193 (V counter 0xC1) and goes round its loop once a frame.
      {"halt_display",
       kNtsc,
       100,
       {{0xC000, {0xAB, 0, 0}}},  // never past the HALT: 0xC000 keeps the start-up byte
       "",
       192,
       [](const Machine& m) { EXPECT_TRUE(Inside(m).CpuState().halted); }},
      {"halt_display",
       kSpecified,
       100,
       {{0xC000, {100, 0xC1, 0}}},
       "",
       192,
       [](const Machine& m) { EXPECT_TRUE(Inside(m).CpuState().halted); }},
  };
  for (const Row& row : rows) {
    if (!fs::exists(OwnCartridge(row.cartridge))) {
      GTEST_SKIP() << "test cartridge not built: " << OwnCartridge(row.cartridge);
    }
    ExpectRow(row);
  }
}

// A Game Gear's colour RAM filled through its latch (pairs, a latch stored much later, a run
// wrapping past 0x3F) and the 160 x 144 window with marks at its corners and none of the marks
// just outside them: the window cut from the frame is the golden picture.
TEST(Cartridges, GameGearColourRamAndWindow) {
  if (!fs::exists(OwnCartridge("gg_window"))) {
    GTEST_SKIP() << "test cartridge not built: " << OwnCartridge("gg_window");
  }
  auto machine = RunCartridge(OwnCartridge("gg_window"), {.system = System::kGameGear}, 4);
  EXPECT_GE(Inside(*machine).memory().ReadByte(0xC000), 2) << "frame interrupts";
  EXPECT_EQ(Inside(*machine).memory().ReadByte(0xC001), 0xC0) << "port 0x00: export, no START";
  const std::array<uint16_t, 32>& cram = Inside(*machine).vdp().GameGearCRam();
  const std::vector<std::pair<int, uint16_t>> entries = {{0, 0x0444},  {1, 0x000F}, {2, 0x00F0},
                                                         {3, 0x0F00},  {4, 0x0FFF}, {5, 0x088F},
                                                         {16, 0x0000}, {31, 0x0312}};
  for (auto [entry, colour] : entries) EXPECT_EQ(cram[entry], colour) << "entry " << entry;

  const PictureWindow window = machine->VisibleWindow();
  ASSERT_EQ(window, (PictureWindow{48, 24, 160, 144}));
  std::vector<uint32_t> shown;
  for (int y = 0; y < window.height; ++y) {
    const uint32_t* row = machine->Pixels() + (window.top + y) * 256 + window.left;
    shown.insert(shown.end(), row, row + window.width);
  }
  ExpectGolden("cart_gg_window", shown.data(), window.height, window.width);
}

#define THIRD_PARTY_OR_SKIP(file)             \
  if (!fs::exists(ThirdPartyCartridge(file))) \
  GTEST_SKIP() << "third-party cartridge absent: " << ThirdPartyCartridge(file)

// A demo that never turns the display on and changes the backdrop colour from a line
// interrupt every three lines: 64 bands on the real console, nothing drawn in the specified
// one.
TEST(Cartridges, Palette64ShowsItsBandsOnTheRealConsole) {
  THIRD_PARTY_OR_SKIP("palette64.sms");
  for (const MachineConfig& config : {kNtsc, kPal}) {
    auto machine = RunCartridge(ThirdPartyCartridge("palette64.sms"), config, 10);
    SCOPED_TRACE(Name(config));
    const std::vector<uint8_t>& frame = Inside(*machine).vdp().ConsoleFrame();
    std::vector<uint8_t> bands;
    for (int line = 0; line < 192; ++line) {
      const uint8_t* row = frame.data() + line * 256;
      ASSERT_TRUE(std::all_of(row, row + 256, [&](uint8_t p) { return p == row[0]; }))
          << "line " << line << " is not one colour";
      if (line % 3 == 0) {
        bands.push_back(row[0]);
      } else {
        ASSERT_EQ(row[0], bands.back()) << "line " << line << " leaves its band";
      }
    }
    EXPECT_EQ(std::set<uint8_t>(bands.begin(), bands.end()).size(), 64u) << "64 colours";
  }
  auto specified = RunCartridge(ThirdPartyCartridge("palette64.sms"), kSpecified, 10);
  EXPECT_TRUE(Undrawn(*specified));
}

// The Z80 exerciser picks its screen mode from the sprite collision flag: the real console's
// chip raises it and the exerciser writes its text in mode 4 at once; the specified chip does
// not, and without Up held at start the exerciser's screen stays black. Where both show the
// text, they agree beyond the first two columns (the chips part ways at the left edge).
TEST(Cartridges, ZexallFindsItsScreenModeOnTheRealConsole) {
  THIRD_PARTY_OR_SKIP("zexall.sms");
  const std::string path = ThirdPartyCartridge("zexall.sms");
  constexpr int kFrames = 60;
  auto hardware = RunCartridge(path, kNtsc, kFrames);
  auto plain = RunCartridge(path, kSpecified, kFrames);

  auto withUp = Machine::Create(kSpecified);
  withUp->SetPalette(ConsolePalette());
  Inside(*withUp).ports().JoypadPort = 0xFE;
  withUp->Start(ReadFile(path));
  for (int f = 0; f < kFrames; ++f) {
    withUp->RunFrame();
    if (f == 29) Inside(*withUp).ports().JoypadPort = 0xFF;
  }

  auto colours = [](const Machine& m) {
    const uint32_t* pixels = m.Pixels();
    return std::set<uint32_t>(pixels, pixels + 256 * 192).size();
  };
  EXPECT_EQ(colours(*plain), 1u) << "the specified console's screen stays one colour";
  EXPECT_GE(colours(*hardware), 2u) << "the real console's shows text";
  int textPixels = 0;
  for (int y = 0; y < 192; ++y) {
    for (int x = 16; x < 256; ++x) {
      const uint32_t pixel = hardware->Pixels()[y * 256 + x];
      ASSERT_EQ(pixel, withUp->Pixels()[y * 256 + x]) << "x " << x << ", y " << y;
      if (pixel != hardware->Pixels()[0]) ++textPixels;
    }
  }
  EXPECT_GT(textPixels, 1000) << "a screen of text, not a blank one";
}

}  // namespace
}  // namespace sms::test
