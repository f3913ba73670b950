// The run loop behind Cpu::RunLine, threaded (included by cpu.h).
//
// What it does: exactly what Step and IterationTop in turn would do -- fetch, execute, the
// iteration top, stop once the counter reaches 0 -- with one copy of the loop's tail per
// opcode. Each opcode has a label whose code is that opcode's body (ExecuteOp<op>, the switch
// of unprefixed.h with the opcode a constant), then the top, the counter test, the next
// fetch and a jump through the label table. A host CPU predicts such per-opcode jumps far
// better than the single jump of a switch in a loop, since the Z80 program's own sequences
// show up in them. The bodies themselves live only in unprefixed.h.
//
// Entry points: RunThreaded(cycles) (RunThreadedHardware in the hardware profile), through
// RunLine; Step, the one-instruction form the machine uses while breakpoints are set (also
// defined here, out of line).
//
//   int32_t cycles = -228;
//   cpu.RunLine(cycles);              // runs instructions until cycles >= 0
//
// Labels as values are a GNU extension that GCC and Clang both offer.
#pragma once

#include "z80/cpu.h"

namespace sms {

template <class Bus, class Profile>
int Cpu<Bus, Profile>::Step() {
  Slice s = Enter(nullptr);
  const int cycles = Execute(s, FetchOpcode(s));
  Leave(s);
  return cycles;
}

template <class Bus, class Profile>
void Cpu<Bus, Profile>::RunIdleLoop(int32_t& cycleCounter, uint32_t end) {
  const uint32_t start = RegPC;
  // Two passes at most: the first may still set up what the next ones keep (a loop entered
  // half-way, flags made from a MEMPTR the loop's own branch sets).
  for (int pass = 0; pass < 2; ++pass) {
    const Z80State before = State();
    const uint8_t rBefore = RegR;
    int32_t passCycles = 0;
    int instructions = 0;
    do {
      if (RegPC < start || RegPC >= end) return;  // the loop has ended
      if (instructions == kIdlePassLimit || !IdleLoopReadsOnly(RegPC)) {
        idleRejected_[start % kIdleRejectedSlots] = start + 1;
        return;
      }
      const int cycles = Step();
      ++instructions;
      cycleCounter += cycles;
      passCycles += cycles;
      IterationTop(cycleCounter);
      if (cycleCounter >= 0) return;
    } while (RegPC != start);
    Z80State after = State();
    after.r = before.r;
    if (after == before) {
      // Whole passes only, each ending short of the line's end, so that the line ends inside
      // the pass after them, which runs as usual.
      const uint32_t passes = (static_cast<uint32_t>(-cycleCounter) - 1) / passCycles;
      cycleCounter += static_cast<int32_t>(passes * static_cast<uint32_t>(passCycles));
      const uint32_t rPerPass = static_cast<uint8_t>(RegR - rBefore);
      RegR = CountR(RegR, static_cast<int>((passes * rPerPass) & 0xFF));
      return;
    }
  }
  idleRejected_[start % kIdleRejectedSlots] = start + 1;
}

// The instructions an idle loop may hold: those that read registers, memory or flags and
// write registers or flags only. No write to memory (a mapper register is one), no port, no
// stack, nothing that changes the interrupt flip-flops, R or the register banks, no HALT.
template <class Bus, class Profile>
bool Cpu<Bus, Profile>::IdleLoopReadsOnly(uint32_t pc) {
  const uint8_t op = ReadByte(pc);
  if (op == 0xCB) {
    const uint8_t cb = ReadByte(NextPc(pc, 1));
    return (cb & 0xC0) == 0x40 || SrcField(cb) != kMemoryOperand;  // BIT, or on a register
  }
  if (op == 0xDD || op == 0xFD) {
    const uint8_t x = ReadByte(NextPc(pc, 1));
    if (x == 0x21 || x == 0x2A) return true;                         // LD IX,nn; LD IX,(nn)
    if ((x & 0xC7) == 0x46 && x != 0x76) return true;                // LD r,(IX+d)
    if ((x & 0xC7) == 0x86) return true;                             // ALU (IX+d)
    if (x == 0xCB) return (ReadByte(NextPc(pc, 3)) & 0xC0) == 0x40;  // BIT n,(IX+d)
    return false;
  }
  const int dst = DstField(op);
  switch (op & 0xC7) {
    case 0x00: return op == 0x00 || op >= 0x18;  // NOP, JR e, JR cc,e (not EX AF, DJNZ)
    case 0x01: return true;                      // LD rr,nn; ADD HL,rr
    case 0x02: return op == 0x0A || op == 0x1A || op == 0x2A || op == 0x3A;  // loads from memory
    case 0x03: return true;                                                  // INC rr, DEC rr
    case 0x04:
    case 0x05:
    case 0x06: return dst != kMemoryOperand;  // INC r, DEC r, LD r,n
    case 0x07: return true;                   // rotates of A, DAA, CPL, SCF, CCF
    case 0xC2: return true;                   // JP cc,nn
    case 0xC3: return op == 0xC3;             // JP nn
    case 0xC6: return true;                   // ALU n
  }
  if (op >= 0x40 && op < 0x80) return dst != kMemoryOperand;  // LD r,r' and LD r,(HL)
  return op >= 0x80 && op < 0xC0;                             // ALU r, ALU (HL)
}

// The two profiles' loops are compiled apart from one body (run_loop_body.h), so that each
// can have the register allocation that suits it (tuning.h): R's count is worth a host
// register only in the hardware loop, which counts every fetch.
// Each forwards to the other in the wrong profile, so that instantiating the class compiles
// the body once.
template <class Bus, class Profile>
SMS_Z80_THREADED_LOOP void Cpu<Bus, Profile>::RunThreaded(int32_t& cycleCounter) {
  if constexpr (kHardware) {
    RunThreadedHardware(cycleCounter);
  } else {
#include "z80/run_loop_body.h"
  }
}

template <class Bus, class Profile>
SMS_Z80_THREADED_LOOP_HARDWARE void Cpu<Bus, Profile>::RunThreadedHardware(int32_t& cycleCounter) {
  if constexpr (!kHardware) {
    RunThreaded(cycleCounter);
  } else {
#include "z80/run_loop_body.h"
  }
}

}  // namespace sms
