// The FM chip alone, measured on its own samples (periods counted in the chip's samples at
// clock / 72) and on its envelope levels, against the measured facts: note pitch, 3 dB volume
// steps, envelope timing, the instrument ROM, rhythm voices, register aliases and key-on.
#include "sound/fm_chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

namespace sms::test {
namespace {

constexpr double kFmRate = 3579545.0 / 72;

// The user patch as a pure sine on the carrier: the modulator at TL 63 and half-wave, the
// carrier ML `mult`, AR 15 / DR 0 / SL 0 / RR 15, sustained.
void LoadSinePatch(FmChip& chip, int mult = 1) {
  const uint8_t patch[8] = {0x20, static_cast<uint8_t>(0x20 | mult), 0x3F, 0x08, 0xFF, 0xF0, 0x0F,
                            0x0F};
  for (int i = 0; i < 8; ++i) chip.Write(static_cast<uint8_t>(i), patch[i]);
}

void KeyOnChannel(FmChip& chip, int ch, int fnum, int block, int inst = 0, int vol = 0) {
  chip.Write(static_cast<uint8_t>(0x30 + ch), static_cast<uint8_t>(inst << 4 | vol));
  chip.Write(static_cast<uint8_t>(0x10 + ch), static_cast<uint8_t>(fnum & 0xFF));
  chip.Write(static_cast<uint8_t>(0x20 + ch),
             static_cast<uint8_t>(0x10 | block << 1 | ((fnum >> 8) & 1)));
}

std::vector<int> RenderFm(FmChip& chip, int n) {
  std::vector<int> out(static_cast<size_t>(n));
  for (int& s : out) s = chip.NextSample();
  return out;
}

// Frequency from the first to the last rising zero crossing, in Hz at the chip's rate.
double FmCrossingHz(const std::vector<int>& s) {
  long first = -1, last = -1, edges = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++edges;
    }
  }
  if (edges < 2) return 0;
  return static_cast<double>(edges - 1) * kFmRate / static_cast<double>(last - first);
}

int FmPeak(const std::vector<int>& s, size_t from = 0) {
  int peak = 0;
  for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

double FmRms(const std::vector<int>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Pitch from F-number, block and multiplier: f = FNUM x MULT x rate / 2^(19 - BLOCK).
TEST(FmChip, NotePitch) {
  struct Case {
    int fnum, block, mult;
    double hz;
  };
  const Case cases[] = {
      {288, 4, 1, 436.96}, {288, 4, 0, 218.48}, {288, 4, 2, 873.91},  {288, 4, 3, 1310.87},
      {256, 4, 1, 388.41}, {343, 4, 1, 520.40}, {448, 6, 1, 2718.84}, {256, 1, 1, 48.55},
  };
  for (const Case& c : cases) {
    FmChip chip;
    LoadSinePatch(chip, c.mult);
    KeyOnChannel(chip, 0, c.fnum, c.block);
    const double hz = FmCrossingHz(RenderFm(chip, 30000));
    EXPECT_NEAR(hz, c.hz, c.hz * 0.0005) << c.fnum << " block " << c.block << " ML " << c.mult;
  }
}

// F-number 0 freezes the phase; F-number 1 at block 0 with ML 0 loses its step in the shift.
TEST(FmChip, FrozenPhase) {
  const std::pair<int, int> frozen[] = {{0, 4}, {1, 0}};
  for (auto [fnum, block] : frozen) {
    FmChip chip;
    LoadSinePatch(chip, fnum == 0 ? 1 : 0);
    KeyOnChannel(chip, 0, fnum, block);
    const auto s = RenderFm(chip, 4000);
    for (size_t i = 100; i < s.size(); ++i) ASSERT_EQ(s[i], s[100]) << fnum;
    EXPECT_EQ(chip.State().slots[1].phase, 0u) << fnum;
  }
}

// Peak per VOL step as measured on the chip (-3 dB a step; 15 is not silent). Our exponent
// arithmetic truncates VOL 1's 180.5 to 180 where the chip shows 181: one code.
TEST(FmChip, VolumeSteps) {
  const int measured[16] = {255, 181, 127, 90, 63, 45, 31, 22, 15, 11, 7, 5, 3, 2, 1, 1};
  for (int vol = 0; vol < 16; ++vol) {
    FmChip chip;
    LoadSinePatch(chip);
    KeyOnChannel(chip, 0, 288, 4, 0, vol);
    EXPECT_NEAR(FmPeak(RenderFm(chip, 2000), 100), measured[vol], 1) << "VOL " << vol;
  }
}

// Writes to the register holes land nine lower: the same sound as the direct writes.
TEST(FmChip, RegisterAliases) {
  const std::pair<uint8_t, uint8_t> aliases[] = {{0x19, 0x10}, {0x29, 0x20}, {0x39, 0x30},
                                                 {0x1F, 0x16}, {0x2F, 0x26}, {0x3F, 0x36}};
  for (auto [alias, target] : aliases) {
    FmChip direct, aliased;
    for (FmChip* chip : {&direct, &aliased}) {
      LoadSinePatch(*chip);
      for (int ch = 0; ch < 9; ++ch) KeyOnChannel(*chip, ch, 100 + 20 * ch, 3, 0, 15);
    }
    direct.Write(target, 0x35);
    aliased.Write(alias, 0x35);
    EXPECT_EQ(RenderFm(direct, 3000), RenderFm(aliased, 3000)) << std::hex << int(alias);
    EXPECT_EQ(direct.State().registers, aliased.State().registers);
  }
}

// Runs channel 0's carrier until its envelope reaches `level`; the samples it took, or -1.
long FmSamplesUntil(FmChip& chip, int level, long limit) {
  for (long n = 0; n < limit; ++n) {
    if (chip.State().slots[1].envelope == level) return n;
    chip.NextSample();
  }
  return -1;
}

// The effective rate 4 x R + Rks for an R and a key-scale setting: (KSR, block, F-number).
struct FmRateSetup {
  int rate;  // the effective rate this sets up
  int r;
  int ksr, block, fnum;
};

// Carrier ADSR bytes in a sine patch with KSR on or off.
void LoadEnvelopePatch(FmChip& chip, int ksr, uint8_t arDr, uint8_t slRr, bool sustained) {
  LoadSinePatch(chip);
  chip.Write(0x01, static_cast<uint8_t>((sustained ? 0x20 : 0) | ksr << 4 | 1));
  chip.Write(0x05, arDr);
  chip.Write(0x07, slRr);
}

// Release from full level (key off, sustained tone: RR) to 127, against the datasheet's
// decay times: (1 << (14 - rate/4)) x {127, 102, 85, 73}[rate & 3] samples, 63 from rate 60.
TEST(FmChip, ReleaseTimes) {
  const FmRateSetup cases[] = {
      {16, 4, 0, 0, 100},    {24, 6, 0, 0, 100},   {32, 8, 0, 0, 100},    {40, 10, 0, 0, 100},
      {48, 12, 0, 0, 100},   {52, 13, 0, 0, 100},  {56, 14, 0, 0, 100},   {60, 15, 0, 0, 100},
      {49, 12, 1, 0, 0x100}, {19, 4, 1, 1, 0x100}, {57, 14, 1, 0, 0x100}, {59, 14, 1, 1, 0x100},
  };
  const int factor[4] = {127, 102, 85, 73};
  for (const FmRateSetup& c : cases) {
    FmChip chip;
    LoadEnvelopePatch(chip, c.ksr, 0xF0, static_cast<uint8_t>(c.r), true);
    KeyOnChannel(chip, 0, c.fnum, c.block);
    ASSERT_GE(FmSamplesUntil(chip, 0, 100), 0);
    chip.Write(0x20, static_cast<uint8_t>(c.block << 1 | c.fnum >> 8));  // key off
    const long expected = c.rate >= 60 ? 63 : (1L << (14 - c.rate / 4)) * factor[c.rate & 3];
    const long interval = c.rate >= 52 ? 2 : 2L << (13 - c.rate / 4);
    EXPECT_NEAR(FmSamplesUntil(chip, 127, 2 * expected + 100), expected, interval)
        << "rate " << c.rate;
  }
}

// Samples between envelope steps once a release runs: a cycle of these.
TEST(FmChip, EnvelopeStepPatterns) {
  struct Case {
    FmRateSetup setup;
    std::vector<long> cycle;
  };
  const Case cases[] = {
      {{14, 3, 1, 1, 100}, {2048, 1024, 1024}},
      {{9, 2, 0, 2, 100}, {4096, 4096, 4096, 2048, 2048}},
      {{19, 4, 1, 1, 0x100}, {1024, 512, 512, 512, 512, 512, 512}},
      {{49, 12, 1, 0, 0x100}, {4, 4, 4, 2, 2}},
  };
  for (const Case& c : cases) {
    FmChip chip;
    LoadEnvelopePatch(chip, c.setup.ksr, 0xF0, static_cast<uint8_t>(c.setup.r), true);
    KeyOnChannel(chip, 0, c.setup.fnum, c.setup.block);
    ASSERT_GE(FmSamplesUntil(chip, 0, 100), 0);
    chip.Write(0x20, static_cast<uint8_t>(c.setup.block << 1 | c.setup.fnum >> 8));
    std::vector<long> gaps;
    long last = -1;
    int level = 0;
    for (long n = 0; gaps.size() < c.cycle.size() * 3 + 1; ++n) {
      chip.NextSample();
      const int now = chip.State().slots[1].envelope;
      if (now != level) {
        if (last >= 0) gaps.push_back(n - last);
        last = n;
        level = now;
      }
    }
    gaps.erase(gaps.begin());  // the first step after key-off is cut short by the counter
    // The gaps repeat the cycle from some rotation.
    bool found = false;
    for (size_t rot = 0; rot < c.cycle.size() && !found; ++rot) {
      found = true;
      for (size_t i = 0; i < gaps.size(); ++i)
        found = found && gaps[i] == c.cycle[(rot + i) % c.cycle.size()];
    }
    EXPECT_TRUE(found) << "rate " << c.setup.rate;
  }
}

// Attack from silence to full level: (1 << (13 - rate/4)) x {21, 17, 14, 12}[rate & 3]
// samples; each step takes level / 16 + 1 off; AR 15 is at full level at once.
TEST(FmChip, AttackTimes) {
  const FmRateSetup cases[] = {
      {16, 4, 0, 0, 100},  {28, 7, 0, 0, 100},   {40, 10, 0, 0, 100},
      {48, 12, 0, 0, 100}, {21, 5, 1, 0, 0x100}, {34, 8, 1, 1, 0x000},
  };
  const int factor[4] = {21, 17, 14, 12};
  for (const FmRateSetup& c : cases) {
    FmChip chip;
    LoadEnvelopePatch(chip, c.ksr, static_cast<uint8_t>(c.r << 4), 0x0F, true);
    KeyOnChannel(chip, 0, c.fnum, c.block);
    const long expected = (1L << (13 - c.rate / 4)) * factor[c.rate & 3];
    const long interval = c.rate >= 48 ? 2 : 2L << (12 - c.rate / 4);
    EXPECT_NEAR(FmSamplesUntil(chip, 0, 2 * expected + 100), expected, interval)
        << "rate " << c.rate;
  }
  FmChip chip;
  LoadEnvelopePatch(chip, 0, 0x70, 0x0F, true);
  KeyOnChannel(chip, 0, 100, 0);
  std::vector<int> levels{127};
  while (levels.size() < 12) {
    chip.NextSample();
    if (chip.State().slots[1].envelope != levels.back())
      levels.push_back(chip.State().slots[1].envelope);
  }
  EXPECT_EQ(levels, (std::vector<int>{127, 119, 111, 104, 97, 90, 84, 78, 73, 68, 63, 59}));
  FmChip instant;
  LoadEnvelopePatch(instant, 0, 0xF0, 0x0F, true);
  KeyOnChannel(instant, 0, 100, 0);
  EXPECT_EQ(FmSamplesUntil(instant, 0, 2), 1);
}

// Key-on retriggers only on a 0 -> 1 change, and then passes through the damp: the playing
// note fades to silence (level 124 and over) before the new attack.
TEST(FmChip, KeyOnRetrigger) {
  struct Case {
    const char* name;
    std::vector<uint8_t> writes;  // to 0x20 after the note settled
    bool retriggers;
  };
  const Case cases[] = {
      {"key written on again", {0x19}, false},
      {"block changed, key held", {0x1B}, false},
      {"key off then on", {0x09, 0x19}, true},
  };
  for (const Case& c : cases) {
    FmChip chip;
    LoadEnvelopePatch(chip, 0, 0xA0, 0x0F, true);
    KeyOnChannel(chip, 0, 0x120, 4);
    ASSERT_GE(FmSamplesUntil(chip, 0, 5000), 0);
    // A sample between writes, as the chip's write timing leaves at least one.
    for (uint8_t w : c.writes) {
      chip.Write(0x20, w);
      chip.NextSample();
    }
    int highest = 0;
    for (int n = 0; n < 3000; ++n) {
      chip.NextSample();
      highest = std::max<int>(highest, chip.State().slots[1].envelope);
    }
    EXPECT_EQ(highest >= 124, c.retriggers) << c.name;
    EXPECT_EQ(chip.State().slots[1].envelope, 0) << c.name;
  }
}

// Each instrument number plays its ROM bytes: the same samples as those bytes loaded as the
// user patch, and no two instruments sound alike (harmonic fingerprints).
TEST(FmChip, BuiltInInstruments) {
  const uint8_t rom[15][8] = {
      {0x71, 0x61, 0x1E, 0x17, 0xD0, 0x78, 0x00, 0x17},
      {0x13, 0x41, 0x1A, 0x0D, 0xD8, 0xF7, 0x23, 0x13},
      {0x13, 0x01, 0x99, 0x00, 0xF2, 0xC4, 0x11, 0x23},
      {0x31, 0x61, 0x0E, 0x07, 0xA8, 0x64, 0x70, 0x27},
      {0x32, 0x21, 0x1E, 0x06, 0xE0, 0x76, 0x00, 0x28},
      {0x31, 0x22, 0x16, 0x05, 0xE0, 0x71, 0x00, 0x18},
      {0x21, 0x61, 0x1D, 0x07, 0x82, 0x81, 0x10, 0x07},
      {0x23, 0x21, 0x2D, 0x14, 0xA2, 0x72, 0x00, 0x07},
      {0x61, 0x61, 0x1B, 0x06, 0x64, 0x65, 0x10, 0x17},
      {0x41, 0x61, 0x0B, 0x18, 0x85, 0xF7, 0x71, 0x07},
      {0x13, 0x01, 0x83, 0x11, 0xFA, 0xE4, 0x10, 0x04},
      {0x17, 0xC1, 0x24, 0x07, 0xF8, 0xF8, 0x22, 0x12},
      {0x61, 0x50, 0x0C, 0x05, 0xC2, 0xF5, 0x20, 0x42},
      {0x01, 0x01, 0x55, 0x03, 0xC9, 0x95, 0x03, 0x02},
      {0x61, 0x41, 0x89, 0x03, 0xF1, 0xE4, 0x40, 0x13},
  };
  // A note whose period is a whole number of samples (F-number 256, block 4: 128 samples),
  // so that harmonic k falls on DFT bin k of a 128-sample window.
  std::vector<std::vector<double>> prints;
  for (int inst = 1; inst <= 15; ++inst) {
    FmChip builtIn, user;
    KeyOnChannel(builtIn, 0, 256, 4, inst);
    for (int i = 0; i < 8; ++i) user.Write(static_cast<uint8_t>(i), rom[inst - 1][i]);
    KeyOnChannel(user, 0, 256, 4, 0);
    const auto s = RenderFm(builtIn, 4096);
    ASSERT_EQ(s, RenderFm(user, 4096)) << "instrument " << inst;
    std::vector<double> print;
    double total = 0;
    for (int k = 1; k <= 8; ++k) {
      std::complex<double> sum;
      for (int n = 0; n < 1024; ++n)
        sum += double(s[2048 + n]) * std::polar(1.0, -2 * std::numbers::pi * k * n / 128.0);
      print.push_back(std::abs(sum));
      total += std::abs(sum);
    }
    ASSERT_GT(total, 0) << "instrument " << inst;
    for (double& p : print) p /= total;
    prints.push_back(print);
  }
  for (size_t a = 0; a < prints.size(); ++a) {
    for (size_t b = a + 1; b < prints.size(); ++b) {
      double distance = 0;
      for (size_t k = 0; k < 8; ++k) distance += std::abs(prints[a][k] - prints[b][k]);
      EXPECT_GT(distance, 0.05) << "instruments " << a + 1 << " and " << b + 1;
    }
  }
}

// The manual's rhythm set-up; each drum keyed alone through 0x0E sounds, and fades.
void LoadRhythmSetup(FmChip& chip) {
  const std::pair<uint8_t, uint8_t> setup[] = {{0x16, 0x20}, {0x17, 0x50}, {0x18, 0xC0},
                                               {0x26, 0x05}, {0x27, 0x05}, {0x28, 0x01},
                                               {0x36, 0x00}, {0x37, 0x00}, {0x38, 0x00}};
  for (auto [reg, value] : setup) chip.Write(reg, value);
}

TEST(FmChip, RhythmVoices) {
  const std::pair<const char*, uint8_t> drums[] = {
      {"bass drum", 0x10}, {"snare", 0x08}, {"tom", 0x04}, {"cymbal", 0x02}, {"hi-hat", 0x01}};
  for (auto [name, bit] : drums) {
    FmChip chip;
    LoadRhythmSetup(chip);
    chip.Write(0x0E, static_cast<uint8_t>(0x20 | bit));
    const auto s = RenderFm(chip, 40000);
    const double early = FmRms(s, 0, 2000), late = FmRms(s, 38000, 40000);
    EXPECT_GT(early, 20) << name;
    EXPECT_LT(late, early / 2) << name;
  }
  // Without the rhythm bit the same keys are silent.
  FmChip off;
  LoadRhythmSetup(off);
  off.Write(0x0E, 0x1F);
  EXPECT_EQ(FmPeak(RenderFm(off, 2000)), 0);
}

// The bass drum is channel 6's two operators with the ROM's drum patch, at channel 6's pitch,
// and twice as loud as the same patch on a melodic channel (output twice per sample).
TEST(FmChip, BassDrumIsDoubledChannelSix) {
  const uint8_t drum[8] = {0x01, 0x01, 0x18, 0x0F, 0xDF, 0xF8, 0x6A, 0x6D};
  FmChip rhythm, melodic;
  rhythm.Write(0x16, 0x20);
  rhythm.Write(0x26, 0x05);
  rhythm.Write(0x0E, 0x30);
  for (int i = 0; i < 8; ++i) melodic.Write(static_cast<uint8_t>(i), drum[i]);
  melodic.Write(0x16, 0x20);
  melodic.Write(0x26, 0x15);
  const auto a = RenderFm(rhythm, 3000), b = RenderFm(melodic, 3000);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], 2 * b[i]) << i;
  EXPECT_GT(FmPeak(b), 50);
}

// Vibrato at F-number 0x1C0, block 6, ML 1: the phase step cycles through eight values, each
// held 1024 samples (8192 a cycle, 6.07 Hz).
TEST(FmChip, VibratoSteps) {
  FmChip chip;
  LoadSinePatch(chip);
  chip.Write(0x01, 0x61);  // carrier: vibrato, sustained, ML 1
  KeyOnChannel(chip, 0, 0x1C0, 6);
  FmSamplesUntil(chip, 0, 100);
  std::vector<uint32_t> steps;
  for (int n = 0; n < 8192 * 2; ++n) {
    const uint32_t before = chip.State().slots[1].phase;
    const uint32_t counter = chip.State().counter;
    chip.NextSample();
    if (counter % 1024 == 512) steps.push_back((chip.State().slots[1].phase - before) & 0x7FFFF);
  }
  const std::vector<uint32_t> cycle{28672, 28768, 28896, 28768, 28672, 28576, 28448, 28576};
  ASSERT_EQ(steps.size(), 16u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i], cycle[(chip.State().counter / 1024 + i) % 8]) << i;
  }
}

// The amplitude LFO: 4.875 dB deep (peak 255 down to 145), 13 440 samples a cycle.
TEST(FmChip, AmplitudeLfo) {
  FmChip chip;
  LoadSinePatch(chip);
  chip.Write(0x01, 0xA1);         // carrier: AM, sustained, ML 1
  KeyOnChannel(chip, 0, 256, 4);  // 128 samples a period
  const auto s = RenderFm(chip, 13440 * 2);
  std::vector<int> peaks;
  for (size_t w = 0; w + 128 <= s.size(); w += 128)
    peaks.push_back(FmPeak(std::vector<int>(s.begin() + w, s.begin() + w + 128)));
  EXPECT_EQ(*std::max_element(peaks.begin(), peaks.end()), 255);
  EXPECT_NEAR(*std::min_element(peaks.begin(), peaks.end()), 255 * std::pow(10, -4.875 / 20), 2);
  // 105 windows of 128 samples a cycle: the second cycle repeats the first.
  for (size_t i = 0; i + 105 < peaks.size(); ++i) ASSERT_EQ(peaks[i], peaks[i + 105]) << i;
}

// Half-wave carrier: the negative half is flat zero.
TEST(FmChip, HalfWaveCarrier) {
  FmChip chip;
  LoadSinePatch(chip);
  chip.Write(0x03, 0x18);
  KeyOnChannel(chip, 0, 288, 4);
  const auto s = RenderFm(chip, 2000);
  EXPECT_EQ(*std::min_element(s.begin(), s.end()), 0);
  EXPECT_EQ(FmPeak(s), 255);
}

// The noise register runs through all 2^23 - 1 non-zero values.
TEST(FmChip, NoisePeriod) {
  uint32_t noise = 1;
  long steps = 0;
  do {
    noise = FmNoiseStep(noise);
    ++steps;
  } while (noise != 1 && steps <= (1L << 23));
  EXPECT_EQ(steps, (1L << 23) - 1);
}

// Any state, however damaged, runs without a fault and masks to the chip's ranges.
TEST(FmChip, DamagedStateIsMasked) {
  FmState bad;
  bad.registers.fill(0xFF);
  bad.amPosition = 0xFFFF;
  bad.noise = 0;
  for (FmSlotState& s : bad.slots) {
    s.phase = 0xFFFFFFFF;
    s.envelope = 0xFF;
    s.stage = static_cast<FmStage>(0xEE);
    s.output = {32767, -32768};
  }
  FmChip chip;
  chip.SetState(bad);
  EXPECT_NE(chip.State().noise, 0u);
  for (int n = 0; n < 1000; ++n) EXPECT_LE(std::abs(chip.NextSample()), kFmMaxOutput);
}

}  // namespace
}  // namespace sms::test
