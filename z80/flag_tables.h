// The Z80's flags as bits of the F byte, and the flag tables the core builds at compile time:
// the flags that depend on a result byte alone, one entry per byte value.
//
//   uint8_t f = kSZYXP[r] | kFlagH;   // S, Z, Y, X and even parity of r, then H
//   if (f & kFlagZ) ...
//
// The core holds F packed, as the hardware does: an operation assembles the whole byte at
// once, and PUSH AF, POP AF and EX AF,AF' move it as it is.
#pragma once

#include <array>
#include <cstdint>

#include "z80/parity_table.h"

namespace sms {

inline constexpr uint8_t kFlagS = 0x80;   // sign
inline constexpr uint8_t kFlagZ = 0x40;   // zero
inline constexpr uint8_t kFlagY = 0x20;   // copy of a result bit 5
inline constexpr uint8_t kFlagH = 0x10;   // half carry
inline constexpr uint8_t kFlagX = 0x08;   // copy of a result bit 3
inline constexpr uint8_t kFlagPV = 0x04;  // parity or overflow
inline constexpr uint8_t kFlagN = 0x02;   // subtract
inline constexpr uint8_t kFlagC = 0x01;   // carry
inline constexpr uint8_t kFlagsYX = kFlagY | kFlagX;

// S, Z, Y and X of a result byte: bits 7, 5 and 3 copied, Z when it is 0.
inline constexpr std::array<uint8_t, 256> kSZYX = [] {
  std::array<uint8_t, 256> table{};
  for (int r = 0; r < 256; ++r) {
    table[r] = static_cast<uint8_t>((r & (kFlagS | kFlagsYX)) | (r == 0 ? kFlagZ : 0));
  }
  return table;
}();

// The same with P/V as the even parity of the byte: the rule of the logical operations, the
// rotates and shifts, RLD and RRD.
inline constexpr std::array<uint8_t, 256> kSZYXP = [] {
  std::array<uint8_t, 256> table{};
  for (int r = 0; r < 256; ++r) {
    table[r] = static_cast<uint8_t>(kSZYX[r] | (ParityTable[r] ? kFlagPV : 0));
  }
  return table;
}();

static_assert(kSZYX[0] == kFlagZ && kSZYX[0x80] == kFlagS && kSZYX[0x28] == kFlagsYX);
static_assert(kSZYXP[0] == (kFlagZ | kFlagPV) && kSZYXP[0x01] == 0 && kSZYXP[0xFF] == 0xAC);

}  // namespace sms
