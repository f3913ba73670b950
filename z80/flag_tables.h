// Flag tables of the Z80 core, built at compile time: the flags that depend on a result byte
// alone, and the eight flags of each F byte, one entry per byte value.
//
// An entry holds the eight flags as the CPU holds them (one bool each, in the order of the
// CPU's flag members: S Z Y X P/V H N C), so copying an entry's leading bytes sets several
// flags with one wide move.
//
//   const FlagBytes& f = kResultFlags[r];   // S, Z, Y, X and even parity of r; H N C clear
//   FlagS = f.s; FlagZ = f.z; ...
//   kUnpackedFlags[0x41]                    // an F byte taken apart: Z and C set
#pragma once

#include <array>
#include <cstdint>

#include "z80/parity_table.h"

namespace sms {

struct FlagBytes {
  bool s, z, y, x, pv, h, n, c;
};

inline constexpr std::array<FlagBytes, 256> kResultFlags = [] {
  std::array<FlagBytes, 256> table{};
  for (int r = 0; r < 256; ++r) {
    table[r] = FlagBytes{(r & 0x80) != 0, r == 0, (r & 0x20) != 0, (r & 0x08) != 0,
                         ParityTable[r],  false,  false,           false};
  }
  return table;
}();

// The eight flags of an F byte, for POP AF and EX AF,AF'.
inline constexpr std::array<FlagBytes, 256> kUnpackedFlags = [] {
  std::array<FlagBytes, 256> table{};
  for (int f = 0; f < 256; ++f) {
    table[f] = FlagBytes{(f & 0x80) != 0, (f & 0x40) != 0, (f & 0x20) != 0, (f & 0x08) != 0,
                         (f & 0x04) != 0, (f & 0x10) != 0, (f & 0x02) != 0, (f & 0x01) != 0};
  }
  return table;
}();

static_assert(sizeof(FlagBytes) == 8);
static_assert(kUnpackedFlags[0x10].h && !kUnpackedFlags[0x10].x && kUnpackedFlags[0x08].x);
static_assert(kUnpackedFlags[0x04].pv && kUnpackedFlags[0x02].n && kUnpackedFlags[0x01].c);
static_assert(kResultFlags[0].z && kResultFlags[0].pv && !kResultFlags[0].s);
static_assert(kResultFlags[0x80].s && !kResultFlags[0x80].pv && !kResultFlags[0x80].z);
static_assert(kResultFlags[0x28].y && kResultFlags[0x28].x && kResultFlags[0x28].pv);
static_assert(kResultFlags[0x01].pv == false && kResultFlags[0xFF].pv);

}  // namespace sms
