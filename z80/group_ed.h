// The ED group of the Z80: extended instructions (included by cpu.h).
//
// What it models: IN r,(C) and OUT (C),r (the port is C alone), ADC/SBC HL, the 16-bit loads
// through memory, NEG, RETN/RETI, IM, the I and R loads, RLD/RRD, and the block group (LDI,
// CPI, INI, OUTI, their decrementing and repeating forms). A repeating form does one step per
// execution and, while not finished, moves PC back onto its ED byte, so the run loop takes
// interrupts and closes scanlines between steps as between any two instructions.
//
// Entry point: ExecuteED(slice), with PC on the byte after the ED prefix. Second bytes
// without an instruction cost 8 (0x00-0x3F, 0x80-0x9F, the gaps of the block group) or, in
// the specified profile, 0 (0xC0-0xFF) or are reported: 0x77 and 0xBC-0xBF. On the silicon
// every one of them is an 8-cycle no-op.
//
//   cpu.SetBC(3);
//   cpu.Step();                       // with ED B0 at PC: one LDIR step, 21 cycles, PC back
//   cpu.Neg();                        // A = 0 - A with the SUB flags
#pragma once

#include <string>

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::Neg() {
  const uint8_t old = RegA;
  RegA = 0;
  Sub8(old);
}

template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::Rld() {
  const uint8_t m = ReadByte(RegHL);
  WriteByte(RegHL, static_cast<uint8_t>(m << 4 | (RegA & 0x0F)));
  RegA = static_cast<uint8_t>((RegA & 0xF0) | m >> 4);
  SetFlags(kSZYXP[RegA] | (RegF & kFlagC));
  if constexpr (kHardware) MemPtr = Increment16(RegHL);
}

template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::Rrd() {
  const uint8_t m = ReadByte(RegHL);
  WriteByte(RegHL, static_cast<uint8_t>(RegA << 4 | m >> 4));
  RegA = static_cast<uint8_t>((RegA & 0xF0) | (m & 0x0F));
  SetFlags(kSZYXP[RegA] | (RegF & kFlagC));
  if constexpr (kHardware) MemPtr = Increment16(RegHL);
}

// IN r,(C); code 6 reads the port (with its side effects) and drops the byte. The specified
// CPU changes no flag; the silicon sets S, Z, Y, X and parity from the byte, clears H and N.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::InPortC(Slice& s) {
  if constexpr (kHardware) MemPtr = Increment16(GetBC());
  const uint8_t v = PortIn(s, RegC);
  if constexpr (DstField(op) != kMemoryOperand) SetReg8(DstField(op), v);
  if constexpr (kHardware) SetFlags(kSZYXP[v] | (RegF & kFlagC));
  return 12;
}

// OUT (C),r; code 6 sends 0.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::OutPortC(Slice& s) {
  if constexpr (kHardware) MemPtr = Increment16(GetBC());
  PortOut(s, RegC, DstField(op) == kMemoryOperand ? 0 : GetReg8(DstField(op)));
  return 12;
}

// SBC HL,rr (bit 3 clear) and ADC HL,rr (bit 3 set).
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::AddSubtractHL() {
  if constexpr (kHardware) MemPtr = Increment16(RegHL);
  const uint16_t q = GetPair(PairField(op));
  RegHL = (op & 0x08) ? Adc16(RegHL, q) : Sbc16(RegHL, q);
  return 15;
}

// LD (nn),rr (bit 3 clear) and LD rr,(nn) (bit 3 set).
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::LoadPairMemory(Slice& s) {
  const uint16_t nn = FetchWord(s);
  if constexpr (kHardware) MemPtr = Increment16(nn);
  if constexpr (op & 0x08) {
    SetPair(PairField(op), ReadWord(nn));
  } else {
    WriteWord(nn, GetPair(PairField(op)));
  }
  return 20;
}

// RETN, and RETI alike, and their copies.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ReturnFromInterrupt(Slice& s) {
  Iff1 = Iff2;
  s.pc = Return();
  return 14;
}

// Second bytes without an instruction that the specified CPU treats apart: 0x77 and
// 0xBC-0xBF are reported (0 cycles), 0xC0-0xFF cost nothing. The silicon runs them all as
// two NOPs.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::UndefinedED(Slice& s, uint8_t op) {
  if constexpr (kHardware) return 8;
  if (op >= 0xC0) return 0;
  Leave(s);
  ReportUnknownED(op);
  Reenter(s);
  return 0;
}

// A repeating step that is not the last: PC back onto the ED byte. On the silicon the
// re-execution leaves MEMPTR at the instruction's address + 1 and, for LDxR and CPxR, Y and X
// as bits 13 and 11 of that address.
template <class Bus, class Profile>
SMS_Z80_INLINE void Cpu<Bus, Profile>::RepeatBlockStep(Slice& s) {
  s.pc -= 2;
  if constexpr (kHardware) {
    s.pc &= 0xFFFF;
    MemPtr = Increment16(s.pc);
  }
}

// LDI/LDD and their repeats. Bits 3 and 1 of the copied byte plus A go to X and Y. The
// specified CPU reads the byte once more after the write, as a second look at the source.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::BlockTransfer(Slice& s, int direction, bool repeat) {
  const uint8_t v = ReadByte(RegHL);
  WriteByte(RegDE, v);
  const int n = (kHardware ? v : ReadByte(RegHL)) + RegA;
  RegHL = static_cast<uint16_t>(RegHL + direction);
  RegDE = static_cast<uint16_t>(RegDE + direction);
  const uint16_t bc = Decrement16(GetBC());
  SetBC(bc);
  uint8_t f = static_cast<uint8_t>((RegF & (kFlagS | kFlagZ | kFlagC)) | (n & kFlagX) |
                                   ((n << 4) & kFlagY) | (bc != 0 ? kFlagPV : 0));
  if (repeat && bc != 0) {
    RepeatBlockStep(s);
    if constexpr (kHardware) f = static_cast<uint8_t>((f & ~kFlagsYX) | ((s.pc >> 8) & kFlagsYX));
    SetFlags(f);
    return 21;
  }
  SetFlags(f);
  return 16;
}

// LDIR and LDDR. In the run loop (a slice with a counter) the repetitions go on here, as
// long as the line has cycles left and the iteration top after each would take nothing: the
// same steps the loop would run one by one, each with its fetch of ED and the opcode again
// (counted in R), without leaving and re-entering the group for every byte. The request is
// read afresh before each repetition, where the top would read it, and a copy touches no port
// (the only calls that can change the counter or raise an NMI), so the repetitions are exact.
// They are taken only where the bus declares the console's promise (kIrqSteadyBetweenPorts),
// which keeps every shortcut of the loop to the buses that declare it; elsewhere each
// repetition goes back to the loop.
// The opcode is fetched again before each repetition, since a copy can overwrite it; if it
// has changed, the fetch is undone (reads change nothing) and the loop takes over.
template <class Bus, class Profile>
template <uint8_t op>
SMS_Z80_INLINE int Cpu<Bus, Profile>::RepeatedTransfer(Slice& s) {
  constexpr int direction = op == 0xB0 ? +1 : -1;
  constexpr int kRepeating = 21;  // a step that leaves PC on the instruction again
  int step = BlockTransfer(s, direction, true);
  int cycles = step;
  if constexpr (!kIrqSteadyBetweenPorts) return cycles;
  while (step == kRepeating && s.counter && s.cycles + cycles < 0) {
    if (s.gate || (bus_.IrqLine() && TakesRequest())) break;
    const Slice before = s;
    if (FetchOpcode(s) != 0xED || FetchPrefixedOpcode(s) != op) {
      s = before;
      break;
    }
    step = BlockTransfer(s, direction, true);
    cycles += step;
  }
  return cycles;
}

// CPI/CPD and their repeats: the CP rule, with carry kept and P/V telling whether BC is left.
// The specified CPU keeps CP's copies of the byte's bits 5 and 3; on the silicon Y and X are
// bits 1 and 3 of A - (HL) - H.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::BlockCompare(Slice& s, int direction, bool repeat) {
  const uint8_t carry = RegF & kFlagC;
  const uint8_t v = ReadByte(RegHL);
  Cp8(v);
  RegHL = static_cast<uint16_t>(RegHL + direction);
  const uint16_t bc = Decrement16(GetBC());
  SetBC(bc);
  uint8_t f = static_cast<uint8_t>((RegF & ~(kFlagPV | kFlagC)) | carry | (bc != 0 ? kFlagPV : 0));
  if constexpr (kHardware) {
    const int n = RegA - v - ((f & kFlagH) ? 1 : 0);
    f = static_cast<uint8_t>((f & ~kFlagsYX) | (n & kFlagX) | ((n << 4) & kFlagY));
    MemPtr = static_cast<uint16_t>(MemPtr + direction);
  }
  if (repeat && bc != 0 && !(f & kFlagZ)) {
    RepeatBlockStep(s);
    if constexpr (kHardware) f = static_cast<uint8_t>((f & ~kFlagsYX) | ((s.pc >> 8) & kFlagsYX));
    SetFlags(f);
    return 21;
  }
  SetFlags(f);
  return 16;
}

// INI/IND and their repeats.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::BlockInput(Slice& s, int direction, bool repeat) {
  if constexpr (kHardware) MemPtr = static_cast<uint16_t>(GetBC() + direction);
  const uint8_t v = PortIn(s, RegC);
  WriteByte(RegHL, v);
  RegB = Decrement8(RegB);
  RegHL = static_cast<uint16_t>(RegHL + direction);
  return FinishBlockPortStep(s, v, v + static_cast<uint8_t>(RegC + direction), repeat);
}

// OUTI/OUTD and their repeats: B counts down before the byte goes out.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::BlockOutput(Slice& s, int direction, bool repeat) {
  RegB = Decrement8(RegB);
  if constexpr (kHardware) MemPtr = static_cast<uint16_t>(GetBC() + direction);
  const uint8_t v = ReadByte(RegHL);
  PortOut(s, RegC, v);
  RegHL = static_cast<uint16_t>(RegHL + direction);
  return FinishBlockPortStep(s, v, v + GetL(), repeat);
}

// The common end of a port block step; the repeating forms go back onto their ED byte while B
// is not 0. The specified CPU sets N, and Z from B for the single forms, on every step for
// the repeating ones, leaving the rest. On the silicon S, Z, Y and X follow B as DEC B would
// leave them, N is bit 7 of the byte moved, H and C are the carry of k (the byte plus C+1,
// C-1 or the new L), and P/V is the parity of (k & 7) ^ B.
template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::FinishBlockPortStep(Slice& s, uint8_t v, int k, bool repeat) {
  if constexpr (kHardware) {
    SetFlags(static_cast<uint8_t>(kSZYX[RegB] | ((v >> 6) & kFlagN) |
                                  (k > 0xFF ? kFlagH | kFlagC : 0) |
                                  (ParityTable[(k & 7) ^ RegB] ? kFlagPV : 0)));
  } else {
    const bool zero = repeat || RegB == 0;
    SetFlags(static_cast<uint8_t>((RegF & ~kFlagZ) | kFlagN | (zero ? kFlagZ : 0)));
  }
  if (repeat && RegB != 0) {
    RepeatBlockStep(s);
    return 21;
  }
  return 16;
}

template <class Bus, class Profile>
SMS_Z80_INLINE int Cpu<Bus, Profile>::ExecuteED(Slice& s) {
  switch (FetchPrefixedOpcode(s)) {
    // ---- 0x00-0x3F: no instruction ----
    case 0x00 ... 0x3F: return 8;
    // ---- 0x40 ----
    case 0x40: return InPortC<0x40>(s);         // IN B,(C)
    case 0x41: return OutPortC<0x41>(s);        // OUT (C),B
    case 0x42: return AddSubtractHL<0x42>();    // SBC HL,BC
    case 0x43: return LoadPairMemory<0x43>(s);  // LD (nn),BC
    case 0x44: Neg(); return 8;                 // NEG
    case 0x45: return ReturnFromInterrupt(s);   // RETN
    case 0x46: InterruptMode = 0; return 8;     // IM 0
    case 0x47: RegI = RegA; return 9;           // LD I,A
    case 0x48: return InPortC<0x48>(s);         // IN C,(C)
    case 0x49: return OutPortC<0x49>(s);        // OUT (C),C
    case 0x4A: return AddSubtractHL<0x4A>();    // ADC HL,BC
    case 0x4B: return LoadPairMemory<0x4B>(s);  // LD BC,(nn)
    case 0x4C: Neg(); return 8;                 // NEG
    case 0x4D: return ReturnFromInterrupt(s);   // RETI
    case 0x4E: InterruptMode = 0; return 8;     // IM 0
    case 0x4F:                                  // LD R,A
      RegR7 = RegA & 0x80;
      s.r = RegA & 0x7F;
      return 9;
    // ---- 0x50 ----
    case 0x50: return InPortC<0x50>(s);         // IN D,(C)
    case 0x51: return OutPortC<0x51>(s);        // OUT (C),D
    case 0x52: return AddSubtractHL<0x52>();    // SBC HL,DE
    case 0x53: return LoadPairMemory<0x53>(s);  // LD (nn),DE
    case 0x54: Neg(); return 8;                 // NEG
    case 0x55: return ReturnFromInterrupt(s);   // RETN
    case 0x56: InterruptMode = 1; return 8;     // IM 1
    case 0x57: LoadAFromI(); return 9;          // LD A,I
    case 0x58: return InPortC<0x58>(s);         // IN E,(C)
    case 0x59: return OutPortC<0x59>(s);        // OUT (C),E
    case 0x5A: return AddSubtractHL<0x5A>();    // ADC HL,DE
    case 0x5B: return LoadPairMemory<0x5B>(s);  // LD DE,(nn)
    case 0x5C: Neg(); return 8;                 // NEG
    case 0x5D: return ReturnFromInterrupt(s);   // RETN
    case 0x5E: InterruptMode = 2; return 8;     // IM 2
    case 0x5F:
      LoadAFromR(s.r);
      return 9;  // LD A,R
    // ---- 0x60 ----
    case 0x60: return InPortC<0x60>(s);         // IN H,(C)
    case 0x61: return OutPortC<0x61>(s);        // OUT (C),H
    case 0x62: return AddSubtractHL<0x62>();    // SBC HL,HL
    case 0x63: return LoadPairMemory<0x63>(s);  // LD (nn),HL
    case 0x64: Neg(); return 8;                 // NEG
    case 0x65: return ReturnFromInterrupt(s);   // RETN
    case 0x66: InterruptMode = 0; return 8;     // IM 0
    case 0x67: Rrd(); return 18;                // RRD
    case 0x68: return InPortC<0x68>(s);         // IN L,(C)
    case 0x69: return OutPortC<0x69>(s);        // OUT (C),L
    case 0x6A: return AddSubtractHL<0x6A>();    // ADC HL,HL
    case 0x6B: return LoadPairMemory<0x6B>(s);  // LD HL,(nn)
    case 0x6C: Neg(); return 8;                 // NEG
    case 0x6D: return ReturnFromInterrupt(s);   // RETN
    case 0x6E: InterruptMode = 0; return 8;     // IM 0
    case 0x6F:
      Rld();
      return 18;  // RLD
    // ---- 0x70 ----
    case 0x70: return InPortC<0x70>(s);         // IN (C)
    case 0x71: return OutPortC<0x71>(s);        // OUT (C),0
    case 0x72: return AddSubtractHL<0x72>();    // SBC HL,SP
    case 0x73: return LoadPairMemory<0x73>(s);  // LD (nn),SP
    case 0x74: Neg(); return 8;                 // NEG
    case 0x75: return ReturnFromInterrupt(s);   // RETN
    case 0x76: InterruptMode = 1; return 8;     // IM 1
    case 0x77: return UndefinedED(s, 0x77);     // no instruction
    case 0x78: return InPortC<0x78>(s);         // IN A,(C)
    case 0x79: return OutPortC<0x79>(s);        // OUT (C),A
    case 0x7A: return AddSubtractHL<0x7A>();    // ADC HL,SP
    case 0x7B: return LoadPairMemory<0x7B>(s);  // LD SP,(nn)
    case 0x7C: Neg(); return 8;                 // NEG
    case 0x7D: return ReturnFromInterrupt(s);   // RETN
    case 0x7E: InterruptMode = 2; return 8;     // IM 2
    case 0x7F:
      return 8;  // no instruction
    // ---- 0x80-0x9F: no instruction ----
    case 0x80 ... 0x9F: return 8;
    // ---- 0xA0 ----
    case 0xA0: return BlockTransfer(s, +1, false);  // LDI
    case 0xA1: return BlockCompare(s, +1, false);   // CPI
    case 0xA2: return BlockInput(s, +1, false);     // INI
    case 0xA3: return BlockOutput(s, +1, false);    // OUTI
    case 0xA4 ... 0xA7: return 8;
    case 0xA8: return BlockTransfer(s, -1, false);  // LDD
    case 0xA9: return BlockCompare(s, -1, false);   // CPD
    case 0xAA: return BlockInput(s, -1, false);     // IND
    case 0xAB: return BlockOutput(s, -1, false);    // OUTD
    case 0xAC ... 0xAF: return 8;
    // ---- 0xB0 ----
    case 0xB0: return RepeatedTransfer<0xB0>(s);  // LDIR
    case 0xB1: return BlockCompare(s, +1, true);  // CPIR
    case 0xB2: return BlockInput(s, +1, true);    // INIR
    case 0xB3: return BlockOutput(s, +1, true);   // OTIR
    case 0xB4 ... 0xB7: return 8;
    case 0xB8: return RepeatedTransfer<0xB8>(s);  // LDDR
    case 0xB9: return BlockCompare(s, -1, true);  // CPDR
    case 0xBA: return BlockInput(s, -1, true);    // INDR
    case 0xBB: return BlockOutput(s, -1, true);   // OTDR
    case 0xBC: return UndefinedED(s, 0xBC);
    case 0xBD: return UndefinedED(s, 0xBD);
    case 0xBE: return UndefinedED(s, 0xBE);
    case 0xBF: return UndefinedED(s, 0xBF);
    // ---- 0xC0-0xFF: no instruction ----
    case 0xC0 ... 0xFF: return UndefinedED(s, 0xC0);
  }
  __builtin_unreachable();
}

template <class Bus, class Profile>
void Cpu<Bus, Profile>::ReportUnknownED(uint8_t op) {
  if (op == 0x77) {
    bus_.Report("Unknown opcode 0xED 119");
  } else {
    bus_.Report("Unknown ED instruction " + std::to_string(op) + " at " + std::to_string(RegPC));
  }
}

}  // namespace sms
