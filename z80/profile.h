// The two behaviours the Z80 core can be built with, chosen at compile time as the second
// template argument of Cpu:
//   SpecifiedZ80  the console's CPU as this emulator has always run it (the default run);
//   HardwareZ80   the Z80 as the silicon behaves (--hardware): MEMPTR, the Q latch, the EI
//                 delay, HALT held until an accepted interrupt, IM 2 vectors, NMI, R counted
//                 on every opcode fetch, 16-bit PC and word wrap, the undocumented flags of
//                 the I/O and block instructions and every undocumented opcode.
// Where the two differ, an instruction body tests kHardware with `if constexpr`, so the
// specified build carries no run-time test for it and no store to the hidden state.
//
//   sms::Cpu<Bus, sms::HardwareZ80> cpu(bus);
#pragma once

namespace sms {

struct SpecifiedZ80 {
  static constexpr bool kHardware = false;
  static constexpr const char* kName = "specified";
};

struct HardwareZ80 {
  static constexpr bool kHardware = true;
  static constexpr const char* kName = "hardware";
};

}  // namespace sms
