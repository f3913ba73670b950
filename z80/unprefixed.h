// The unprefixed opcodes 0x00-0xFF of the Z80 (included by cpu.h).
//
// What it models: loads, 8- and 16-bit arithmetic, the accumulator rotates, relative and
// absolute jumps, calls, returns, restarts, the stack, the two port instructions, the
// exchanges, DI/EI, HALT, and the hand-over to the four prefix groups. Each case returns the
// cycles of its instruction; a prefix case returns what its group returns.
//
// Entry point: Execute(op), with RegPC just past the opcode byte; Step() fetches and calls it.
//
//   cpu.RegPC = 0x100;
//   int cycles = cpu.Step();          // executes the instruction at 0x100
//   cycles = cpu.Execute(0x00);       // a NOP, 4 cycles
//
// No unprefixed instruction changes R; the prefix groups count it themselves.
#pragma once

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
template <uint8_t op>
int Cpu<Bus, Profile>::LoadRegReg(Cpu& cpu) {
  // LD H,(HL) and LD L,(HL) read the byte before they replace half of the address.
  constexpr int dst = DstField(op);
  constexpr int src = SrcField(op);
  cpu.SetReg8(dst, cpu.GetReg8(src));
  return (dst == kMemoryOperand || src == kMemoryOperand) ? 7 : 4;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::LoadRegRegBlock(uint8_t op) {
  // Entry 0x76 (HALT, dispatched apart) is never called.
  static constexpr auto kTable =
      HandlerTable<0x40, 64>([]<uint8_t code>() -> Handler { return &LoadRegReg<code>; });
  static_assert(kTable[0x7E - 0x40] == &LoadRegReg<0x7E>);
  return kTable[op - 0x40](*this);
}

template <class Bus, class Profile>
template <uint8_t op>
int Cpu<Bus, Profile>::AluReg(Cpu& cpu) {
  // With A as its own operand the value is read before the operation (SUB A gives 0).
  constexpr int src = SrcField(op);
  cpu.Alu(DstField(op), cpu.GetReg8(src));
  return src == kMemoryOperand ? 7 : 4;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::AluRegBlock(uint8_t op) {
  static constexpr auto kTable =
      HandlerTable<0x80, 64>([]<uint8_t code>() -> Handler { return &AluReg<code>; });
  static_assert(kTable[0xA9 - 0x80] == &AluReg<0xA9>);
  return kTable[op - 0x80](*this);
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::JumpRelative() {
  // Counted from the byte after the displacement, the sum masked to 16 bits.
  const int8_t e = static_cast<int8_t>(FetchByte());
  RegPC = (RegPC + static_cast<uint32_t>(e)) & 0xFFFF;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::JumpRelativeIf(bool condition) {
  if (condition) {
    JumpRelative();
    return 12;
  }
  // The displacement is stepped over without being read.
  RegPC = Increment16(RegPC);
  return 7;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::RetIf(bool condition) {
  if (!condition) return 5;
  PopPC();
  return 11;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::JumpIf(bool condition) {
  // Not taken, the operand is stepped over unread and PC is not masked.
  if (condition) {
    RegPC = FetchWord();
  } else {
    RegPC += 2;
  }
  return 10;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Call() {
  // The return address is pushed before the operand is read.
  PushWord(static_cast<uint16_t>(RegPC + 2));
  RegPC = FetchWord();
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::CallIf(bool condition) {
  if (!condition) {
    RegPC += 2;
    return 10;
  }
  Call();
  return 17;
}

template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::Restart(uint8_t op) {
  PushPC();
  RegPC = op & 0x38;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteWithIndex(uint16_t& index) {
  // The copy goes back also when the instruction did not touch it.
  IndexReg = index;
  const int cycles = ExecuteIndexed();
  index = IndexReg;
  return cycles;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::Execute(uint8_t op) {
  switch (op) {
    // ---- 0x00 ----
    case 0x00:  // NOP
      // Past 0xFFFF every byte reads 0, so this is the only instruction a program that ran
      // off the end executes there: fold PC back into 0x10000-0x1FFFF, low 16 bits kept.
      if (RegPC > 0x1FFFF) [[unlikely]]
        RegPC -= 0x10000;
      return 4;
    case 0x01: SetBC(FetchWord()); return 10;
    case 0x02: WriteByte(GetBC(), RegA); return 7;
    case 0x03: SetBC(Increment16(GetBC())); return 6;
    case 0x04: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x05: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x06: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x07: Rlca(); return 4;
    case 0x08: ExchangeAF(); return 4;
    case 0x09: RegHL = Add16(RegHL, GetBC()); return 11;
    case 0x0A: RegA = ReadByte(GetBC()); return 7;
    case 0x0B: SetBC(Decrement16(GetBC())); return 6;
    case 0x0C: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x0D: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x0E: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x0F: Rrca(); return 4;
    // ---- 0x10 ----
    case 0x10:  // DJNZ e
      RegB = Decrement8(RegB);
      if (RegB != 0) {
        JumpRelative();
        return 13;
      }
      RegPC = Increment16(RegPC);
      return 8;
    case 0x11: RegDE = FetchWord(); return 10;
    case 0x12: WriteByte(RegDE, RegA); return 7;
    case 0x13: RegDE = Increment16(RegDE); return 6;
    case 0x14: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x15: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x16: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x17: Rla(); return 4;
    case 0x18: JumpRelative(); return 12;
    case 0x19: RegHL = Add16(RegHL, RegDE); return 11;
    case 0x1A: RegA = ReadByte(RegDE); return 7;
    case 0x1B: RegDE = Decrement16(RegDE); return 6;
    case 0x1C: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x1D: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x1E: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x1F: Rra(); return 4;
    // ---- 0x20 ----
    case 0x20: return JumpRelativeIf(Condition(DstField(op) - 4));
    case 0x21: RegHL = FetchWord(); return 10;
    case 0x22: WriteWord(FetchWord(), RegHL); return 16;
    case 0x23: RegHL = Increment16(RegHL); return 6;
    case 0x24: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x25: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x26: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x27: Daa(); return 4;
    case 0x28: return JumpRelativeIf(Condition(DstField(op) - 4));
    case 0x29: RegHL = Add16(RegHL, RegHL); return 11;
    case 0x2A: RegHL = ReadWord(FetchWord()); return 16;
    case 0x2B: RegHL = Decrement16(RegHL); return 6;
    case 0x2C: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x2D: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x2E: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x2F: Cpl(); return 4;
    // ---- 0x30 ----
    case 0x30: return JumpRelativeIf(Condition(DstField(op) - 4));
    case 0x31: RegSP = FetchWord(); return 10;
    case 0x32: WriteByte(FetchWord(), RegA); return 13;
    case 0x33: RegSP = Increment16(RegSP); return 6;
    case 0x34: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 11;
    case 0x35: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 11;
    case 0x36: SetReg8(DstField(op), FetchByte()); return 10;
    case 0x37: Scf(); return 4;
    case 0x38: return JumpRelativeIf(Condition(DstField(op) - 4));
    case 0x39: RegHL = Add16(RegHL, RegSP); return 11;
    case 0x3A: RegA = ReadByte(FetchWord()); return 13;
    case 0x3B: RegSP = Decrement16(RegSP); return 6;
    case 0x3C: SetReg8(DstField(op), Inc8(GetReg8(DstField(op)))); return 4;
    case 0x3D: SetReg8(DstField(op), Dec8(GetReg8(DstField(op)))); return 4;
    case 0x3E: SetReg8(DstField(op), FetchByte()); return 7;
    case 0x3F: Ccf(); return 4;
    // ---- 0x40-0x7F: LD r,r' (code 6 = (HL)), with HALT in the place of LD (HL),(HL) ----
    case 0x40 ... 0x75: return LoadRegRegBlock(op);
    case 0x76:  // HALT: parks PC on itself until an interrupt request moves it on
      Halted = true;
      RegPC -= 1;
      return 4;
    case 0x77 ... 0x7F: return LoadRegRegBlock(op);
    // ---- 0x80-0xBF: ADD ADC SUB SBC AND XOR OR CP with register r (code 6 = (HL)) ----
    case 0x80 ... 0xBF: return AluRegBlock(op);
    // ---- 0xC0 ----
    case 0xC0: return RetIf(Condition(DstField(op)));
    case 0xC1: SetBC(PopWord()); return 10;
    case 0xC2: return JumpIf(Condition(DstField(op)));
    case 0xC3: RegPC = ReadWord(RegPC); return 10;
    case 0xC4: return CallIf(Condition(DstField(op)));
    case 0xC5: PushWord(GetBC()); return 11;
    case 0xC6: Alu(DstField(op), FetchByte()); return 7;
    case 0xC7: Restart(op); return 11;
    case 0xC8: return RetIf(Condition(DstField(op)));
    case 0xC9: PopPC(); return 10;
    case 0xCA: return JumpIf(Condition(DstField(op)));
    case 0xCB: return ExecuteCB();
    case 0xCC: return CallIf(Condition(DstField(op)));
    case 0xCD: Call(); return 17;
    case 0xCE: Alu(DstField(op), FetchByte()); return 7;
    case 0xCF: Restart(op); return 11;
    // ---- 0xD0 ----
    case 0xD0: return RetIf(Condition(DstField(op)));
    case 0xD1: RegDE = PopWord(); return 10;
    case 0xD2: return JumpIf(Condition(DstField(op)));
    case 0xD3: bus_.PortOut(FetchByte(), RegA); return 11;
    case 0xD4: return CallIf(Condition(DstField(op)));
    case 0xD5: PushWord(RegDE); return 11;
    case 0xD6: Alu(DstField(op), FetchByte()); return 7;
    case 0xD7: Restart(op); return 11;
    case 0xD8: return RetIf(Condition(DstField(op)));
    case 0xD9: ExchangeAll(); return 4;
    case 0xDA: return JumpIf(Condition(DstField(op)));
    case 0xDB: RegA = bus_.PortIn(FetchByte()); return 11;
    case 0xDC: return CallIf(Condition(DstField(op)));
    case 0xDD: return ExecuteWithIndex(RegIX);
    case 0xDE: Alu(DstField(op), FetchByte()); return 7;
    case 0xDF: Restart(op); return 11;
    // ---- 0xE0 ----
    case 0xE0: return RetIf(Condition(DstField(op)));
    case 0xE1: RegHL = PopWord(); return 10;
    case 0xE2: return JumpIf(Condition(DstField(op)));
    case 0xE3: {  // EX (SP),HL
      const uint16_t t = RegHL;
      RegHL = ReadWord(RegSP);
      WriteWord(RegSP, t);
      return 19;
    }
    case 0xE4: return CallIf(Condition(DstField(op)));
    case 0xE5: PushWord(RegHL); return 11;
    case 0xE6: Alu(DstField(op), FetchByte()); return 7;
    case 0xE7: Restart(op); return 11;
    case 0xE8: return RetIf(Condition(DstField(op)));
    case 0xE9: RegPC = RegHL; return 4;
    case 0xEA: return JumpIf(Condition(DstField(op)));
    case 0xEB: {  // EX DE,HL
      const uint16_t t = RegDE;
      RegDE = RegHL;
      RegHL = t;
      return 4;
    }
    case 0xEC: return CallIf(Condition(DstField(op)));
    case 0xED: return ExecuteED();
    case 0xEE: Alu(DstField(op), FetchByte()); return 7;
    case 0xEF: Restart(op); return 11;
    // ---- 0xF0 ----
    case 0xF0: return RetIf(Condition(DstField(op)));
    case 0xF1: SetAF(PopWord()); return 10;
    case 0xF2: return JumpIf(Condition(DstField(op)));
    case 0xF3: Iff1 = Iff2 = false; return 4;
    case 0xF4: return CallIf(Condition(DstField(op)));
    case 0xF5: PushWord(GetAF()); return 11;
    case 0xF6: Alu(DstField(op), FetchByte()); return 7;
    case 0xF7: Restart(op); return 11;
    case 0xF8: return RetIf(Condition(DstField(op)));
    case 0xF9: RegSP = RegHL; return 6;
    case 0xFA: return JumpIf(Condition(DstField(op)));
    case 0xFB:  // EI: no one-instruction delay, a pending request is taken before the next
      Iff1 = Iff2 = true;
      return 4;
    case 0xFC: return CallIf(Condition(DstField(op)));
    case 0xFD: return ExecuteWithIndex(RegIY);
    case 0xFE: Alu(DstField(op), FetchByte()); return 7;
    case 0xFF: Restart(op); return 11;
  }
  __builtin_unreachable();
}

}  // namespace sms
