// The ED group of the Z80: extended instructions (included by cpu.h).
//
// What it models: IN r,(C) and OUT (C),r (the port is C alone), ADC/SBC HL, the 16-bit loads
// through memory, NEG, RETN/RETI, IM, the I and R loads, RLD/RRD, and the block group (LDI,
// CPI, INI, OUTI, their decrementing and repeating forms). A repeating form does one step per
// execution and, while not finished, moves PC back onto its ED byte, so the run loop takes
// interrupts and closes scanlines between steps as between any two instructions.
//
// Entry point: ExecuteED(), with RegPC on the byte after the ED prefix. Second bytes without
// an instruction cost 8 (0x00-0x3F, 0x80-0x9F, the gaps of the block group), 0 (0xC0-0xFF),
// or are reported: 0x77 and 0xBC-0xBF.
//
//   cpu.SetBC(3);
//   cpu.Execute(0xED);                // with 0xB0 next: one LDIR step, 21 cycles, PC back on ED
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
  const bool carry = FlagC;
  SetSZYXP(RegA);
  FlagC = carry;
}

template <class Bus, class Profile>
inline void Cpu<Bus, Profile>::Rrd() {
  const uint8_t m = ReadByte(RegHL);
  WriteByte(RegHL, static_cast<uint8_t>(RegA << 4 | m >> 4));
  RegA = static_cast<uint8_t>((RegA & 0xF0) | (m & 0x0F));
  const bool carry = FlagC;
  SetSZYXP(RegA);
  FlagC = carry;
}

// LDI/LDD and their repeats. Bits 3 and 1 of the copied byte plus A go to X and Y; the byte
// is read once more after the write, as the hardware's second look at the source does.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::BlockTransfer(int direction, bool repeat) {
  WriteByte(RegDE, ReadByte(RegHL));
  const int n = ReadByte(RegHL) + RegA;
  FlagX = n & 0x08;
  FlagY = n & 0x02;
  RegHL = static_cast<uint16_t>(RegHL + direction);
  RegDE = static_cast<uint16_t>(RegDE + direction);
  const uint16_t bc = Decrement16(GetBC());
  SetBC(bc);
  FlagH = false;
  FlagN = false;
  FlagPV = bc != 0;
  if (repeat && bc != 0) {
    RegPC -= 2;
    return 21;
  }
  return 16;
}

// CPI/CPD and their repeats: the CP rule, with carry kept and P/V telling whether BC is left.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::BlockCompare(int direction, bool repeat) {
  const bool carry = FlagC;
  Cp8(ReadByte(RegHL));
  RegHL = static_cast<uint16_t>(RegHL + direction);
  const uint16_t bc = Decrement16(GetBC());
  SetBC(bc);
  FlagC = carry;
  FlagPV = bc != 0;
  if (repeat && FlagPV && !FlagZ) {
    RegPC -= 2;
    return 21;
  }
  return 16;
}

// INI/IND and their repeats; the repeating forms set Z on every step.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::BlockInput(int direction, bool repeat) {
  WriteByte(RegHL, bus_.PortIn(RegC));
  RegB = Decrement8(RegB);
  RegHL = static_cast<uint16_t>(RegHL + direction);
  return FinishBlockPortStep(repeat);
}

// OUTI/OUTD and their repeats: B counts down before the byte goes out.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::BlockOutput(int direction, bool repeat) {
  RegB = Decrement8(RegB);
  bus_.PortOut(RegC, ReadByte(RegHL));
  RegHL = static_cast<uint16_t>(RegHL + direction);
  return FinishBlockPortStep(repeat);
}

// The common end of a port block step: N set; Z from B for the single forms, set on every
// step of the repeating ones, which go back onto their ED byte while B is not 0.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::FinishBlockPortStep(bool repeat) {
  FlagN = true;
  if (!repeat) {
    FlagZ = RegB == 0;
    return 16;
  }
  FlagZ = true;
  if (RegB != 0) {
    RegPC -= 2;
    return 21;
  }
  return 16;
}

// Second bytes 0x40-0x7F: eight columns by bits 2-0, the register or pair in bits 5-3.
template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::ExecuteEDRegisterBlock(uint8_t op) {
  const int reg = DstField(op);
  const int pair = PairField(op);
  const bool bit3 = op & 0x08;
  switch (SrcField(op)) {
    case 0: {  // IN r,(C); code 6 reads the port (with its side effects) and drops the byte
      const uint8_t v = bus_.PortIn(RegC);
      if (reg != kMemoryOperand) SetReg8(reg, v);
      return 12;
    }
    case 1:  // OUT (C),r; code 6 sends 0
      bus_.PortOut(RegC, reg == kMemoryOperand ? 0 : GetReg8(reg));
      return 12;
    case 2: RegHL = bit3 ? Adc16(RegHL, GetPair(pair)) : Sbc16(RegHL, GetPair(pair)); return 15;
    case 3: {
      const uint16_t nn = FetchWord();
      if (bit3) {
        SetPair(pair, ReadWord(nn));
      } else {
        WriteWord(nn, GetPair(pair));
      }
      return 20;
    }
    case 4: Neg(); return 8;
    case 5:  // RETN, and RETI alike
      Iff1 = Iff2;
      PopPC();
      return 14;
    case 6: {
      static constexpr uint8_t kModes[4] = {0, 0, 1, 2};
      InterruptMode = kModes[(op >> 3) & 3];
      return 8;
    }
    default: break;
  }
  switch (op) {
    case 0x47: RegI = RegA; return 9;
    case 0x4F:
      RegR7 = RegA & 0x80;
      RegR = RegA & 0x7F;
      return 9;
    case 0x57: LoadAFromI(); return 9;
    case 0x5F: LoadAFromR(); return 9;
    case 0x67: Rrd(); return 18;
    case 0x6F: Rld(); return 18;
    case 0x77: ReportUnknownED(op); return 0;
    default: return 8;  // 0x7F
  }
}

template <class Bus, class Profile>
inline int Cpu<Bus, Profile>::ExecuteED() {
  IncrementR();
  const uint8_t op = FetchByte();
  switch (op) {
    // ---- 0x00-0x3F: no instruction ----
    case 0x00 ... 0x3F: return 8;
    // ---- 0x40-0x7F: ports, ADC/SBC HL, LD (nn), NEG, RETN, IM, I/R, RRD/RLD ----
    case 0x40 ... 0x7F: return ExecuteEDRegisterBlock(op);
    // ---- 0x80-0x9F: no instruction ----
    case 0x80 ... 0x9F: return 8;
    // ---- 0xA0 ----
    case 0xA0: return BlockTransfer(+1, false);  // LDI
    case 0xA1: return BlockCompare(+1, false);   // CPI
    case 0xA2: return BlockInput(+1, false);     // INI
    case 0xA3: return BlockOutput(+1, false);    // OUTI
    case 0xA4 ... 0xA7: return 8;
    case 0xA8: return BlockTransfer(-1, false);  // LDD
    case 0xA9: return BlockCompare(-1, false);   // CPD
    case 0xAA: return BlockInput(-1, false);     // IND
    case 0xAB: return BlockOutput(-1, false);    // OUTD
    case 0xAC ... 0xAF: return 8;
    // ---- 0xB0 ----
    case 0xB0: return BlockTransfer(+1, true);  // LDIR
    case 0xB1: return BlockCompare(+1, true);   // CPIR
    case 0xB2: return BlockInput(+1, true);     // INIR
    case 0xB3: return BlockOutput(+1, true);    // OTIR
    case 0xB4 ... 0xB7: return 8;
    case 0xB8: return BlockTransfer(-1, true);  // LDDR
    case 0xB9: return BlockCompare(-1, true);   // CPDR
    case 0xBA: return BlockInput(-1, true);     // INDR
    case 0xBB: return BlockOutput(-1, true);    // OTDR
    case 0xBC ... 0xBF: ReportUnknownED(op); return 0;
    // ---- 0xC0-0xFF: no instruction, and no cycles either ----
    case 0xC0 ... 0xFF: return 0;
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
