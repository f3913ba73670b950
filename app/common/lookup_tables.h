// The shell's lookup tables: high byte of a word, shifts of small values, and the start
// offset of each 16 KB cartridge page. Each entry equals the plain operation; code that
// needs one of these values may use the plain operation, the tables stay for those readers
// that index them and for the tests that pin their values.
//
//   HighByteTable[x & 0xFF00] == x >> 8
//   ShiftRight(x, n) == x >> n  and  ShiftLeft(x, n) == x << n   for 0 <= x <= 600, 1 <= n <= 10
//   BankOffset[n] == n * 16384                                    for 0 <= n <= 64
#pragma once

#include <array>
#include <cstdint>

namespace sms {

inline constexpr int kShiftRows = 601;   // i = 0..600
inline constexpr int kShiftCounts = 10;  // j = 1..10

// 32-bit entries, as every table of the shell has them.
inline constexpr std::array<int32_t, 65536> kHighByteTable = [] {
  std::array<int32_t, 65536> t{};
  for (int i = 0; i < 65536; ++i) t[i] = i / 256;
  return t;
}();

// Column by column: entry (i, j) sits at i + 601 * (j - 1); row 0 stays 0.
inline constexpr std::array<int32_t, kShiftRows* kShiftCounts> kShiftRightTable = [] {
  std::array<int32_t, kShiftRows * kShiftCounts> t{};
  for (int i = 1; i < kShiftRows; ++i) {
    int32_t p = 2;
    for (int j = 1; j <= kShiftCounts; ++j, p *= 2) t[i + kShiftRows * (j - 1)] = i / p;
  }
  return t;
}();

inline constexpr std::array<int32_t, kShiftRows* kShiftCounts> kShiftLeftTable = [] {
  std::array<int32_t, kShiftRows * kShiftCounts> t{};
  for (int i = 1; i < kShiftRows; ++i) {
    int32_t p = 2;
    for (int j = 1; j <= kShiftCounts; ++j, p *= 2) t[i + kShiftRows * (j - 1)] = i * p;
  }
  return t;
}();

inline constexpr std::array<int32_t, 65> kBankOffset = [] {
  std::array<int32_t, 65> t{};
  for (int n = 0; n <= 64; ++n) t[n] = n * 16384;
  return t;
}();

inline constexpr const auto& HighByteTable = kHighByteTable;
inline constexpr const auto& BankOffset = kBankOffset;

constexpr int32_t ShiftRightTable(int i, int j) {
  return kShiftRightTable[i + kShiftRows * (j - 1)];
}
constexpr int32_t ShiftLeftTable(int i, int j) { return kShiftLeftTable[i + kShiftRows * (j - 1)]; }

static_assert(HighByteTable[0xFF00] == 255 && HighByteTable[0x00FF] == 0);
static_assert(ShiftRightTable(511, 1) == 255 && ShiftRightTable(600, 10) == 0);
static_assert(ShiftLeftTable(600, 10) == 614400 && ShiftLeftTable(0, 5) == 0);
static_assert(BankOffset[1] == 16384 && BankOffset[64] == 1048576);

}  // namespace sms
