// The two behaviours the Z80 core can be built with, chosen at compile time as the second
// template argument of Cpu:
//   SpecifiedZ80  the console's CPU as this emulator has always run it (the default run);
//   HardwareZ80   the Z80 as the silicon behaves (--hardware).
// Where the two differ, an instruction body tests Profile::kHardware with `if constexpr`, so
// the specified build carries no run-time test for it.
#pragma once

namespace sms {

struct SpecifiedZ80 {
  static constexpr bool kHardware = false;
};

struct HardwareZ80 {
  static constexpr bool kHardware = true;
};

}  // namespace sms
