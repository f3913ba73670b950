#include "sound/band_limited.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace sms {
namespace {

// The band limit. A square wave's harmonics fold back around 24 kHz; letting the transition
// band run from about 20 kHz to 27.5 kHz keeps everything audible flat, and what still folds
// back from 24-27.5 kHz lands above 20.5 kHz. Past 27.5 kHz the Kaiser window's stop band holds
// the rest below -80 dB (β 7.9; measured by the alias test and printed by sound_bench).
constexpr double kCutoff = 23750.0 / 48000.0;  // cycles per output sample, -6 dB point
constexpr double kKaiserBeta = 7.9;
constexpr double kHalfSupport = (kStepKernelWidth - 1) / 2.0;  // samples either side
constexpr int kGridPoints = (kStepKernelWidth - 1) * kStepPhases;
constexpr double kLeak = 1.0 / (1 << kHighPassShift);

double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The windowed-sinc impulse response, t in output samples from its middle.
double Impulse(double t) {
  const double r = t / kHalfSupport;
  if (r <= -1.0 || r >= 1.0) return 0.0;
  const double x = 2.0 * kCutoff * t;
  const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return 2.0 * kCutoff * sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) /
         BesselI0(kKaiserBeta);
}

// taps[phase][offset], phases 0..kStepPhases (the last is phase 0 one sample later, so a step
// between the last phase and the next sample interpolates without a special case; phase 0
// never reaches its last offset, so the shifted copy fits). Each tap is the step response's
// rise over one output sample, from the response integrated on a grid of 1/kStepPhases sample
// and scaled to end at exactly 1.
using KernelTable = std::array<std::array<float, kStepKernelWidth>, kStepPhases + 1>;

KernelTable MakeKernel() {
  std::vector<double> response(kGridPoints + 1);
  const double h = 1.0 / kStepPhases;
  constexpr int kSub = 8;  // Simpson intervals per grid step
  double sum = 0.0;
  for (int k = 1; k <= kGridPoints; ++k) {
    const double a = (k - 1) * h - kHalfSupport;
    double piece = Impulse(a) + Impulse(a + h);
    for (int s = 1; s < kSub; ++s) piece += (s % 2 ? 4.0 : 2.0) * Impulse(a + s * h / kSub);
    sum += piece * h / (3.0 * kSub);
    response[k] = sum;
  }
  auto at = [&](int k) {
    if (k <= 0) return 0.0;
    if (k >= kGridPoints) return 1.0;
    return response[k] / sum;
  };
  // A step at phase p of sample i reaches sample i + o through the response between the grid
  // points o * P - p and (o + 1) * P - p (P = kStepPhases): the support starts one sample
  // before sample i + 1.
  KernelTable table{};
  for (int p = 0; p <= kStepPhases; ++p) {
    for (int o = 0; o < kStepKernelWidth; ++o) {
      table[p][o] = static_cast<float>(at((o + 1) * kStepPhases - p) - at(o * kStepPhases - p));
    }
  }
  return table;
}

const KernelTable& Kernel() {
  static const KernelTable table = MakeKernel();
  return table;
}

// Far above anything a run produces (levels stay within 4 x 8000), far below what would lose
// the samples' precision.
constexpr double kStateLimit = 1e6;

double Sane(double v) { return std::isfinite(v) ? std::clamp(v, -kStateLimit, kStateLimit) : 0.0; }

}  // namespace

StepSynth::StepSynth() : deltas_(2048 + kStepKernelWidth, 0.0f) { Kernel(); }

void StepSynth::AddStep(uint32_t sample, uint32_t fraction, float delta) {
  constexpr int kSubBits = kStepFractionBits - 8;
  static_assert(kStepPhases == 1 << 8);
  const size_t need = size_t{sample} + kStepKernelWidth;
  if (need > deltas_.size()) deltas_.resize(std::max(need, deltas_.size() * 2), 0.0f);
  const uint32_t phase = (fraction >> kSubBits) & (kStepPhases - 1);
  const float late =
      delta * static_cast<float>(fraction & ((1 << kSubBits) - 1)) * (1.0f / (1 << kSubBits));
  const float early = delta - late;
  static const KernelTable& kernel = Kernel();
  const float* a = kernel[phase].data();
  const float* b = kernel[phase + 1].data();
  float* cell = deltas_.data() + sample;
  for (int o = 0; o < kStepKernelWidth; ++o) cell[o] += early * a[o] + late * b[o];
  end_ = std::max(end_, need);
}

void StepSynth::Emit(uint32_t count, std::vector<int16_t>& out) {
  const size_t need = size_t{count} + kStepKernelWidth;
  if (need > deltas_.size()) deltas_.resize(need, 0.0f);
  const size_t start = out.size();
  out.resize(start + count);
  double level = highPass_;
  for (uint32_t n = 0; n < count; ++n) {
    level += deltas_[n] - level * kLeak;
    // Rounded half away from zero, as lround would, without the library call.
    const double v = std::clamp(level, -32768.0, 32767.0);
    out[start + n] = static_cast<int16_t>(v + (v < 0 ? -0.5 : 0.5));
  }
  highPass_ = level;
  const size_t tail = std::max(end_, size_t{count}) - count;
  std::copy_n(deltas_.begin() + count, tail, deltas_.begin());
  std::fill(deltas_.begin() + tail, deltas_.begin() + count + tail, 0.0f);
  end_ = tail;
}

StepSynthState StepSynth::State() const {
  StepSynthState state;
  std::copy_n(deltas_.begin(), kStepKernelWidth, state.pending.begin());
  state.highPass = highPass_;
  return state;
}

void StepSynth::SetState(const StepSynthState& state) {
  std::fill(deltas_.begin(), deltas_.end(), 0.0f);
  for (int o = 0; o < kStepKernelWidth; ++o) {
    deltas_[o] = static_cast<float>(Sane(state.pending[o]));
  }
  highPass_ = Sane(state.highPass);
  end_ = kStepKernelWidth;
}

}  // namespace sms
