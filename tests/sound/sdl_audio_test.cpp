// The SDL audio device on SDL's "disk" driver, which plays into a file at the device's pace:
// the frames' sound arrives there and ends in silence after Close. Without a usable driver,
// one line on stderr and a silent run.
#if SMS_WITH_SDL

#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace sms {
namespace {

class AudioDriver {
 public:
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST(SdlAudio, PlaysTheFramesAndFadesOutOnClose) {
  TempFolder folder("sms-audio");
  const std::string file = folder.Path("device.raw");
  AudioDriver driver("disk");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(48000.0 * 957 / 912));  // 957 samples every 19 ms
    ASSERT_TRUE(audio.IsOpen());
    // 0.6 s of a 500 Hz sine at about a quarter of full scale, paced like the window.
    std::vector<int16_t> frame(957);
    uint64_t n = 0;
    for (int f = 0; f < 32; ++f) {
      for (int16_t& s : frame) {
        s = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 500 * n++ / 48000));
      }
      audio.Push(frame);
      SDL_Delay(19);
    }
    EXPECT_EQ(audio.Stats().pushes, 32u);
    audio.Close();
    EXPECT_FALSE(audio.IsOpen());
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(bytes.size(), 2u * 4800) << "less than 0.1 s reached the device";
  std::vector<int16_t> played(bytes.size() / 2);
  std::memcpy(played.data(), bytes.data(), played.size() * 2);
  int peak = 0, largestStep = 0;
  for (size_t i = 0; i < played.size(); ++i) {
    peak = std::max(peak, std::abs(int(played[i])));
    if (i > 0) largestStep = std::max(largestStep, std::abs(played[i] - played[i - 1]));
  }
  EXPECT_GT(peak, 7000);
  // A 500 Hz sine of 8,000 played 5 % fast moves by at most 580 a sample (the fades move
  // less); a click or a lost block would jump further.
  EXPECT_LE(largestStep, 700);
  EXPECT_EQ(played.back(), 0);
}

TEST(SdlAudio, WithoutADeviceSaysSoOnceAndRunsSilent) {
  AudioDriver driver("no-such-driver");
  SdlAudio audio;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audio.Open());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(audio.IsOpen());
  EXPECT_NE(err.find("no sound"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  const std::vector<int16_t> frame(957, 100);
  audio.Push(frame);
  audio.SetSilent(true);
  audio.Close();
  EXPECT_EQ(audio.Stats().pushes, 0u);
}

}  // namespace
}  // namespace sms

#endif
