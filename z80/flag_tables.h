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
//   kPackedFlags[GatherFlagBytes(bytes)]    // and put together again
#pragma once

#include <array>
#include <bit>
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

// The F byte of the flags gathered in member order: bit i of the index is the i-th flag of
// FlagBytes (S Z Y X P/V H N C), the entry the same flags at their F positions.
inline constexpr std::array<uint8_t, 256> kPackedFlags = [] {
  std::array<uint8_t, 256> table{};
  constexpr int kFBit[8] = {7, 6, 5, 3, 2, 4, 1, 0};
  for (int g = 0; g < 256; ++g) {
    int f = 0;
    for (int i = 0; i < 8; ++i) f |= ((g >> i) & 1) << kFBit[i];
    table[g] = static_cast<uint8_t>(f);
  }
  return table;
}();

// Gathers the eight flags (each byte 0 or 1, little-endian) into one byte, bit i from byte
// i: the multiply moves byte i's bit to bit 56 + i, and no two partial products overlap.
constexpr uint8_t GatherFlagBytes(uint64_t bytes) {
  return static_cast<uint8_t>((bytes * 0x0102040810204080ULL) >> 56);
}

static_assert(sizeof(FlagBytes) == 8);
static_assert(std::endian::native == std::endian::little, "flag bytes are gathered little-endian");
static_assert(kPackedFlags[0x01] == 0x80 && kPackedFlags[0x20] == 0x10 &&
              kPackedFlags[0x08] == 0x08 && kPackedFlags[0x80] == 0x01);
static_assert(GatherFlagBytes(0x0100000000000001ULL) == 0x81);
static_assert(GatherFlagBytes(0x0101010101010101ULL) == 0xFF);
static_assert(kPackedFlags[GatherFlagBytes(std::bit_cast<uint64_t>(kUnpackedFlags[0x5A]))] == 0x5A);
static_assert(kUnpackedFlags[0x10].h && !kUnpackedFlags[0x10].x && kUnpackedFlags[0x08].x);
static_assert(kUnpackedFlags[0x04].pv && kUnpackedFlags[0x02].n && kUnpackedFlags[0x01].c);
static_assert(kResultFlags[0].z && kResultFlags[0].pv && !kResultFlags[0].s);
static_assert(kResultFlags[0x80].s && !kResultFlags[0x80].pv && !kResultFlags[0x80].z);
static_assert(kResultFlags[0x28].y && kResultFlags[0x28].x && kResultFlags[0x28].pv);
static_assert(kResultFlags[0x01].pv == false && kResultFlags[0xFF].pv);

}  // namespace sms
