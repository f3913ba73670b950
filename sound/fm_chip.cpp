#include "sound/fm_chip.h"

#include <algorithm>
#include <cmath>

namespace sms {
namespace {

// The instrument ROM as read from the die, in the user patch's register order (0x00-0x07):
// instruments 1-15, then the rhythm patches (bass drum; hi-hat over snare; tom over cymbal).
constexpr uint8_t kInstruments[15][8] = {
    {0x71, 0x61, 0x1E, 0x17, 0xD0, 0x78, 0x00, 0x17},  // violin
    {0x13, 0x41, 0x1A, 0x0D, 0xD8, 0xF7, 0x23, 0x13},  // guitar
    {0x13, 0x01, 0x99, 0x00, 0xF2, 0xC4, 0x11, 0x23},  // piano
    {0x31, 0x61, 0x0E, 0x07, 0xA8, 0x64, 0x70, 0x27},  // flute
    {0x32, 0x21, 0x1E, 0x06, 0xE0, 0x76, 0x00, 0x28},  // clarinet
    {0x31, 0x22, 0x16, 0x05, 0xE0, 0x71, 0x00, 0x18},  // oboe
    {0x21, 0x61, 0x1D, 0x07, 0x82, 0x81, 0x10, 0x07},  // trumpet
    {0x23, 0x21, 0x2D, 0x14, 0xA2, 0x72, 0x00, 0x07},  // organ
    {0x61, 0x61, 0x1B, 0x06, 0x64, 0x65, 0x10, 0x17},  // horn
    {0x41, 0x61, 0x0B, 0x18, 0x85, 0xF7, 0x71, 0x07},  // synthesizer
    {0x13, 0x01, 0x83, 0x11, 0xFA, 0xE4, 0x10, 0x04},  // harpsichord
    {0x17, 0xC1, 0x24, 0x07, 0xF8, 0xF8, 0x22, 0x12},  // vibraphone
    {0x61, 0x50, 0x0C, 0x05, 0xC2, 0xF5, 0x20, 0x42},  // synth bass
    {0x01, 0x01, 0x55, 0x03, 0xC9, 0x95, 0x03, 0x02},  // acoustic bass
    {0x61, 0x41, 0x89, 0x03, 0xF1, 0xE4, 0x40, 0x13},  // electric guitar
};
constexpr uint8_t kRhythmPatches[3][8] = {
    {0x01, 0x01, 0x18, 0x0F, 0xDF, 0xF8, 0x6A, 0x6D},  // bass drum (channel 6)
    {0x01, 0x01, 0x00, 0x00, 0xC8, 0xD8, 0xA7, 0x48},  // hi-hat / snare (channel 7)
    {0x05, 0x01, 0x00, 0x00, 0xF8, 0xAA, 0x59, 0x55},  // tom / top cymbal (channel 8)
};

// Phase increment factors, twice the manual's multipliers (x1/2, 1, 2, ... 10, 10, 12, 12, 15,
// 15), so that ML 0's half stays an integer.
constexpr int kMultiples[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// Key-level scaling at block 7 by the F-number's top four bits, in envelope steps (0.375 dB)
// for KSL 3; each block lower takes 16 off, KSL 2 is half, KSL 1 a quarter.
constexpr int kKeyScale[16] = {0,  48,  64,  74,  80,  86,  90,  94,
                               96, 100, 102, 104, 106, 108, 110, 112};

// Which envelope-counter events take a step, by rate & 3: 4, 5, 6 or 7 of every 8.
constexpr uint8_t kRatePattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};

constexpr int kEnvelopeMax = 127;
// Envelope levels from here down make no sound (the chip's output is cut, not just quiet).
constexpr int kEnvelopeSilent = 124;
constexpr uint32_t kPhaseMask = (1u << 19) - 1;
constexpr int kAmPeriod = 13440;  // samples
constexpr int kNoiseStepsPerSample = 18;

// The quarter-wave log-sine and the exponent ROMs, computed from the formulas the die's
// values follow: -log2(sin) in 1/256 octaves, and 2^x's fraction in 10 bits.
struct FmTables {
  std::array<uint16_t, 256> logSine{};
  std::array<uint16_t, 256> exponent{};
  FmTables() {
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 256; ++i) {
      logSine[i] =
          static_cast<uint16_t>(std::lround(-std::log2(std::sin((i + 0.5) * pi / 512)) * 256));
      exponent[i] = static_cast<uint16_t>(std::lround((std::exp2(i / 256.0) - 1) * 1024));
    }
  }
};

const FmTables& Tables() {
  static const FmTables tables;
  return tables;
}

// The amplitude LFO: a triangle of 14 levels read every 64 samples from a 210-entry cycle, in
// which level 0 lasts 15 entries, levels 1-12 eight on each slope and level 13 three.
constexpr std::array<uint8_t, kAmPeriod / 64> MakeAmTable() {
  std::array<uint8_t, kAmPeriod / 64> table{};
  size_t i = 15;  // level 0 first
  for (int level = 1; level <= 12; ++level)
    for (int k = 0; k < 8; ++k) table[i++] = static_cast<uint8_t>(level);
  for (int k = 0; k < 3; ++k) table[i++] = 13;
  for (int level = 12; level >= 1; --level)
    for (int k = 0; k < 8; ++k) table[i++] = static_cast<uint8_t>(level);
  return table;
}
constexpr std::array<uint8_t, kAmPeriod / 64> kAmTable = MakeAmTable();
static_assert(kAmTable[14] == 0 && kAmTable[15] == 1 && kAmTable[111] == 13 &&
              kAmTable[114] == 12 && kAmTable[209] == 1);

int EffectiveRate(int rate, int keyScale) {
  return rate == 0 ? 0 : std::min(63, 4 * rate + keyScale);
}

// How many levels a decay-type stage (damp, decay, sustain, release) moves this sample.
// Rates 4-51 step when counter bit (13 - rate/4) toggles, on the pattern's events. Rates 52-59
// are measured to follow 16-entry tables we do not have: here 52-55 take the pattern on every
// sample and 56-59 take two levels on those samples, which keeps the documented times (rate
// 52: 254 samples, rate 56: 127 for the full range) and halves them each four rates as below.
// Rates 60-63 move two levels a sample.
int DecayStep(int rate, uint32_t counter) {
  if (rate < 4) return 0;
  if (rate < 52) {
    const int shift = 13 - rate / 4;
    if (counter & ((1u << shift) - 1)) return 0;
    return kRatePattern[rate & 3][(counter >> shift) & 7];
  }
  if (rate < 56) return kRatePattern[rate & 3][counter & 7];
  if (rate < 60) return 2 * kRatePattern[rate & 3][counter & 7];
  return 2;
}

// The attack's new level, or the same one when no step falls on this sample. Each step takes
// level / 16 + 1 off, so a full attack from 127 is 42 steps. The documented attack times
// ((1 << (13 - rate/4)) x {21, 17, 14, 12} samples) need those steps four times as often as a
// decay at the same rate steps: the counter bit two below the decay's. From rate 48 on a step
// falls on every sample and a smaller shift makes it bigger (48-51: /16, 52-55: /8, 56-59: /4);
// the measured low-bit patterns of those rates are not known to us. Rates 60-63 do nothing
// here: they jump to 0 at the attack's start, and only there.
int AttackStep(int envelope, int rate, uint32_t counter) {
  if (rate < 4 || rate >= 60) return envelope;
  int shift = 4;
  if (rate < 48) {
    const int bit = 11 - rate / 4;
    if (counter & ((1u << bit) - 1)) return envelope;
    if (!kRatePattern[rate & 3][(counter >> bit) & 7]) return envelope;
  } else {
    shift = 4 - (rate - 48) / 4;
  }
  return std::max(0, envelope - (envelope >> shift) - 1);
}

// One operator's output at `phase` (10 bits) and `attenuation` (envelope steps of 0.375 dB,
// any size), at the precision operators pass on: magnitude up to 2042, signed.
int OperatorOutput(int phase, int attenuation, bool halfWave) {
  const FmTables& t = Tables();
  const bool negative = phase & 0x200;
  if (negative && halfWave) return 0;
  int quarter = phase & 0xFF;
  if (phase & 0x100) quarter = 0xFF - quarter;
  const int level = t.logSine[quarter] + attenuation * 16;
  const int shift = level >> 8;
  if (shift > 11) return 0;
  const int magnitude = (t.exponent[0xFF - (level & 0xFF)] + 1024) >> shift;
  return negative ? -magnitude : magnitude;
}

// What the pin shows of an operator's output: the 9-bit sign-magnitude value.
int PinValue(int output) { return output >= 0 ? output >> 3 : -((-output) >> 3); }

}  // namespace

// How one slot is set this sample: its patch fields and its channel's frequency.
struct FmChip::Voice {
  int multiple = 0, keyScaleRate = 0, sustained = 0, am = 0, vibrato = 0;
  int keyScaleLevel = 0, attack = 0, decay = 0, sustainLevel = 0, release = 0;
  bool halfWave = false;
  int feedback = 0;
  int level = 0;  // total level (modulator) or volume (carrier), in envelope steps
  int fnum = 0, block = 0;
  bool sus = false, key = false;
  bool carrier = true;  // goes to release at key-off, as carriers and rhythm voices do
  enum Phase { kOwn, kHiHat, kSnare, kCymbal } phase = kOwn;
};

void FmChip::Write(uint8_t address, uint8_t value) {
  int a = address;
  if ((a >= 0x19 && a <= 0x1F) || (a >= 0x29 && a <= 0x2F) || (a >= 0x39 && a <= 0x3F)) a -= 9;
  if (a >= 0x40 || (a >= 0x08 && a <= 0x0D)) return;
  state_.registers[static_cast<size_t>(a)] = value;
}

void FmChip::SetState(const FmState& state) {
  state_ = state;
  state_.amPosition %= kAmPeriod;
  state_.noise &= (1u << 23) - 1;
  if (state_.noise == 0) state_.noise = 1;
  for (FmSlotState& s : state_.slots) {
    s.phase &= kPhaseMask;
    s.envelope = static_cast<uint8_t>(std::min<int>(s.envelope, kEnvelopeMax));
    if (static_cast<uint8_t>(s.stage) > static_cast<uint8_t>(FmStage::kRelease)) {
      s.stage = FmStage::kRelease;
    }
    for (int16_t& v : s.output) v = static_cast<int16_t>(std::clamp<int>(v, -2042, 2042));
  }
}

int FmChip::NextSample() {
  const uint32_t counter = state_.counter;
  amLevel_ = kAmTable[state_.amPosition / 64];
  vibratoStep_ = static_cast<int>((counter >> 10) & 7);
  // The hi-hat takes its noise bit three shifts before the snare does.
  for (int i = 0; i < kNoiseStepsPerSample; ++i) {
    state_.noise = FmNoiseStep(state_.noise);
    if (i == kNoiseStepsPerSample - 4) noiseHh_ = state_.noise & 1;
  }
  noiseSd_ = state_.noise & 1;

  const bool rhythm = state_.registers[0x0E] & 0x20;
  int melody = 0, rhythmSum = 0;
  for (int ch = 0; ch < kFmChannels; ++ch) RunChannel(ch, rhythm, melody, rhythmSum);

  state_.counter = counter + 1;
  state_.amPosition = static_cast<uint16_t>((state_.amPosition + 1) % kAmPeriod);
  return melody + 2 * rhythmSum;
}

void FmChip::RunChannel(int ch, bool rhythm, int& melody, int& rhythmSum) {
  const auto& r = state_.registers;
  const uint8_t freq = r[static_cast<size_t>(0x20 + ch)];
  const uint8_t instVol = r[static_cast<size_t>(0x30 + ch)];
  const bool rhythmChannel = rhythm && ch >= 6;
  const uint8_t* patch = rhythmChannel         ? kRhythmPatches[ch - 6]
                         : (instVol >> 4) == 0 ? r.data()
                                               : kInstruments[(instVol >> 4) - 1];
  const uint8_t drums = r[0x0E];

  Voice v[2];
  for (int op = 0; op < 2; ++op) {
    Voice& s = v[op];
    s.am = patch[op] >> 7;
    s.vibrato = (patch[op] >> 6) & 1;
    s.sustained = (patch[op] >> 5) & 1;
    s.keyScaleRate = (patch[op] >> 4) & 1;
    s.multiple = patch[op] & 15;
    s.keyScaleLevel = patch[2 + op] >> 6;
    s.halfWave = (patch[3] >> (op == 0 ? 3 : 4)) & 1;
    s.attack = patch[4 + op] >> 4;
    s.decay = patch[4 + op] & 15;
    s.sustainLevel = patch[6 + op] >> 4;
    s.release = patch[6 + op] & 15;
    s.fnum = r[static_cast<size_t>(0x10 + ch)] | (freq & 1) << 8;
    s.block = (freq >> 1) & 7;
    s.sus = freq & 0x20;
    s.key = freq & 0x10;
  }
  v[0].feedback = patch[3] & 7;
  v[0].level = (patch[2] & 0x3F) * 2;  // 0.75 dB steps
  v[0].carrier = false;
  v[1].level = (instVol & 15) * 8;  // 3 dB steps

  if (!rhythmChannel || ch == 6) {
    if (rhythmChannel) {
      v[0].key = v[1].key = v[0].key || (drums & 0x10);
    }
    // The carrier hears the modulator's output of the sample before.
    const FmSlotState& mod = state_.slots[static_cast<size_t>(2 * ch)];
    const int out = RunSlot(2 * ch + 1, v[1], mod.output[0]);
    const int fb = v[0].feedback ? (mod.output[0] + mod.output[1]) >> (8 - v[0].feedback) : 0;
    RunSlot(2 * ch, v[0], fb);
    (rhythmChannel ? rhythmSum : melody) += PinValue(out);
    return;
  }
  // Channels 7 and 8 in rhythm mode: four single-operator voices, each sounding as a carrier
  // at the volume of its nibble in 0x37 / 0x38, keyed by its bit in 0x0E or the channel's key.
  v[0].carrier = true;
  v[0].level = (instVol >> 4) * 8;
  if (ch == 7) {
    v[0].key = v[0].key || (drums & 0x01);
    v[1].key = v[1].key || (drums & 0x08);
    v[0].phase = Voice::kHiHat;
    v[1].phase = Voice::kSnare;
  } else {
    v[0].key = v[0].key || (drums & 0x04);
    v[1].key = v[1].key || (drums & 0x02);
    v[1].phase = Voice::kCymbal;
  }
  rhythmSum += PinValue(RunSlot(2 * ch, v[0], 0)) + PinValue(RunSlot(2 * ch + 1, v[1], 0));
}

int FmChip::RunSlot(int slot, const Voice& v, int modulation) {
  FmSlotState& s = state_.slots[static_cast<size_t>(slot)];
  const uint32_t counter = state_.counter;
  const int keyScale = v.keyScaleRate ? (v.block << 1 | v.fnum >> 8) : v.block >> 1;

  // Envelope: a key going on starts the damp; going off, a carrier's release.
  if (v.key && !s.key) {
    s.stage = FmStage::kDamp;
  } else if (!v.key && s.key && v.carrier) {
    s.stage = FmStage::kRelease;
  }
  s.key = v.key;
  int env = s.envelope;
  switch (s.stage) {
    case FmStage::kDamp:
      if (env >= kEnvelopeSilent) {
        // The attack starts the wave from its beginning; AR 15 jumps to full level here.
        s.phase = 0;
        if (EffectiveRate(v.attack, keyScale) >= 60) {
          env = 0;
          s.stage = FmStage::kDecay;
        } else {
          s.stage = FmStage::kAttack;
        }
      } else {
        env += DecayStep(std::min(63, 48 + keyScale), counter);
      }
      break;
    case FmStage::kAttack:
      env = AttackStep(env, EffectiveRate(v.attack, keyScale), counter);
      if (env == 0) s.stage = FmStage::kDecay;
      break;
    case FmStage::kDecay:
      // Compared without the low bits, so a decay moving two levels at once cannot pass it.
      if ((env >> 3) == v.sustainLevel) {
        s.stage = FmStage::kSustain;
      } else {
        env += DecayStep(EffectiveRate(v.decay, keyScale), counter);
      }
      break;
    case FmStage::kSustain:
      // A percussive tone keeps falling at its release rate while the key is held.
      if (!v.sustained) env += DecayStep(EffectiveRate(v.release, keyScale), counter);
      break;
    case FmStage::kRelease: {
      const int rate = v.sus         ? std::min(63, 20 + keyScale)
                       : v.sustained ? EffectiveRate(v.release, keyScale)
                                     : std::min(63, 28 + keyScale);
      env += DecayStep(rate, counter);
      break;
    }
  }
  env = std::min(env, kEnvelopeMax);
  s.envelope = static_cast<uint8_t>(env);

  // Phase: the rhythm voices' special phases are built from the hi-hat's (channel 7
  // modulator) and the cymbal's (channel 8 carrier) phase bits and the noise. Which bits the
  // chip combines is measured only up to equivalent choices; this is one of them.
  int phase = static_cast<int>(s.phase >> 9);
  if (v.phase != Voice::kOwn) {
    const int hh = static_cast<int>(state_.slots[14].phase >> 9);
    const int tc = static_cast<int>(state_.slots[17].phase >> 9);
    const int ring = (((hh >> 2) ^ (hh >> 7)) | (hh >> 3) | ((tc >> 3) ^ (tc >> 5))) & 1;
    switch (v.phase) {
      case Voice::kHiHat: phase = ring << 9 | (noiseHh_ ? 0x100 : 0x040); break;
      case Voice::kCymbal: phase = ring << 9 | 0x100; break;
      default: {
        const int bit = (phase >> 8) & 1;
        phase = bit << 9 | ((bit ^ noiseSd_) ? 0x100 : 0);
        break;
      }
    }
  }

  int attenuation = env + v.level + (v.am ? amLevel_ : 0);
  if (v.keyScaleLevel) {
    const int scale = std::max(0, kKeyScale[v.fnum >> 5] - 16 * (7 - v.block));
    attenuation += scale >> (3 - v.keyScaleLevel);
  }
  const int out = env >= kEnvelopeSilent
                      ? 0
                      : OperatorOutput((phase + modulation) & 0x3FF, attenuation, v.halfWave);
  s.output[1] = s.output[0];
  s.output[0] = static_cast<int16_t>(out);

  // Advance: ((F-number x multiple) << block) / 2 a sample, the 19 bits wrapping; vibrato
  // adds an 8-step triangle scaled by the F-number's top bits (0 below 64). The chip's
  // measured row for the top bits 111 is 0, 3, 7, 3, 0, -3, -7, -3: here the rows are
  // F-number / 128 and / 64, which give that row and scale the others with the note.
  int increment;
  if (v.vibrato) {
    const int full = v.fnum >> 6, half = v.fnum >> 7;
    constexpr int kShape[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    const int k = kShape[vibratoStep_];
    const int pm = k == 0 ? 0 : (k > 0 ? (k == 2 ? full : half) : (k == -2 ? -full : -half));
    increment = (((2 * v.fnum + pm) * kMultiples[v.multiple]) << v.block) >> 2;
  } else {
    increment = ((v.fnum * kMultiples[v.multiple]) << v.block) >> 1;
  }
  s.phase = (s.phase + static_cast<uint32_t>(increment)) & kPhaseMask;
  return out;
}

}  // namespace sms
