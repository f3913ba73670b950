// The save-state format: the whole console in one versioned binary file. Everything is
// little-endian.
//
//   header, 32 bytes:
//     0  "SMSSTATE"                    magic
//     8  u16 version                   1 for the specified console; 3 for the hardware
//                                      profile (2 was its version before the CPU section
//                                      carried the hidden state); a version above
//                                      kStateVersion is refused
//    10  u16 flags                     bit 0: saved by the hardware profile; bit 1: saved
//                                      by a Game Gear (with bit 0)
//    12  u32 cartridge CRC-32          of the cartridge file the state belongs to
//    16  u32 cartridge size            in bytes
//    20  u32 body size                 the bytes after the header, exactly
//    24  u32 body CRC-32               over the body
//    28  u32 section count
//   body: sections, each a 4-character tag, a u32 payload size and the payload, in this order:
//     "CPU "  the Z80's registers and state; in a hardware profile state of version 3 on,
//             then MEMPTR (u16), the Q latch, the interrupt hold (0..3), a pending NMI
//     "MEM "  the memory window (48 KB), work RAM (8 KB), whether slot 2 takes writes
//     "CART"  the mapper: its kind, eight register bytes, its RAM
//     "VDP "  the chip's model, VRAM, colour RAM, registers, the control latch, counters,
//             flags, the latest line's priority bytes, the picture; a Game Gear's state
//             then its twelve-bit colour RAM (32 u16) and the colour RAM's byte latch
//     "PORT"  the joypad byte
//     "IO  "  the real console's port latches: port 0x3F, port 0x3E, the latched H counter,
//             then the second joypad and the RESET button; only in a state of the hardware
//             profile (version 2 on). A version-1 state of the hardware profile
//             (written before the ports had latches) loads with them as at power-on
//     "LOOP"  the run loop: cycle counter, line, started, total cycles, frames
//     "SND "  the sound generator, only when the machine has one (the last section); a
//             state loads with or without it, since the program cannot read the chip
//
// Each section's fields, in order, are its unit's Visit, beside the unit: z80/cpu_state.h,
// bus/memory.h, bus/mapper.h, vdp/vdp_state.h, bus/ports.h, core/frame_loop.h, and
// sound/sound_generator.h.
//
// Nothing host-side is in it: no palette, window or clock. The cartridge's ROM is not in it
// either: a state loads only into a machine running the cartridge it was saved with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sms {

inline constexpr char kStateMagic[8] = {'S', 'M', 'S', 'S', 'T', 'A', 'T', 'E'};
// The newest version this build writes and reads. A state of the specified console stays
// version 1, byte for byte as before the hardware profile's port latches existed.
inline constexpr uint16_t kStateVersion = 3;
inline constexpr size_t kStateHeaderSize = 32;

}  // namespace sms
