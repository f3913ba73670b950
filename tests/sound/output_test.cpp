// The output stage: band-limited steps (alias level of a square wave, exact step positions)
// and the DC-blocking high-pass.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "tests/support/sound_measure.h"

namespace sms::test {
namespace {

// A 4 kHz square (3,995 Hz, tone period 28) at full volume: every spectral component that is
// not one of its harmonics, over the whole band to 24 kHz. -60 dB is what we promise; the
// design gives about -98 dB, and the test holds it below -90 dB because without the
// interpolation between kernel phases the step timing error alone brings it to -69 dB.
TEST(SoundOutput, FourKilohertzSquareAliasesStayBelowMinus60dB) {
  const AliasLevel alias = FourKilohertzAliasLevel();
  std::cout << "alias level of the 4 kHz square: " << alias.db << " dB (at " << alias.hz
            << " Hz)\n";
  RecordProperty("alias_db", std::to_string(alias.db));
  EXPECT_LT(alias.db, -90.0);
}

// Across the tone range, what folds back into the audible band stays as low. (Harmonics
// between 24 and 27.5 kHz, in the kernel's transition band, fold to 20.5-24 kHz.)
TEST(SoundOutput, AudibleAliasesStayLowAcrossTheToneRange) {
  for (int period : {5, 6, 9, 17, 40, 101, 263, 700, 1023}) {
    SoundRig rig;
    rig.Write(
        0, {static_cast<uint8_t>(0x80 | (period & 15)), static_cast<uint8_t>(period >> 4), 0x90});
    const auto samples = Skip(rig.Seconds(1.7), 0.3);
    const AliasLevel alias = MeasureAliasLevel(samples, ToneHz(period), 20000);
    EXPECT_LT(alias.db, -60.0) << "period " << period << " at " << alias.hz << " Hz";
  }
}

// A step lands at its fractional position: the middle of the band-limited step lies
// kStepDelaySamples after it, for positions on the kernel's phases and between them. The
// middle is measured as the centroid of the sample-to-sample rises (which sits half a sample
// after it, as each rise covers the sample interval before its sample).
TEST(SoundOutput, StepsLandAtTheirFractionalPosition) {
  for (uint32_t fraction : {0u, 1u, 0x4000u, 0x8000u, 0x80FFu, 0xC123u, 0xFFFFu}) {
    StepSynth synth;
    synth.AddStep(40, fraction, 16000);
    std::vector<int16_t> out;
    synth.Emit(100, out);
    const auto raw = RawLevel(out);
    double moment = 0;
    for (size_t n = 1; n < raw.size(); ++n) moment += n * (raw[n] - raw[n - 1]);
    const double middle = moment / (raw.back() - raw.front()) - 0.5;
    EXPECT_NEAR(middle, 40 + fraction / 65536.0 + kStepDelaySamples, 0.005)
        << "fraction " << fraction;
    EXPECT_NEAR(raw.back(), 16000, 2) << "fraction " << fraction;
  }
}

// The output stage is AC-coupled: a held level decays with the high-pass's time constant
// (2^10 samples, a 7.5 Hz corner) to exactly nothing, and a tone carries no DC.
TEST(SoundOutput, HeldLevelsDecayAndTonesCarryNoDc) {
  SoundRig held;
  held.Write(0, {0x81, 0x00, 0x90});  // period 1: held high, full volume
  const auto decay = held.Seconds(0.6);
  const size_t start = RisingEdges(decay, SoundGenerator::Amplitude(0) / 2.0).at(0);
  const double peak = decay[start + 2];
  EXPECT_NEAR(decay[start + 2 + 1024] / peak, std::exp(-1.0), 0.01);
  EXPECT_EQ(PeakAbs(Skip(decay, 0.5)), 0);

  SoundRig tone;
  tone.Write(0, {0x8E, 0x0F, 0x90});
  const auto samples = Skip(tone.Seconds(1.5), 0.5);
  double sum = 0;
  for (int16_t v : samples) sum += v;
  EXPECT_LT(std::abs(sum / samples.size()), 5.0);
}

}  // namespace
}  // namespace sms::test
