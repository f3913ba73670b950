// The unprefixed opcodes 0x00-0xFF of the Z80 (included by cpu.h).
//
// What it models: loads, 8- and 16-bit arithmetic, the accumulator rotates, relative and
// absolute jumps, calls, returns, restarts, the stack, the two port instructions, the
// exchanges, DI/EI, HALT, and the hand-over to the four prefix groups. Each case returns the
// cycles of its instruction; a prefix case returns what its group returns.
//
// Entry point: Execute(slice, op), with PC just past the opcode byte; Step() and RunLine()
// fetch and call it.
//
//   cpu.RegPC = 0x100;
//   int cycles = cpu.Step();          // executes the instruction at 0x100
//
// No unprefixed instruction changes R in the specified CPU; the prefix groups count it
// themselves. The silicon counts every opcode fetch (FetchOpcode).
#pragma once

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::LoadRegReg() {
  // LD H,(HL) and LD L,(HL) read the byte before they replace half of the address.
  constexpr int dst = DstField(op);
  constexpr int src = SrcField(op);
  SetReg8(dst, GetReg8(src));
  return (dst == kMemoryOperand || src == kMemoryOperand) ? 7 : 4;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::AluReg() {
  // With A as its own operand the value is read before the operation (SUB A gives 0).
  constexpr int src = SrcField(op);
  Alu(DstField(op), GetReg8(src));
  return src == kMemoryOperand ? 7 : 4;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::IncReg() {
  constexpr int code = DstField(op);
  SetReg8(code, Inc8(GetReg8(code)));
  return code == kMemoryOperand ? 11 : 4;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::DecReg() {
  constexpr int code = DstField(op);
  SetReg8(code, Dec8(GetReg8(code)));
  return code == kMemoryOperand ? 11 : 4;
}

// LD r,n; LD (HL),n fetches n before it writes.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::LoadRegImmediate(Slice& s) {
  constexpr int code = DstField(op);
  SetReg8(code, FetchByte(s));
  return code == kMemoryOperand ? 10 : 7;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::AddHL() {
  if constexpr (kHardware) MemPtr = Increment16(RegHL);
  RegHL = Add16(RegHL, GetPair(PairField(op)));
  return 11;
}

// LD (BC),A and LD (DE),A; MEMPTR on the silicon: A in the high byte, the address + 1 low.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::StoreAIndirect(uint16_t address) {
  if constexpr (kHardware) MemPtr = static_cast<uint16_t>(RegA << 8 | ((address + 1) & 0xFF));
  WriteByte(address, RegA);
  return 7;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::LoadAIndirect(uint16_t address) {
  if constexpr (kHardware) MemPtr = Increment16(address);
  RegA = ReadByte(address);
  return 7;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::JumpRelative(Slice& s) {
  // Counted from the byte after the displacement, the sum masked to 16 bits.
  const int8_t e = static_cast<int8_t>(FetchByte(s));
  s.pc = (s.pc + static_cast<uint32_t>(e)) & 0xFFFF;
  if constexpr (kHardware) MemPtr = static_cast<uint16_t>(s.pc);
}

// JR NZ, JR Z, JR NC, JR C. Not taken, the displacement is stepped over without being read.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::JumpRelativeIf(Slice& s) {
  if (Condition(DstField(op) - 4)) {
    JumpRelative(s);
    return 12;
  }
  s.pc = Increment16(s.pc);
  return 7;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::RetIf(Slice& s) {
  if (!Condition(DstField(op))) return 5;
  s.pc = Return();
  return 11;
}

// JP cc,nn. Not taken, the specified CPU steps over the operand unread and unmasked; the
// silicon reads it all the same, into MEMPTR.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::JumpIf(Slice& s) {
  if constexpr (kHardware) {
    const uint16_t nn = FetchWord(s);
    MemPtr = nn;
    if (Condition(DstField(op))) s.pc = nn;
  } else {
    if (Condition(DstField(op))) {
      s.pc = ReadWord(s.pc);
    } else {
      s.pc += 2;
    }
  }
  return 10;
}

// CALL nn: the return address is pushed before the operand is read.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Call(Slice& s) {
  PushWord(static_cast<uint16_t>(s.pc + 2));
  s.pc = ReadWord(PcAddress(s.pc));
  if constexpr (kHardware) MemPtr = static_cast<uint16_t>(s.pc);
}

// CALL cc,nn; not taken as JP cc,nn.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::CallIf(Slice& s) {
  if (Condition(DstField(op))) {
    Call(s);
    return 17;
  }
  if constexpr (kHardware) {
    MemPtr = FetchWord(s);
  } else {
    s.pc += 2;
  }
  return 10;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::Restart(Slice& s) {
  PushWord(static_cast<uint16_t>(s.pc));
  s.pc = op & 0x38;
  if constexpr (kHardware) MemPtr = op & 0x38;
  return 11;
}

template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::AluImmediate(Slice& s) {
  Alu(DstField(op), FetchByte(s));
  return 7;
}

// HALT parks PC on itself until an interrupt is accepted (or, in the specified CPU, merely
// requested); the run loop executes it again meanwhile.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::Halt(Slice& s) {
  Halted = true;
  s.pc -= 1;
  if constexpr (kHardware) s.pc &= 0xFFFF;
  return 4;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteWithIndex(Slice& s, uint16_t& index) {
  // The copy goes back also when the instruction did not touch it.
  IndexReg = index;
  const int cycles = ExecuteIndexed(s);
  index = IndexReg;
  return cycles;
}

template <class Bus, class Profile>
template <uint8_t op, typename Cpu<Bus, Profile>::QLatch latch>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteOp(Slice& s) {
  // The Q latch as the previous instruction left it; this one leaves 0 unless it computes
  // flags (SetFlags).
  [[maybe_unused]] uint8_t q = 0;
  if constexpr (kHardware) {
    if constexpr (latch != QLatch::kAfterNoFlags) q = Q;
    if constexpr (latch == QLatch::kStored || !LeavesLatchUnwritten(op)) Q = 0;
  }
  switch (op) {
    // ---- 0x00 ----
    case 0x00:  // NOP
      // Past 0xFFFF every byte reads 0 in the specified CPU, so this is the only instruction a
      // program that ran off the end executes there: fold PC back into 0x10000-0x1FFFF, low
      // 16 bits kept.
      if constexpr (!kHardware) {
        if (s.pc > 0x1FFFF) [[unlikely]]
          s.pc -= 0x10000;
      }
      return 4;
    case 0x01: SetBC(FetchWord(s)); return 10;         // LD BC,nn
    case 0x02: return StoreAIndirect(GetBC());         // LD (BC),A
    case 0x03: SetBC(Increment16(GetBC())); return 6;  // INC BC
    case 0x04: return IncReg<0x04>();                  // INC B
    case 0x05: return DecReg<0x05>();                  // DEC B
    case 0x06: return LoadRegImmediate<0x06>(s);       // LD B,n
    case 0x07: Rlca(); return 4;                       // RLCA
    case 0x08: ExchangeAF(); return 4;                 // EX AF,AF'
    case 0x09: return AddHL<0x09>();                   // ADD HL,BC
    case 0x0A: return LoadAIndirect(GetBC());          // LD A,(BC)
    case 0x0B: SetBC(Decrement16(GetBC())); return 6;  // DEC BC
    case 0x0C: return IncReg<0x0C>();                  // INC C
    case 0x0D: return DecReg<0x0D>();                  // DEC C
    case 0x0E: return LoadRegImmediate<0x0E>(s);       // LD C,n
    case 0x0F:
      Rrca();
      return 4;  // RRCA
    // ---- 0x10 ----
    case 0x10:  // DJNZ e
      RegB = Decrement8(RegB);
      if (RegB != 0) {
        JumpRelative(s);
        return 13;
      }
      s.pc = Increment16(s.pc);
      return 8;
    case 0x11: RegDE = FetchWord(s); return 10;       // LD DE,nn
    case 0x12: return StoreAIndirect(RegDE);          // LD (DE),A
    case 0x13: RegDE = Increment16(RegDE); return 6;  // INC DE
    case 0x14: return IncReg<0x14>();                 // INC D
    case 0x15: return DecReg<0x15>();                 // DEC D
    case 0x16: return LoadRegImmediate<0x16>(s);      // LD D,n
    case 0x17: Rla(); return 4;                       // RLA
    case 0x18: JumpRelative(s); return 12;            // JR e
    case 0x19: return AddHL<0x19>();                  // ADD HL,DE
    case 0x1A: return LoadAIndirect(RegDE);           // LD A,(DE)
    case 0x1B: RegDE = Decrement16(RegDE); return 6;  // DEC DE
    case 0x1C: return IncReg<0x1C>();                 // INC E
    case 0x1D: return DecReg<0x1D>();                 // DEC E
    case 0x1E: return LoadRegImmediate<0x1E>(s);      // LD E,n
    case 0x1F:
      Rra();
      return 4;  // RRA
    // ---- 0x20 ----
    case 0x20: return JumpRelativeIf<0x20>(s);   // JR NZ,e
    case 0x21: RegHL = FetchWord(s); return 10;  // LD HL,nn
    case 0x22: {                                 // LD (nn),HL
      const uint16_t nn = FetchWord(s);
      if constexpr (kHardware) MemPtr = Increment16(nn);
      WriteWord(nn, RegHL);
      return 16;
    }
    case 0x23: RegHL = Increment16(RegHL); return 6;  // INC HL
    case 0x24: return IncReg<0x24>();                 // INC H
    case 0x25: return DecReg<0x25>();                 // DEC H
    case 0x26: return LoadRegImmediate<0x26>(s);      // LD H,n
    case 0x27: Daa(); return 4;                       // DAA
    case 0x28: return JumpRelativeIf<0x28>(s);        // JR Z,e
    case 0x29: return AddHL<0x29>();                  // ADD HL,HL
    case 0x2A: {                                      // LD HL,(nn)
      const uint16_t nn = FetchWord(s);
      if constexpr (kHardware) MemPtr = Increment16(nn);
      RegHL = ReadWord(nn);
      return 16;
    }
    case 0x2B: RegHL = Decrement16(RegHL); return 6;  // DEC HL
    case 0x2C: return IncReg<0x2C>();                 // INC L
    case 0x2D: return DecReg<0x2D>();                 // DEC L
    case 0x2E: return LoadRegImmediate<0x2E>(s);      // LD L,n
    case 0x2F:
      Cpl();
      return 4;  // CPL
    // ---- 0x30 ----
    case 0x30: return JumpRelativeIf<0x30>(s);   // JR NC,e
    case 0x31: RegSP = FetchWord(s); return 10;  // LD SP,nn
    case 0x32: {                                 // LD (nn),A
      const uint16_t nn = FetchWord(s);
      if constexpr (kHardware) MemPtr = static_cast<uint16_t>(RegA << 8 | ((nn + 1) & 0xFF));
      WriteByte(nn, RegA);
      return 13;
    }
    case 0x33: RegSP = Increment16(RegSP); return 6;  // INC SP
    case 0x34: return IncReg<0x34>();                 // INC (HL)
    case 0x35: return DecReg<0x35>();                 // DEC (HL)
    case 0x36: return LoadRegImmediate<0x36>(s);      // LD (HL),n
    case 0x37: Scf(q); return 4;                      // SCF
    case 0x38: return JumpRelativeIf<0x38>(s);        // JR C,e
    case 0x39: return AddHL<0x39>();                  // ADD HL,SP
    case 0x3A: {                                      // LD A,(nn)
      const uint16_t nn = FetchWord(s);
      if constexpr (kHardware) MemPtr = Increment16(nn);
      RegA = ReadByte(nn);
      return 13;
    }
    case 0x3B: RegSP = Decrement16(RegSP); return 6;  // DEC SP
    case 0x3C: return IncReg<0x3C>();                 // INC A
    case 0x3D: return DecReg<0x3D>();                 // DEC A
    case 0x3E: return LoadRegImmediate<0x3E>(s);      // LD A,n
    case 0x3F:
      Ccf(q);
      return 4;  // CCF
    // ---- 0x40 ----
    case 0x40: return LoadRegReg<0x40>();  // LD B,B
    case 0x41: return LoadRegReg<0x41>();  // LD B,C
    case 0x42: return LoadRegReg<0x42>();  // LD B,D
    case 0x43: return LoadRegReg<0x43>();  // LD B,E
    case 0x44: return LoadRegReg<0x44>();  // LD B,H
    case 0x45: return LoadRegReg<0x45>();  // LD B,L
    case 0x46: return LoadRegReg<0x46>();  // LD B,(HL)
    case 0x47: return LoadRegReg<0x47>();  // LD B,A
    case 0x48: return LoadRegReg<0x48>();  // LD C,B
    case 0x49: return LoadRegReg<0x49>();  // LD C,C
    case 0x4A: return LoadRegReg<0x4A>();  // LD C,D
    case 0x4B: return LoadRegReg<0x4B>();  // LD C,E
    case 0x4C: return LoadRegReg<0x4C>();  // LD C,H
    case 0x4D: return LoadRegReg<0x4D>();  // LD C,L
    case 0x4E: return LoadRegReg<0x4E>();  // LD C,(HL)
    case 0x4F:
      return LoadRegReg<0x4F>();  // LD C,A
    // ---- 0x50 ----
    case 0x50: return LoadRegReg<0x50>();  // LD D,B
    case 0x51: return LoadRegReg<0x51>();  // LD D,C
    case 0x52: return LoadRegReg<0x52>();  // LD D,D
    case 0x53: return LoadRegReg<0x53>();  // LD D,E
    case 0x54: return LoadRegReg<0x54>();  // LD D,H
    case 0x55: return LoadRegReg<0x55>();  // LD D,L
    case 0x56: return LoadRegReg<0x56>();  // LD D,(HL)
    case 0x57: return LoadRegReg<0x57>();  // LD D,A
    case 0x58: return LoadRegReg<0x58>();  // LD E,B
    case 0x59: return LoadRegReg<0x59>();  // LD E,C
    case 0x5A: return LoadRegReg<0x5A>();  // LD E,D
    case 0x5B: return LoadRegReg<0x5B>();  // LD E,E
    case 0x5C: return LoadRegReg<0x5C>();  // LD E,H
    case 0x5D: return LoadRegReg<0x5D>();  // LD E,L
    case 0x5E: return LoadRegReg<0x5E>();  // LD E,(HL)
    case 0x5F:
      return LoadRegReg<0x5F>();  // LD E,A
    // ---- 0x60 ----
    case 0x60: return LoadRegReg<0x60>();  // LD H,B
    case 0x61: return LoadRegReg<0x61>();  // LD H,C
    case 0x62: return LoadRegReg<0x62>();  // LD H,D
    case 0x63: return LoadRegReg<0x63>();  // LD H,E
    case 0x64: return LoadRegReg<0x64>();  // LD H,H
    case 0x65: return LoadRegReg<0x65>();  // LD H,L
    case 0x66: return LoadRegReg<0x66>();  // LD H,(HL)
    case 0x67: return LoadRegReg<0x67>();  // LD H,A
    case 0x68: return LoadRegReg<0x68>();  // LD L,B
    case 0x69: return LoadRegReg<0x69>();  // LD L,C
    case 0x6A: return LoadRegReg<0x6A>();  // LD L,D
    case 0x6B: return LoadRegReg<0x6B>();  // LD L,E
    case 0x6C: return LoadRegReg<0x6C>();  // LD L,H
    case 0x6D: return LoadRegReg<0x6D>();  // LD L,L
    case 0x6E: return LoadRegReg<0x6E>();  // LD L,(HL)
    case 0x6F:
      return LoadRegReg<0x6F>();  // LD L,A
    // ---- 0x70 ----
    case 0x70: return LoadRegReg<0x70>();  // LD (HL),B
    case 0x71: return LoadRegReg<0x71>();  // LD (HL),C
    case 0x72: return LoadRegReg<0x72>();  // LD (HL),D
    case 0x73: return LoadRegReg<0x73>();  // LD (HL),E
    case 0x74: return LoadRegReg<0x74>();  // LD (HL),H
    case 0x75: return LoadRegReg<0x75>();  // LD (HL),L
    case 0x76: return Halt(s);             // HALT
    case 0x77: return LoadRegReg<0x77>();  // LD (HL),A
    case 0x78: return LoadRegReg<0x78>();  // LD A,B
    case 0x79: return LoadRegReg<0x79>();  // LD A,C
    case 0x7A: return LoadRegReg<0x7A>();  // LD A,D
    case 0x7B: return LoadRegReg<0x7B>();  // LD A,E
    case 0x7C: return LoadRegReg<0x7C>();  // LD A,H
    case 0x7D: return LoadRegReg<0x7D>();  // LD A,L
    case 0x7E: return LoadRegReg<0x7E>();  // LD A,(HL)
    case 0x7F:
      return LoadRegReg<0x7F>();  // LD A,A
    // ---- 0x80 ----
    case 0x80: return AluReg<0x80>();  // ADD A,B
    case 0x81: return AluReg<0x81>();  // ADD A,C
    case 0x82: return AluReg<0x82>();  // ADD A,D
    case 0x83: return AluReg<0x83>();  // ADD A,E
    case 0x84: return AluReg<0x84>();  // ADD A,H
    case 0x85: return AluReg<0x85>();  // ADD A,L
    case 0x86: return AluReg<0x86>();  // ADD A,(HL)
    case 0x87: return AluReg<0x87>();  // ADD A,A
    case 0x88: return AluReg<0x88>();  // ADC A,B
    case 0x89: return AluReg<0x89>();  // ADC A,C
    case 0x8A: return AluReg<0x8A>();  // ADC A,D
    case 0x8B: return AluReg<0x8B>();  // ADC A,E
    case 0x8C: return AluReg<0x8C>();  // ADC A,H
    case 0x8D: return AluReg<0x8D>();  // ADC A,L
    case 0x8E: return AluReg<0x8E>();  // ADC A,(HL)
    case 0x8F:
      return AluReg<0x8F>();  // ADC A,A
    // ---- 0x90 ----
    case 0x90: return AluReg<0x90>();  // SUB B
    case 0x91: return AluReg<0x91>();  // SUB C
    case 0x92: return AluReg<0x92>();  // SUB D
    case 0x93: return AluReg<0x93>();  // SUB E
    case 0x94: return AluReg<0x94>();  // SUB H
    case 0x95: return AluReg<0x95>();  // SUB L
    case 0x96: return AluReg<0x96>();  // SUB (HL)
    case 0x97: return AluReg<0x97>();  // SUB A
    case 0x98: return AluReg<0x98>();  // SBC A,B
    case 0x99: return AluReg<0x99>();  // SBC A,C
    case 0x9A: return AluReg<0x9A>();  // SBC A,D
    case 0x9B: return AluReg<0x9B>();  // SBC A,E
    case 0x9C: return AluReg<0x9C>();  // SBC A,H
    case 0x9D: return AluReg<0x9D>();  // SBC A,L
    case 0x9E: return AluReg<0x9E>();  // SBC A,(HL)
    case 0x9F:
      return AluReg<0x9F>();  // SBC A,A
    // ---- 0xA0 ----
    case 0xA0: return AluReg<0xA0>();  // AND B
    case 0xA1: return AluReg<0xA1>();  // AND C
    case 0xA2: return AluReg<0xA2>();  // AND D
    case 0xA3: return AluReg<0xA3>();  // AND E
    case 0xA4: return AluReg<0xA4>();  // AND H
    case 0xA5: return AluReg<0xA5>();  // AND L
    case 0xA6: return AluReg<0xA6>();  // AND (HL)
    case 0xA7: return AluReg<0xA7>();  // AND A
    case 0xA8: return AluReg<0xA8>();  // XOR B
    case 0xA9: return AluReg<0xA9>();  // XOR C
    case 0xAA: return AluReg<0xAA>();  // XOR D
    case 0xAB: return AluReg<0xAB>();  // XOR E
    case 0xAC: return AluReg<0xAC>();  // XOR H
    case 0xAD: return AluReg<0xAD>();  // XOR L
    case 0xAE: return AluReg<0xAE>();  // XOR (HL)
    case 0xAF:
      return AluReg<0xAF>();  // XOR A
    // ---- 0xB0 ----
    case 0xB0: return AluReg<0xB0>();  // OR B
    case 0xB1: return AluReg<0xB1>();  // OR C
    case 0xB2: return AluReg<0xB2>();  // OR D
    case 0xB3: return AluReg<0xB3>();  // OR E
    case 0xB4: return AluReg<0xB4>();  // OR H
    case 0xB5: return AluReg<0xB5>();  // OR L
    case 0xB6: return AluReg<0xB6>();  // OR (HL)
    case 0xB7: return AluReg<0xB7>();  // OR A
    case 0xB8: return AluReg<0xB8>();  // CP B
    case 0xB9: return AluReg<0xB9>();  // CP C
    case 0xBA: return AluReg<0xBA>();  // CP D
    case 0xBB: return AluReg<0xBB>();  // CP E
    case 0xBC: return AluReg<0xBC>();  // CP H
    case 0xBD: return AluReg<0xBD>();  // CP L
    case 0xBE: return AluReg<0xBE>();  // CP (HL)
    case 0xBF:
      return AluReg<0xBF>();  // CP A
    // ---- 0xC0 ----
    case 0xC0: return RetIf<0xC0>(s);        // RET NZ
    case 0xC1: SetBC(PopWord()); return 10;  // POP BC
    case 0xC2: return JumpIf<0xC2>(s);       // JP NZ,nn
    case 0xC3:                               // JP nn
      s.pc = ReadWord(PcAddress(s.pc));
      if constexpr (kHardware) MemPtr = static_cast<uint16_t>(s.pc);
      return 10;
    case 0xC4: return CallIf<0xC4>(s);                // CALL NZ,nn
    case 0xC5: PushWord(GetBC()); return 11;          // PUSH BC
    case 0xC6: return AluImmediate<0xC6>(s);          // ADD A,n
    case 0xC7: return Restart<0xC7>(s);               // RST 00h
    case 0xC8: return RetIf<0xC8>(s);                 // RET Z
    case 0xC9: s.pc = Return(); return 10;            // RET
    case 0xCA: return JumpIf<0xCA>(s);                // JP Z,nn
    case 0xCB: return OutOfLine<&Cpu::ExecuteCB>(s);  // CB prefix
    case 0xCC: return CallIf<0xCC>(s);                // CALL Z,nn
    case 0xCD: Call(s); return 17;                    // CALL nn
    case 0xCE: return AluImmediate<0xCE>(s);          // ADC A,n
    case 0xCF:
      return Restart<0xCF>(s);  // RST 08h
    // ---- 0xD0 ----
    case 0xD0: return RetIf<0xD0>(s);         // RET NC
    case 0xD1: RegDE = PopWord(); return 10;  // POP DE
    case 0xD2: return JumpIf<0xD2>(s);        // JP NC,nn
    case 0xD3: {                              // OUT (n),A
      const uint8_t n = FetchByte(s);
      if constexpr (kHardware) MemPtr = static_cast<uint16_t>(RegA << 8 | ((n + 1) & 0xFF));
      PortOut(s, n, RegA);
      return 11;
    }
    case 0xD4: return CallIf<0xD4>(s);        // CALL NC,nn
    case 0xD5: PushWord(RegDE); return 11;    // PUSH DE
    case 0xD6: return AluImmediate<0xD6>(s);  // SUB n
    case 0xD7: return Restart<0xD7>(s);       // RST 10h
    case 0xD8: return RetIf<0xD8>(s);         // RET C
    case 0xD9: ExchangeAll(); return 4;       // EXX
    case 0xDA: return JumpIf<0xDA>(s);        // JP C,nn
    case 0xDB: {                              // IN A,(n)
      const uint8_t n = FetchByte(s);
      if constexpr (kHardware) MemPtr = static_cast<uint16_t>((RegA << 8 | n) + 1);
      RegA = PortIn(s, n);
      return 11;
    }
    case 0xDC: return CallIf<0xDC>(s);                // CALL C,nn
    case 0xDD: return OutOfLine<&Cpu::ExecuteIX>(s);  // DD prefix
    case 0xDE: return AluImmediate<0xDE>(s);          // SBC A,n
    case 0xDF:
      return Restart<0xDF>(s);  // RST 18h
    // ---- 0xE0 ----
    case 0xE0: return RetIf<0xE0>(s);         // RET PO
    case 0xE1: RegHL = PopWord(); return 10;  // POP HL
    case 0xE2: return JumpIf<0xE2>(s);        // JP PO,nn
    case 0xE3: {                              // EX (SP),HL
      const uint16_t t = RegHL;
      RegHL = ReadWord(RegSP);
      WriteWord(RegSP, t);
      if constexpr (kHardware) MemPtr = RegHL;
      return 19;
    }
    case 0xE4: return CallIf<0xE4>(s);        // CALL PO,nn
    case 0xE5: PushWord(RegHL); return 11;    // PUSH HL
    case 0xE6: return AluImmediate<0xE6>(s);  // AND n
    case 0xE7: return Restart<0xE7>(s);       // RST 20h
    case 0xE8: return RetIf<0xE8>(s);         // RET PE
    case 0xE9: s.pc = RegHL; return 4;        // JP (HL)
    case 0xEA: return JumpIf<0xEA>(s);        // JP PE,nn
    case 0xEB: {                              // EX DE,HL
      const uint16_t t = RegDE;
      RegDE = RegHL;
      RegHL = t;
      return 4;
    }
    case 0xEC: return CallIf<0xEC>(s);                // CALL PE,nn
    case 0xED: return OutOfLine<&Cpu::ExecuteED>(s);  // ED prefix
    case 0xEE: return AluImmediate<0xEE>(s);          // XOR n
    case 0xEF:
      return Restart<0xEF>(s);  // RST 28h
    // ---- 0xF0 ----
    case 0xF0: return RetIf<0xF0>(s);          // RET P
    case 0xF1: SetAF(PopWord()); return 10;    // POP AF
    case 0xF2: return JumpIf<0xF2>(s);         // JP P,nn
    case 0xF3: Iff1 = Iff2 = false; return 4;  // DI
    case 0xF4: return CallIf<0xF4>(s);         // CALL P,nn
    case 0xF5: PushWord(GetAF()); return 11;   // PUSH AF
    case 0xF6: return AluImmediate<0xF6>(s);   // OR n
    case 0xF7: return Restart<0xF7>(s);        // RST 30h
    case 0xF8: return RetIf<0xF8>(s);          // RET M
    case 0xF9: RegSP = RegHL; return 6;        // LD SP,HL
    case 0xFA: return JumpIf<0xFA>(s);         // JP M,nn
    case 0xFB:                                 // EI
      // The specified CPU takes a pending request before the next instruction; the silicon
      // only after it.
      Iff1 = Iff2 = true;
      if constexpr (kHardware) s.gate |= kHoldAfterEi;
      return 4;
    case 0xFC: return CallIf<0xFC>(s);                // CALL M,nn
    case 0xFD: return OutOfLine<&Cpu::ExecuteIY>(s);  // FD prefix
    case 0xFE: return AluImmediate<0xFE>(s);          // CP n
    case 0xFF: return Restart<0xFF>(s);               // RST 38h
  }
  __builtin_unreachable();
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::Execute(Slice& s, uint8_t op) {
  switch (op) {
#define SMS_Z80_CASE(code) \
  case 0x##code: return ExecuteOp<0x##code>(s);
    SMS_Z80_OPCODES(SMS_Z80_CASE)
#undef SMS_Z80_CASE
  }
  __builtin_unreachable();
}

}  // namespace sms
