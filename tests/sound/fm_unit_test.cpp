// The FM unit's output stage: port 0xF2's routing of the two chips, and the chip's samples
// resampled band-limited into the 48 kHz frames at the cycle of each write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "sound/fm_sound.h"
#include "sound/sound_generator.h"
#include "tests/support/sound_measure.h"

namespace sms::test {
namespace {

constexpr uint32_t kFmTestFrame = 71364;

// Channel 0 playing a full-scale sine at 436.96 Hz from cycle `at` of the first frame.
void PlayFmSine(FmUnit& fm, uint32_t at) {
  const uint8_t writes[][2] = {{0x01, 0x21}, {0x02, 0x3F}, {0x03, 0x08}, {0x05, 0xF0},
                               {0x07, 0x0F}, {0x30, 0x00}, {0x10, 0x20}, {0x20, 0x19}};
  for (const auto& w : writes) {
    fm.WriteAddress(at, w[0]);
    fm.WriteData(at, w[1]);
  }
}

// The sound generator's frame stood in for by a constant; what the mix keeps of each.
TEST(FmUnit, AudioControlRoutesTheChips) {
  struct Case {
    uint8_t control;
    bool generator, fm;
  };
  const Case cases[] = {
      {0, true, false}, {1, false, true}, {2, false, false}, {3, true, true}, {0xFD, false, true}};
  for (const Case& c : cases) {
    FmUnit fm(kNtscCpuClock, true);
    fm.WriteControl(0, c.control);
    PlayFmSine(fm, 0);
    std::vector<int16_t> mix;
    for (int f = 0; f < 10; ++f) {
      std::vector<int16_t> frame(800, 1000);
      fm.EndFrame(kFmTestFrame, frame, frame.size());
      mix.insert(mix.end(), frame.begin() + 400, frame.end());
    }
    long sum = 0;
    for (int16_t v : mix) sum += v;
    const double mean = double(sum) / double(mix.size());
    EXPECT_NEAR(mean, c.generator ? 1000 : 0, 60) << int(c.control);
    EXPECT_EQ(PeakAbs(mix) > 2000, c.fm) << int(c.control);
  }
}

// A key-on written mid-frame sounds from its cycle on: the first sample above a small level
// comes at the write's 48 kHz position plus the band-limited step's delay.
TEST(FmUnit, WritesLandAtTheirCycle) {
  for (uint32_t at : {0u, 20000u, 50000u}) {
    FmUnit fm(kNtscCpuClock, true);
    fm.WriteControl(0, 1);
    PlayFmSine(fm, at);
    std::vector<int16_t> frame(1000, 0);
    fm.EndFrame(kFmTestFrame, frame, frame.size());
    size_t first = 0;
    while (first < frame.size() && std::abs(frame[first]) < 200) ++first;
    const double expected = at * kRate / kNtscCpuClock + kStepDelaySamples;
    EXPECT_NEAR(double(first), expected, 4) << at;
  }
}

// A unit that is not heard (the console with sound off) takes writes and answers port 0xF2,
// and adds nothing.
TEST(FmUnit, SilentUnitStillAnswers) {
  FmUnit fm(kNtscCpuClock, false);
  fm.WriteControl(10, 0xFF);
  EXPECT_EQ(fm.ReadControl(), 3);
  PlayFmSine(fm, 20);
  std::vector<int16_t> frame(800, 7);
  fm.EndFrame(kFmTestFrame, frame, frame.size());
  EXPECT_EQ(frame, std::vector<int16_t>(800, 7));
  EXPECT_EQ(fm.State().chip.registers[0x20], 0x19);
}

}  // namespace
}  // namespace sms::test
