// The CB group of the Z80: rotates, shifts, BIT, RES and SET (included by cpu.h).
//
// What it models: all 256 second bytes, decoded by their fields -- bits 7-6 the group (0
// rotate/shift, 1 BIT, 2 RES, 3 SET), bits 5-3 the operation or bit number, bits 2-0 the
// operand (code 6 the byte at (HL)) -- and the eleven operations, which the indexed group
// (DD CB / FD CB) shares.
//
// Entry point: ExecuteCB(slice), with PC on the byte after the CB prefix; returns 8 for a
// register operand, 12 for BIT n,(HL), 15 for the other (HL) forms.
//
//   cpu.RegB = 0x80;
//   cpu.Step();                       // with CB 30 at PC: SLL B, B = 0x01, carry set
//   uint8_t r = cpu.Rlc8(0x81);       // 0x03, carry set
#pragma once

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rlc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | v >> 7);
  SetFlags(kSZYXP[r] | (v >> 7));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rrc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1 | v << 7);
  SetFlags(kSZYXP[r] | (v & kFlagC));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rl8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | (RegF & kFlagC));
  SetFlags(kSZYXP[r] | (v >> 7));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Rr8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1 | (RegF & kFlagC) << 7);
  SetFlags(kSZYXP[r] | (v & kFlagC));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Sla8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1);
  SetFlags(kSZYXP[r] | (v >> 7));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Sra8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v & 0x80) | v >> 1);
  SetFlags(kSZYXP[r] | (v & kFlagC));
  return r;
}

// The undocumented shift: left, with 1 into bit 0, so it never gives zero.
template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Sll8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1 | 1);
  SetFlags(kSZYXP[r] | (v >> 7));
  return r;
}

template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::Srl8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1);
  SetFlags(kSZYXP[r] | (v & kFlagC));
  return r;
}

// BIT: P/V follows Z, only BIT 7 can set S, H is set, N cleared and C kept. Y and X come from
// `copies`: the tested value itself in the specified CPU, every form alike.
// Uncertain for the register forms on the silicon (one source says Y only for BIT 5 and X
// only for BIT 3, set when the bit is); both profiles copy the register, the rule the
// exercisers' recorded CRCs agree with.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::TestBit(uint8_t mask, uint8_t v, uint8_t copies) {
  const uint8_t tested = v & mask;  // only BIT 7 can leave bit 7 here
  SetFlags(static_cast<uint8_t>((RegF & kFlagC) | kFlagH | (copies & kFlagsYX) |
                                (tested == 0 ? kFlagZ | kFlagPV : (tested & kFlagS))));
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
SMS_Z80_INLINE int Cpu<Bus, Profile>::CbOperation() {
  constexpr int operand = SrcField(op);
  constexpr uint8_t mask = static_cast<uint8_t>(1 << DstField(op));
  constexpr bool memory = operand == kMemoryOperand;
  const uint8_t v = GetReg8(operand);
  if constexpr (op < 0x40) {  // 0x00-0x3F: RLC RRC RL RR SLA SRA SLL SRL
    SetReg8(operand, RotateShift(DstField(op), v));
    return memory ? 15 : 8;
  } else if constexpr (op < 0x80) {  // 0x40-0x7F: BIT n, which only reads
    // BIT n,(HL) on the silicon shows the high byte of MEMPTR in Y and X.
    if constexpr (memory && kHardware) {
      TestBit(mask, v, static_cast<uint8_t>(MemPtr >> 8));
    } else {
      TestBit(mask, v);
    }
    return memory ? 12 : 8;
  } else if constexpr (op < 0xC0) {  // 0x80-0xBF: RES n
    SetReg8(operand, ResetBit(mask, v));
    return memory ? 15 : 8;
  } else {  // 0xC0-0xFF: SET n
    SetReg8(operand, SetBit(mask, v));
    return memory ? 15 : 8;
  }
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteCB(Slice& s) {
  switch (FetchPrefixedOpcode(s)) {
    // ---- 0x00 ----
    case 0x00: return CbOperation<0x00>();  // RLC B
    case 0x01: return CbOperation<0x01>();  // RLC C
    case 0x02: return CbOperation<0x02>();  // RLC D
    case 0x03: return CbOperation<0x03>();  // RLC E
    case 0x04: return CbOperation<0x04>();  // RLC H
    case 0x05: return CbOperation<0x05>();  // RLC L
    case 0x06: return CbOperation<0x06>();  // RLC (HL)
    case 0x07: return CbOperation<0x07>();  // RLC A
    case 0x08: return CbOperation<0x08>();  // RRC B
    case 0x09: return CbOperation<0x09>();  // RRC C
    case 0x0A: return CbOperation<0x0A>();  // RRC D
    case 0x0B: return CbOperation<0x0B>();  // RRC E
    case 0x0C: return CbOperation<0x0C>();  // RRC H
    case 0x0D: return CbOperation<0x0D>();  // RRC L
    case 0x0E: return CbOperation<0x0E>();  // RRC (HL)
    case 0x0F:
      return CbOperation<0x0F>();  // RRC A
    // ---- 0x10 ----
    case 0x10: return CbOperation<0x10>();  // RL B
    case 0x11: return CbOperation<0x11>();  // RL C
    case 0x12: return CbOperation<0x12>();  // RL D
    case 0x13: return CbOperation<0x13>();  // RL E
    case 0x14: return CbOperation<0x14>();  // RL H
    case 0x15: return CbOperation<0x15>();  // RL L
    case 0x16: return CbOperation<0x16>();  // RL (HL)
    case 0x17: return CbOperation<0x17>();  // RL A
    case 0x18: return CbOperation<0x18>();  // RR B
    case 0x19: return CbOperation<0x19>();  // RR C
    case 0x1A: return CbOperation<0x1A>();  // RR D
    case 0x1B: return CbOperation<0x1B>();  // RR E
    case 0x1C: return CbOperation<0x1C>();  // RR H
    case 0x1D: return CbOperation<0x1D>();  // RR L
    case 0x1E: return CbOperation<0x1E>();  // RR (HL)
    case 0x1F:
      return CbOperation<0x1F>();  // RR A
    // ---- 0x20 ----
    case 0x20: return CbOperation<0x20>();  // SLA B
    case 0x21: return CbOperation<0x21>();  // SLA C
    case 0x22: return CbOperation<0x22>();  // SLA D
    case 0x23: return CbOperation<0x23>();  // SLA E
    case 0x24: return CbOperation<0x24>();  // SLA H
    case 0x25: return CbOperation<0x25>();  // SLA L
    case 0x26: return CbOperation<0x26>();  // SLA (HL)
    case 0x27: return CbOperation<0x27>();  // SLA A
    case 0x28: return CbOperation<0x28>();  // SRA B
    case 0x29: return CbOperation<0x29>();  // SRA C
    case 0x2A: return CbOperation<0x2A>();  // SRA D
    case 0x2B: return CbOperation<0x2B>();  // SRA E
    case 0x2C: return CbOperation<0x2C>();  // SRA H
    case 0x2D: return CbOperation<0x2D>();  // SRA L
    case 0x2E: return CbOperation<0x2E>();  // SRA (HL)
    case 0x2F:
      return CbOperation<0x2F>();  // SRA A
    // ---- 0x30 ----
    case 0x30: return CbOperation<0x30>();  // SLL B
    case 0x31: return CbOperation<0x31>();  // SLL C
    case 0x32: return CbOperation<0x32>();  // SLL D
    case 0x33: return CbOperation<0x33>();  // SLL E
    case 0x34: return CbOperation<0x34>();  // SLL H
    case 0x35: return CbOperation<0x35>();  // SLL L
    case 0x36: return CbOperation<0x36>();  // SLL (HL)
    case 0x37: return CbOperation<0x37>();  // SLL A
    case 0x38: return CbOperation<0x38>();  // SRL B
    case 0x39: return CbOperation<0x39>();  // SRL C
    case 0x3A: return CbOperation<0x3A>();  // SRL D
    case 0x3B: return CbOperation<0x3B>();  // SRL E
    case 0x3C: return CbOperation<0x3C>();  // SRL H
    case 0x3D: return CbOperation<0x3D>();  // SRL L
    case 0x3E: return CbOperation<0x3E>();  // SRL (HL)
    case 0x3F:
      return CbOperation<0x3F>();  // SRL A
    // ---- 0x40 ----
    case 0x40: return CbOperation<0x40>();  // BIT 0,B
    case 0x41: return CbOperation<0x41>();  // BIT 0,C
    case 0x42: return CbOperation<0x42>();  // BIT 0,D
    case 0x43: return CbOperation<0x43>();  // BIT 0,E
    case 0x44: return CbOperation<0x44>();  // BIT 0,H
    case 0x45: return CbOperation<0x45>();  // BIT 0,L
    case 0x46: return CbOperation<0x46>();  // BIT 0,(HL)
    case 0x47: return CbOperation<0x47>();  // BIT 0,A
    case 0x48: return CbOperation<0x48>();  // BIT 1,B
    case 0x49: return CbOperation<0x49>();  // BIT 1,C
    case 0x4A: return CbOperation<0x4A>();  // BIT 1,D
    case 0x4B: return CbOperation<0x4B>();  // BIT 1,E
    case 0x4C: return CbOperation<0x4C>();  // BIT 1,H
    case 0x4D: return CbOperation<0x4D>();  // BIT 1,L
    case 0x4E: return CbOperation<0x4E>();  // BIT 1,(HL)
    case 0x4F:
      return CbOperation<0x4F>();  // BIT 1,A
    // ---- 0x50 ----
    case 0x50: return CbOperation<0x50>();  // BIT 2,B
    case 0x51: return CbOperation<0x51>();  // BIT 2,C
    case 0x52: return CbOperation<0x52>();  // BIT 2,D
    case 0x53: return CbOperation<0x53>();  // BIT 2,E
    case 0x54: return CbOperation<0x54>();  // BIT 2,H
    case 0x55: return CbOperation<0x55>();  // BIT 2,L
    case 0x56: return CbOperation<0x56>();  // BIT 2,(HL)
    case 0x57: return CbOperation<0x57>();  // BIT 2,A
    case 0x58: return CbOperation<0x58>();  // BIT 3,B
    case 0x59: return CbOperation<0x59>();  // BIT 3,C
    case 0x5A: return CbOperation<0x5A>();  // BIT 3,D
    case 0x5B: return CbOperation<0x5B>();  // BIT 3,E
    case 0x5C: return CbOperation<0x5C>();  // BIT 3,H
    case 0x5D: return CbOperation<0x5D>();  // BIT 3,L
    case 0x5E: return CbOperation<0x5E>();  // BIT 3,(HL)
    case 0x5F:
      return CbOperation<0x5F>();  // BIT 3,A
    // ---- 0x60 ----
    case 0x60: return CbOperation<0x60>();  // BIT 4,B
    case 0x61: return CbOperation<0x61>();  // BIT 4,C
    case 0x62: return CbOperation<0x62>();  // BIT 4,D
    case 0x63: return CbOperation<0x63>();  // BIT 4,E
    case 0x64: return CbOperation<0x64>();  // BIT 4,H
    case 0x65: return CbOperation<0x65>();  // BIT 4,L
    case 0x66: return CbOperation<0x66>();  // BIT 4,(HL)
    case 0x67: return CbOperation<0x67>();  // BIT 4,A
    case 0x68: return CbOperation<0x68>();  // BIT 5,B
    case 0x69: return CbOperation<0x69>();  // BIT 5,C
    case 0x6A: return CbOperation<0x6A>();  // BIT 5,D
    case 0x6B: return CbOperation<0x6B>();  // BIT 5,E
    case 0x6C: return CbOperation<0x6C>();  // BIT 5,H
    case 0x6D: return CbOperation<0x6D>();  // BIT 5,L
    case 0x6E: return CbOperation<0x6E>();  // BIT 5,(HL)
    case 0x6F:
      return CbOperation<0x6F>();  // BIT 5,A
    // ---- 0x70 ----
    case 0x70: return CbOperation<0x70>();  // BIT 6,B
    case 0x71: return CbOperation<0x71>();  // BIT 6,C
    case 0x72: return CbOperation<0x72>();  // BIT 6,D
    case 0x73: return CbOperation<0x73>();  // BIT 6,E
    case 0x74: return CbOperation<0x74>();  // BIT 6,H
    case 0x75: return CbOperation<0x75>();  // BIT 6,L
    case 0x76: return CbOperation<0x76>();  // BIT 6,(HL)
    case 0x77: return CbOperation<0x77>();  // BIT 6,A
    case 0x78: return CbOperation<0x78>();  // BIT 7,B
    case 0x79: return CbOperation<0x79>();  // BIT 7,C
    case 0x7A: return CbOperation<0x7A>();  // BIT 7,D
    case 0x7B: return CbOperation<0x7B>();  // BIT 7,E
    case 0x7C: return CbOperation<0x7C>();  // BIT 7,H
    case 0x7D: return CbOperation<0x7D>();  // BIT 7,L
    case 0x7E: return CbOperation<0x7E>();  // BIT 7,(HL)
    case 0x7F:
      return CbOperation<0x7F>();  // BIT 7,A
    // ---- 0x80 ----
    case 0x80: return CbOperation<0x80>();  // RES 0,B
    case 0x81: return CbOperation<0x81>();  // RES 0,C
    case 0x82: return CbOperation<0x82>();  // RES 0,D
    case 0x83: return CbOperation<0x83>();  // RES 0,E
    case 0x84: return CbOperation<0x84>();  // RES 0,H
    case 0x85: return CbOperation<0x85>();  // RES 0,L
    case 0x86: return CbOperation<0x86>();  // RES 0,(HL)
    case 0x87: return CbOperation<0x87>();  // RES 0,A
    case 0x88: return CbOperation<0x88>();  // RES 1,B
    case 0x89: return CbOperation<0x89>();  // RES 1,C
    case 0x8A: return CbOperation<0x8A>();  // RES 1,D
    case 0x8B: return CbOperation<0x8B>();  // RES 1,E
    case 0x8C: return CbOperation<0x8C>();  // RES 1,H
    case 0x8D: return CbOperation<0x8D>();  // RES 1,L
    case 0x8E: return CbOperation<0x8E>();  // RES 1,(HL)
    case 0x8F:
      return CbOperation<0x8F>();  // RES 1,A
    // ---- 0x90 ----
    case 0x90: return CbOperation<0x90>();  // RES 2,B
    case 0x91: return CbOperation<0x91>();  // RES 2,C
    case 0x92: return CbOperation<0x92>();  // RES 2,D
    case 0x93: return CbOperation<0x93>();  // RES 2,E
    case 0x94: return CbOperation<0x94>();  // RES 2,H
    case 0x95: return CbOperation<0x95>();  // RES 2,L
    case 0x96: return CbOperation<0x96>();  // RES 2,(HL)
    case 0x97: return CbOperation<0x97>();  // RES 2,A
    case 0x98: return CbOperation<0x98>();  // RES 3,B
    case 0x99: return CbOperation<0x99>();  // RES 3,C
    case 0x9A: return CbOperation<0x9A>();  // RES 3,D
    case 0x9B: return CbOperation<0x9B>();  // RES 3,E
    case 0x9C: return CbOperation<0x9C>();  // RES 3,H
    case 0x9D: return CbOperation<0x9D>();  // RES 3,L
    case 0x9E: return CbOperation<0x9E>();  // RES 3,(HL)
    case 0x9F:
      return CbOperation<0x9F>();  // RES 3,A
    // ---- 0xA0 ----
    case 0xA0: return CbOperation<0xA0>();  // RES 4,B
    case 0xA1: return CbOperation<0xA1>();  // RES 4,C
    case 0xA2: return CbOperation<0xA2>();  // RES 4,D
    case 0xA3: return CbOperation<0xA3>();  // RES 4,E
    case 0xA4: return CbOperation<0xA4>();  // RES 4,H
    case 0xA5: return CbOperation<0xA5>();  // RES 4,L
    case 0xA6: return CbOperation<0xA6>();  // RES 4,(HL)
    case 0xA7: return CbOperation<0xA7>();  // RES 4,A
    case 0xA8: return CbOperation<0xA8>();  // RES 5,B
    case 0xA9: return CbOperation<0xA9>();  // RES 5,C
    case 0xAA: return CbOperation<0xAA>();  // RES 5,D
    case 0xAB: return CbOperation<0xAB>();  // RES 5,E
    case 0xAC: return CbOperation<0xAC>();  // RES 5,H
    case 0xAD: return CbOperation<0xAD>();  // RES 5,L
    case 0xAE: return CbOperation<0xAE>();  // RES 5,(HL)
    case 0xAF:
      return CbOperation<0xAF>();  // RES 5,A
    // ---- 0xB0 ----
    case 0xB0: return CbOperation<0xB0>();  // RES 6,B
    case 0xB1: return CbOperation<0xB1>();  // RES 6,C
    case 0xB2: return CbOperation<0xB2>();  // RES 6,D
    case 0xB3: return CbOperation<0xB3>();  // RES 6,E
    case 0xB4: return CbOperation<0xB4>();  // RES 6,H
    case 0xB5: return CbOperation<0xB5>();  // RES 6,L
    case 0xB6: return CbOperation<0xB6>();  // RES 6,(HL)
    case 0xB7: return CbOperation<0xB7>();  // RES 6,A
    case 0xB8: return CbOperation<0xB8>();  // RES 7,B
    case 0xB9: return CbOperation<0xB9>();  // RES 7,C
    case 0xBA: return CbOperation<0xBA>();  // RES 7,D
    case 0xBB: return CbOperation<0xBB>();  // RES 7,E
    case 0xBC: return CbOperation<0xBC>();  // RES 7,H
    case 0xBD: return CbOperation<0xBD>();  // RES 7,L
    case 0xBE: return CbOperation<0xBE>();  // RES 7,(HL)
    case 0xBF:
      return CbOperation<0xBF>();  // RES 7,A
    // ---- 0xC0 ----
    case 0xC0: return CbOperation<0xC0>();  // SET 0,B
    case 0xC1: return CbOperation<0xC1>();  // SET 0,C
    case 0xC2: return CbOperation<0xC2>();  // SET 0,D
    case 0xC3: return CbOperation<0xC3>();  // SET 0,E
    case 0xC4: return CbOperation<0xC4>();  // SET 0,H
    case 0xC5: return CbOperation<0xC5>();  // SET 0,L
    case 0xC6: return CbOperation<0xC6>();  // SET 0,(HL)
    case 0xC7: return CbOperation<0xC7>();  // SET 0,A
    case 0xC8: return CbOperation<0xC8>();  // SET 1,B
    case 0xC9: return CbOperation<0xC9>();  // SET 1,C
    case 0xCA: return CbOperation<0xCA>();  // SET 1,D
    case 0xCB: return CbOperation<0xCB>();  // SET 1,E
    case 0xCC: return CbOperation<0xCC>();  // SET 1,H
    case 0xCD: return CbOperation<0xCD>();  // SET 1,L
    case 0xCE: return CbOperation<0xCE>();  // SET 1,(HL)
    case 0xCF:
      return CbOperation<0xCF>();  // SET 1,A
    // ---- 0xD0 ----
    case 0xD0: return CbOperation<0xD0>();  // SET 2,B
    case 0xD1: return CbOperation<0xD1>();  // SET 2,C
    case 0xD2: return CbOperation<0xD2>();  // SET 2,D
    case 0xD3: return CbOperation<0xD3>();  // SET 2,E
    case 0xD4: return CbOperation<0xD4>();  // SET 2,H
    case 0xD5: return CbOperation<0xD5>();  // SET 2,L
    case 0xD6: return CbOperation<0xD6>();  // SET 2,(HL)
    case 0xD7: return CbOperation<0xD7>();  // SET 2,A
    case 0xD8: return CbOperation<0xD8>();  // SET 3,B
    case 0xD9: return CbOperation<0xD9>();  // SET 3,C
    case 0xDA: return CbOperation<0xDA>();  // SET 3,D
    case 0xDB: return CbOperation<0xDB>();  // SET 3,E
    case 0xDC: return CbOperation<0xDC>();  // SET 3,H
    case 0xDD: return CbOperation<0xDD>();  // SET 3,L
    case 0xDE: return CbOperation<0xDE>();  // SET 3,(HL)
    case 0xDF:
      return CbOperation<0xDF>();  // SET 3,A
    // ---- 0xE0 ----
    case 0xE0: return CbOperation<0xE0>();  // SET 4,B
    case 0xE1: return CbOperation<0xE1>();  // SET 4,C
    case 0xE2: return CbOperation<0xE2>();  // SET 4,D
    case 0xE3: return CbOperation<0xE3>();  // SET 4,E
    case 0xE4: return CbOperation<0xE4>();  // SET 4,H
    case 0xE5: return CbOperation<0xE5>();  // SET 4,L
    case 0xE6: return CbOperation<0xE6>();  // SET 4,(HL)
    case 0xE7: return CbOperation<0xE7>();  // SET 4,A
    case 0xE8: return CbOperation<0xE8>();  // SET 5,B
    case 0xE9: return CbOperation<0xE9>();  // SET 5,C
    case 0xEA: return CbOperation<0xEA>();  // SET 5,D
    case 0xEB: return CbOperation<0xEB>();  // SET 5,E
    case 0xEC: return CbOperation<0xEC>();  // SET 5,H
    case 0xED: return CbOperation<0xED>();  // SET 5,L
    case 0xEE: return CbOperation<0xEE>();  // SET 5,(HL)
    case 0xEF:
      return CbOperation<0xEF>();  // SET 5,A
    // ---- 0xF0 ----
    case 0xF0: return CbOperation<0xF0>();  // SET 6,B
    case 0xF1: return CbOperation<0xF1>();  // SET 6,C
    case 0xF2: return CbOperation<0xF2>();  // SET 6,D
    case 0xF3: return CbOperation<0xF3>();  // SET 6,E
    case 0xF4: return CbOperation<0xF4>();  // SET 6,H
    case 0xF5: return CbOperation<0xF5>();  // SET 6,L
    case 0xF6: return CbOperation<0xF6>();  // SET 6,(HL)
    case 0xF7: return CbOperation<0xF7>();  // SET 6,A
    case 0xF8: return CbOperation<0xF8>();  // SET 7,B
    case 0xF9: return CbOperation<0xF9>();  // SET 7,C
    case 0xFA: return CbOperation<0xFA>();  // SET 7,D
    case 0xFB: return CbOperation<0xFB>();  // SET 7,E
    case 0xFC: return CbOperation<0xFC>();  // SET 7,H
    case 0xFD: return CbOperation<0xFD>();  // SET 7,L
    case 0xFE: return CbOperation<0xFE>();  // SET 7,(HL)
    case 0xFF: return CbOperation<0xFF>();  // SET 7,A
  }
  __builtin_unreachable();
}

}  // namespace sms
