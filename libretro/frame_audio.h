// The core's sound, one batch per frame: the machine's 48 kHz mono samples of the frame, made
// stereo. The generator counts the frame's cycles against the pace the frames are declared
// at (MachineConfig::soundClockHz), so the batches add up to the declared sample rate.
//
// Usage:
//   FrameAudio audio;
//   std::span<const int16_t> samples = audio.Frame(machine.FrameSound());  // left, right, ...
//   batch(samples.data(), samples.size() / 2);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sms::libretro {

class FrameAudio {
 public:
  std::span<const int16_t> Frame(std::span<const int16_t> mono) {
    samples_.resize(2 * mono.size());
    for (size_t i = 0; i < mono.size(); ++i) samples_[2 * i] = samples_[2 * i + 1] = mono[i];
    return samples_;
  }

 private:
  std::vector<int16_t> samples_;
};

}  // namespace sms::libretro
