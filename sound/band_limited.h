// Band-limited steps: turns a level that changes at exact instants into 48 kHz samples without
// the aliasing that sampling the raw square waves would cause, and removes the DC the way the
// console's AC-coupled output stage does.
//
// Every change of level is a step of height `delta` at a position measured in output samples
// (an integer sample plus a fraction in 1/65536 of a sample). The step is spread over
// kStepKernelWidth samples as the difference of a windowed-sinc step response, tabulated for
// kStepPhases positions within a sample; a step between two table phases is split into two
// steps on them, weighted by its distance (linear interpolation of the kernel), which keeps the
// timing error far below what the table alone resolves. Emit integrates the differences and
// passes the result through a first-order high-pass. The differences are single floats (the
// kernel loop vectorizes), the integrator a double; every operation is element by element in
// a fixed order and the library is built without fused multiply-adds, so the same steps give
// the same samples on every run and every build.
//
//   StepSynth synth;
//   synth.AddStep(10, 0x8000, 1000);       // +1000 half way between samples 10 and 11
//   std::vector<int16_t> out;
//   synth.Emit(64, out);                    // 64 samples; the step's midpoint lands at 10.5 +
//                                           // kStepDelaySamples
//
// The output lags the steps by kStepDelaySamples (the kernel is symmetric around its middle).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sms {

inline constexpr int kStepKernelWidth = 32;   // output samples one step touches
inline constexpr int kStepPhases = 256;       // kernel table phases within one sample
inline constexpr int kStepFractionBits = 16;  // resolution of a step's position
// The midpoint of a step at position p appears at p + kStepDelaySamples in the output: the
// kernel's support is 31 samples wide and starts one sample before the step's own sample.
inline constexpr double kStepDelaySamples = 14.5;
// The high-pass pole is 1 - 2^-kHighPassShift: at 48 kHz a corner of about 7.5 Hz, a held
// level falling to 1/e in 21 ms. The console's output stage is AC-coupled, but its filter is
// not documented anywhere we read; this corner is our choice, low enough to leave every tone
// the chip can play (109 Hz and up) nearly untouched.
inline constexpr int kHighPassShift = 10;

// What the synthesizer carries from one Emit to the next: the differences already added for
// samples not yet emitted (the tails of the last steps) and the high-pass filter's level.
struct StepSynthState {
  std::array<float, kStepKernelWidth> pending{};
  double highPass = 0;
  bool operator==(const StepSynthState&) const = default;
};

class StepSynth {
 public:
  StepSynth();

  // A step of `delta` at output sample `sample` (counted from the next sample Emit hands out)
  // plus `fraction` / 2^kStepFractionBits. fraction: 0..65535.
  void AddStep(uint32_t sample, uint32_t fraction, float delta);
  // A step at `cycle` of a clock of `clockHz`, `sampleFraction` (in clock-Hz units of a
  // sample) into the current sample: the one placement every source on this timeline uses,
  // so that steps of different chips line up sample for sample.
  void AddStepAtCycle(uint64_t sampleFraction, uint32_t cycle, uint32_t clockHz,
                      uint32_t sampleRate, float delta) {
    const uint64_t position = sampleFraction + uint64_t{cycle} * sampleRate;
    uint64_t sample = position / clockHz;
    constexpr uint64_t kOne = uint64_t{1} << kStepFractionBits;
    uint64_t fraction = (position % clockHz * kOne + clockHz / 2) / clockHz;
    if (fraction == kOne) {
      ++sample;
      fraction = 0;
    }
    AddStep(static_cast<uint32_t>(sample), static_cast<uint32_t>(fraction), delta);
  }

  // Appends `count` samples to `out` and moves the unfinished tails to the front.
  void Emit(uint32_t count, std::vector<int16_t>& out);

  // Complete once every step lies before the samples emitted so far plus one (as the sound
  // generator leaves it at a frame end).
  StepSynthState State() const;
  // Values that are not finite or beyond what any run can reach are replaced or clamped, so a
  // damaged state gives odd sound but never a fault.
  void SetState(const StepSynthState& state);

 private:
  std::vector<float> deltas_;  // differences, index 0 = the next sample to emit
  size_t end_ = 0;             // deltas_ is zero from here on
  double highPass_ = 0;
};

}  // namespace sms
