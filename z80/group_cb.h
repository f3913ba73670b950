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

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Rlc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | v >> 7);
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Rrc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1 | v << 7);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Rl8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | static_cast<int>(FlagC));
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Rr8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1 | FlagC << 7);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Sla8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1);
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Sra8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v & 0x80) | v >> 1);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

// The undocumented shift: left, with 1 into bit 0, so it never gives zero.
template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Sll8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | 1);
  SetSZYXP(r);
  FlagC = v & 0x80;
  return r;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::Srl8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1);
  SetSZYXP(r);
  FlagC = v & 0x01;
  return r;
}

// BIT: P/V follows Z, only BIT 7 can set S, and Y and X copy the tested value itself in
// every form (register, (HL) and indexed alike). Carry is kept.
template <class Bus>
SMS_Z80_INLINE void Cpu<Bus>::TestBit(uint8_t mask, uint8_t v) {
  const bool set = v & mask;
  FlagZ = !set;
  FlagPV = !set;
  FlagS = set && mask == 0x80;
  FlagH = true;
  FlagN = false;
  FlagY = v & 0x20;
  FlagX = v & 0x08;
}

template <class Bus>
SMS_Z80_INLINE uint8_t Cpu<Bus>::RotateShift(int operation, uint8_t v) {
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

template <class Bus>
inline int Cpu<Bus>::ExecuteCB() {
  IncrementR();
  const uint8_t op = FetchByte();
  const int operand = SrcField(op);
  const uint8_t mask = static_cast<uint8_t>(1 << DstField(op));
  // Register forms all cost 8; the (HL) forms always write memory back, even unchanged, so
  // a SET on 0xFFFC-0xFFFF reaches the paging registers.
  const int memoryExtra = operand == kMemoryOperand ? 7 : 0;
  const uint8_t v = GetReg8(operand);
  switch (op) {
    // ---- 0x00-0x3F: RLC RRC RL RR SLA SRA SLL SRL ----
    case 0x00 ... 0x3F: SetReg8(operand, RotateShift(DstField(op), v)); return 8 + memoryExtra;
    // ---- 0x40-0x7F: BIT n (reads only) ----
    case 0x40 ... 0x7F: TestBit(mask, v); return operand == kMemoryOperand ? 12 : 8;
    // ---- 0x80-0xBF: RES n ----
    case 0x80 ... 0xBF: SetReg8(operand, ResetBit(mask, v)); return 8 + memoryExtra;
    // ---- 0xC0-0xFF: SET n ----
    case 0xC0 ... 0xFF: SetReg8(operand, SetBit(mask, v)); return 8 + memoryExtra;
  }
  __builtin_unreachable();
}

}  // namespace sms
