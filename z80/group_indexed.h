// The DD and FD groups of the Z80 (IX and IY) and the indexed bit group DD CB / FD CB
// (included by cpu.h).
//
// What it models: one body for both index registers, working on IndexReg, which the
// unprefixed dispatch loads from IX or IY and stores back afterwards. Implemented: ADD IX,rr,
// the loads of IX, its halves IXH/IXL and (IX+d), INC/DEC, the ALU with IXH/IXL/(IX+d), POP,
// PUSH, EX (SP),IX, JP (IX), LD SP,IX, and DD CB d op. Any other opcode runs as if the prefix
// were absent: the handler steps PC back onto it, takes back its R count and costs 4, so a
// second prefix wins and DD 3E n is LD A,n. DD 76 is reported.
//
// Entry points: ExecuteIndexed() with RegPC on the byte after the prefix, returning the
// cycles of the whole instruction; ExecuteIndexedCB(op, address) for DD CB d op.
//
//   cpu.IndexReg = cpu.RegIX;
//   int cycles = cpu.ExecuteIndexed();   // e.g. 21 34 12 next: LD IX,0x1234, 14 cycles
//   cpu.RegIX = cpu.IndexReg;
//
// In (IX+d) forms the displacement byte comes first, then an immediate or the final opcode;
// H and L in those forms are the real H and L, not the index halves.
#pragma once

#include <string>

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::IndexedAddress() {
  const int8_t d = static_cast<int8_t>(FetchByte());
  return static_cast<uint16_t>(IndexReg + d);
}

// Register codes with H and L standing for the index halves (code 6 is not used here).
template <class Bus, class Profile>
SMS_Z80_INLINE uint8_t Cpu<Bus, Profile>::GetIndexed8(int code) {
  if (code == 4) return GetIndexHigh();
  if (code == 5) return GetIndexLow();
  return GetReg8(code);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::SetIndexed8(int code, uint8_t v) {
  if (code == 4) {
    SetIndexHigh(v);
  } else if (code == 5) {
    SetIndexLow(v);
  } else {
    SetReg8(code, v);
  }
}

template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::FallBackUnprefixed() {
  // PC wraps here, as the hardware's 16-bit decrement does.
  RegPC = Decrement16(RegPC);
  DecrementR();
  return 4;
}

// 0x40-0x7F: LD r,r' where r or r' is IXH/IXL (9 cycles), or (IX+d) with the real H and L.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::IndexedLoad(uint8_t op) {
  const int dst = DstField(op);
  const int src = SrcField(op);
  if (src == kMemoryOperand) {
    SetReg8(dst, ReadByte(IndexedAddress()));
    return 19;
  }
  if (dst == kMemoryOperand) {
    WriteByte(IndexedAddress(), GetReg8(src));
    return 19;
  }
  if (dst != 4 && dst != 5 && src != 4 && src != 5) return FallBackUnprefixed();
  SetIndexed8(dst, GetIndexed8(src));
  return 9;
}

// 0x80-0xBF: the eight operations with IXH, IXL (9 cycles) or (IX+d) (19 cycles).
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::IndexedAlu(uint8_t op) {
  const int src = SrcField(op);
  if (src == kMemoryOperand) {
    Alu(DstField(op), ReadByte(IndexedAddress()));
    return 19;
  }
  if (src != 4 && src != 5) return FallBackUnprefixed();
  Alu(DstField(op), GetIndexed8(src));
  return 9;
}

template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::ExecuteIndexed() {
  IncrementR();
  const uint8_t op = FetchByte();
  switch (op) {
    // ---- 0x00 ----
    case 0x00 ... 0x08: return FallBackUnprefixed();
    case 0x09: IndexReg = Add16(IndexReg, GetBC()); return 15;
    case 0x0A ... 0x0F: return FallBackUnprefixed();
    // ---- 0x10 ----
    case 0x10 ... 0x18: return FallBackUnprefixed();
    case 0x19: IndexReg = Add16(IndexReg, RegDE); return 15;
    case 0x1A ... 0x1F: return FallBackUnprefixed();
    // ---- 0x20 ----
    case 0x20: return FallBackUnprefixed();
    case 0x21: IndexReg = FetchWord(); return 14;
    case 0x22: WriteWord(FetchWord(), IndexReg); return 20;
    case 0x23: IndexReg = Increment16(IndexReg); return 10;
    case 0x24: SetIndexHigh(Inc8(GetIndexHigh())); return 9;
    case 0x25: SetIndexHigh(Dec8(GetIndexHigh())); return 9;
    case 0x26: SetIndexHigh(FetchByte()); return 11;
    case 0x27 ... 0x28: return FallBackUnprefixed();
    case 0x29: IndexReg = Add16(IndexReg, IndexReg); return 15;
    case 0x2A: IndexReg = ReadWord(FetchWord()); return 20;
    case 0x2B: IndexReg = Decrement16(IndexReg); return 10;
    case 0x2C: SetIndexLow(Inc8(GetIndexLow())); return 9;
    case 0x2D: SetIndexLow(Dec8(GetIndexLow())); return 9;
    case 0x2E: SetIndexLow(FetchByte()); return 11;
    case 0x2F: return FallBackUnprefixed();
    // ---- 0x30 ----
    case 0x30 ... 0x33: return FallBackUnprefixed();
    case 0x34: {
      const uint16_t a = IndexedAddress();
      WriteByte(a, Inc8(ReadByte(a)));
      return 23;
    }
    case 0x35: {
      const uint16_t a = IndexedAddress();
      WriteByte(a, Dec8(ReadByte(a)));
      return 23;
    }
    case 0x36: {  // LD (IX+d),n: d comes before n
      const uint16_t a = IndexedAddress();
      WriteByte(a, FetchByte());
      return 19;
    }
    case 0x37 ... 0x38: return FallBackUnprefixed();
    case 0x39: IndexReg = Add16(IndexReg, RegSP); return 15;
    case 0x3A ... 0x3F: return FallBackUnprefixed();
    // ---- 0x40-0x7F: loads with IXH, IXL or (IX+d) ----
    case 0x40 ... 0x75: return IndexedLoad(op);
    case 0x76: ReportUnknownIndexed(op); return 0;
    case 0x77 ... 0x7F: return IndexedLoad(op);
    // ---- 0x80-0xBF: ALU with IXH, IXL or (IX+d) ----
    case 0x80 ... 0xBF: return IndexedAlu(op);
    // ---- 0xC0 ----
    case 0xC0 ... 0xCA: return FallBackUnprefixed();
    case 0xCB: {  // DD CB d op: the displacement comes before the final opcode
      const uint16_t a = IndexedAddress();
      const uint8_t operation = FetchByte();
      ExecuteIndexedCB(operation, a);
      return (operation & 0xC0) == 0x40 ? 20 : 23;
    }
    case 0xCC ... 0xCF: return FallBackUnprefixed();
    // ---- 0xD0 ----
    case 0xD0 ... 0xDF: return FallBackUnprefixed();
    // ---- 0xE0 ----
    case 0xE0: return FallBackUnprefixed();
    case 0xE1: IndexReg = PopWord(); return 14;
    case 0xE2: return FallBackUnprefixed();
    case 0xE3: {  // EX (SP),IX
      const uint16_t t = IndexReg;
      IndexReg = ReadWord(RegSP);
      WriteWord(RegSP, t);
      return 23;
    }
    case 0xE4: return FallBackUnprefixed();
    case 0xE5: PushWord(IndexReg); return 15;
    case 0xE6 ... 0xE8: return FallBackUnprefixed();
    case 0xE9: RegPC = IndexReg; return 8;
    case 0xEA ... 0xEF: return FallBackUnprefixed();
    // ---- 0xF0 ----
    case 0xF0 ... 0xF8: return FallBackUnprefixed();
    case 0xF9: RegSP = IndexReg; return 10;
    case 0xFA ... 0xFF: return FallBackUnprefixed();
  }
  __builtin_unreachable();
}

// DD CB d op on the byte at `address`. The register code of op names a register that also
// receives the result (H and L are the real ones); only part of the undocumented copy forms
// exist, the rest are reported and change nothing.
template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::ExecuteIndexedCB(uint8_t op, uint16_t address) {
  const int reg = SrcField(op);
  const uint8_t mask = static_cast<uint8_t>(1 << DstField(op));
  // Register first, then memory: the order the copy forms write in.
  const auto store = [&](uint8_t r) {
    if (reg != kMemoryOperand) SetReg8(reg, r);
    WriteByte(address, r);
  };
  switch (op) {
    // ---- 0x00-0x3F: rotates and shifts, copied into register `reg` unless it is 6 ----
    case 0x00 ... 0x37:
    case 0x3E ... 0x3F: store(RotateShift(DstField(op), ReadByte(address))); return;
    case 0x38 ... 0x3D:
      break;  // SRL with a copy into B..L: reported
    // ---- 0x40-0x7F: BIT n, whatever the register code ----
    case 0x40 ... 0x7F: TestBit(mask, ReadByte(address)); return;
    // ---- 0x80-0xBF: RES n ----
    case 0x86:
    case 0x8E:
    case 0x96:
    case 0x9E:
    case 0xA6:
    case 0xAE:
    case 0xB6:
    case 0xBE:
    case 0xAC:  // RES 5 with a copy into H
    case 0xAF:  // RES 5 with a copy into A
      store(ResetBit(mask, ReadByte(address)));
      return;
    // ---- 0xC0-0xFF: SET n ----
    case 0xC6:
    case 0xCE:
    case 0xD6:
    case 0xDE:
    case 0xE6:
    case 0xEE:
    case 0xF6:
    case 0xFE:
    case 0xFF:  // SET 7 with a copy into A
      store(SetBit(mask, ReadByte(address)));
      return;
    default: break;
  }
  ReportInvalidIndexedCB(op, address);
}

template <class Bus, class Profile>
void Cpu<Bus, Profile>::ReportUnknownIndexed(uint8_t op) {
  bus_.Report("Unknown ID instruction " + std::to_string(op) + " at " + std::to_string(RegPC));
}

template <class Bus, class Profile>
void Cpu<Bus, Profile>::ReportInvalidIndexedCB(uint8_t op, uint16_t address) {
  bus_.Report("Invalid ID CB op=" + std::to_string(op) + " z=" + std::to_string(address));
}

}  // namespace sms
