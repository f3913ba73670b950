// The FM sound unit's chip (YM2413): nine two-operator channels, or six plus five rhythm
// voices, one output sample per 72 clocks (49,716 Hz from the console's 3,579,545 Hz crystal).
// It stands alone: register writes in, one sample out per call; the console places the writes
// in time and resamples the output (sound/fm_sound.h).
//
// Each channel is a modulator and a carrier operator ("slots" 2n and 2n+1). An operator is a
// 19-bit phase accumulator, a quarter log-sine table and an exponent table (so attenuation
// adds in the log domain), and an envelope generator with damp, attack, decay, sustain and
// release stages stepped by one global counter. The user patch sits in registers 0x00-0x07;
// instruments 1-15 and the rhythm patches come from the chip's ROM as read from the die.
//
//   FmChip chip;
//   chip.Write(0x30, 0x30);                 // channel 0: instrument 3 (piano), volume 0
//   chip.Write(0x10, 0x20);                 // F-number low bits
//   chip.Write(0x20, 0x19);                 // key on, block 4, F-number bit 8 set: 0x120
//   int s = chip.NextSample();              // one sample at clock / 72
//
// The sum NextSample returns is in the chip's own units: each melodic channel gives -255..255
// (the 9-bit sign-magnitude output), each rhythm voice counts twice, since the chip puts it
// out twice per sample period.
#pragma once

#include <array>
#include <cstdint>

namespace sms {

inline constexpr int kFmChannels = 9;
inline constexpr int kFmSlots = 18;
inline constexpr int kFmClockDivider = 72;  // chip clocks per output sample
// Largest magnitude NextSample can return: nine channels at full scale, or six and five
// doubled rhythm voices.
inline constexpr int kFmMaxOutput = 16 * 255;

enum class FmStage : uint8_t { kDamp, kAttack, kDecay, kSustain, kRelease };

struct FmSlotState {
  uint32_t phase = 0;      // 19 bits: 10 index the sine, 9 are fraction
  uint8_t envelope = 127;  // 0 (loudest) .. 127, 0.375 dB a step
  FmStage stage = FmStage::kRelease;
  bool key = false;  // the key as this slot last saw it (a 0 -> 1 change starts a note)
  // Its last two outputs at the precision operators pass on (-2042..2042; the pin gets them
  // divided by 8), newest first: a modulator's feed its own input (feedback) and its
  // carrier's (one sample late).
  std::array<int16_t, 2> output{};
  bool operator==(const FmSlotState&) const = default;
};

struct FmState {
  std::array<uint8_t, 64> registers{};  // as written, after the hole aliases
  uint8_t address = 0;                  // last byte written to the address port
  uint32_t counter = 0;                 // +1 per sample: envelope timing and vibrato
  uint16_t amPosition = 0;              // 0..13439: where the amplitude LFO's cycle is
  uint32_t noise = 1;                   // the rhythm noise's 23-bit shift register, never 0
  std::array<FmSlotState, kFmSlots> slots{};
  bool operator==(const FmState&) const = default;
};

// The chip's part of a save state's FM section, both ways (Io: core/state_io.h's Saving or
// Loading). Only a stage no chip has marks the input bad; SetState masks the rest.
template <class Io>
void Visit(Io& io, FmState& s) {
  io.Bytes(s.registers);
  io.U8(s.address);
  io.U32(s.counter);
  io.U16(s.amPosition);
  io.U32(s.noise);
  for (FmSlotState& slot : s.slots) {
    io.U32(slot.phase);
    io.U8(slot.envelope);
    io.Enum(slot.stage, FmStage::kRelease);
    io.Bool(slot.key);
    for (int16_t& v : slot.output) io.I16(v);
  }
}

// One step of the rhythm noise's shift register (x^23 + x^9 + 1); the chip takes 18 a sample.
constexpr uint32_t FmNoiseStep(uint32_t noise) {
  const uint32_t feedback = (noise ^ (noise >> 9)) & 1;
  return (noise >> 1) | (feedback << 22);
}

class FmChip {
 public:
  FmChip() { Reset(); }

  // The IC pin: every register 0, every envelope silent.
  void Reset() { SetState(FmState{}); }

  // Port 0xF0: which register the next data byte goes to.
  void WriteAddress(uint8_t address) { state_.address = address; }
  // Port 0xF1: the data byte for the register last addressed.
  void WriteData(uint8_t value) { Write(state_.address, value); }
  // Both at once. Registers 0x19-0x1F, 0x29-0x2F and 0x39-0x3F land nine lower (the chip
  // decodes no holes); 0x08-0x0D and 0x40 up take nothing.
  void Write(uint8_t address, uint8_t value);

  // Runs the chip for one sample period and returns its output (see the header's note).
  int NextSample();

  const FmState& State() const { return state_; }
  // Every field is masked to its range, so a damaged state gives odd sound, never a fault.
  void SetState(const FmState& state);

 private:
  struct Voice;
  void RunChannel(int channel, bool rhythm, int& melody, int& rhythmSum);
  int RunSlot(int slot, const Voice& voice, int modulation);

  FmState state_;
  int amLevel_ = 0;
  int vibratoStep_ = 0;
  bool noiseHh_ = false;
  bool noiseSd_ = false;
};

}  // namespace sms
