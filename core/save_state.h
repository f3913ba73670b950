// The save-state format: the whole console in one versioned binary file. Everything is
// little-endian.
//
//   header, 32 bytes:
//     0  "SMSSTATE"                    magic
//     8  u16 version                   kStateVersion; a newer one is refused
//    10  u16 flags                     bit 0: saved by the hardware profile
//    12  u32 cartridge CRC-32          of the cartridge file the state belongs to
//    16  u32 cartridge size            in bytes
//    20  u32 body size                 the bytes after the header, exactly
//    24  u32 body CRC-32               over the body
//    28  u32 section count
//   body: sections, each a 4-character tag, a u32 payload size and the payload, in this order:
//     "CPU "  the Z80's registers and state
//     "MEM "  the memory window (48 KB), work RAM (8 KB), whether slot 2 takes writes
//     "CART"  the mapper: its kind, eight register bytes, its RAM
//     "VDP "  the chip's model, VRAM, colour RAM, registers, the control latch, counters,
//             flags, the latest line's priority bytes, the picture
//     "PORT"  the joypad byte
//     "LOOP"  the run loop: cycle counter, line, started, total cycles, frames
//     "SND "  the sound generator, only when the machine has one (a seventh section); a
//             state loads with or without it, since the program cannot read the chip
//
// Nothing host-side is in it: no palette, window or clock. The cartridge's ROM is not in it
// either: a state loads only into a machine running the cartridge it was saved with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sms {

inline constexpr char kStateMagic[8] = {'S', 'M', 'S', 'S', 'T', 'A', 'T', 'E'};
inline constexpr uint16_t kStateVersion = 1;
inline constexpr size_t kStateHeaderSize = 32;

}  // namespace sms
