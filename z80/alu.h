// Arithmetic and logic of the Z80 and the flags each operation leaves (included by cpu.h).
//
// What it models: the 8-bit operations on A (Add8 ... Cp8), Inc8/Dec8 on any byte, the
// 16-bit Add16/Adc16/Sbc16, DAA, CPL, SCF, CCF and the four accumulator rotates, with the
// Z80's undocumented copies of result bits 5 and 3 into FlagY and FlagX (from the operand
// for CP, from A for CPL/SCF/CCF and the rotates).
//
// Entry points: the members declared under "Arithmetic and logic" in cpu.h.
//
//   cpu.RegA = 0x7F;
//   cpu.Add8(0x01);                   // A = 0x80, S H P/V set
//   cpu.RegHL = cpu.Add16(cpu.RegHL, cpu.RegDE);
//
// Half carry and carry come straight from the unmasked sum t: bit 4 of A ^ v ^ t is the carry
// (or borrow) out of the low nibble, bit 8 of t the carry (or borrow) out of the byte; the
// 16-bit forms take bits 12 and 16.
#pragma once

#include "z80/cpu.h"

namespace sms {

// ADD and ADC share one body with the carry coming in as 0 or 1; SUB and SBC likewise.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::AddWithCarry8(uint8_t v, int carry) {
  const int a = RegA;
  const int t = a + v + carry;
  const uint8_t r = static_cast<uint8_t>(t);
  SetSZYX(r);
  FlagH = (a ^ v ^ t) & 0x10;
  FlagPV = (a ^ r) & (v ^ r) & 0x80;
  FlagN = false;
  FlagC = t & 0x100;
  RegA = r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::SubtractWithBorrow8(uint8_t v, int borrow) {
  const int a = RegA;
  const int t = a - v - borrow;
  const uint8_t r = static_cast<uint8_t>(t);
  SetSZYX(r);
  FlagH = (a ^ v ^ t) & 0x10;
  FlagPV = (a ^ v) & (a ^ r) & 0x80;
  FlagN = true;
  FlagC = t & 0x100;
  RegA = r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Add8(uint8_t v) {
  AddWithCarry8(v, 0);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Adc8(uint8_t v) {
  AddWithCarry8(v, FlagC);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Sub8(uint8_t v) {
  SubtractWithBorrow8(v, 0);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Sbc8(uint8_t v) {
  SubtractWithBorrow8(v, FlagC);
}

// CP is a subtraction that keeps A and copies bits 5 and 3 of the operand, not the result.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Cp8(uint8_t v) {
  const int a = RegA;
  const int t = a - v;
  const uint8_t r = static_cast<uint8_t>(t);
  FlagS = r & 0x80;
  FlagZ = r == 0;
  FlagY = v & 0x20;
  FlagH = (a ^ v ^ t) & 0x10;
  FlagX = v & 0x08;
  FlagPV = (a ^ v) & (a ^ r) & 0x80;
  FlagN = true;
  FlagC = t & 0x100;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::And8(uint8_t v) {
  RegA &= v;
  SetSZYXP(RegA);
  FlagH = true;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Xor8(uint8_t v) {
  RegA ^= v;
  SetSZYXP(RegA);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Or8(uint8_t v) {
  RegA |= v;
  SetSZYXP(RegA);
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Inc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v + 1);
  SetSZYX(r);
  FlagH = (v & 0x0F) == 0x0F;
  FlagPV = v == 0x7F;
  FlagN = false;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Dec8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v - 1);
  SetSZYX(r);
  FlagH = (v & 0x0F) == 0;
  FlagPV = v == 0x80;
  FlagN = true;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::Add16(uint16_t p, uint16_t q) {
  const int t = p + q;
  const uint16_t r = static_cast<uint16_t>(t);
  FlagY = r & 0x2000;
  FlagH = (p ^ q ^ t) & 0x1000;
  FlagX = r & 0x0800;
  FlagN = false;
  FlagC = t & 0x10000;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::Adc16(uint16_t p, uint16_t q) {
  const int t = p + q + FlagC;
  const uint16_t r = static_cast<uint16_t>(t);
  FlagS = r & 0x8000;
  FlagZ = r == 0;
  FlagY = r & 0x2000;
  FlagH = (p ^ q ^ t) & 0x1000;
  FlagX = r & 0x0800;
  FlagPV = (p ^ r) & (q ^ r) & 0x8000;
  FlagN = false;
  FlagC = t & 0x10000;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::Sbc16(uint16_t p, uint16_t q) {
  const int t = p - q - FlagC;
  const uint16_t r = static_cast<uint16_t>(t);
  FlagS = r & 0x8000;
  FlagZ = r == 0;
  FlagY = r & 0x2000;
  FlagH = (p ^ q ^ t) & 0x1000;
  FlagX = r & 0x0800;
  FlagPV = (p ^ q) & (p ^ r) & 0x8000;
  FlagN = true;
  FlagC = t & 0x10000;
  return r;
}

// Decimal adjust: every test reads A as it was before the adjustment. Adding or subtracting
// the correction sets S, Z, Y, H, X and N; carry and parity are then set apart.
template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::Daa() {
  const uint8_t a = RegA;
  const int low = a & 0x0F;
  uint8_t correction = 0;
  if (FlagH || low > 9) correction = 0x06;
  if (FlagC || a > 0x9F || (a > 0x8F && low > 9)) correction |= 0x60;
  const bool carry = a > 0x99 || FlagC;
  if (FlagN) {
    Sub8(correction);
  } else {
    Add8(correction);
  }
  FlagC = carry;
  FlagPV = ParityTable[RegA];
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Cpl() {
  RegA = static_cast<uint8_t>(~RegA);
  FlagY = RegA & 0x20;
  FlagH = true;
  FlagX = RegA & 0x08;
  FlagN = true;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Scf() {
  FlagY = RegA & 0x20;
  FlagH = false;
  FlagX = RegA & 0x08;
  FlagN = false;
  FlagC = true;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Ccf() {
  FlagY = RegA & 0x20;
  FlagH = FlagC;
  FlagX = RegA & 0x08;
  FlagN = false;
  FlagC = !FlagC;
}

// The accumulator rotates leave S, Z and P/V alone, unlike their CB forms; Y and X copy the
// new A, C takes the bit shifted out.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::RotateAccumulator(uint8_t result, bool carry) {
  RegA = result;
  FlagY = RegA & 0x20;
  FlagH = false;
  FlagX = RegA & 0x08;
  FlagN = false;
  FlagC = carry;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rlca() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a << 1 | a >> 7), a & 0x80);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rrca() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a >> 1 | a << 7), a & 0x01);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rla() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a << 1 | static_cast<int>(FlagC)), a & 0x80);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Rra() {
  const uint8_t a = RegA;
  RotateAccumulator(static_cast<uint8_t>(a >> 1 | FlagC << 7), a & 0x01);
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

template <class Bus, class Profile>
SMS_Z80_INLINE bool Cpu<Bus, Profile>::Condition(int code) const {
  switch (code) {
    case 0: return !FlagZ;
    case 1: return FlagZ;
    case 2: return !FlagC;
    case 3: return FlagC;
    case 4: return !FlagPV;
    case 5: return FlagPV;
    case 6: return !FlagS;
    default: return FlagS;
  }
}

}  // namespace sms
