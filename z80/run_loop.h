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
