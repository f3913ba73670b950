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
// Entry points: RunThreaded(cycles), through RunLine; Step, the one-instruction form the
// machine uses while breakpoints are set (also defined here, out of line).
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
SMS_Z80_THREADED_LOOP void Cpu<Bus, Profile>::RunThreaded(int32_t& cycleCounter) {
  Slice s = Enter(&cycleCounter);

#define SMS_Z80_LABEL_ADDRESS(code) &&opcode_##code,
  static const void* const kLabels[256] = {SMS_Z80_OPCODES(SMS_Z80_LABEL_ADDRESS)};
#undef SMS_Z80_LABEL_ADDRESS

  // On the silicon only six opcodes can open the gate (Top): EI and a DD/FD prefix set a
  // hold, and a call out of the core (IN, OUT, the ED and index groups) may let an NMI in.
  // Their tops check it; every other top knows it closed. A hold at entry belonged to the
  // top before this call, which has run.
  if constexpr (kHardware) {
    s.gate &= kGateNmi;
    if (s.gate) goto execute_gated;
  }
  goto* kLabels[FetchOpcode(s)];

  // One opcode: its body, the iteration top (after which only a HALT can leave the CPU
  // halted), then the next instruction unless the line is done.
  // clang-format off
#define SMS_Z80_OPCODE(code)                                                    \
  opcode_##code:                                                                \
  s.cycles += ExecuteOp<0x##code>(s);                                           \
  if (kHardware && OpensGate(0x##code) && s.gate) goto top_gated;               \
  TopWithoutGate(s);                                                            \
  if (0x##code == 0x76 && Halted) SkipHalts(s);                                 \
  if (s.cycles >= 0) goto done;                                                 \
  goto *kLabels[FetchOpcode(s)];
  // clang-format on

  SMS_Z80_OPCODES(SMS_Z80_OPCODE)
#undef SMS_Z80_OPCODE

  // While the gate is open (an NMI held off by a prefix, say), instructions go one by one
  // with the full top.
execute_gated:
  s.cycles += Execute(s, FetchOpcode(s));
top_gated:
  Top(s);
  if (s.cycles >= 0) goto done;
  if (s.gate) goto execute_gated;
  goto* kLabels[FetchOpcode(s)];

done:
  Leave(s);
}

}  // namespace sms
