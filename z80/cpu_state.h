// Everything the Z80 carries from one instruction to the next, as plain values: what a save
// state records and restores. Cpu::State() and Cpu::SetState() convert to and from the core's
// own representation, whatever that is (unpacked flags, R split in two), so the save-state
// format does not depend on it.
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
  uint16_t indexReg = 0;  // the index register of the latest DD/FD instruction

  bool operator==(const Z80State&) const = default;
};

}  // namespace sms
