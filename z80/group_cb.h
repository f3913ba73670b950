// The CB group of the Z80: rotates, shifts, BIT, RES and SET (included by cpu.h).
//
// What it models: all 256 second bytes, decoded by their fields -- bits 7-6 the group (0
// rotate/shift, 1 BIT, 2 RES, 3 SET), bits 5-3 the operation or bit number, bits 2-0 the
// operand (code 6 the byte at (HL)) -- and the eleven operations, which the indexed group
// (DD CB / FD CB) shares.
//
// Entry point: ExecuteCB(), with RegPC on the byte after the CB prefix; returns 8 for a
// register operand, 12 for BIT n,(HL), 15 for the other (HL) forms.
//
//   cpu.RegB = 0x80;
//   cpu.Execute(0xCB);                // with 0x30 next: SLL B, B = 0x01, carry set
//   uint8_t r = cpu.Rlc8(0x81);       // 0x03, carry set
#pragma once

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rlc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | v >> 7);
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rrc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1 | v << 7);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rl8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | static_cast<int>(FlagC));
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rr8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1 | FlagC << 7);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Sla8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1);
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Sra8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v & 0x80) | v >> 1);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

// The undocumented shift: left, with 1 into bit 0, so it never gives zero.
template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Sll8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | 1);
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Srl8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

// BIT: P/V follows Z, only BIT 7 can set S, and Y and X copy the tested value itself in
// every form (register, (HL) and indexed alike). Carry is kept.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::TestBit(uint8_t mask, uint8_t v) {
  const bool set = v & mask;
  FlagZ = !set;
  FlagPV = !set;
  FlagS = set && mask == 0x80;
  FlagH = true;
  FlagN = false;
  FlagY = v & 0x20;
  FlagX = v & 0x08;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::RotateShift(int operation, uint8_t v) {
  switch (operation) {
    case 0: return Rlc8(v);
    case 1: return Rrc8(v);
    case 2: return Rl8(v);
    case 3: return Rr8(v);
    case 4: return Sla8(v);
    case 5: return Sra8(v);
    case 6: return Sll8(v);
    default: return Srl8(v);
  }
}

// One CB instruction, its second byte decoded by fields at compile time. Register forms all
// cost 8; the (HL) forms always write memory back, even unchanged, so a SET on 0xFFFC-0xFFFF
// reaches the paging registers.
template <class Bus, class Profile>
template <uint8_t op>
int Cpu<Bus, Profile>::CbOperation(Cpu& cpu) {
  constexpr int operand = SrcField(op);
  constexpr uint8_t mask = static_cast<uint8_t>(1 << DstField(op));
  constexpr bool memory = operand == kMemoryOperand;
  const uint8_t v = cpu.GetReg8(operand);
  if constexpr (op < 0x40) {  // 0x00-0x3F: RLC RRC RL RR SLA SRA SLL SRL
    cpu.SetReg8(operand, cpu.RotateShift(DstField(op), v));
    return memory ? 15 : 8;
  } else if constexpr (op < 0x80) {  // 0x40-0x7F: BIT n, which only reads
    cpu.TestBit(mask, v);
    return memory ? 12 : 8;
  } else if constexpr (op < 0xC0) {  // 0x80-0xBF: RES n
    cpu.SetReg8(operand, ResetBit(mask, v));
    return memory ? 15 : 8;
  } else {  // 0xC0-0xFF: SET n
    cpu.SetReg8(operand, SetBit(mask, v));
    return memory ? 15 : 8;
  }
}

template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::ExecuteCB() {
  static constexpr auto kTable =
      HandlerTable<0x00, 256>([]<uint8_t code>() -> Handler { return &CbOperation<code>; });
  static_assert(kTable[0x46] == &CbOperation<0x46> && kTable[0xFF] == &CbOperation<0xFF>);
  IncrementR();
  return kTable[FetchByte()](*this);
}

}  // namespace sms
