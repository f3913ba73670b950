// The FM sound unit as the console hears it: the YM2413 (sound/fm_chip.h) behind ports 0xF0
// (register address) and 0xF1 (data), and the audio control port 0xF2 that says which of the
// two chips reaches the speaker. The chip runs on the console's clock, one sample every 72
// cycles; each of its samples is a band-limited step (sound/band_limited.h) into the same
// 48 kHz timeline as the sound generator's, so the two mix sample for sample.
//
// Writes carry the CPU cycle, counted from the start of the frame, as the sound generator's
// do. EndFrame runs the chip to the frame's end and mixes the frame's FM samples into the
// sound generator's samples of the same frame, muting either as port 0xF2 says.
//
//   FmUnit fm(kNtscCpuClock, true);
//   fm.WriteControl(0, 0x03);               // FM and sound generator both heard
//   fm.WriteAddress(100, 0x30);
//   fm.WriteData(200, 0x30);                // channel 0: piano, volume 0
//   ...
//   sound.EndFrame(cycles, samples);        // the sound generator's samples first
//   fm.EndFrame(cycles, samples);           // then the unit's, mixed in
#pragma once

#include <cstdint>
#include <vector>

#include "sound/band_limited.h"
#include "sound/fm_chip.h"

namespace sms {

// One chip unit (a melodic channel's full scale is 255) in the sound generator's sample
// units. No measurement of the Japanese console's mix was found; this makes a full-scale FM
// sine about three quarters of a full-volume tone channel's swing (8000 peak to peak around
// its mean after the output's high-pass), so the two sit together as the console's games
// expect both to be heard.
inline constexpr int kFmGain = 12;

struct FmUnitState {
  FmState chip;
  uint8_t control = 0;    // port 0xF2's bits 1-0, as last written
  uint8_t chipClock = 0;  // CPU cycles since the chip's last sample, 0..71
  int32_t sample = 0;     // the chip's last sample, in its own units
  // Where the frame starts between two output samples, in 1/clock of a sample.
  uint32_t sampleFraction = 0;
  StepSynthState output;
  bool operator==(const FmUnitState&) const = default;
};

// A save state's FM section, both ways (Io: core/state_io.h's Saving or Loading). SetState
// masks whatever it is given.
template <class Io>
void Visit(Io& io, FmUnitState& s) {
  Visit(io, s.chip);
  io.U8(s.control);
  io.U8(s.chipClock);
  io.I32(s.sample);
  io.U32(s.sampleFraction);
  for (float& v : s.output.pending) io.F32(v);
  io.F64(s.output.highPass);
}

class FmUnit {
 public:
  // `audible`: the chip is run and heard (the console with sound on); without it the unit
  // still takes its writes and answers port 0xF2, which is all a program can see of it.
  FmUnit(uint32_t cpuClockHz, bool audible);

  // Power-on: the chip's registers cleared, port 0xF2 at 0 (the sound generator alone).
  void Reset();

  void WriteAddress(uint32_t cycleInFrame, uint8_t value);
  void WriteData(uint32_t cycleInFrame, uint8_t value);
  // Port 0xF2: 0 = sound generator only, 1 = FM only, 3 = both. 2 is read two ways by the
  // sources (neither chip, or the sound generator's bit acting only with the FM bit set);
  // both give silence, as here.
  void WriteControl(uint32_t cycleInFrame, uint8_t value);
  // Port 0xF2 read back: the two bits written. Bits 7-5 show a counter clocked by the video
  // sync on the console; not modelled (0), since detection masks them off.
  uint8_t ReadControl() const { return state_.control; }

  // Runs the chip to `frameCycles` and mixes its samples of the frame into the last
  // `frameSamples` samples of `samples`, the sound generator's of the same frame.
  void EndFrame(uint32_t frameCycles, std::vector<int16_t>& samples, size_t frameSamples);

  FmUnitState State() const;
  void SetState(const FmUnitState& state);

  bool FmHeard() const { return state_.control & 1; }
  bool GeneratorHeard() const { return state_.control == 0 || state_.control == 3; }

 private:
  void RunTo(uint32_t cycle);
  int Level() const { return FmHeard() ? state_.sample * kFmGain : 0; }
  void AddStep(uint32_t cycle, int delta);
  uint32_t SampleAt(uint32_t cycle) const;

  uint32_t clock_;
  bool audible_;
  FmChip chip_;
  FmUnitState state_;  // chip and output are kept in chip_ and synth_
  StepSynth synth_;
  uint32_t now_ = 0;
  // Where the sound generator is heard in this frame: a 0xF2 write's sample and the state it
  // set, in order; the frame starts as the previous one ended.
  struct Routing {
    uint32_t sample;
    bool generatorHeard;
  };
  std::vector<Routing> routing_;
  bool generatorAtStart_ = true;
  std::vector<int16_t> frame_;  // the unit's own samples of the frame being mixed
};

}  // namespace sms
