// The FM unit on the console's ports (hardware profile with config.fm): found by the
// detection routine games use (tests/roms/fm_detect.asm) only when present, heard in the
// machine's sound, and carried by save states; a state without it loads with the unit off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
}  // namespace sms::test
