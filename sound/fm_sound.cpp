/*
 * Runs the FM chip in step with CPU time and mixes its output into the sound generator's frame.
 * Each write first calls RunTo, which takes one chip sample per kFmClockDivider cycles and turns
 * each change of Level into a band-limited step in synth_. A port 0xF2 write also records in
 * routing_ the output sample from which the sound generator is heard or muted. EndFrame runs to
 * the frame's end, emits the FM samples into frame_, then walks routing_ while adding frame_ into
 * the caller's buffer, so it must come after the sound generator has appended the same frame.
 */
#include "sound/fm_sound.h"

#include <algorithm>

#include "core/config.h"
#include "sound/sound_generator.h"

namespace sms {

FmUnit::FmUnit(uint32_t cpuClockHz, bool audible)
    : clock_(std::clamp<uint32_t>(cpuClockHz, 1000000, 100000000)), audible_(audible) {
  Reset();
}

void FmUnit::Reset() { SetState(FmUnitState{}); }

FmUnitState FmUnit::State() const {
  FmUnitState state = state_;
  state.chip = chip_.State();
  state.output = synth_.State();
  return state;
}

void FmUnit::SetState(const FmUnitState& state) {
  state_ = state;
  state_.control &= 3;
  state_.chipClock %= kFmClockDivider;
  state_.sampleFraction %= clock_;
  state_.sample = std::clamp(state_.sample, -kFmMaxOutput, kFmMaxOutput);
  chip_.SetState(state_.chip);
  synth_.SetState(state_.output);
  now_ = 0;
  routing_.clear();
  // The frame begins with the sound generator heard or muted as port 0xF2 now says.
  generatorAtStart_ = GeneratorHeard();
}

void FmUnit::WriteAddress(uint32_t cycleInFrame, uint8_t value) {
  RunTo(cycleInFrame);
  chip_.WriteAddress(value);
}

void FmUnit::WriteData(uint32_t cycleInFrame, uint8_t value) {
  RunTo(cycleInFrame);
  chip_.WriteData(value);
}

void FmUnit::WriteControl(uint32_t cycleInFrame, uint8_t value) {
  RunTo(cycleInFrame);
  const int before = Level();
  state_.control = value & 3;
  if (!audible_) return;
  // Muting or unmuting FM steps the output at the write's cycle by the current sample's scaled
  // level.
  if (Level() != before) AddStep(now_, Level() - before);
  routing_.push_back({SampleAt(now_), GeneratorHeard()});
}

void FmUnit::RunTo(uint32_t cycleInFrame) {
  // Clamping to now_ makes an out-of-order cycle count as the current one, so time never runs
  // backwards.
  const uint32_t cycle = std::clamp(cycleInFrame, now_, kMaxFrameCycles);
  if (!audible_) {
    now_ = cycle;
    return;
  }
  // The cycle of the chip's next sample: with chipClock 70 and a divider of 72 it falls at now_ +
  // 2.
  uint32_t next = now_ + (kFmClockDivider - state_.chipClock);
  while (next <= cycle) {
    const int before = Level();
    state_.sample = chip_.NextSample();
    if (Level() != before) AddStep(next, Level() - before);
    now_ = next;
    state_.chipClock = 0;
    next += kFmClockDivider;
  }
  state_.chipClock = static_cast<uint8_t>(state_.chipClock + (cycle - now_));
  now_ = cycle;
}

uint32_t FmUnit::SampleAt(uint32_t cycle) const {
  return static_cast<uint32_t>((state_.sampleFraction + uint64_t{cycle} * kSoundSampleRate) /
                               clock_);
}

// The same placement as the sound generator's steps, so the two line up sample for sample.
void FmUnit::AddStep(uint32_t cycle, int delta) {
  synth_.AddStepAtCycle(state_.sampleFraction, cycle, clock_, kSoundSampleRate,
                        static_cast<float>(delta));
}

void FmUnit::EndFrame(uint32_t frameCycles, std::vector<int16_t>& samples, size_t frameSamples) {
  RunTo(frameCycles);
  const uint32_t end = now_;
  now_ = 0;
  if (!audible_) return;
  const uint64_t position = state_.sampleFraction + uint64_t{end} * kSoundSampleRate;
  state_.sampleFraction = static_cast<uint32_t>(position % clock_);
  frame_.clear();
  synth_.Emit(static_cast<uint32_t>(position / clock_), frame_);

  // Only the tail of samples is this frame's; a shorter buffer shrinks the range instead of
  // reaching before its start.
  frameSamples = std::min(frameSamples, samples.size());
  int16_t* mix = samples.data() + (samples.size() - frameSamples);
  bool generatorHeard = generatorAtStart_;
  size_t next = 0;
  for (size_t i = 0; i < frameSamples; ++i) {
    // An entry at sample i takes effect from sample i on, and a muted sound generator's samples
    // are replaced by 0, not scaled.
    while (next < routing_.size() && routing_[next].sample <= i) {
      generatorHeard = routing_[next++].generatorHeard;
    }
    const int fm = i < frame_.size() ? frame_[i] : 0;
    const int sum = (generatorHeard ? mix[i] : 0) + fm;
    mix[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
  routing_.clear();
  generatorAtStart_ = GeneratorHeard();
}

}  // namespace sms
