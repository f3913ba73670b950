#include "sound/sound_generator.h"

#include <algorithm>
#include <cmath>

namespace sms {
namespace {

constexpr int kNoise = 3;
constexpr uint32_t kCyclesPerTick = 16;
constexpr uint16_t kShiftRegisterStart = 0x8000;
// Slowest and fastest CPU clocks accepted; the bounds keep a frame's samples few enough to
// hold and the position arithmetic inside 64 bits.
constexpr uint32_t kMinClock = 1000000;
constexpr uint32_t kMaxClock = 100000000;

// 2 dB per step: the amplitude falls by 10^(-1/10) each step; 15 is off, not 30 dB. (One
// source says the second hardware revision clips its three loudest levels; unconfirmed, and
// not modelled.)
std::array<int, 16> MakeAmplitudes() {
  std::array<int, 16> table{};
  for (int v = 0; v < 15; ++v) {
    table[v] = static_cast<int>(std::lround(kChannelFullScale * std::pow(10.0, -v / 10.0)));
  }
  return table;
}

const std::array<int, 16>& Amplitudes() {
  static const std::array<int, 16> table = MakeAmplitudes();
  return table;
}

uint32_t ClampClock(uint32_t hz) { return std::clamp(hz, kMinClock, kMaxClock); }

// Masks every field to the bits the chip has and restores what the held tone channels imply.
void Sanitize(SoundState& s, uint32_t clock) {
  for (int ch = 0; ch < 3; ++ch) {
    s.tonePeriod[ch] &= 0x3FF;
    if (s.tonePeriod[ch] <= 1) {
      s.flipFlop[ch] = 1;
      s.counter[ch] = 0;
    }
  }
  for (auto& a : s.attenuation) a &= 0x0F;
  for (auto& c : s.counter) c &= 0x3FF;
  for (auto& f : s.flipFlop) f &= 1;
  s.noiseControl &= 7;
  s.latchedRegister &= 7;
  s.prescaler &= kCyclesPerTick - 1;
  s.sampleFraction %= clock;
}

}  // namespace

int SoundGenerator::Amplitude(int attenuation) { return Amplitudes()[attenuation & 15]; }

SoundGenerator::SoundGenerator(uint32_t cpuClockHz) : clock_(ClampClock(cpuClockHz)) { Reset(); }

void SoundGenerator::Reset() { SetState(SoundState{}); }

SoundState SoundGenerator::State() const {
  SoundState state = state_;
  state.output = synth_.State();
  return state;
}

void SoundGenerator::SetState(const SoundState& state) {
  state_ = state;
  Sanitize(state_, clock_);
  synth_.SetState(state_.output);
  now_ = 0;
  level_ = Level();
}

void SoundGenerator::SetCpuClock(uint32_t cpuClockHz) {
  const uint32_t clock = ClampClock(cpuClockHz);
  state_.sampleFraction =
      static_cast<uint32_t>(uint64_t{state_.sampleFraction} * clock / clock_) % clock;
  clock_ = clock;
}

void SoundGenerator::Write(uint32_t cycleInFrame, uint8_t value) {
  const uint32_t cycle = std::clamp(cycleInFrame, now_, kMaxFrameCycles);
  RunTo(cycle);
  const bool latch = value & 0x80;
  if (latch) state_.latchedRegister = (value >> 4) & 7;
  const int reg = state_.latchedRegister;
  const int channel = reg >> 1;
  if (reg & 1) {
    state_.attenuation[channel] = value & 0x0F;
  } else if (channel == kNoise) {
    // Any write to the noise control, latch or data byte, restarts the shift register.
    state_.noiseControl = value & 7;
    state_.shiftRegister = kShiftRegisterStart;
  } else {
    uint16_t& period = state_.tonePeriod[channel];
    // Each byte takes effect at once: between the two bytes of a period write the channel
    // runs with the new low bits and the old high bits.
    period = latch ? static_cast<uint16_t>((period & 0x3F0) | (value & 0x0F))
                   : static_cast<uint16_t>((period & 0x00F) | ((value & 0x3F) << 4));
    // Periods 0 and 1 hold the output high (this console's chip as documented; the discrete
    // chip is measured to give a square at clock/32 instead, which no speaker reproduces
    // either). The output goes high at the write; the counter waits at 0, so a later period
    // of 2 or more starts at the next tick with a reload and a flip to low.
    if (period <= 1) {
      state_.flipFlop[channel] = 1;
      state_.counter[channel] = 0;
    }
  }
  Settle(cycle);
}

void SoundGenerator::EndFrame(uint32_t frameCycles, std::vector<int16_t>& out) {
  const uint32_t end = std::clamp(frameCycles, now_, kMaxFrameCycles);
  RunTo(end);
  const uint64_t position = state_.sampleFraction + uint64_t{end} * kSoundSampleRate;
  state_.sampleFraction = static_cast<uint32_t>(position % clock_);
  synth_.Emit(static_cast<uint32_t>(position / clock_), out);
  now_ = 0;
}

// Rate 3 reloads the noise counter with tone 2's period register: the noise runs at tone 2's
// frequency whatever tone 2's own output does: with tone 2 held high by period 0 or 1 the
// noise shifts on every second tick (the counter rule below) rather than stopping. The
// sources say nothing of this case; it follows from the counter as they describe it.
uint16_t SoundGenerator::NoiseReload() const {
  const int rate = state_.noiseControl & 3;
  return rate == 3 ? state_.tonePeriod[2] : static_cast<uint16_t>(0x10 << rate);
}

// A counter is decremented on every tick while non-zero; on the tick it is (or reaches) zero
// it is reloaded and its flip-flop toggles. So a period N flips every N ticks, and a reload of
// 0 or 1 flips on every tick.
uint32_t SoundGenerator::TicksToFlip(int channel) const {
  if (channel < kNoise && ToneHeld(channel)) return kHeld;
  return std::max<uint32_t>(state_.counter[channel], 1);
}

// Moves every counter `ticks` ticks on; no counter may pass its flip. True when one flipped.
bool SoundGenerator::Advance(uint32_t ticks) {
  bool flipped = false;
  for (int ch = 0; ch < 3; ++ch) {
    const uint32_t due = TicksToFlip(ch);
    if (due == kHeld) continue;
    if (ticks == due) {
      state_.counter[ch] = state_.tonePeriod[ch];
      state_.flipFlop[ch] ^= 1;
      flipped = true;
    } else {
      state_.counter[ch] = static_cast<uint16_t>(state_.counter[ch] - ticks);
    }
  }
  if (ticks == TicksToFlip(kNoise)) {
    state_.counter[kNoise] = NoiseReload();
    state_.flipFlop[kNoise] ^= 1;
    // The shift register moves on the flip-flop's rising edge: once per full period of the
    // noise counter, at clock / (32 x reload). White noise feeds back bit 0 XOR bit 3, periodic
    // noise bit 0 alone, into bit 15 (16-bit register, taps 0x0009, as on this console).
    if (state_.flipFlop[kNoise]) {
      const uint16_t sr = state_.shiftRegister;
      const uint16_t feedback = (state_.noiseControl & 4) ? ((sr ^ (sr >> 3)) & 1) : (sr & 1);
      state_.shiftRegister = static_cast<uint16_t>((sr >> 1) | (feedback << 15));
      flipped = true;
    }
  } else {
    state_.counter[kNoise] = static_cast<uint16_t>(state_.counter[kNoise] - ticks);
  }
  return flipped;
}

void SoundGenerator::RunTo(uint32_t cycle) {
  if (cycle <= now_) return;
  uint32_t ticks = (state_.prescaler + (cycle - now_)) / kCyclesPerTick;
  int64_t lastTick = int64_t{now_} - state_.prescaler;
  while (ticks > 0) {
    uint32_t step = TicksToFlip(kNoise);
    for (int ch = 0; ch < 3; ++ch) step = std::min(step, TicksToFlip(ch));
    step = std::min(step, ticks);
    const bool flipped = Advance(step);
    lastTick += int64_t{step} * kCyclesPerTick;
    ticks -= step;
    if (flipped) Settle(static_cast<uint32_t>(lastTick));
  }
  state_.prescaler = static_cast<uint8_t>(cycle - lastTick);
  now_ = cycle;
}

// The chip's output: each channel's bit times its attenuated amplitude, summed (the op-amp
// summer). The bits are 0/1, so the sum is unipolar (one source's reading of the chip; the
// polarity is not settled), and the output stage's high-pass removes the DC.
int SoundGenerator::Level() const {
  const auto& amp = Amplitudes();
  int level = (state_.shiftRegister & 1) * amp[state_.attenuation[kNoise]];
  for (int ch = 0; ch < 3; ++ch) level += state_.flipFlop[ch] * amp[state_.attenuation[ch]];
  return level;
}

void SoundGenerator::Settle(uint32_t cycle) {
  const int level = Level();
  if (level != level_) AddStep(cycle, level - level_);
  level_ = level;
}

void SoundGenerator::AddStep(uint32_t cycle, int delta) {
  synth_.AddStepAtCycle(state_.sampleFraction, cycle, clock_, kSoundSampleRate,
                        static_cast<float>(delta));
}

}  // namespace sms
