// The core's sound, one batch per frame: stereo 16-bit samples at kSampleRate, as many as the
// frame's cycles last in real time (the fraction of a sample left over goes into the next
// frame, so the batches add up exactly to the declared rate). This is the one place the core's
// sound comes from; until the console has a sound generator the batches are silence.
//
// Usage:
//   FrameAudio audio(timing.cyclesPerSecond, kSampleRate);
//   std::span<const int16_t> samples = audio.Frame(frame.cycles);   // left, right, left, ...
//   batch(samples.data(), samples.size() / 2);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sms::libretro {

class FrameAudio {
 public:
  FrameAudio(uint32_t cyclesPerSecond, uint32_t sampleRate)
      : cyclesPerSecond_(cyclesPerSecond), sampleRate_(sampleRate) {}

  // The samples of a frame that ran `cycles` console cycles, interleaved left and right.
  std::span<const int16_t> Frame(uint64_t cycles) {
    owed_ += cycles * sampleRate_;
    const uint64_t count = owed_ / cyclesPerSecond_;
    owed_ %= cyclesPerSecond_;
    samples_.assign(static_cast<size_t>(2 * count), 0);
    return samples_;
  }

 private:
  uint64_t cyclesPerSecond_;
  uint64_t sampleRate_;
  // Cycles times the sample rate not yet turned into a whole sample: below cyclesPerSecond_.
  uint64_t owed_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace sms::libretro
