// The tone channels, the attenuators, the latch/data protocol, where a write lands in the
// output, and the state: measured on the 48 kHz samples the generator produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "tests/support/sound_measure.h"

namespace sms::test {
namespace {

uint8_t ToneLatch(int channel, int period) { return 0x80 | channel << 5 | (period & 0x0F); }
uint8_t ToneData(int period) { return static_cast<uint8_t>(period >> 4); }
uint8_t Volume(int channel, int attenuation) { return 0x90 | channel << 5 | attenuation; }

TEST(SoundTone, FrequencyFromZeroCrossingsIsClockOver32Period) {
  for (uint32_t clock : {kNtscCpuClock, kPalCpuClock}) {
    for (int channel = 0; channel < 3; ++channel) {
      for (int period : {0x3FF, 0x0FE, 0x047, 0x011}) {
        SoundRig rig(clock);
        rig.Write(100, {ToneLatch(channel, period), ToneData(period), Volume(channel, 0)});
        const double hz = RisingCrossingRate(Skip(rig.Seconds(1.3), 0.3));
        const double expected = ToneHz(period, clock);
        EXPECT_NEAR(hz, expected, expected * 0.002)
            << "clock " << clock << " channel " << channel << " period " << period;
      }
    }
  }
}

TEST(SoundTone, ChannelsMixWithoutDisturbingEachOther) {
  SoundRig rig;
  rig.Write(0, {ToneLatch(0, 0x0FE), ToneData(0x0FE), Volume(0, 0)});
  rig.Write(100, {ToneLatch(2, 0x3F0), ToneData(0x3F0), Volume(2, 6)});
  const auto samples = Skip(rig.Seconds(1.7), 0.3);
  const auto power = PowerSpectrum(samples, 65536);
  // Both fundamentals present, 6 attenuation steps (12 dB) apart.
  EXPECT_NEAR(ComponentDb(power, ToneHz(0x0FE)) - ComponentDb(power, ToneHz(0x3F0)), 12.0, 0.1);
}

// Periods 0 and 1 hold the output high (the documented behaviour of this console's chip, which
// the sources themselves mark unconfirmed): the attenuator alone then sets the level, which is
// how programs play samples. A period of 2 or more afterwards brings the tone back.
TEST(SoundTone, PeriodsZeroAndOneHoldTheOutputHigh) {
  for (int period : {0, 1}) {
    SoundRig rig;
    rig.Write(0, {ToneLatch(0, period), ToneData(period)});
    rig.Write(10000, {Volume(0, 0)});
    rig.Write(30000, {Volume(0, 4)});
    rig.Write(50000, {Volume(0, 15)});
    const auto frame = rig.Frames(1);
    // Flat plateaus at the attenuated amplitudes, the high-pass undone.
    const auto raw = RawLevel(frame);
    const double perCycle = kRate / kNtscCpuClock;
    auto plateau = [&](uint32_t from, uint32_t to) {
      const auto first = raw.begin() + static_cast<long>(from * perCycle);
      const auto last = raw.begin() + static_cast<long>(to * perCycle);
      return std::pair{*std::min_element(first, last), *std::max_element(first, last)};
    };
    const double levels[] = {0, double(SoundGenerator::Amplitude(0)),
                             double(SoundGenerator::Amplitude(4)), 0};
    const uint32_t edges[] = {0, 10000, 30000, 50000, 71000};
    for (int i = 0; i < 4; ++i) {
      const auto [low, high] = plateau(edges[i] + 2000, edges[i + 1]);
      EXPECT_NEAR(low, levels[i], 20) << "period " << period << " plateau " << i;
      EXPECT_NEAR(high, levels[i], 20) << "period " << period << " plateau " << i;
    }

    rig.Write(0, {ToneLatch(0, 0x0FE), ToneData(0x0FE), Volume(0, 0)});
    const double hz = RisingCrossingRate(Skip(rig.Seconds(0.8), 0.2));
    EXPECT_NEAR(hz, ToneHz(0x0FE), ToneHz(0x0FE) * 0.002) << "period " << period;
  }
}

// Each attenuation step is 2 dB, measured as the RMS of the same tone (or noise) at every
// setting against setting 0; 15 is silence.
TEST(SoundAttenuation, TwoDecibelStepsAndFifteenIsOff) {
  for (int channel = 0; channel < 4; ++channel) {
    double reference = 0;
    for (int att = 0; att < 16; ++att) {
      SoundRig rig;
      if (channel < 3) {
        rig.Write(0, {ToneLatch(channel, 0x0FE), ToneData(0x0FE)});
      } else {
        rig.Write(0, {0xE4});  // white noise, fastest rate
      }
      rig.Write(200, {Volume(channel, att)});
      const auto samples = Skip(rig.Seconds(1.0), 0.3);
      const double rms = Rms(samples);
      if (att == 0) reference = rms;
      if (att < 15) {
        EXPECT_NEAR(20 * std::log10(rms / reference), -2.0 * att, 0.1)
            << "channel " << channel << " attenuation " << att;
      } else {
        EXPECT_EQ(PeakAbs(samples), 0) << "channel " << channel;
      }
    }
  }
}

TEST(SoundAttenuation, TableFollowsTheTwoDecibelRule) {
  // The amplitudes the fact sheet computes for full scale 32767, scaled to ours.
  const int sheet[16] = {32767, 26028, 20675, 16422, 13045, 10362, 8231, 6538,
                         5193,  4125,  3277,  2603,  2067,  1642,  1304, 0};
  for (int v = 0; v < 16; ++v) {
    EXPECT_NEAR(SoundGenerator::Amplitude(v), sheet[v] * kChannelFullScale / 32767.0, 1.0)
        << "attenuation " << v;
  }
}

// Bytes with bit 7 set latch a register and write its low bits; bytes without it write the
// latched register's high bits (tone) or the whole register (attenuation, noise control).
TEST(SoundProtocol, LatchAndDataBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int tone0, tone1, att1, noise;
  };
  const Case cases[] = {
      {"latch then data make a period", {0x8E, 0x0F}, 0x0FE, 0, 15, 0},
      {"a latch alone changes the low bits only", {0x8F, 0x3F, 0x82}, 0x3F2, 0, 15, 0},
      {"data bytes keep going to the latched tone", {0x80, 0x01, 0x02, 0x3F}, 0x3F0, 0, 15, 0},
      {"bit 6 of a data byte is ignored", {0x8E, 0x4F}, 0x0FE, 0, 15, 0},
      {"data after a volume latch sets the volume", {0xB0, 0x05}, 0, 0, 5, 0},
      {"a volume data byte keeps the latch", {0xBF, 0x05, 0x27}, 0, 0, 7, 0},
      {"data after a noise latch sets the noise", {0xE0, 0x05}, 0, 0, 15, 5},
      {"latches choose the channel", {0xA3, 0x12, 0x81, 0x3F}, 0x3F1, 0x123, 15, 0},
  };
  for (const Case& c : cases) {
    SoundGenerator sound;
    uint32_t cycle = 0;
    for (uint8_t b : c.bytes) sound.Write(cycle += 10, b);
    const SoundState s = sound.State();
    EXPECT_EQ(s.tonePeriod[0], c.tone0) << c.what;
    EXPECT_EQ(s.tonePeriod[1], c.tone1) << c.what;
    EXPECT_EQ(s.attenuation[1], c.att1) << c.what;
    EXPECT_EQ(s.noiseControl, c.noise) << c.what;
  }
}

// The same protocol heard: a two-byte period gives its tone, a data byte after a volume latch
// gives its level.
TEST(SoundProtocol, DataBytesAreHeard) {
  SoundRig loud, quiet;
  loud.Write(0, {0xA0, 0x3F, 0xB0});
  quiet.Write(0, {0xA0, 0x3F, 0xB0, 0x03});  // data byte 3 after the volume latch: -6 dB
  const auto a = Skip(loud.Seconds(1.0), 0.3), b = Skip(quiet.Seconds(1.0), 0.3);
  EXPECT_NEAR(RisingCrossingRate(a), ToneHz(0x3F0), ToneHz(0x3F0) * 0.002);
  EXPECT_NEAR(20 * std::log10(Rms(b) / Rms(a)), -6.0, 0.1);
}

// A held channel (period 1) turned on at a cycle shows its step there: the midpoint of the
// band-limited step lies kStepDelaySamples after the write's exact time in samples.
TEST(SoundTiming, AWriteLandsAtItsCycle) {
  for (uint32_t cycle : {0u, 1u, 17u, 12345u, 35682u, 71363u, 71364u}) {
    SoundRig rig;
    rig.Write(0, {ToneLatch(0, 1), ToneData(1)});
    rig.Frames(3);  // the frame now starts part way between two samples
    const uint32_t fraction = rig.sound.State().sampleFraction;
    const size_t frameStart = rig.all.size();
    rig.sound.Write(cycle, Volume(0, 0));
    rig.Frames(2);
    const double exact = frameStart + (fraction + double(cycle) * kRate) / kNtscCpuClock;
    const auto edges = RisingEdges(RawLevel(rig.all), SoundGenerator::Amplitude(0) / 2.0);
    ASSERT_EQ(edges.size(), 1u) << "cycle " << cycle;
    EXPECT_EQ(edges[0], static_cast<size_t>(std::ceil(exact + kStepDelaySamples)))
        << "cycle " << cycle;
  }
}

TEST(SoundTiming, SamplesPerFrameFollowTheClockWithoutDrift) {
  for (uint32_t clock : {kNtscCpuClock, kPalCpuClock, 3756000u}) {
    SoundGenerator sound(clock);
    std::vector<int16_t> out;
    uint64_t cycles = 0;
    const uint32_t frames[] = {71364, 71370, 71358, 10, 200000};
    for (int i = 0; i < 500; ++i) {
      const uint32_t f = frames[i % 5];
      const size_t before = out.size();
      sound.EndFrame(f, out);
      cycles += f;
      EXPECT_LE(out.size() - before, f * kRate / clock + 1);
    }
    EXPECT_EQ(out.size(), cycles * kSoundSampleRate / clock) << "clock " << clock;
  }
}

// A script of writes over several frames, mid-frame and at the edges, all four channels.
void PlayScript(SoundGenerator& sound, int frame) {
  const uint8_t period = static_cast<uint8_t>(0x20 + 7 * frame);
  sound.Write(0, ToneLatch(0, period));
  sound.Write(40, ToneData(period));
  sound.Write(500, Volume(0, frame % 4));
  sound.Write(20000, 0xA5);
  sound.Write(20010, 0x07);
  sound.Write(20020, Volume(1, 2));
  sound.Write(33333, 0xC0);
  sound.Write(33343, static_cast<uint8_t>(frame));
  sound.Write(33353, Volume(2, 8));
  if (frame % 3 == 0) sound.Write(50000, static_cast<uint8_t>(0xE4 | (frame & 3)));
  sound.Write(60000 + frame, Volume(3, frame & 7));
}

std::vector<int16_t> RunScript(int frames) {
  SoundGenerator sound;
  std::vector<int16_t> out;
  for (int f = 0; f < frames; ++f) {
    PlayScript(sound, f);
    sound.EndFrame(kFrameCycles, out);
  }
  return out;
}

TEST(SoundState, SameWritesGiveTheSameSamples) {
  const auto a = RunScript(40), b = RunScript(40);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(int16_t)), 0);
  EXPECT_GT(PeakAbs(a), 1000);
}

TEST(SoundState, ARunContinuedFromItsStateGivesTheSameSamples) {
  const auto whole = RunScript(40);
  SoundGenerator first;
  std::vector<int16_t> out;
  for (int f = 0; f < 17; ++f) {
    PlayScript(first, f);
    first.EndFrame(kFrameCycles, out);
  }
  const SoundState saved = first.State();
  SoundGenerator second;
  second.SetState(saved);
  EXPECT_EQ(second.State(), saved);
  for (int f = 17; f < 40; ++f) {
    PlayScript(second, f);
    second.EndFrame(kFrameCycles, out);
  }
  EXPECT_EQ(out, whole);
}

TEST(SoundState, DamagedStateIsMaskedToTheChipsRanges) {
  SoundState s;
  std::memset(static_cast<void*>(&s), 0xFF, sizeof s);
  s.output.highPass = -1e300;
  s.output.pending.fill(std::numeric_limits<float>::quiet_NaN());
  SoundGenerator sound;
  sound.SetState(s);
  const SoundState m = sound.State();
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(m.tonePeriod[ch], 0x3FF);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(m.attenuation[ch], 15);
    EXPECT_LE(m.counter[ch], 0x3FF);
    EXPECT_LE(m.flipFlop[ch], 1);
  }
  EXPECT_EQ(m.noiseControl, 7);
  EXPECT_EQ(m.latchedRegister, 7);
  EXPECT_LE(m.prescaler, 15);
  EXPECT_LT(m.sampleFraction, kNtscCpuClock);
  std::vector<int16_t> out;
  sound.Write(5, 0x90);
  for (int f = 0; f < 3; ++f) sound.EndFrame(kFrameCycles, out);
  EXPECT_EQ(out.size(),
            (m.sampleFraction + 3ull * kFrameCycles * kSoundSampleRate) / kNtscCpuClock);
}

}  // namespace
}  // namespace sms::test
