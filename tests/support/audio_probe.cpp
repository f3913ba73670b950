// audio_probe: measures a recording of the emulator's sound for the scripts that test the
// real audio device (tests/scripts/sound_window.sh): raw signed 16-bit mono samples at 48 kHz
// as SDL's "disk" audio driver writes them, or a WAV file of the same (its 44-byte header is
// skipped). It prints one "name=value" line per figure:
//
//   samples    how many there are
//   onset      the first sample louder than 100 (the sound's start), in seconds
//   rms        RMS level from the onset over the next --seconds (default 1.5)
//   peak_hz    the strongest frequency between 60 Hz and 2 kHz in that stretch
//   gap        the longest run of silent samples (exactly 0) after the onset, in seconds,
//   gap_at     and where it starts
//   before_gap the loudest sample in the 1 ms before the gap (a fade leaves it low),
//   steady     and in the 200 ms before that millisecond
//   after_gap  the RMS level of the 0.3 s after the gap (the sound came back)
//   last       the last sample (0 after a fade-out)
//
//   audio_probe device.raw [--seconds S]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sound_measure.h"

namespace {

using sms::test::kRate;

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  size_t skip = 0;
  if (bytes.size() >= 44 && std::memcmp(bytes.data(), "RIFF", 4) == 0) skip = 44;
  std::vector<int16_t> samples((bytes.size() - skip) / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<uint8_t>(bytes[skip + 2 * i]);
    const auto hi = static_cast<uint8_t>(bytes[skip + 2 * i + 1]);
    samples[i] = static_cast<int16_t>(lo | hi << 8);
  }
  return samples;
}

int Peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  to = std::min(to, s.size());
  if (from >= to) return 0;
  return sms::test::Rms(std::span<const int16_t>(s.data() + from, to - from));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: audio_probe FILE [--seconds S]\n");
    return 2;
  }
  double seconds = 1.5;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  const std::vector<int16_t> s = ReadSamples(argv[1]);
  std::printf("samples=%zu\n", s.size());
  size_t onset = 0;
  while (onset < s.size() && std::abs(int(s[onset])) <= 100) ++onset;
  if (onset == s.size()) {
    std::printf("onset=none\n");
    return 0;
  }
  const size_t span = static_cast<size_t>(seconds * kRate);
  std::printf("onset=%.3f\n", onset / kRate);
  std::printf("rms=%.0f\n", Rms(s, onset, onset + span));

  // The strongest component: a power-of-two stretch that fits in the span.
  size_t n = 1;
  while (2 * n <= span && onset + 2 * n <= s.size()) n *= 2;
  if (n >= 4096) {
    const auto power = sms::test::PowerSpectrum(std::span<const int16_t>(s.data() + onset, n), n);
    size_t best = 0;
    for (size_t k = static_cast<size_t>(60.0 * n / kRate); k <= 2000.0 * n / kRate; ++k) {
      if (power[k] > power[best]) best = k;
    }
    std::printf("peak_hz=%.1f\n", best * kRate / n);
  }

  size_t gapAt = 0, gap = 0;
  for (size_t i = onset; i < s.size();) {
    if (s[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && s[j] == 0) ++j;
    // A run reaching the end is the silence after the close, not a gap.
    if (j < s.size() && j - i > gap) {
      gap = j - i;
      gapAt = i;
    }
    i = j;
  }
  std::printf("gap=%.3f\ngap_at=%.3f\n", gap / kRate, gapAt / kRate);
  if (gap > 0) {
    const size_t fade = static_cast<size_t>(0.001 * kRate),
                 steady = static_cast<size_t>(0.2 * kRate);
    const size_t fadeFrom = gapAt > fade ? gapAt - fade : 0;
    std::printf("before_gap=%d\n", Peak(s, fadeFrom, gapAt));
    std::printf("steady=%d\n", Peak(s, fadeFrom > steady ? fadeFrom - steady : 0, fadeFrom));
    std::printf("after_gap=%.0f\n",
                Rms(s, gapAt + gap, gapAt + gap + static_cast<size_t>(0.3 * kRate)));
  }
  std::printf("last=%d\n", s.empty() ? 0 : s.back());
  return 0;
}
