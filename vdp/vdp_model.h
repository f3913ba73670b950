// Which video chip the console has, chosen once per run before the chip is reset.
//
// The default is the chip as this emulator specifies it: 313 lines a frame, 192 drawn, no
// sprite limit and no sprite flags. `hardware` selects the second revision of the real chip
// as documented: per-region frame lengths and V counter, level-triggered interrupts, eight
// sprites a line with the overflow and collision flags, the 224-line mode.
//
//   sms::Vdp vdp(palette, sms::VdpModel{.hardware = true, .region = sms::Region::kPal});
#pragma once

#include "vdp/region.h"

namespace sms {

struct VdpModel {
  bool hardware = false;
  Region region = Region::kNtsc;  // only the hardware model looks at it
  // The Game Gear's chip (hardware only): twelve-bit colour RAM through a byte latch, and a
  // 160 x 144 window on the frame (GameGearWindow).
  bool gameGear = false;

  bool operator==(const VdpModel&) const = default;
};

}  // namespace sms
