// The console with its sound generator, measured on the samples Machine::FrameSound gives
// while test cartridges (tests/roms/sound_*.asm) play scripts of writes on the sound ports:
// the tone channels' frequencies, periods 0 and 1, the attenuation steps, the noise channel's
// settings and sequences, the latch/data protocol, a write in the middle of a frame landing
// at its cycle, and a run resumed from a save state giving the same samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/machine.h"
#include "tests/support/sound_measure.h"

namespace sms::test {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kScriptSteps = 0xC000;  // RESULT+0: the script player's commands done

std::string CartridgePath(const std::string& name) {
  return name == "demo" ? std::string(SMS_BINARY_DIR) + "/demo.sms"
                        : std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}

std::optional<std::vector<uint8_t>> ReadCartridge(const std::string& name) {
  std::ifstream in(CartridgePath(name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::unique_ptr<Machine> SoundMachine(const std::vector<uint8_t>& cartridge) {
  auto machine = Machine::Create({.sound = true});
  Inside(*machine).ports().JoypadPort = 0xFF;
  machine->Start(cartridge);
  return machine;
}

// A cartridge's whole sound, frame by frame, with how far its script had got at each frame's
// end (the script player counts a write and the wait after it as two steps, and both happen
// in the frame of the write, so a stretch of sound is known by its wait's step).
struct Recording {
  std::vector<int16_t> samples;
  std::vector<size_t> frameEnd;  // samples up to the end of each frame
  std::vector<int> steps;        // RESULT+0 after each frame

  // From the start of the first frame that ended at `step` (the frame of the write that
  // begins it) to the end of the last, before the next write.
  std::pair<size_t, size_t> Span(int step) const {
    size_t from = samples.size(), to = samples.size();
    for (size_t f = 0; f < steps.size(); ++f) {
      if (steps[f] != step) continue;
      if (from == samples.size()) from = f == 0 ? 0 : frameEnd[f - 1];
      to = frameEnd[f];
    }
    return {from, to};
  }
  // The samples of a step's span without its first `skipSeconds` (the write and the output
  // stage's high-pass settling).
  std::vector<int16_t> During(int step, double skipSeconds = 0.1) const {
    auto [from, to] = Span(step);
    from = std::min(to, from + static_cast<size_t>(skipSeconds * kRate));
    return {samples.begin() + static_cast<long>(from), samples.begin() + static_cast<long>(to)};
  }
};

std::optional<Recording> Record(const std::string& name, int frames) {
  const auto cartridge = ReadCartridge(name);
  if (!cartridge) return std::nullopt;
  auto machine = SoundMachine(*cartridge);
  Recording r;
  for (int i = 0; i < frames; ++i) {
    machine->RunFrame();
    const auto& frame = machine->FrameSound();
    r.samples.insert(r.samples.end(), frame.begin(), frame.end());
    r.frameEnd.push_back(r.samples.size());
    r.steps.push_back(Inside(*machine).memory().ReadByte(kScriptSteps));
  }
  return r;
}

TEST(MachineSound, EachToneChannelAtItsFrequency) {
  const auto rec = Record("sound_tones", 420);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_tones");
  const int periods[] = {0x3FF, 0x0FE, 0x047, 0x011};
  for (int channel = 0; channel < 3; ++channel) {
    for (int i = 0; i < 4; ++i) {
      // Each tone: its write, its 30 frames, the write that ends it, 4 frames of silence.
      const int step = 2 + 4 * (4 * channel + i);
      const double hz = RisingCrossingRate(rec->During(step));
      const double expected = ToneHz(periods[i]);
      EXPECT_NEAR(hz, expected, expected * 0.002)
          << "channel " << channel << " period " << periods[i];
    }
  }
}

// Periods 0 and 1 hold the output high (our choice where the sources are unsure; see
// sound/sound_generator.h): the level is the attenuator's alone, as sample playback wants.
// Period 2 is a tone far above hearing that leaves only a steady level; 0x0FE is a tone again.
TEST(MachineSound, PeriodsZeroAndOneHoldALevel) {
  const auto rec = Record("sound_periods", 60);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_periods");
  const std::vector<double> raw = RawLevel(rec->samples);
  auto levels = [&](int step) {
    const auto [from, to] = rec->Span(step);
    const auto [low, high] = std::minmax_element(raw.begin() + static_cast<long>(from) + 1500,
                                                 raw.begin() + static_cast<long>(to));
    return std::pair{*low, *high};
  };
  // Period 1, then period 0; attenuation 0, 8 and 15 in turn for each.
  for (int first : {3, 10}) {
    const double held[] = {double(SoundGenerator::Amplitude(0)),
                           double(SoundGenerator::Amplitude(8)), 0.0};
    for (int i = 0; i < 3; ++i) {
      const auto [low, high] = levels(first + 2 * i);
      EXPECT_NEAR(low, held[i], 20) << "step " << first + 2 * i;
      EXPECT_NEAR(high, held[i], 20) << "step " << first + 2 * i;
    }
  }
  const auto [low, high] = levels(16);
  EXPECT_LT(high - low, SoundGenerator::Amplitude(0) * 0.01) << "period 2 is heard";
  EXPECT_NEAR(RisingCrossingRate(rec->During(18)), ToneHz(0x0FE), ToneHz(0x0FE) * 0.002);
}

TEST(MachineSound, AttenuationStepsOfTwoDecibelsAndFifteenSilent) {
  const auto rec = Record("sound_volume", 340);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_volume");
  const double loudest = Rms(rec->During(3));
  ASSERT_GT(loudest, 1000);
  for (int att = 1; att < 15; ++att) {
    EXPECT_NEAR(20 * std::log10(Rms(rec->During(3 + 2 * att)) / loudest), -2.0 * att, 0.1)
        << "attenuation " << att;
  }
  // The step down to silence fades through the output stage's high-pass within 0.2 s.
  EXPECT_EQ(PeakAbs(rec->During(3 + 2 * 15, 0.2)), 0);
}

// ---- The noise channel ----

// The shift register as the fact sheet has it, written out independently: 16 bits, shifted
// right, bit 0 the output, bit 15 fed from bit 0 (periodic) or bit 0 XOR bit 3 (white);
// restarted at 0x8000.
std::vector<int> ReferenceBits(bool white, size_t count) {
  std::vector<int> bits;
  uint16_t value = 0x8000;
  for (size_t k = 0; k < count; ++k) {
    const int feedback = white ? ((value & 1) ^ ((value >> 3) & 1)) : (value & 1);
    value = static_cast<uint16_t>((value >> 1) | (feedback << 15));
    bits.push_back(value & 1);
  }
  return bits;
}

struct Heard {
  std::vector<int> bits;
  double firstShift;  // where the shift that made bits[0] is heard, in samples
};

// Reads the noise channel's bits from the sound between samples `from` and `to` (the output
// stage's high-pass undone): a rising edge of the level is a shift, and from the first one on
// the level is read in the middle of every shift period.
Heard ReadNoiseBits(const std::vector<double>& raw, size_t from, size_t to, double shiftSamples) {
  const double half = SoundGenerator::Amplitude(0) / 2.0;
  size_t edge = from + 1;
  while (edge < to && !(raw[edge - 1] < half && raw[edge] >= half)) ++edge;
  if (edge >= to) return {};
  Heard heard{{}, edge - 1 + (half - raw[edge - 1]) / (raw[edge] - raw[edge - 1])};
  for (double t = heard.firstShift + shiftSamples / 2; t + 1 < double(to); t += shiftSamples) {
    heard.bits.push_back(raw[static_cast<size_t>(std::lround(t))] > half ? 1 : 0);
  }
  return heard;
}

// Where the first `window` heard bits stand in the reference sequence, or -1.
long PositionInSequence(const std::vector<int>& heard, bool white, size_t window) {
  const std::vector<int> reference = ReferenceBits(white, 70000);
  const auto at = std::search(reference.begin(), reference.end(), heard.begin(),
                              heard.begin() + static_cast<long>(window));
  return at == reference.end() ? -1 : at - reference.begin();
}

double CyclesToSamples(double cycles) { return cycles * kRate / kNtscCpuClock; }

// Every setting heard for 30 frames and read back bit by bit: the bits are the reference
// register's (periodic or white), at the setting's rate (reload 0x10, 0x20, 0x40 or tone 2's
// period, 12 here; a shift every two counter periods of 16 cycles a tick). 400 white bits
// place themselves in the 57,337 of the sequence; periodic noise, a 1 every 16 shifts, fits
// only its own.
TEST(MachineSound, NoiseModesAndRatesFollowTheRegister) {
  const auto rec = Record("sound_noise", 280);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_noise");
  const std::vector<double> raw = RawLevel(rec->samples);
  for (int control = 0; control < 8; ++control) {
    const bool white = control & 4;
    const int reload = (control & 3) == 3 ? 12 : 0x10 << (control & 3);
    const auto [from, to] = rec->Span(4 + 2 * control);
    const Heard heard = ReadNoiseBits(raw, from + 2000, to, CyclesToSamples(32.0 * reload));
    ASSERT_GT(heard.bits.size(), 400u) << "control " << control;
    EXPECT_GE(PositionInSequence(heard.bits, white, 400), 0) << "control " << control;
    EXPECT_EQ(PositionInSequence(heard.bits, !white, 400), -1) << "control " << control;
  }
}

// A latch byte and a data byte to the noise register both restart the shift register: the
// bits heard after each write stand where a register started at the write would be.
TEST(MachineSound, NoiseRestartsOnEveryNoiseRegisterWrite) {
  const auto rec = Record("sound_noise", 280);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_noise");
  const std::vector<double> raw = RawLevel(rec->samples);
  const double shiftSamples = CyclesToSamples(32.0 * 0x10);
  // The script writes when the frame interrupt wakes it, at the start of the frame's line
  // 193, a few instructions later (100 cycles or so; a shift is 512).
  const double writeSample = CyclesToSamples(193 * 228 + 100);
  // White noise at rate 0x10 set after the periodic settings, then restarted by a latch byte,
  // then by a data byte.
  for (int step : {20, 22, 24}) {
    const auto [from, to] = rec->Span(step);
    const Heard heard = ReadNoiseBits(raw, from + 1500, to, shiftSamples);
    ASSERT_GT(heard.bits.size(), 400u) << "step " << step;
    const long position = PositionInSequence(heard.bits, true, 400);
    // bits[0] comes from shift position + 1 after the restart.
    const double shifts =
        (heard.firstShift - kStepDelaySamples - from - writeSample) / shiftSamples;
    EXPECT_NEAR(position + 1, shifts, 1.5) << "step " << step;
  }
}

// White noise clocked fast enough (by tone 2 at period 2: a shift every 64 cycles) to hear
// the whole sequence come round: the sound repeats after 57,337 shifts (49,207.2 samples; a
// shift is 0.9 samples, so the peak places the period to a fraction of a shift), and not
// after the 32,767 of the discrete chips' 15-bit register or a maximal 16-bit register's
// 65,535. 57,337 is 7 x 8,191 and the sequence the sum of one of each length, so at 8,191
// it matches to within the shorter one's one-in-seven (a correlation of 1/7 at most).
TEST(MachineSound, WhiteNoiseRepeatsAfter57337Shifts) {
  const auto rec = Record("sound_noise", 410);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_noise");
  const auto noise = rec->During(26);
  constexpr size_t kLength = 30000;
  auto correlation = [&](int shifts) {
    const size_t lag = static_cast<size_t>(std::lround(CyclesToSamples(64.0 * shifts)));
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < kLength; ++i) {
      xy += double(noise[i]) * noise[i + lag];
      xx += double(noise[i]) * noise[i];
      yy += double(noise[i + lag]) * noise[i + lag];
    }
    return xy / std::sqrt(xx * yy);
  };
  ASSERT_GT(noise.size(), CyclesToSamples(64.0 * 65535) + kLength + 1);
  EXPECT_GT(correlation(57337), 0.9);
  EXPECT_LT(std::abs(correlation(8191)), 0.2);
  for (int shifts : {57337 - 8, 32767, 65535}) {
    EXPECT_LT(std::abs(correlation(shifts)), 0.1) << shifts << " shifts";
  }
}

// ---- The protocol ----

TEST(MachineSound, LatchAndDataBytes) {
  const auto rec = Record("sound_latch", 110);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_latch");
  // A latch and a data byte make a period; a latch alone changes its low four bits; a data
  // byte with bit 6 set changes the high six.
  EXPECT_NEAR(RisingCrossingRate(rec->During(2)), ToneHz(0x0FE), ToneHz(0x0FE) * 0.002);
  EXPECT_NEAR(RisingCrossingRate(rec->During(4)), ToneHz(0x0F2), ToneHz(0x0F2) * 0.002);
  EXPECT_NEAR(RisingCrossingRate(rec->During(6)), ToneHz(0x3F2), ToneHz(0x3F2) * 0.002);
  // A data byte after a volume latch sets the volume: attenuation 5, -10 dB.
  EXPECT_NEAR(20 * std::log10(Rms(rec->During(9)) / Rms(rec->During(2))), -10.0, 0.1);
  // A data byte after a noise latch sets the noise: white at rate 0x20, not the latch's
  // periodic noise at 0x10.
  const std::vector<double> raw = RawLevel(rec->samples);
  const auto [from, to] = rec->Span(12);
  const Heard heard = ReadNoiseBits(raw, from + 1500, to, CyclesToSamples(32.0 * 0x20));
  ASSERT_GT(heard.bits.size(), 400u);
  EXPECT_GE(PositionInSequence(heard.bits, true, 400), 0);
}

// The step of a held channel switched on at a known cycle in the middle of a frame, and off
// again in the next: where the level crosses half way, less the output's delay, is the cycle
// of the write. The OUT instructions begin at cycles 130,052 and 162,159 of the run (see
// tests/roms/sound_midframe.asm); the write reaches the chip within the instruction's 11.
TEST(MachineSound, AMidFrameWriteLandsAtItsCycle) {
  const auto rec = Record("sound_midframe", 4);
  if (!rec) GTEST_SKIP() << "cartridge not built: " << CartridgePath("sound_midframe");
  const std::vector<double> raw = RawLevel(rec->samples);
  const double half = SoundGenerator::Amplitude(0) / 2.0;
  std::vector<double> crossings;  // in samples, interpolated
  for (size_t i = 1; i < raw.size(); ++i) {
    if ((raw[i - 1] < half) != (raw[i] < half)) {
      crossings.push_back(i - 1 + (half - raw[i - 1]) / (raw[i] - raw[i - 1]));
    }
  }
  ASSERT_EQ(crossings.size(), 2u) << "one step up and one down";
  const uint64_t outStarts[] = {130052, 162159};
  for (int i = 0; i < 2; ++i) {
    const double landed = (crossings[i] - kStepDelaySamples) * kNtscCpuClock / kRate;
    EXPECT_GE(landed, outStarts[i] - 2.0) << "write " << i;
    EXPECT_LE(landed, outStarts[i] + 11 + 2.0) << "write " << i;
  }
}

// ---- Save states ----

// The demo's tune and a button's sound, cut by a save state: the run resumed from the state
// gives the samples of the run that went on.
TEST(MachineSound, ARunResumedFromAStateGivesTheSameSamples) {
  const auto demo = ReadCartridge("demo");
  if (!demo) GTEST_SKIP() << "demo cartridge not built: " << CartridgePath("demo");
  auto whole = SoundMachine(*demo);
  auto run = [](Machine& machine, int from, int to, std::vector<int16_t>& out) {
    for (int f = from; f < to; ++f) {
      Inside(machine).ports().JoypadPort =
          (f >= 50 && f < 54) ? 0xEF : 0xFF;  // button 1 (Z) in frames 50-53
      machine.RunFrame();
      out.insert(out.end(), machine.FrameSound().begin(), machine.FrameSound().end());
    }
  };
  std::vector<int16_t> before, after, resumed;
  run(*whole, 0, 52, before);
  const std::vector<uint8_t> state = whole->SaveState();
  run(*whole, 52, 150, after);
  ASSERT_GT(PeakAbs(after), 1000) << "the demo plays nothing";

  auto second = SoundMachine(*demo);
  std::string error;
  ASSERT_TRUE(second->LoadState(state, error)) << error;
  run(*second, 52, 150, resumed);
  EXPECT_TRUE(resumed == after) << "the resumed run's sound differs";
}

}  // namespace
}  // namespace sms::test
