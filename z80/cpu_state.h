// Everything the Z80 carries from one instruction to the next, as plain values: what a save
// state records and restores. Cpu::State() and Cpu::SetState() convert to and from the core's
// own representation, whatever that is (R split in two), so the save-state format does not
// depend on it.
//
//   const Z80State s = cpu.State();   // ... later:
//   cpu.SetState(s);                  // the CPU continues exactly where it was
//
// The last four fields are the hidden state of the hardware profile; the specified profile
// never changes them, so they stay as the state last set them.
#pragma once

#include <cstdint>

namespace sms {

struct Z80State {
  uint16_t af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0, sp = 0;
  // Not masked: a fetch at 0xFFFF leaves 0x10000 in the specified profile (below 0x20000).
  uint32_t pc = 0;
  uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
  uint8_t i = 0;
  uint8_t r = 0;  // as LD A,R would read it
  bool iff1 = false, iff2 = false;
  uint8_t interruptMode = 0;  // 0..2
  bool halted = false;
  uint16_t indexReg = 0;      // the index register of the latest DD/FD instruction
  uint16_t memptr = 0;        // the internal WZ register
  uint8_t q = 0;              // F as the latest instruction computed it, 0 if it computed none
  uint8_t interruptHold = 0;  // after EI (1) or a lone DD/FD prefix (2): see Cpu::InterruptHold
  bool nmiPending = false;    // an NMI edge not yet accepted

  bool operator==(const Z80State&) const = default;
};

// A save state's CPU section, both ways (Io: core/state_io.h's Saving or Loading).
// `hidden`: the hardware profile's hidden state follows the registers; the specified CPU has
// none, so its section ends there.
template <class Io>
void Visit(Io& io, Z80State& s, bool hidden) {
  for (uint16_t* v : {&s.af, &s.bc, &s.de, &s.hl, &s.ix, &s.iy, &s.sp}) io.U16(*v);
  io.U32(s.pc);
  for (uint16_t* v : {&s.af2, &s.bc2, &s.de2, &s.hl2}) io.U16(*v);
  io.U8(s.i);
  io.U8(s.r);
  io.Bool(s.iff1);
  io.Bool(s.iff2);
  io.U8(s.interruptMode);
  io.Bool(s.halted);
  io.U16(s.indexReg);
  if (hidden) {
    io.U16(s.memptr);
    io.U8(s.q);
    io.U8(s.interruptHold);
    io.Bool(s.nmiPending);
    // The hold is the EI bit, the prefix bit or both.
    io.Check(s.interruptHold <= 3);
  }
  // PC runs past 0xFFFF only into the zero page above it, which folds it back below 0x20000.
  io.Check(s.interruptMode <= 2 && s.pc < 0x20000);
}

}  // namespace sms
