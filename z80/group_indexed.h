// The DD and FD groups of the Z80 (IX and IY) and the indexed bit group DD CB / FD CB
// (included by cpu.h).
//
// What it models: one body for both index registers, working on IndexReg, which the
// unprefixed dispatch loads from IX or IY and stores back afterwards. Implemented: ADD IX,rr,
// the loads of IX, its halves IXH/IXL and (IX+d), INC/DEC, the ALU with IXH/IXL/(IX+d), POP,
// PUSH, EX (SP),IX, JP (IX), LD SP,IX, and DD CB d op. Any other opcode runs as if the prefix
// were absent: the handler steps PC back onto it, takes back the R count of its fetch and
// costs 4, so a second prefix wins and DD 3E n is LD A,n. The specified CPU reports DD 76;
// on the silicon it is a HALT after a lone prefix.
//
// Entry point: ExecuteIndexed(slice) with PC on the byte after the prefix, returning the
// cycles of the whole instruction.
//
//   cpu.Step();                       // with DD 21 34 12 at PC: LD IX,0x1234, 14 cycles
//
// In (IX+d) forms the displacement byte comes first, then an immediate or the final opcode;
// H and L in those forms are the real H and L, not the index halves.
#pragma once

#include <string>

#include "z80/cpu.h"

namespace sms {

// IX+d; on the silicon also MEMPTR's new value.
template <class Bus, class Profile>
SMS_Z80_INLINE uint16_t Cpu<Bus, Profile>::IndexedAddress(Slice& s) {
  const int8_t d = static_cast<int8_t>(FetchByte(s));
  const uint16_t address = static_cast<uint16_t>(IndexReg + d);
  if constexpr (kHardware) MemPtr = address;
  return address;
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

// The prefix alone: 4 cycles, the opcode left for the next iteration. PC wraps here, as the
// hardware's 16-bit decrement does. On the silicon the CPU is still inside an instruction,
// so the next iteration top takes no interrupt.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::FallBackUnprefixed(Slice& s) {
  s.pc = Decrement16(s.pc);
  s.r = CountR(s.r, -1);
  if constexpr (kHardware) s.gate |= kHoldInsidePrefix;
  return 4;
}

// DD 76: reported by the specified CPU (0 cycles, PC after the 0x76); a lone prefix before a
// HALT on the silicon.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::IndexedHalt(Slice& s) {
  if constexpr (kHardware) return FallBackUnprefixed(s);
  Leave(s);
  ReportUnknownIndexed(0x76);
  Reenter(s);
  return 0;
}

// 0x40-0x7F with an index form: LD r,r' where r or r' is IXH/IXL, or (IX+d) with the real H
// and L.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::IndexedLoad(Slice& s) {
  constexpr int dst = DstField(op);
  constexpr int src = SrcField(op);
  if constexpr (src == kMemoryOperand) {
    SetReg8(dst, ReadByte(IndexedAddress(s)));
    return 19;
  } else if constexpr (dst == kMemoryOperand) {
    const uint16_t address = IndexedAddress(s);
    WriteByte(address, GetReg8(src));
    return 19;
  } else {
    SetIndexed8(dst, GetIndexed8(src));
    return IndexHalfCycles();
  }
}

// 0x80-0xBF with an index form: the eight operations with IXH, IXL or (IX+d).
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::IndexedAlu(Slice& s) {
  if constexpr (SrcField(op) == kMemoryOperand) {
    Alu(DstField(op), ReadByte(IndexedAddress(s)));
    return 19;
  } else {
    Alu(DstField(op), GetIndexed8(SrcField(op)));
    return IndexHalfCycles();
  }
}

// ADD IX,rr (rr = BC, DE, IX, SP).
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::AddIndex() {
  if constexpr (kHardware) MemPtr = Increment16(IndexReg);
  constexpr int pair = PairField(op);
  IndexReg = Add16(IndexReg, pair == 2 ? IndexReg : GetPair(pair));
  return 15;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteIndexed(Slice& s) {
  switch (FetchPrefixedOpcode(s)) {
    // ---- 0x00 ----
    case 0x00 ... 0x08: return FallBackUnprefixed(s);
    case 0x09: return AddIndex<0x09>();  // ADD IX,BC
    case 0x0A ... 0x0F: return FallBackUnprefixed(s);
    // ---- 0x10 ----
    case 0x10 ... 0x18: return FallBackUnprefixed(s);
    case 0x19: return AddIndex<0x19>();  // ADD IX,DE
    case 0x1A ... 0x1F: return FallBackUnprefixed(s);
    // ---- 0x20 ----
    case 0x20: return FallBackUnprefixed(s);
    case 0x21: IndexReg = FetchWord(s); return 14;  // LD IX,nn
    case 0x22: {                                    // LD (nn),IX
      const uint16_t nn = FetchWord(s);
      if constexpr (kHardware) MemPtr = Increment16(nn);
      WriteWord(nn, IndexReg);
      return 20;
    }
    case 0x23: IndexReg = Increment16(IndexReg); return 10;                   // INC IX
    case 0x24: SetIndexHigh(Inc8(GetIndexHigh())); return IndexHalfCycles();  // INC IXH
    case 0x25: SetIndexHigh(Dec8(GetIndexHigh())); return IndexHalfCycles();  // DEC IXH
    case 0x26: SetIndexHigh(FetchByte(s)); return 11;                         // LD IXH,n
    case 0x27 ... 0x28: return FallBackUnprefixed(s);
    case 0x29: return AddIndex<0x29>();  // ADD IX,IX
    case 0x2A: {                         // LD IX,(nn)
      const uint16_t nn = FetchWord(s);
      if constexpr (kHardware) MemPtr = Increment16(nn);
      IndexReg = ReadWord(nn);
      return 20;
    }
    case 0x2B: IndexReg = Decrement16(IndexReg); return 10;                 // DEC IX
    case 0x2C: SetIndexLow(Inc8(GetIndexLow())); return IndexHalfCycles();  // INC IXL
    case 0x2D: SetIndexLow(Dec8(GetIndexLow())); return IndexHalfCycles();  // DEC IXL
    case 0x2E: SetIndexLow(FetchByte(s)); return 11;                        // LD IXL,n
    case 0x2F: return FallBackUnprefixed(s);
    // ---- 0x30 ----
    case 0x30 ... 0x33: return FallBackUnprefixed(s);
    case 0x34: {  // INC (IX+d)
      const uint16_t address = IndexedAddress(s);
      WriteByte(address, Inc8(ReadByte(address)));
      return 23;
    }
    case 0x35: {  // DEC (IX+d)
      const uint16_t address = IndexedAddress(s);
      WriteByte(address, Dec8(ReadByte(address)));
      return 23;
    }
    case 0x36: {  // LD (IX+d),n: d comes before n
      const uint16_t address = IndexedAddress(s);
      WriteByte(address, FetchByte(s));
      return 19;
    }
    case 0x37 ... 0x38: return FallBackUnprefixed(s);
    case 0x39: return AddIndex<0x39>();  // ADD IX,SP
    case 0x3A ... 0x3F: return FallBackUnprefixed(s);
    // ---- 0x40 ----
    case 0x40: return FallBackUnprefixed(s);
    case 0x41: return FallBackUnprefixed(s);
    case 0x42: return FallBackUnprefixed(s);
    case 0x43: return FallBackUnprefixed(s);
    case 0x44: return IndexedLoad<0x44>(s);  // LD B,IXH
    case 0x45: return IndexedLoad<0x45>(s);  // LD B,IXL
    case 0x46: return IndexedLoad<0x46>(s);  // LD B,(IX+d)
    case 0x47: return FallBackUnprefixed(s);
    case 0x48: return FallBackUnprefixed(s);
    case 0x49: return FallBackUnprefixed(s);
    case 0x4A: return FallBackUnprefixed(s);
    case 0x4B: return FallBackUnprefixed(s);
    case 0x4C: return IndexedLoad<0x4C>(s);  // LD C,IXH
    case 0x4D: return IndexedLoad<0x4D>(s);  // LD C,IXL
    case 0x4E: return IndexedLoad<0x4E>(s);  // LD C,(IX+d)
    case 0x4F: return FallBackUnprefixed(s);
    // ---- 0x50 ----
    case 0x50: return FallBackUnprefixed(s);
    case 0x51: return FallBackUnprefixed(s);
    case 0x52: return FallBackUnprefixed(s);
    case 0x53: return FallBackUnprefixed(s);
    case 0x54: return IndexedLoad<0x54>(s);  // LD D,IXH
    case 0x55: return IndexedLoad<0x55>(s);  // LD D,IXL
    case 0x56: return IndexedLoad<0x56>(s);  // LD D,(IX+d)
    case 0x57: return FallBackUnprefixed(s);
    case 0x58: return FallBackUnprefixed(s);
    case 0x59: return FallBackUnprefixed(s);
    case 0x5A: return FallBackUnprefixed(s);
    case 0x5B: return FallBackUnprefixed(s);
    case 0x5C: return IndexedLoad<0x5C>(s);  // LD E,IXH
    case 0x5D: return IndexedLoad<0x5D>(s);  // LD E,IXL
    case 0x5E: return IndexedLoad<0x5E>(s);  // LD E,(IX+d)
    case 0x5F: return FallBackUnprefixed(s);
    // ---- 0x60 ----
    case 0x60: return IndexedLoad<0x60>(s);  // LD IXH,B
    case 0x61: return IndexedLoad<0x61>(s);  // LD IXH,C
    case 0x62: return IndexedLoad<0x62>(s);  // LD IXH,D
    case 0x63: return IndexedLoad<0x63>(s);  // LD IXH,E
    case 0x64: return IndexedLoad<0x64>(s);  // LD IXH,IXH
    case 0x65: return IndexedLoad<0x65>(s);  // LD IXH,IXL
    case 0x66: return IndexedLoad<0x66>(s);  // LD H,(IX+d)
    case 0x67: return IndexedLoad<0x67>(s);  // LD IXH,A
    case 0x68: return IndexedLoad<0x68>(s);  // LD IXL,B
    case 0x69: return IndexedLoad<0x69>(s);  // LD IXL,C
    case 0x6A: return IndexedLoad<0x6A>(s);  // LD IXL,D
    case 0x6B: return IndexedLoad<0x6B>(s);  // LD IXL,E
    case 0x6C: return IndexedLoad<0x6C>(s);  // LD IXL,IXH
    case 0x6D: return IndexedLoad<0x6D>(s);  // LD IXL,IXL
    case 0x6E: return IndexedLoad<0x6E>(s);  // LD L,(IX+d)
    case 0x6F:
      return IndexedLoad<0x6F>(s);  // LD IXL,A
    // ---- 0x70 ----
    case 0x70: return IndexedLoad<0x70>(s);  // LD (IX+d),B
    case 0x71: return IndexedLoad<0x71>(s);  // LD (IX+d),C
    case 0x72: return IndexedLoad<0x72>(s);  // LD (IX+d),D
    case 0x73: return IndexedLoad<0x73>(s);  // LD (IX+d),E
    case 0x74: return IndexedLoad<0x74>(s);  // LD (IX+d),H
    case 0x75: return IndexedLoad<0x75>(s);  // LD (IX+d),L
    case 0x76: return IndexedHalt(s);
    case 0x77: return IndexedLoad<0x77>(s);  // LD (IX+d),A
    case 0x78: return FallBackUnprefixed(s);
    case 0x79: return FallBackUnprefixed(s);
    case 0x7A: return FallBackUnprefixed(s);
    case 0x7B: return FallBackUnprefixed(s);
    case 0x7C: return IndexedLoad<0x7C>(s);  // LD A,IXH
    case 0x7D: return IndexedLoad<0x7D>(s);  // LD A,IXL
    case 0x7E: return IndexedLoad<0x7E>(s);  // LD A,(IX+d)
    case 0x7F: return FallBackUnprefixed(s);
    // ---- 0x80 ----
    case 0x80: return FallBackUnprefixed(s);
    case 0x81: return FallBackUnprefixed(s);
    case 0x82: return FallBackUnprefixed(s);
    case 0x83: return FallBackUnprefixed(s);
    case 0x84: return IndexedAlu<0x84>(s);  // ADD A,IXH
    case 0x85: return IndexedAlu<0x85>(s);  // ADD A,IXL
    case 0x86: return IndexedAlu<0x86>(s);  // ADD A,(IX+d)
    case 0x87: return FallBackUnprefixed(s);
    case 0x88: return FallBackUnprefixed(s);
    case 0x89: return FallBackUnprefixed(s);
    case 0x8A: return FallBackUnprefixed(s);
    case 0x8B: return FallBackUnprefixed(s);
    case 0x8C: return IndexedAlu<0x8C>(s);  // ADC A,IXH
    case 0x8D: return IndexedAlu<0x8D>(s);  // ADC A,IXL
    case 0x8E: return IndexedAlu<0x8E>(s);  // ADC A,(IX+d)
    case 0x8F: return FallBackUnprefixed(s);
    // ---- 0x90 ----
    case 0x90: return FallBackUnprefixed(s);
    case 0x91: return FallBackUnprefixed(s);
    case 0x92: return FallBackUnprefixed(s);
    case 0x93: return FallBackUnprefixed(s);
    case 0x94: return IndexedAlu<0x94>(s);  // SUB IXH
    case 0x95: return IndexedAlu<0x95>(s);  // SUB IXL
    case 0x96: return IndexedAlu<0x96>(s);  // SUB (IX+d)
    case 0x97: return FallBackUnprefixed(s);
    case 0x98: return FallBackUnprefixed(s);
    case 0x99: return FallBackUnprefixed(s);
    case 0x9A: return FallBackUnprefixed(s);
    case 0x9B: return FallBackUnprefixed(s);
    case 0x9C: return IndexedAlu<0x9C>(s);  // SBC A,IXH
    case 0x9D: return IndexedAlu<0x9D>(s);  // SBC A,IXL
    case 0x9E: return IndexedAlu<0x9E>(s);  // SBC A,(IX+d)
    case 0x9F: return FallBackUnprefixed(s);
    // ---- 0xA0 ----
    case 0xA0: return FallBackUnprefixed(s);
    case 0xA1: return FallBackUnprefixed(s);
    case 0xA2: return FallBackUnprefixed(s);
    case 0xA3: return FallBackUnprefixed(s);
    case 0xA4: return IndexedAlu<0xA4>(s);  // AND IXH
    case 0xA5: return IndexedAlu<0xA5>(s);  // AND IXL
    case 0xA6: return IndexedAlu<0xA6>(s);  // AND (IX+d)
    case 0xA7: return FallBackUnprefixed(s);
    case 0xA8: return FallBackUnprefixed(s);
    case 0xA9: return FallBackUnprefixed(s);
    case 0xAA: return FallBackUnprefixed(s);
    case 0xAB: return FallBackUnprefixed(s);
    case 0xAC: return IndexedAlu<0xAC>(s);  // XOR IXH
    case 0xAD: return IndexedAlu<0xAD>(s);  // XOR IXL
    case 0xAE: return IndexedAlu<0xAE>(s);  // XOR (IX+d)
    case 0xAF: return FallBackUnprefixed(s);
    // ---- 0xB0 ----
    case 0xB0: return FallBackUnprefixed(s);
    case 0xB1: return FallBackUnprefixed(s);
    case 0xB2: return FallBackUnprefixed(s);
    case 0xB3: return FallBackUnprefixed(s);
    case 0xB4: return IndexedAlu<0xB4>(s);  // OR IXH
    case 0xB5: return IndexedAlu<0xB5>(s);  // OR IXL
    case 0xB6: return IndexedAlu<0xB6>(s);  // OR (IX+d)
    case 0xB7: return FallBackUnprefixed(s);
    case 0xB8: return FallBackUnprefixed(s);
    case 0xB9: return FallBackUnprefixed(s);
    case 0xBA: return FallBackUnprefixed(s);
    case 0xBB: return FallBackUnprefixed(s);
    case 0xBC: return IndexedAlu<0xBC>(s);  // CP IXH
    case 0xBD: return IndexedAlu<0xBD>(s);  // CP IXL
    case 0xBE: return IndexedAlu<0xBE>(s);  // CP (IX+d)
    case 0xBF: return FallBackUnprefixed(s);
    // ---- 0xC0 ----
    case 0xC0 ... 0xCA: return FallBackUnprefixed(s);
    case 0xCB: return ExecuteIndexedCB(s);  // DD CB d op
    case 0xCC ... 0xCF: return FallBackUnprefixed(s);
    // ---- 0xD0 ----
    case 0xD0 ... 0xDF: return FallBackUnprefixed(s);
    // ---- 0xE0 ----
    case 0xE0: return FallBackUnprefixed(s);
    case 0xE1: IndexReg = PopWord(); return 14;  // POP IX
    case 0xE2: return FallBackUnprefixed(s);
    case 0xE3: {  // EX (SP),IX
      const uint16_t t = IndexReg;
      IndexReg = ReadWord(RegSP);
      WriteWord(RegSP, t);
      if constexpr (kHardware) MemPtr = IndexReg;
      return 23;
    }
    case 0xE4: return FallBackUnprefixed(s);
    case 0xE5: PushWord(IndexReg); return 15;  // PUSH IX
    case 0xE6 ... 0xE8: return FallBackUnprefixed(s);
    case 0xE9: s.pc = IndexReg; return 8;  // JP (IX)
    case 0xEA ... 0xEF: return FallBackUnprefixed(s);
    // ---- 0xF0 ----
    case 0xF0 ... 0xF8: return FallBackUnprefixed(s);
    case 0xF9: RegSP = IndexReg; return 10;  // LD SP,IX
    case 0xFA ... 0xFF: return FallBackUnprefixed(s);
  }
  __builtin_unreachable();
}

// DD CB d op on the byte at IX+d: the displacement comes before the final opcode, which is
// read as data (R does not count it). BIT reads only (20 cycles); the rest write the result
// back to memory (23 cycles). A register code other than 6 names a register that also
// receives the result (H and L the real ones): on the silicon always, in the specified CPU
// only for some of the forms, the rest being reported and changing nothing.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::IndexedCbOperation(Slice& s, uint16_t address) {
  constexpr int reg = SrcField(op);
  constexpr uint8_t mask = static_cast<uint8_t>(1 << DstField(op));
  if constexpr (op >= 0x40 && op < 0x80) {
    // BIT n, whatever the register code. Y and X: on the silicon from the address's high byte.
    const uint8_t v = ReadByte(address);
    TestBit(mask, v, kHardware ? static_cast<uint8_t>(address >> 8) : v);
    return 20;
  } else {
    constexpr bool specified =
        reg == kMemoryOperand || op < 0x38 || op == 0x3F || op == 0xAC || op == 0xAF || op == 0xFF;
    if constexpr (!kHardware && !specified) {
      Leave(s);
      ReportInvalidIndexedCB(op, address);
      Reenter(s);
    } else {
      const uint8_t v = ReadByte(address);
      uint8_t r = 0;
      if constexpr (op < 0x40) {
        r = RotateShift(DstField(op), v);
      } else if constexpr (op < 0xC0) {
        r = ResetBit(mask, v);
      } else {
        r = SetBit(mask, v);
      }
      // Register first, then memory: the order the copy forms write in.
      if constexpr (reg != kMemoryOperand) SetReg8(reg, r);
      WriteByte(address, r);
    }
    return 23;
  }
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteIndexedCB(Slice& s) {
  const uint16_t address = IndexedAddress(s);
  switch (FetchByte(s)) {
    // ---- 0x00 ----
    case 0x00: return IndexedCbOperation<0x00>(s, address);  // RLC (IX+d), copy to B
    case 0x01: return IndexedCbOperation<0x01>(s, address);  // RLC (IX+d), copy to C
    case 0x02: return IndexedCbOperation<0x02>(s, address);  // RLC (IX+d), copy to D
    case 0x03: return IndexedCbOperation<0x03>(s, address);  // RLC (IX+d), copy to E
    case 0x04: return IndexedCbOperation<0x04>(s, address);  // RLC (IX+d), copy to H
    case 0x05: return IndexedCbOperation<0x05>(s, address);  // RLC (IX+d), copy to L
    case 0x06: return IndexedCbOperation<0x06>(s, address);  // RLC (IX+d)
    case 0x07: return IndexedCbOperation<0x07>(s, address);  // RLC (IX+d), copy to A
    case 0x08: return IndexedCbOperation<0x08>(s, address);  // RRC (IX+d), copy to B
    case 0x09: return IndexedCbOperation<0x09>(s, address);  // RRC (IX+d), copy to C
    case 0x0A: return IndexedCbOperation<0x0A>(s, address);  // RRC (IX+d), copy to D
    case 0x0B: return IndexedCbOperation<0x0B>(s, address);  // RRC (IX+d), copy to E
    case 0x0C: return IndexedCbOperation<0x0C>(s, address);  // RRC (IX+d), copy to H
    case 0x0D: return IndexedCbOperation<0x0D>(s, address);  // RRC (IX+d), copy to L
    case 0x0E: return IndexedCbOperation<0x0E>(s, address);  // RRC (IX+d)
    case 0x0F:
      return IndexedCbOperation<0x0F>(s, address);  // RRC (IX+d), copy to A
    // ---- 0x10 ----
    case 0x10: return IndexedCbOperation<0x10>(s, address);  // RL (IX+d), copy to B
    case 0x11: return IndexedCbOperation<0x11>(s, address);  // RL (IX+d), copy to C
    case 0x12: return IndexedCbOperation<0x12>(s, address);  // RL (IX+d), copy to D
    case 0x13: return IndexedCbOperation<0x13>(s, address);  // RL (IX+d), copy to E
    case 0x14: return IndexedCbOperation<0x14>(s, address);  // RL (IX+d), copy to H
    case 0x15: return IndexedCbOperation<0x15>(s, address);  // RL (IX+d), copy to L
    case 0x16: return IndexedCbOperation<0x16>(s, address);  // RL (IX+d)
    case 0x17: return IndexedCbOperation<0x17>(s, address);  // RL (IX+d), copy to A
    case 0x18: return IndexedCbOperation<0x18>(s, address);  // RR (IX+d), copy to B
    case 0x19: return IndexedCbOperation<0x19>(s, address);  // RR (IX+d), copy to C
    case 0x1A: return IndexedCbOperation<0x1A>(s, address);  // RR (IX+d), copy to D
    case 0x1B: return IndexedCbOperation<0x1B>(s, address);  // RR (IX+d), copy to E
    case 0x1C: return IndexedCbOperation<0x1C>(s, address);  // RR (IX+d), copy to H
    case 0x1D: return IndexedCbOperation<0x1D>(s, address);  // RR (IX+d), copy to L
    case 0x1E: return IndexedCbOperation<0x1E>(s, address);  // RR (IX+d)
    case 0x1F:
      return IndexedCbOperation<0x1F>(s, address);  // RR (IX+d), copy to A
    // ---- 0x20 ----
    case 0x20: return IndexedCbOperation<0x20>(s, address);  // SLA (IX+d), copy to B
    case 0x21: return IndexedCbOperation<0x21>(s, address);  // SLA (IX+d), copy to C
    case 0x22: return IndexedCbOperation<0x22>(s, address);  // SLA (IX+d), copy to D
    case 0x23: return IndexedCbOperation<0x23>(s, address);  // SLA (IX+d), copy to E
    case 0x24: return IndexedCbOperation<0x24>(s, address);  // SLA (IX+d), copy to H
    case 0x25: return IndexedCbOperation<0x25>(s, address);  // SLA (IX+d), copy to L
    case 0x26: return IndexedCbOperation<0x26>(s, address);  // SLA (IX+d)
    case 0x27: return IndexedCbOperation<0x27>(s, address);  // SLA (IX+d), copy to A
    case 0x28: return IndexedCbOperation<0x28>(s, address);  // SRA (IX+d), copy to B
    case 0x29: return IndexedCbOperation<0x29>(s, address);  // SRA (IX+d), copy to C
    case 0x2A: return IndexedCbOperation<0x2A>(s, address);  // SRA (IX+d), copy to D
    case 0x2B: return IndexedCbOperation<0x2B>(s, address);  // SRA (IX+d), copy to E
    case 0x2C: return IndexedCbOperation<0x2C>(s, address);  // SRA (IX+d), copy to H
    case 0x2D: return IndexedCbOperation<0x2D>(s, address);  // SRA (IX+d), copy to L
    case 0x2E: return IndexedCbOperation<0x2E>(s, address);  // SRA (IX+d)
    case 0x2F:
      return IndexedCbOperation<0x2F>(s, address);  // SRA (IX+d), copy to A
    // ---- 0x30 ----
    case 0x30: return IndexedCbOperation<0x30>(s, address);  // SLL (IX+d), copy to B
    case 0x31: return IndexedCbOperation<0x31>(s, address);  // SLL (IX+d), copy to C
    case 0x32: return IndexedCbOperation<0x32>(s, address);  // SLL (IX+d), copy to D
    case 0x33: return IndexedCbOperation<0x33>(s, address);  // SLL (IX+d), copy to E
    case 0x34: return IndexedCbOperation<0x34>(s, address);  // SLL (IX+d), copy to H
    case 0x35: return IndexedCbOperation<0x35>(s, address);  // SLL (IX+d), copy to L
    case 0x36: return IndexedCbOperation<0x36>(s, address);  // SLL (IX+d)
    case 0x37: return IndexedCbOperation<0x37>(s, address);  // SLL (IX+d), copy to A
    case 0x38: return IndexedCbOperation<0x38>(s, address);  // SRL (IX+d), copy to B
    case 0x39: return IndexedCbOperation<0x39>(s, address);  // SRL (IX+d), copy to C
    case 0x3A: return IndexedCbOperation<0x3A>(s, address);  // SRL (IX+d), copy to D
    case 0x3B: return IndexedCbOperation<0x3B>(s, address);  // SRL (IX+d), copy to E
    case 0x3C: return IndexedCbOperation<0x3C>(s, address);  // SRL (IX+d), copy to H
    case 0x3D: return IndexedCbOperation<0x3D>(s, address);  // SRL (IX+d), copy to L
    case 0x3E: return IndexedCbOperation<0x3E>(s, address);  // SRL (IX+d)
    case 0x3F:
      return IndexedCbOperation<0x3F>(s, address);  // SRL (IX+d), copy to A
    // ---- 0x40 ----
    case 0x40: return IndexedCbOperation<0x40>(s, address);  // BIT 0,(IX+d)
    case 0x41: return IndexedCbOperation<0x41>(s, address);  // BIT 0,(IX+d)
    case 0x42: return IndexedCbOperation<0x42>(s, address);  // BIT 0,(IX+d)
    case 0x43: return IndexedCbOperation<0x43>(s, address);  // BIT 0,(IX+d)
    case 0x44: return IndexedCbOperation<0x44>(s, address);  // BIT 0,(IX+d)
    case 0x45: return IndexedCbOperation<0x45>(s, address);  // BIT 0,(IX+d)
    case 0x46: return IndexedCbOperation<0x46>(s, address);  // BIT 0,(IX+d)
    case 0x47: return IndexedCbOperation<0x47>(s, address);  // BIT 0,(IX+d)
    case 0x48: return IndexedCbOperation<0x48>(s, address);  // BIT 1,(IX+d)
    case 0x49: return IndexedCbOperation<0x49>(s, address);  // BIT 1,(IX+d)
    case 0x4A: return IndexedCbOperation<0x4A>(s, address);  // BIT 1,(IX+d)
    case 0x4B: return IndexedCbOperation<0x4B>(s, address);  // BIT 1,(IX+d)
    case 0x4C: return IndexedCbOperation<0x4C>(s, address);  // BIT 1,(IX+d)
    case 0x4D: return IndexedCbOperation<0x4D>(s, address);  // BIT 1,(IX+d)
    case 0x4E: return IndexedCbOperation<0x4E>(s, address);  // BIT 1,(IX+d)
    case 0x4F:
      return IndexedCbOperation<0x4F>(s, address);  // BIT 1,(IX+d)
    // ---- 0x50 ----
    case 0x50: return IndexedCbOperation<0x50>(s, address);  // BIT 2,(IX+d)
    case 0x51: return IndexedCbOperation<0x51>(s, address);  // BIT 2,(IX+d)
    case 0x52: return IndexedCbOperation<0x52>(s, address);  // BIT 2,(IX+d)
    case 0x53: return IndexedCbOperation<0x53>(s, address);  // BIT 2,(IX+d)
    case 0x54: return IndexedCbOperation<0x54>(s, address);  // BIT 2,(IX+d)
    case 0x55: return IndexedCbOperation<0x55>(s, address);  // BIT 2,(IX+d)
    case 0x56: return IndexedCbOperation<0x56>(s, address);  // BIT 2,(IX+d)
    case 0x57: return IndexedCbOperation<0x57>(s, address);  // BIT 2,(IX+d)
    case 0x58: return IndexedCbOperation<0x58>(s, address);  // BIT 3,(IX+d)
    case 0x59: return IndexedCbOperation<0x59>(s, address);  // BIT 3,(IX+d)
    case 0x5A: return IndexedCbOperation<0x5A>(s, address);  // BIT 3,(IX+d)
    case 0x5B: return IndexedCbOperation<0x5B>(s, address);  // BIT 3,(IX+d)
    case 0x5C: return IndexedCbOperation<0x5C>(s, address);  // BIT 3,(IX+d)
    case 0x5D: return IndexedCbOperation<0x5D>(s, address);  // BIT 3,(IX+d)
    case 0x5E: return IndexedCbOperation<0x5E>(s, address);  // BIT 3,(IX+d)
    case 0x5F:
      return IndexedCbOperation<0x5F>(s, address);  // BIT 3,(IX+d)
    // ---- 0x60 ----
    case 0x60: return IndexedCbOperation<0x60>(s, address);  // BIT 4,(IX+d)
    case 0x61: return IndexedCbOperation<0x61>(s, address);  // BIT 4,(IX+d)
    case 0x62: return IndexedCbOperation<0x62>(s, address);  // BIT 4,(IX+d)
    case 0x63: return IndexedCbOperation<0x63>(s, address);  // BIT 4,(IX+d)
    case 0x64: return IndexedCbOperation<0x64>(s, address);  // BIT 4,(IX+d)
    case 0x65: return IndexedCbOperation<0x65>(s, address);  // BIT 4,(IX+d)
    case 0x66: return IndexedCbOperation<0x66>(s, address);  // BIT 4,(IX+d)
    case 0x67: return IndexedCbOperation<0x67>(s, address);  // BIT 4,(IX+d)
    case 0x68: return IndexedCbOperation<0x68>(s, address);  // BIT 5,(IX+d)
    case 0x69: return IndexedCbOperation<0x69>(s, address);  // BIT 5,(IX+d)
    case 0x6A: return IndexedCbOperation<0x6A>(s, address);  // BIT 5,(IX+d)
    case 0x6B: return IndexedCbOperation<0x6B>(s, address);  // BIT 5,(IX+d)
    case 0x6C: return IndexedCbOperation<0x6C>(s, address);  // BIT 5,(IX+d)
    case 0x6D: return IndexedCbOperation<0x6D>(s, address);  // BIT 5,(IX+d)
    case 0x6E: return IndexedCbOperation<0x6E>(s, address);  // BIT 5,(IX+d)
    case 0x6F:
      return IndexedCbOperation<0x6F>(s, address);  // BIT 5,(IX+d)
    // ---- 0x70 ----
    case 0x70: return IndexedCbOperation<0x70>(s, address);  // BIT 6,(IX+d)
    case 0x71: return IndexedCbOperation<0x71>(s, address);  // BIT 6,(IX+d)
    case 0x72: return IndexedCbOperation<0x72>(s, address);  // BIT 6,(IX+d)
    case 0x73: return IndexedCbOperation<0x73>(s, address);  // BIT 6,(IX+d)
    case 0x74: return IndexedCbOperation<0x74>(s, address);  // BIT 6,(IX+d)
    case 0x75: return IndexedCbOperation<0x75>(s, address);  // BIT 6,(IX+d)
    case 0x76: return IndexedCbOperation<0x76>(s, address);  // BIT 6,(IX+d)
    case 0x77: return IndexedCbOperation<0x77>(s, address);  // BIT 6,(IX+d)
    case 0x78: return IndexedCbOperation<0x78>(s, address);  // BIT 7,(IX+d)
    case 0x79: return IndexedCbOperation<0x79>(s, address);  // BIT 7,(IX+d)
    case 0x7A: return IndexedCbOperation<0x7A>(s, address);  // BIT 7,(IX+d)
    case 0x7B: return IndexedCbOperation<0x7B>(s, address);  // BIT 7,(IX+d)
    case 0x7C: return IndexedCbOperation<0x7C>(s, address);  // BIT 7,(IX+d)
    case 0x7D: return IndexedCbOperation<0x7D>(s, address);  // BIT 7,(IX+d)
    case 0x7E: return IndexedCbOperation<0x7E>(s, address);  // BIT 7,(IX+d)
    case 0x7F:
      return IndexedCbOperation<0x7F>(s, address);  // BIT 7,(IX+d)
    // ---- 0x80 ----
    case 0x80: return IndexedCbOperation<0x80>(s, address);  // RES 0,(IX+d), copy to B
    case 0x81: return IndexedCbOperation<0x81>(s, address);  // RES 0,(IX+d), copy to C
    case 0x82: return IndexedCbOperation<0x82>(s, address);  // RES 0,(IX+d), copy to D
    case 0x83: return IndexedCbOperation<0x83>(s, address);  // RES 0,(IX+d), copy to E
    case 0x84: return IndexedCbOperation<0x84>(s, address);  // RES 0,(IX+d), copy to H
    case 0x85: return IndexedCbOperation<0x85>(s, address);  // RES 0,(IX+d), copy to L
    case 0x86: return IndexedCbOperation<0x86>(s, address);  // RES 0,(IX+d)
    case 0x87: return IndexedCbOperation<0x87>(s, address);  // RES 0,(IX+d), copy to A
    case 0x88: return IndexedCbOperation<0x88>(s, address);  // RES 1,(IX+d), copy to B
    case 0x89: return IndexedCbOperation<0x89>(s, address);  // RES 1,(IX+d), copy to C
    case 0x8A: return IndexedCbOperation<0x8A>(s, address);  // RES 1,(IX+d), copy to D
    case 0x8B: return IndexedCbOperation<0x8B>(s, address);  // RES 1,(IX+d), copy to E
    case 0x8C: return IndexedCbOperation<0x8C>(s, address);  // RES 1,(IX+d), copy to H
    case 0x8D: return IndexedCbOperation<0x8D>(s, address);  // RES 1,(IX+d), copy to L
    case 0x8E: return IndexedCbOperation<0x8E>(s, address);  // RES 1,(IX+d)
    case 0x8F:
      return IndexedCbOperation<0x8F>(s, address);  // RES 1,(IX+d), copy to A
    // ---- 0x90 ----
    case 0x90: return IndexedCbOperation<0x90>(s, address);  // RES 2,(IX+d), copy to B
    case 0x91: return IndexedCbOperation<0x91>(s, address);  // RES 2,(IX+d), copy to C
    case 0x92: return IndexedCbOperation<0x92>(s, address);  // RES 2,(IX+d), copy to D
    case 0x93: return IndexedCbOperation<0x93>(s, address);  // RES 2,(IX+d), copy to E
    case 0x94: return IndexedCbOperation<0x94>(s, address);  // RES 2,(IX+d), copy to H
    case 0x95: return IndexedCbOperation<0x95>(s, address);  // RES 2,(IX+d), copy to L
    case 0x96: return IndexedCbOperation<0x96>(s, address);  // RES 2,(IX+d)
    case 0x97: return IndexedCbOperation<0x97>(s, address);  // RES 2,(IX+d), copy to A
    case 0x98: return IndexedCbOperation<0x98>(s, address);  // RES 3,(IX+d), copy to B
    case 0x99: return IndexedCbOperation<0x99>(s, address);  // RES 3,(IX+d), copy to C
    case 0x9A: return IndexedCbOperation<0x9A>(s, address);  // RES 3,(IX+d), copy to D
    case 0x9B: return IndexedCbOperation<0x9B>(s, address);  // RES 3,(IX+d), copy to E
    case 0x9C: return IndexedCbOperation<0x9C>(s, address);  // RES 3,(IX+d), copy to H
    case 0x9D: return IndexedCbOperation<0x9D>(s, address);  // RES 3,(IX+d), copy to L
    case 0x9E: return IndexedCbOperation<0x9E>(s, address);  // RES 3,(IX+d)
    case 0x9F:
      return IndexedCbOperation<0x9F>(s, address);  // RES 3,(IX+d), copy to A
    // ---- 0xA0 ----
    case 0xA0: return IndexedCbOperation<0xA0>(s, address);  // RES 4,(IX+d), copy to B
    case 0xA1: return IndexedCbOperation<0xA1>(s, address);  // RES 4,(IX+d), copy to C
    case 0xA2: return IndexedCbOperation<0xA2>(s, address);  // RES 4,(IX+d), copy to D
    case 0xA3: return IndexedCbOperation<0xA3>(s, address);  // RES 4,(IX+d), copy to E
    case 0xA4: return IndexedCbOperation<0xA4>(s, address);  // RES 4,(IX+d), copy to H
    case 0xA5: return IndexedCbOperation<0xA5>(s, address);  // RES 4,(IX+d), copy to L
    case 0xA6: return IndexedCbOperation<0xA6>(s, address);  // RES 4,(IX+d)
    case 0xA7: return IndexedCbOperation<0xA7>(s, address);  // RES 4,(IX+d), copy to A
    case 0xA8: return IndexedCbOperation<0xA8>(s, address);  // RES 5,(IX+d), copy to B
    case 0xA9: return IndexedCbOperation<0xA9>(s, address);  // RES 5,(IX+d), copy to C
    case 0xAA: return IndexedCbOperation<0xAA>(s, address);  // RES 5,(IX+d), copy to D
    case 0xAB: return IndexedCbOperation<0xAB>(s, address);  // RES 5,(IX+d), copy to E
    case 0xAC: return IndexedCbOperation<0xAC>(s, address);  // RES 5,(IX+d), copy to H
    case 0xAD: return IndexedCbOperation<0xAD>(s, address);  // RES 5,(IX+d), copy to L
    case 0xAE: return IndexedCbOperation<0xAE>(s, address);  // RES 5,(IX+d)
    case 0xAF:
      return IndexedCbOperation<0xAF>(s, address);  // RES 5,(IX+d), copy to A
    // ---- 0xB0 ----
    case 0xB0: return IndexedCbOperation<0xB0>(s, address);  // RES 6,(IX+d), copy to B
    case 0xB1: return IndexedCbOperation<0xB1>(s, address);  // RES 6,(IX+d), copy to C
    case 0xB2: return IndexedCbOperation<0xB2>(s, address);  // RES 6,(IX+d), copy to D
    case 0xB3: return IndexedCbOperation<0xB3>(s, address);  // RES 6,(IX+d), copy to E
    case 0xB4: return IndexedCbOperation<0xB4>(s, address);  // RES 6,(IX+d), copy to H
    case 0xB5: return IndexedCbOperation<0xB5>(s, address);  // RES 6,(IX+d), copy to L
    case 0xB6: return IndexedCbOperation<0xB6>(s, address);  // RES 6,(IX+d)
    case 0xB7: return IndexedCbOperation<0xB7>(s, address);  // RES 6,(IX+d), copy to A
    case 0xB8: return IndexedCbOperation<0xB8>(s, address);  // RES 7,(IX+d), copy to B
    case 0xB9: return IndexedCbOperation<0xB9>(s, address);  // RES 7,(IX+d), copy to C
    case 0xBA: return IndexedCbOperation<0xBA>(s, address);  // RES 7,(IX+d), copy to D
    case 0xBB: return IndexedCbOperation<0xBB>(s, address);  // RES 7,(IX+d), copy to E
    case 0xBC: return IndexedCbOperation<0xBC>(s, address);  // RES 7,(IX+d), copy to H
    case 0xBD: return IndexedCbOperation<0xBD>(s, address);  // RES 7,(IX+d), copy to L
    case 0xBE: return IndexedCbOperation<0xBE>(s, address);  // RES 7,(IX+d)
    case 0xBF:
      return IndexedCbOperation<0xBF>(s, address);  // RES 7,(IX+d), copy to A
    // ---- 0xC0 ----
    case 0xC0: return IndexedCbOperation<0xC0>(s, address);  // SET 0,(IX+d), copy to B
    case 0xC1: return IndexedCbOperation<0xC1>(s, address);  // SET 0,(IX+d), copy to C
    case 0xC2: return IndexedCbOperation<0xC2>(s, address);  // SET 0,(IX+d), copy to D
    case 0xC3: return IndexedCbOperation<0xC3>(s, address);  // SET 0,(IX+d), copy to E
    case 0xC4: return IndexedCbOperation<0xC4>(s, address);  // SET 0,(IX+d), copy to H
    case 0xC5: return IndexedCbOperation<0xC5>(s, address);  // SET 0,(IX+d), copy to L
    case 0xC6: return IndexedCbOperation<0xC6>(s, address);  // SET 0,(IX+d)
    case 0xC7: return IndexedCbOperation<0xC7>(s, address);  // SET 0,(IX+d), copy to A
    case 0xC8: return IndexedCbOperation<0xC8>(s, address);  // SET 1,(IX+d), copy to B
    case 0xC9: return IndexedCbOperation<0xC9>(s, address);  // SET 1,(IX+d), copy to C
    case 0xCA: return IndexedCbOperation<0xCA>(s, address);  // SET 1,(IX+d), copy to D
    case 0xCB: return IndexedCbOperation<0xCB>(s, address);  // SET 1,(IX+d), copy to E
    case 0xCC: return IndexedCbOperation<0xCC>(s, address);  // SET 1,(IX+d), copy to H
    case 0xCD: return IndexedCbOperation<0xCD>(s, address);  // SET 1,(IX+d), copy to L
    case 0xCE: return IndexedCbOperation<0xCE>(s, address);  // SET 1,(IX+d)
    case 0xCF:
      return IndexedCbOperation<0xCF>(s, address);  // SET 1,(IX+d), copy to A
    // ---- 0xD0 ----
    case 0xD0: return IndexedCbOperation<0xD0>(s, address);  // SET 2,(IX+d), copy to B
    case 0xD1: return IndexedCbOperation<0xD1>(s, address);  // SET 2,(IX+d), copy to C
    case 0xD2: return IndexedCbOperation<0xD2>(s, address);  // SET 2,(IX+d), copy to D
    case 0xD3: return IndexedCbOperation<0xD3>(s, address);  // SET 2,(IX+d), copy to E
    case 0xD4: return IndexedCbOperation<0xD4>(s, address);  // SET 2,(IX+d), copy to H
    case 0xD5: return IndexedCbOperation<0xD5>(s, address);  // SET 2,(IX+d), copy to L
    case 0xD6: return IndexedCbOperation<0xD6>(s, address);  // SET 2,(IX+d)
    case 0xD7: return IndexedCbOperation<0xD7>(s, address);  // SET 2,(IX+d), copy to A
    case 0xD8: return IndexedCbOperation<0xD8>(s, address);  // SET 3,(IX+d), copy to B
    case 0xD9: return IndexedCbOperation<0xD9>(s, address);  // SET 3,(IX+d), copy to C
    case 0xDA: return IndexedCbOperation<0xDA>(s, address);  // SET 3,(IX+d), copy to D
    case 0xDB: return IndexedCbOperation<0xDB>(s, address);  // SET 3,(IX+d), copy to E
    case 0xDC: return IndexedCbOperation<0xDC>(s, address);  // SET 3,(IX+d), copy to H
    case 0xDD: return IndexedCbOperation<0xDD>(s, address);  // SET 3,(IX+d), copy to L
    case 0xDE: return IndexedCbOperation<0xDE>(s, address);  // SET 3,(IX+d)
    case 0xDF:
      return IndexedCbOperation<0xDF>(s, address);  // SET 3,(IX+d), copy to A
    // ---- 0xE0 ----
    case 0xE0: return IndexedCbOperation<0xE0>(s, address);  // SET 4,(IX+d), copy to B
    case 0xE1: return IndexedCbOperation<0xE1>(s, address);  // SET 4,(IX+d), copy to C
    case 0xE2: return IndexedCbOperation<0xE2>(s, address);  // SET 4,(IX+d), copy to D
    case 0xE3: return IndexedCbOperation<0xE3>(s, address);  // SET 4,(IX+d), copy to E
    case 0xE4: return IndexedCbOperation<0xE4>(s, address);  // SET 4,(IX+d), copy to H
    case 0xE5: return IndexedCbOperation<0xE5>(s, address);  // SET 4,(IX+d), copy to L
    case 0xE6: return IndexedCbOperation<0xE6>(s, address);  // SET 4,(IX+d)
    case 0xE7: return IndexedCbOperation<0xE7>(s, address);  // SET 4,(IX+d), copy to A
    case 0xE8: return IndexedCbOperation<0xE8>(s, address);  // SET 5,(IX+d), copy to B
    case 0xE9: return IndexedCbOperation<0xE9>(s, address);  // SET 5,(IX+d), copy to C
    case 0xEA: return IndexedCbOperation<0xEA>(s, address);  // SET 5,(IX+d), copy to D
    case 0xEB: return IndexedCbOperation<0xEB>(s, address);  // SET 5,(IX+d), copy to E
    case 0xEC: return IndexedCbOperation<0xEC>(s, address);  // SET 5,(IX+d), copy to H
    case 0xED: return IndexedCbOperation<0xED>(s, address);  // SET 5,(IX+d), copy to L
    case 0xEE: return IndexedCbOperation<0xEE>(s, address);  // SET 5,(IX+d)
    case 0xEF:
      return IndexedCbOperation<0xEF>(s, address);  // SET 5,(IX+d), copy to A
    // ---- 0xF0 ----
    case 0xF0: return IndexedCbOperation<0xF0>(s, address);  // SET 6,(IX+d), copy to B
    case 0xF1: return IndexedCbOperation<0xF1>(s, address);  // SET 6,(IX+d), copy to C
    case 0xF2: return IndexedCbOperation<0xF2>(s, address);  // SET 6,(IX+d), copy to D
    case 0xF3: return IndexedCbOperation<0xF3>(s, address);  // SET 6,(IX+d), copy to E
    case 0xF4: return IndexedCbOperation<0xF4>(s, address);  // SET 6,(IX+d), copy to H
    case 0xF5: return IndexedCbOperation<0xF5>(s, address);  // SET 6,(IX+d), copy to L
    case 0xF6: return IndexedCbOperation<0xF6>(s, address);  // SET 6,(IX+d)
    case 0xF7: return IndexedCbOperation<0xF7>(s, address);  // SET 6,(IX+d), copy to A
    case 0xF8: return IndexedCbOperation<0xF8>(s, address);  // SET 7,(IX+d), copy to B
    case 0xF9: return IndexedCbOperation<0xF9>(s, address);  // SET 7,(IX+d), copy to C
    case 0xFA: return IndexedCbOperation<0xFA>(s, address);  // SET 7,(IX+d), copy to D
    case 0xFB: return IndexedCbOperation<0xFB>(s, address);  // SET 7,(IX+d), copy to E
    case 0xFC: return IndexedCbOperation<0xFC>(s, address);  // SET 7,(IX+d), copy to H
    case 0xFD: return IndexedCbOperation<0xFD>(s, address);  // SET 7,(IX+d), copy to L
    case 0xFE: return IndexedCbOperation<0xFE>(s, address);  // SET 7,(IX+d)
    case 0xFF: return IndexedCbOperation<0xFF>(s, address);  // SET 7,(IX+d), copy to A
  }
  __builtin_unreachable();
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
