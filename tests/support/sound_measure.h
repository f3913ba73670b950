// Measuring sound instead of listening to it: a frame-by-frame driver for the sound generator,
// and the measurements the sound tests (and the sound benchmark) take on its samples --
// frequency from zero crossings, RMS level, pulse edges, and the alias level of a square wave
// from a windowed DFT.
//
//   SoundRig rig;
//   rig.Write(0, {0x8E, 0x0F, 0x90});          // tone 0 at period 0x0FE, full volume
//   auto samples = rig.Frames(60);
//   double hz = RisingCrossingRate(Skip(samples, 0.2));
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <span>
#include <vector>

#include "sound/sound_generator.h"

namespace sms::test {

inline constexpr uint32_t kFrameCycles = 71364;  // 313 lines of 228 cycles
inline constexpr double kRate = kSoundSampleRate;

// Tone frequency for a period: clock / (32 x period).
inline double ToneHz(int period, uint32_t clock = kNtscCpuClock) { return clock / (32.0 * period); }

// Drives a SoundGenerator a frame at a time and keeps every sample it produced.
struct SoundRig {
  explicit SoundRig(uint32_t clock = kNtscCpuClock) : sound(clock) {}

  // Bytes written one after another from `cycle` on, 4 cycles apart, in the current frame.
  void Write(uint32_t cycle, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      sound.Write(cycle, b);
      cycle += 4;
    }
  }
  // Ends `n` frames of kFrameCycles and returns the samples they produced.
  std::vector<int16_t> Frames(int n, uint32_t frameCycles = kFrameCycles) {
    std::vector<int16_t> out;
    for (int i = 0; i < n; ++i) sound.EndFrame(frameCycles, out);
    all.insert(all.end(), out.begin(), out.end());
    return out;
  }
  // Runs whole frames until at least `seconds` of samples came out.
  std::vector<int16_t> Seconds(double seconds) {
    return Frames(static_cast<int>(std::ceil(seconds * sound.CpuClock() / kFrameCycles)));
  }

  SoundGenerator sound;
  std::vector<int16_t> all;
};

// The samples after the first `seconds` (while the high-pass settles).
inline std::vector<int16_t> Skip(const std::vector<int16_t>& s, double seconds) {
  const size_t n = std::min(s.size(), static_cast<size_t>(seconds * kRate));
  return std::vector<int16_t>(s.begin() + static_cast<long>(n), s.end());
}

// Frequency from the rising zero crossings (interpolated between samples) of a signal
// without DC: crossings counted over the span between the first and the last.
inline double RisingCrossingRate(std::span<const int16_t> s) {
  double first = -1, last = -1;
  int count = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = (i - 1) + double(-s[i - 1]) / (double(s[i]) - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  return count < 2 ? 0.0 : (count - 1) * kRate / (last - first);
}

inline double Rms(std::span<const int16_t> s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / s.size());
}

inline int PeakAbs(std::span<const int16_t> s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  return peak;
}

// The chip's level before the output stage: the first-order high-pass undone (its pole is
// 1 - 2^-kHighPassShift), so held levels read flat. Rounding of the 16-bit samples adds a
// random walk of a few units over a second.
inline std::vector<double> RawLevel(std::span<const int16_t> s) {
  constexpr double kPole = 1.0 - 1.0 / (1 << kHighPassShift);
  std::vector<double> raw(s.size());
  double level = 0, previous = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    level += s[i] - previous * kPole;
    previous = s[i];
    raw[i] = level;
  }
  return raw;
}

// Sample indices where the signal rises through `threshold` (a pulse's leading edge).
template <typename T>
std::vector<size_t> RisingEdges(std::span<const T> s, double threshold) {
  std::vector<size_t> edges;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < threshold && s[i] >= threshold) edges.push_back(i);
  }
  return edges;
}
template <typename T>
std::vector<size_t> RisingEdges(const std::vector<T>& s, double threshold) {
  return RisingEdges(std::span<const T>(s), threshold);
}

// In-place radix-2 FFT; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / len;
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto a = x[i + k], b = x[i + k + len / 2] * wk;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
        wk *= w;
      }
    }
  }
}

// Power spectrum (bins 0..n/2) of the first n samples under a 4-term Blackman-Harris window
// (side lobes below -92 dB).
inline std::vector<double> PowerSpectrum(std::span<const int16_t> s, size_t n) {
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double w =
        0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
    x[i] = w * s[i];
  }
  Fft(x);
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(x[k]);
  return power;
}

// Power of a sine component in dB (arbitrary reference): the window's main lobe summed, so
// where the frequency falls between bins does not matter.
inline double ComponentDb(const std::vector<double>& power, double hz) {
  const size_t n = (power.size() - 1) * 2;
  const size_t k = static_cast<size_t>(std::lround(hz * n / kRate));
  double sum = 0;
  for (size_t i = k - 5; i <= k + 5; ++i) sum += power[i];
  return 10 * std::log10(sum);
}

struct AliasLevel {
  double db;  // strongest component that is not a harmonic, relative to the fundamental
  double hz;  // where it is
};

// The alias level of a square wave of `fundamentalHz`: every bin up to `maxHz` away from the
// odd harmonics below the Nyquist frequency (and from DC, which the high-pass leaves) is an
// alias of a harmonic above it (or noise).
inline AliasLevel MeasureAliasLevel(std::span<const int16_t> s, double fundamentalHz,
                                    double maxHz = kRate / 2) {
  constexpr size_t kN = 65536;
  const auto power = PowerSpectrum(s, kN);
  const double binHz = kRate / kN;
  constexpr double kGuardBins = 12;  // well outside the window's main lobe (4 bins)
  auto nearHarmonic = [&](size_t k) {
    const double f = k * binHz;
    if (f < 60) return true;
    for (int h = 1; h * fundamentalHz < kRate / 2 + kGuardBins * binHz; h += 2) {
      if (std::abs(f - h * fundamentalHz) <= kGuardBins * binHz) return true;
    }
    return false;
  };
  const size_t k0 = static_cast<size_t>(std::lround(fundamentalHz / binHz));
  double fundamental = 0;
  for (size_t k = k0 - 4; k <= k0 + 4; ++k) fundamental = std::max(fundamental, power[k]);
  AliasLevel worst{-400, 0};
  for (size_t k = 1; k < power.size() && k * binHz <= maxHz; ++k) {
    if (nearHarmonic(k) || power[k] <= 0) continue;
    const double db = 10 * std::log10(power[k] / fundamental);
    if (db > worst.db) worst = {db, k * binHz};
  }
  return worst;
}

// The 4 kHz square of the alias figure: tone 0 at period 28 (3,995 Hz), full volume, measured
// over 65,536 samples after the high-pass has settled.
inline AliasLevel FourKilohertzAliasLevel() {
  SoundRig rig;
  rig.Write(0, {0x8C, 0x01, 0x90});
  const auto samples = rig.Seconds(1.7);
  return MeasureAliasLevel(Skip(samples, 0.3), ToneHz(28));
}

}  // namespace sms::test
