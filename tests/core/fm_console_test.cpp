// The FM unit on the console's ports (hardware profile with config.fm): found by the
// detection routine games use (tests/roms/fm_detect.asm) only when present, heard in the
// machine's sound, and carried by save states; a state without it loads with the unit off.
// The third-party FM test cartridge plays its notes and drums in the machine's sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/machine.h"
#include "tests/support/sound_measure.h"

namespace sms::test {
namespace {

namespace fs = std::filesystem;

std::string FmCartridgePath() { return std::string(SMS_BINARY_DIR) + "/roms/fm_detect.sms"; }

std::vector<uint8_t> FmCartridge() {
  std::ifstream in(FmCartridgePath(), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::vector<int16_t> FmFrames(Machine& machine, int frames) {
  std::vector<int16_t> out;
  for (int i = 0; i < frames; ++i) {
    machine.RunFrame();
    out.insert(out.end(), machine.FrameSound().begin(), machine.FrameSound().end());
  }
  return out;
}

// The detection routine counts the values port 0xF2 reads back (I/O chip off): four with the
// unit, whatever the region; one without it (the port reads 0xFF, which matches only the
// write of 3), and in the specified console, which has no such unit. With the unit found the
// cartridge plays a 436.96 Hz sine on it, heard in the sound.
TEST(FmConsole, DetectionFindsTheUnitOnlyWhenPresent) {
  if (!fs::exists(FmCartridgePath())) GTEST_SKIP() << "cartridge not built: " << FmCartridgePath();
  struct Case {
    const char* name;
    MachineConfig config;
    int matches;
  };
  const Case cases[] = {
      {"hardware with FM", {.hardware = true, .sound = true, .fm = true}, 4},
      {"Japanese with FM",
       {.hardware = true, .region = Region::kJapan, .sound = true, .fm = true},
       4},
      {"PAL with FM", {.hardware = true, .region = Region::kPal, .sound = true, .fm = true}, 4},
      {"hardware without FM", {.hardware = true, .sound = true}, 1},
      {"Japanese without FM", {.hardware = true, .region = Region::kJapan, .sound = true}, 1},
      {"specified, FM asked for", {.sound = true, .fm = true}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto machine = Machine::Create(c.config);
    machine->Start(FmCartridge());
    const auto sound = FmFrames(*machine, 30);
    const ConsoleCore& inside = Inside(*machine);
    ASSERT_EQ(inside.memory().ReadByte(0xC000), 1);
    EXPECT_EQ(inside.memory().ReadByte(0xC001), c.matches);
    EXPECT_EQ(inside.memory().ReadByte(0xC002), 0xFF) << "the I/O chip answers again";
    const auto heard = Skip(sound, 0.2);
    if (c.matches == 4) {
      const double hz = 436.96 * CpuClockHz(c.config.TimingRegion()) / 3579545.0;
      EXPECT_NEAR(RisingCrossingRate(heard), hz, hz * 0.001);
      // A full-scale sine at kFmGain, a little above after the output stage's overshoot.
      EXPECT_NEAR(PeakAbs(heard), 255 * kFmGain, 255 * kFmGain / 20);
    } else {
      EXPECT_EQ(PeakAbs(heard), 0);
    }
  }
}

// A state of a machine with the unit holds it: the run resumed from it gives the same
// samples. A state from a machine without the unit loads into one with it, the unit off
// (silent, 0xF2 at 0) until the program writes it again.
TEST(FmConsole, SaveStatesCarryTheUnit) {
  if (!fs::exists(FmCartridgePath())) GTEST_SKIP() << "cartridge not built: " << FmCartridgePath();
  const MachineConfig withFm{.hardware = true, .sound = true, .fm = true};
  auto machine = Machine::Create(withFm);
  machine->Start(FmCartridge());
  FmFrames(*machine, 10);
  const auto state = machine->SaveState();
  const auto after = FmFrames(*machine, 5);
  std::string error;
  ASSERT_TRUE(machine->LoadState(state, error)) << error;
  EXPECT_EQ(FmFrames(*machine, 5), after);
  ASSERT_TRUE(machine->LoadState(state, error)) << error;
  EXPECT_EQ(machine->SaveState(), state);

  auto without = Machine::Create({.hardware = true, .sound = true});
  without->Start(FmCartridge());
  FmFrames(*without, 10);
  ASSERT_TRUE(without->LoadState(state, error)) << "a state with the unit, without it: " << error;
  const auto oldState = without->SaveState();
  ASSERT_TRUE(machine->LoadState(oldState, error)) << error;
  EXPECT_EQ(Inside(*machine).Fm()->ReadControl(), 0);
  EXPECT_EQ(Inside(*machine).Fm()->State().chip.registers, (FmState{}.registers));
  EXPECT_EQ(PeakAbs(Skip(FmFrames(*machine, 10), 0.1)), 0);
}

// The third-party FM test cartridge (ym2413-testrom.sms in the test data folder), driven
// through its menus as a player would: a press is held 4 frames, 6 frames apart.
struct FmTestRom {
  std::unique_ptr<Machine> machine;
  std::vector<int16_t> sound;

  explicit FmTestRom(const std::vector<uint8_t>& cartridge) {
    machine = Machine::Create({.hardware = true, .sound = true, .fm = true});
    machine->Start(cartridge);
    Hold(0, 100);
  }
  void Hold(uint8_t buttons, int frames) {
    machine->SetJoypads(buttons, 0);
    const auto s = FmFrames(*machine, frames);
    sound.insert(sound.end(), s.begin(), s.end());
  }
  void Press(uint8_t buttons, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Hold(buttons, 4);
      Hold(0, 6);
    }
  }
  // The samples from the first one above `level` after `from`, `seconds` of them.
  std::vector<int16_t> From(size_t from, double seconds, int level = 200) const {
    while (from < sound.size() && std::abs(sound[from]) < level) ++from;
    const size_t to = std::min(sound.size(), from + static_cast<size_t>(seconds * kRate));
    return std::vector<int16_t>(sound.begin() + static_cast<long>(from),
                                sound.begin() + static_cast<long>(to));
  }
};

// Sign changes a second, halved: the frequency a tone's crossings give, high for noise.
double FmCrossingsPerSecond(const std::vector<int16_t>& s) {
  int changes = 0;
  for (size_t i = 1; i < s.size(); ++i) changes += (s[i - 1] < 0) != (s[i] < 0);
  return changes * kRate / 2 / static_cast<double>(s.size());
}

std::string FmTestRomPath() { return std::string(SMS_CARTRIDGE_DATA) + "/ym2413-testrom.sms"; }

std::vector<uint8_t> ReadFmTestRom() {
  std::ifstream in(FmTestRomPath(), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The melody page: seven presses down reach the keyboard, button 1 plays its first key, F-number
// 0x183 at block 2 on the user patch (carrier ML 1): 387 x 49 716 / 2^17 = 146.79 Hz, held
// while the button is.
TEST(FmConsole, TestCartridgePlaysANote) {
  if (!fs::exists(FmTestRomPath())) GTEST_SKIP() << "cartridge not found: " << FmTestRomPath();
  FmTestRom rom(ReadFmTestRom());
  rom.Press(Buttons::kDown, 7);
  const size_t start = rom.sound.size();
  rom.Hold(Buttons::kButton1, 60);
  EXPECT_EQ(PeakAbs(std::vector<int16_t>(rom.sound.begin(), rom.sound.begin() + start)), 0);
  const auto note = rom.From(start, 0.8);
  ASSERT_GT(note.size(), 30000u);
  EXPECT_NEAR(RisingCrossingRate(std::vector<int16_t>(note.begin() + 4800, note.end())), 146.79,
              0.15);
  rom.Hold(0, 60);
  EXPECT_LT(Rms(std::vector<int16_t>(rom.sound.end() - 4800, rom.sound.end())), 5) << "released";
}

// The rhythm page (up, right, button 1), each drum's button in turn (one press down each): each
// sounds and dies away; the bass drum and the tom are tones (few crossings), the hi-hat, snare and
// cymbal noisy (many).
TEST(FmConsole, TestCartridgePlaysTheDrums) {
  if (!fs::exists(FmTestRomPath())) GTEST_SKIP() << "cartridge not found: " << FmTestRomPath();
  struct Drum {
    const char* name;
    double minCrossings, maxCrossings;
  };
  const Drum drums[] = {{"bass drum", 20, 200},
                        {"hi-hat", 2000, 20000},
                        {"snare", 2000, 20000},
                        {"tom", 200, 1000},
                        {"top cymbal", 2000, 20000}};
  FmTestRom rom(ReadFmTestRom());
  rom.Press(Buttons::kUp);
  rom.Press(Buttons::kRight);
  rom.Press(Buttons::kButton1);
  for (const Drum& d : drums) {
    SCOPED_TRACE(d.name);
    rom.Press(Buttons::kDown);  // the next drum's button
    const size_t start = rom.sound.size();
    rom.Press(Buttons::kButton1);
    rom.Hold(0, 60);
    const auto hit = rom.From(start, 0.1);
    ASSERT_GT(hit.size(), 4000u);
    EXPECT_GT(Rms(hit), 500);
    const double crossings = FmCrossingsPerSecond(hit);
    EXPECT_GT(crossings, d.minCrossings);
    EXPECT_LT(crossings, d.maxCrossings);
    EXPECT_LT(Rms(std::vector<int16_t>(rom.sound.end() - 4800, rom.sound.end())), Rms(hit) / 4);
  }
}

}  // namespace
}  // namespace sms::test
