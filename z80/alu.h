// Arithmetic and logic of the Z80 and the flags each operation leaves (included by cpu.h).
//
// What it models: the 8-bit operations on A (Add8 ... Cp8), Inc8/Dec8 on any byte, the
// 16-bit Add16/Adc16/Sbc16, DAA, CPL, SCF, CCF and the four accumulator rotates, with the
// Z80's undocumented copies of result bits 5 and 3 into Y and X (from the operand for CP,
// from A for CPL and the rotates, and for SCF/CCF by the profile's rule).
//
// Entry points: the members declared under "Arithmetic and logic" in cpu.h.
//
//   cpu.RegA = 0x7F;
//   cpu.Add8(0x01);                   // A = 0x80, S H P/V set
//   cpu.RegHL = cpu.Add16(cpu.RegHL, cpu.RegDE);
//
// Each operation assembles the whole F byte at once. Half carry and carry come straight from
// the unmasked sum t: bit 4 of A ^ v ^ t is the carry (or borrow) out of the low nibble, bit 8
// of t the carry (or borrow) out of the byte; the 16-bit forms take bits 12 and 16. The
// overflow tests leave their answer in bit 7 (bit 15), which a shift moves to P/V (bit 2).
#pragma once

#include "z80/cpu.h"

namespace sms {

// ADD and ADC share one body with the carry coming in as 0 or 1; SUB and SBC likewise.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::AddWithCarry8(uint8_t v, int carry) {
  const int a = RegA;
  const int t = a + v + carry;
  const uint8_t r = static_cast<uint8_t>(t);
  SetFlags(static_cast<uint8_t>(kSZYX[r] | ((a ^ v ^ t) & kFlagH) |
                                (((a ^ r) & (v ^ r) & 0x80) >> 5) | ((t >> 8) & kFlagC)));
  RegA = r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::SubtractWithBorrow8(uint8_t v, int borrow) {
  const int a = RegA;
  const int t = a - v - borrow;
  const uint8_t r = static_cast<uint8_t>(t);
  SetFlags(static_cast<uint8_t>(kSZYX[r] | ((a ^ v ^ t) & kFlagH) |
                                (((a ^ v) & (a ^ r) & 0x80) >> 5) | kFlagN | ((t >> 8) & kFlagC)));
  RegA = r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Add8(uint8_t v) {
  AddWithCarry8(v, 0);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Adc8(uint8_t v) {
  AddWithCarry8(v, RegF & kFlagC);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Sub8(uint8_t v) {
  SubtractWithBorrow8(v, 0);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Sbc8(uint8_t v) {
  SubtractWithBorrow8(v, RegF & kFlagC);
}

// CP is a subtraction that keeps A and copies bits 5 and 3 of the operand, not the result.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Cp8(uint8_t v) {
  const int a = RegA;
  const int t = a - v;
  const uint8_t r = static_cast<uint8_t>(t);
  SetFlags(static_cast<uint8_t>((kSZYX[r] & (kFlagS | kFlagZ)) | (v & kFlagsYX) |
                                ((a ^ v ^ t) & kFlagH) | (((a ^ v) & (a ^ r) & 0x80) >> 5) |
                                kFlagN | ((t >> 8) & kFlagC)));
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::And8(uint8_t v) {
  RegA &= v;
  SetFlags(kSZYXP[RegA] | kFlagH);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Xor8(uint8_t v) {
  RegA ^= v;
  SetFlags(kSZYXP[RegA]);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Or8(uint8_t v) {
  RegA |= v;
  SetFlags(kSZYXP[RegA]);
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Inc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v + 1);
  SetFlags(static_cast<uint8_t>((RegF & kFlagC) | kSZYX[r] | ((r & 0x0F) == 0 ? kFlagH : 0) |
                                (v == 0x7F ? kFlagPV : 0)));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Dec8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v - 1);
  SetFlags(static_cast<uint8_t>((RegF & kFlagC) | kSZYX[r] | ((v & 0x0F) == 0 ? kFlagH : 0) |
                                (v == 0x80 ? kFlagPV : 0) | kFlagN));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::Add16(uint16_t p, uint16_t q) {
  const int t = p + q;
  const uint16_t r = static_cast<uint16_t>(t);
  SetFlags(static_cast<uint8_t>((RegF & (kFlagS | kFlagZ | kFlagPV)) | ((r >> 8) & kFlagsYX) |
                                (((p ^ q ^ t) >> 8) & kFlagH) | ((t >> 16) & kFlagC)));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::Adc16(uint16_t p, uint16_t q) {
  const int t = p + q + (RegF & kFlagC);
  const uint16_t r = static_cast<uint16_t>(t);
  SetFlags(static_cast<uint8_t>(((r >> 8) & (kFlagS | kFlagsYX)) | (r == 0 ? kFlagZ : 0) |
                                (((p ^ q ^ t) >> 8) & kFlagH) |
                                (((p ^ r) & (q ^ r) & 0x8000) >> 13) | ((t >> 16) & kFlagC)));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::Sbc16(uint16_t p, uint16_t q) {
  const int t = p - q - (RegF & kFlagC);
  const uint16_t r = static_cast<uint16_t>(t);
  SetFlags(static_cast<uint8_t>(
      ((r >> 8) & (kFlagS | kFlagsYX)) | (r == 0 ? kFlagZ : 0) | (((p ^ q ^ t) >> 8) & kFlagH) |
      (((p ^ q) & (p ^ r) & 0x8000) >> 13) | kFlagN | ((t >> 16) & kFlagC)));
  return r;
}

// Decimal adjust: every test reads A as it was before the adjustment. Adding or subtracting
// the correction sets S, Z, Y, H, X and N; carry and parity are then set apart.
template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::Daa() {
  const uint8_t a = RegA;
  const int low = a & 0x0F;
  uint8_t correction = 0;
  if ((RegF & kFlagH) || low > 9) correction = 0x06;
  if ((RegF & kFlagC) || a > 0x9F || (a > 0x8F && low > 9)) correction |= 0x60;
  const uint8_t carry = (a > 0x99 || (RegF & kFlagC)) ? kFlagC : 0;
  if (RegF & kFlagN) {
    Sub8(correction);
  } else {
    Add8(correction);
  }
  SetFlags(static_cast<uint8_t>((RegF & ~(kFlagC | kFlagPV)) | carry |
                                (ParityTable[RegA] ? kFlagPV : 0)));
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Cpl() {
  RegA = static_cast<uint8_t>(~RegA);
  SetFlags(static_cast<uint8_t>((RegF & (kFlagS | kFlagZ | kFlagPV | kFlagC)) | (RegA & kFlagsYX) |
                                kFlagH | kFlagN));
}

// Y and X of SCF and CCF. The specified CPU copies A. On the silicon (Zilog NMOS) they are
// ((Q ^ F) | A): from A alone right after an instruction that computed flags (Q = F), from
// F | A otherwise (Q = 0).
// Uncertain: this formula is recalled rather than published, NEC and CMOS parts differ, and
// some chips read unstable bits; the tests pin it.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Scf(uint8_t q) {
  const uint8_t copies = kHardware ? ((q ^ RegF) | RegA) : RegA;
  SetFlags(
      static_cast<uint8_t>((RegF & (kFlagS | kFlagZ | kFlagPV)) | (copies & kFlagsYX) | kFlagC));
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Ccf(uint8_t q) {
  const uint8_t copies = kHardware ? ((q ^ RegF) | RegA) : RegA;
  const uint8_t carry = RegF & kFlagC;
  SetFlags(static_cast<uint8_t>((RegF & (kFlagS | kFlagZ | kFlagPV)) | (copies & kFlagsYX) |
                                (carry ? kFlagH : kFlagC)));
}

// The accumulator rotates leave S, Z and P/V alone, unlike their CB forms; Y and X copy the
// new A, C takes the bit shifted out (`carry` is 0 or 1).
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::RotateAccumulator(uint8_t result, uint8_t carry) {
  RegA = result;
  SetFlags(static_cast<uint8_t>((RegF & (kFlagS | kFlagZ | kFlagPV)) | (RegA & kFlagsYX) | carry));
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rlca() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a << 1 | a >> 7), a >> 7);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rrca() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a >> 1 | a << 7), a & 0x01);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rla() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a << 1 | (RegF & kFlagC)), a >> 7);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rra() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a >> 1 | (RegF & kFlagC) << 7), a & 0x01);
}

// ---- Field helpers shared by the groups --------------------------------------------------

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Alu(int operation, uint8_t v) {
  switch (operation) {
    case 0: Add8(v); break;
    case 1: Adc8(v); break;
    case 2: Sub8(v); break;
    case 3: Sbc8(v); break;
    case 4: And8(v); break;
    case 5: Xor8(v); break;
    case 6: Or8(v); break;
    default: Cp8(v); break;
  }
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::GetReg8(int code) {
  switch (code) {
    case 0: return RegB;
    case 1: return RegC;
    case 2: return GetD();
    case 3: return GetE();
    case 4: return GetH();
    case 5: return GetL();
    case 6: return ReadByte(RegHL);
    default: return RegA;
  }
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::SetReg8(int code, uint8_t v) {
  switch (code) {
    case 0: RegB = v; break;
    case 1: RegC = v; break;
    case 2: SetD(v); break;
    case 3: SetE(v); break;
    case 4: SetH(v); break;
    case 5: SetL(v); break;
    case 6: WriteByte(RegHL, v); break;
    default: RegA = v; break;
  }
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::GetPair(int code) const {
  switch (code) {
    case 0: return GetBC();
    case 1: return RegDE;
    case 2: return RegHL;
    default: return RegSP;
  }
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::SetPair(int code, uint16_t v) {
  switch (code) {
    case 0: SetBC(v); break;
    case 1: RegDE = v; break;
    case 2: RegHL = v; break;
    default: RegSP = v; break;
  }
}

// Conditions come in pairs on one flag: the even code asks for it clear, the odd one set.
template <class Bus, class Profile>
SMS_Z80_INLINE bool Cpu<Bus, Profile>::Condition(int code) const {
  constexpr uint8_t kFlagOf[4] = {kFlagZ, kFlagC, kFlagPV, kFlagS};
  const bool set = RegF & kFlagOf[code >> 1];
  return (code & 1) ? set : !set;
}

}  // namespace sms
