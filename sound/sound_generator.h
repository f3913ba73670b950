// The console's sound generator: three square-wave tone channels with 10-bit periods, a noise
// channel fed by a 16-bit shift register, a 4-bit attenuator on each (2 dB steps, 15 = off),
// mixed and passed through the AC-coupled output stage, delivered as 48 kHz 16-bit mono.
//
// The chip is clocked by the CPU clock divided by 16. Writes carry the CPU cycle, counted from
// the start of the current frame, at which the OUT happens, so a write changes the sound at
// that point of the frame; EndFrame runs the chip to the frame's last cycle and appends the
// frame's samples. Output changes are placed as band-limited steps at their exact cycle
// (sound/band_limited.h), which delays everything by kStepDelaySamples (0.3 ms).
//
//   SoundGenerator sound;                     // NTSC clock 3,579,545 Hz, silent
//   sound.Write(1200, 0x8E);                  // latch tone 0, low bits of the period 0xE
//   sound.Write(1250, 0x0F);                  // data: period 0x0FE, 440 Hz
//   sound.Write(1300, 0x90);                  // tone 0 attenuation 0: full volume
//   std::vector<int16_t> samples;
//   sound.EndFrame(71364, samples);           // ~957 samples of this frame
//
// State and SetState hand over everything the sound depends on, so a run continued from a
// saved state gives the same samples as the run that was saved. Take the state between frames.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/config.h"
#include "sound/band_limited.h"

namespace sms {

inline constexpr uint32_t kNtscCpuClock = 3579545;  // Hz
inline constexpr uint32_t kPalCpuClock = 3546893;   // Hz
// Amplitude of one channel at attenuation 0 before the output stage; four channels together
// stay inside 16 bits except for the overshoot of a step when all four rise at once.
inline constexpr int kChannelFullScale = 8000;
// Longest frame the generator accepts: later cycles count as this one.
inline constexpr uint32_t kMaxFrameCycles = 1u << 22;

struct SoundState {
  std::array<uint16_t, 3> tonePeriod{};  // 10 bits
  // 0 (loudest) .. 15 (off); index 3 is the noise channel's.
  std::array<uint8_t, 4> attenuation{15, 15, 15, 15};
  uint8_t noiseControl = 0;  // bit 2: white noise; bits 1-0: shift rate
  // The register the last latch byte chose, in the chip's order: bit 0 = attenuation, bits
  // 2-1 = channel (so 6 is the noise control register, 7 the noise attenuation).
  uint8_t latchedRegister = 0;
  std::array<uint16_t, 4> counter{};  // down counters; index 3 is the noise channel's
  // Tone outputs 0-2; index 3 is the flip-flop the noise counter toggles.
  std::array<uint8_t, 4> flipFlop{};
  uint16_t shiftRegister = 0x8000;
  uint8_t prescaler = 0;  // CPU cycles since the last chip tick, 0..15
  // Where the frame starts between two output samples, in 1/clock of a sample.
  uint32_t sampleFraction = 0;
  StepSynthState output;  // the output stage (band-limited tails and the high-pass)
  bool operator==(const SoundState&) const = default;
};

// A save state's sound section, both ways (Io: core/state_io.h's Saving or Loading). Nothing
// is checked: the generator masks whatever it is given, so any bytes make a state it can run
// on.
template <class Io>
void Visit(Io& io, SoundState& s) {
  for (uint16_t& v : s.tonePeriod) io.U16(v);
  io.Bytes(s.attenuation);
  io.U8(s.noiseControl);
  io.U8(s.latchedRegister);
  for (uint16_t& v : s.counter) io.U16(v);
  io.Bytes(s.flipFlop);
  io.U16(s.shiftRegister);
  io.U8(s.prescaler);
  io.U32(s.sampleFraction);
  for (float& v : s.output.pending) io.F32(v);
  io.F64(s.output.highPass);
}

class SoundGenerator {
 public:
  explicit SoundGenerator(uint32_t cpuClockHz = kNtscCpuClock);

  // Power-on: every channel off (attenuation 15), periods 0, periodic noise at rate 0x10, the
  // shift register at 0x8000, the output stage at rest. The real chip's registers come up
  // undefined (the console's own start-up code silences it); a silent start is our choice.
  void Reset();

  // One byte written to the chip at cycle `cycleInFrame` of the current frame. Writes come in
  // cycle order; a cycle earlier than the previous write's counts as the previous write's.
  void Write(uint32_t cycleInFrame, uint8_t value);

  // Runs the chip to `frameCycles` (at least to the last write) and appends the frame's
  // samples to `out`: the samples whose time falls in the frame, about frameCycles * 48000 /
  // clock of them. The next frame's cycles count from here.
  void EndFrame(uint32_t frameCycles, std::vector<int16_t>& out);

  SoundState State() const;
  // Every field is masked to its range, so a damaged state gives odd sound, never a fault.
  void SetState(const SoundState& state);

  uint32_t CpuClock() const { return clock_; }
  // Keeps the chip's state; the frame's position between samples is rescaled.
  void SetCpuClock(uint32_t cpuClockHz);

  // Linear amplitude of an attenuation value, 0 for 15.
  static int Amplitude(int attenuation);

 private:
  static constexpr uint32_t kHeld = 0xFFFFFFFF;

  void RunTo(uint32_t cycle);
  uint32_t TicksToFlip(int channel) const;
  bool Advance(uint32_t ticks);
  int Level() const;
  void Settle(uint32_t cycle);
  void AddStep(uint32_t cycle, int delta);
  uint16_t NoiseReload() const;
  bool ToneHeld(int channel) const { return state_.tonePeriod[channel] <= 1; }

  uint32_t clock_;
  SoundState state_;  // output is kept in synth_ and filled in by State()
  StepSynth synth_;
  uint32_t now_ = 0;  // cycles of this frame the chip has run
  int level_ = 0;     // mixed output the synthesizer was last given
};

}  // namespace sms
