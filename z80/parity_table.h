// Even parity of every byte, the P/V flag of the logical and rotate operations.
//
// Built at compile time; entry 256 exists and stays false, as the table has always had it.
//   if (ParityTable[value]) ...   // value 0..255, true when it has an even number of 1 bits
#pragma once

#include <array>
#include <cstdint>

namespace sms {

inline constexpr std::array<bool, 257> kParityTable = [] {
  std::array<bool, 257> table{};
  for (int i = 0; i < 256; ++i) {
    bool even = true;
    for (int b = 0; b < 8; ++b) {
      if (i & (1 << b)) even = !even;
    }
    table[i] = even;
  }
  return table;
}();

inline constexpr const std::array<bool, 257>& ParityTable = kParityTable;

static_assert(ParityTable[0] && !ParityTable[1] && ParityTable[3] && ParityTable[255]);
static_assert(!ParityTable[256]);

}  // namespace sms
