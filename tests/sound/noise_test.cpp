// The noise channel: the 16-bit shift register's sequences (white: taps 0 and 3, periodic: bit
// 0 fed back), its shift rates, and its restart on every write to the noise register; read
// from the state and heard in the samples.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/sound_measure.h"

namespace sms::test {
namespace {

// The register as the fact sheet describes it, written out independently.
struct ReferenceRegister {
  uint16_t value = 0x8000;
  bool white;
  int Output() const { return value & 1; }
  void Shift() {
    const int feedback = white ? ((value & 1) ^ ((value >> 3) & 1)) : (value & 1);
    value = static_cast<uint16_t>((value >> 1) | (feedback << 15));
  }
};

// CPU cycles between two shifts: 16 cycles a chip tick, two counter periods a shift.
uint32_t CyclesPerShift(int reload) { return 16 * 2 * static_cast<uint32_t>(reload); }

// Shift rates, read from the register after every shift period: the fixed rates, tone 2's
// period, and tone 2's periods 0 and 1, which reload the noise counter with 0 or 1 (a flip
// every tick; the held output of such a tone channel does not stop the noise).
TEST(SoundNoise, ShiftRates) {
  struct Case {
    uint8_t control;
    int tone2;
    uint32_t cycles;
  };
  const Case cases[] = {
      {4, 0x3FF, CyclesPerShift(0x10)},  {5, 0x3FF, CyclesPerShift(0x20)},
      {6, 0x3FF, CyclesPerShift(0x40)},  {7, 0x00A, CyclesPerShift(0x0A)},
      {7, 0x3FF, CyclesPerShift(0x3FF)}, {7, 0, CyclesPerShift(1)},
      {7, 1, CyclesPerShift(1)},
  };
  for (const Case& c : cases) {
    SoundGenerator sound;
    sound.Write(0, static_cast<uint8_t>(0xC0 | (c.tone2 & 15)));
    sound.Write(0, static_cast<uint8_t>(c.tone2 >> 4));
    sound.Write(0, static_cast<uint8_t>(0xE0 | c.control));
    ReferenceRegister reference{0x8000, true};
    std::vector<int16_t> out;
    for (int i = 0; i < 40; ++i) {
      // The counter starts at 0, so the first shift comes with the first tick.
      reference.Shift();
      sound.EndFrame(c.cycles, out);
      ASSERT_EQ(sound.State().shiftRegister, reference.value)
          << "control " << int(c.control) << " tone 2 " << c.tone2 << " shift " << i;
    }
  }
}

// The whole sequences: periodic noise repeats every 16 shifts, white noise every 57,337, and
// every value on the way is the reference register's.
TEST(SoundNoise, SequencesAndTheirPeriods) {
  for (bool white : {false, true}) {
    SoundGenerator sound;
    sound.Write(0, white ? 0xE4 : 0xE0);
    ReferenceRegister reference{0x8000, white};
    std::vector<int16_t> out;
    int period = 0;
    do {
      reference.Shift();
      sound.EndFrame(CyclesPerShift(0x10), out);
      ASSERT_EQ(sound.State().shiftRegister, reference.value) << "white " << white;
      ++period;
    } while (reference.value != 0x8000 && period < 70000);
    EXPECT_EQ(period, white ? 57337 : 16);
  }
}

// Bits read back from the sound: at the middle of each shift period the level (high-pass
// undone) is the register's bit 0 times the noise amplitude.
std::vector<int> HeardBits(const std::vector<int16_t>& samples, double firstShiftCycle,
                           uint32_t cyclesPerShift, int count) {
  const auto raw = RawLevel(samples);
  std::vector<int> bits;
  for (int k = 0; k < count; ++k) {
    const double cycle = firstShiftCycle + (k + 0.5) * cyclesPerShift;
    const size_t i = static_cast<size_t>(cycle * kRate / kNtscCpuClock + kStepDelaySamples);
    bits.push_back(raw.at(i) > SoundGenerator::Amplitude(0) / 2.0 ? 1 : 0);
  }
  return bits;
}

std::vector<int> ReferenceBits(bool white, int count) {
  ReferenceRegister reference{0x8000, white};
  std::vector<int> bits;
  for (int k = 0; k < count; ++k) {
    reference.Shift();
    bits.push_back(reference.Output());
  }
  return bits;
}

TEST(SoundNoise, HeardSequenceAtEveryRate) {
  for (uint8_t control : {0, 1, 2, 3, 4, 5, 6, 7}) {
    const bool white = control & 4;
    const int reload = (control & 3) == 3 ? 0x0C : 0x10 << (control & 3);
    SoundRig rig;
    // Tone 2 at period 0x0C and silent (rate 3 only), the noise at full volume, all before
    // the first tick.
    for (uint8_t b : {0xCC, 0x00, 0xDF, 0xE0 | control, 0xF0}) rig.sound.Write(0, b);
    rig.Frames(20);
    // The first tick (cycle 16) already shifts.
    EXPECT_EQ(HeardBits(rig.all, 16, CyclesPerShift(reload), 300), ReferenceBits(white, 300))
        << "control " << int(control);
  }
}

// Periodic noise heard as a pulse train at shift rate / 16.
TEST(SoundNoise, PeriodicPulseRates) {
  for (uint8_t control : {0, 1, 2, 3}) {
    const int reload = control == 3 ? 0x0C : 0x10 << control;
    SoundRig rig;
    rig.Write(0, {0xCC, 0x00, 0xE0, 0xF0});
    rig.sound.Write(40, static_cast<uint8_t>(0xE0 | control));
    const auto edges = RisingEdges(Skip(rig.Seconds(1.3), 0.3), SoundGenerator::Amplitude(0) / 2);
    ASSERT_GT(edges.size(), 10u);
    const double hz = (edges.size() - 1) * kRate / double(edges.back() - edges.front());
    const double expected = kNtscCpuClock / (16.0 * CyclesPerShift(reload));
    EXPECT_NEAR(hz, expected, expected * 0.002) << "control " << int(control);
  }
}

// Any write to the noise register, latch or data byte, restarts the register at 0x8000 (the
// counter runs on, so the shifts keep their times).
TEST(SoundNoise, EveryNoiseRegisterWriteRestartsTheRegister) {
  const uint32_t shift = CyclesPerShift(0x10);
  for (bool dataByte : {false, true}) {
    SoundRig rig;
    rig.Write(0, {0xF0, 0xE4});  // the noise control register stays latched
    rig.Frames(2);
    const size_t frameStart = rig.all.size();
    const uint32_t fraction = rig.sound.State().sampleFraction;
    // Shifts come at cycles 16 + k x shift from the start; the first after the write:
    const uint32_t written = 2 * kFrameCycles + 20000;
    const uint32_t next = 16 + ((written - 16) / shift + 1) * shift - 2 * kFrameCycles;
    if (dataByte) {
      rig.sound.Write(20000, 0x04);  // the noise register is still latched from 0xE4
    } else {
      rig.sound.Write(20000, 0xE4);
    }
    EXPECT_EQ(rig.sound.State().shiftRegister, 0x8000);
    rig.Frames(3);
    // Count from the first shift after the write, in this frame's samples.
    std::vector<int16_t> frame(rig.all.begin() + static_cast<long>(frameStart), rig.all.end());
    // The frame's first sample lies fraction / 48000 cycles before its cycle 0.
    const auto bits = HeardBits(frame, next + fraction / kRate, shift, 200);
    EXPECT_EQ(bits, ReferenceBits(true, 200)) << (dataByte ? "data byte" : "latch byte");
  }
}

}  // namespace
}  // namespace sms::test
