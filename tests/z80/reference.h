// Reference results of the CB operations for the tests, written from the Z80's definitions
// independently of the core (plain shifts, a counted parity), shared by the CB and the
// indexed CB tests.
//
//   CbResult r = CbReference(0x06, 0x81, 0);   // RLC: r.value 0x03, carry in r.f
#pragma once

#include <bit>
#include <cstdint>

#include "tests/z80/flat_bus.h"

namespace sms::test {

struct CbResult {
  uint8_t value;  // what the operand holds afterwards
  uint8_t f;
};

inline uint8_t ResultFlags(uint8_t r) {
  return static_cast<uint8_t>((r & kS) | (r == 0 ? kZ : 0) | (r & (kY | kX)) |
                              (std::popcount(r) % 2 == 0 ? kP : 0));
}

// The operation of CB second byte `op` on value v with flags f.
inline CbResult CbReference(uint8_t op, uint8_t v, uint8_t f) {
  const int field = (op >> 3) & 7;
  const int carryIn = f & kC;
  switch (op >> 6) {
    case 0: {
      int r = 0;
      int carry = 0;
      switch (field) {
        case 0:
          r = v << 1 | v >> 7;
          carry = v >> 7;
          break;  // RLC
        case 1:
          r = v >> 1 | (v & 1) << 7;
          carry = v & 1;
          break;  // RRC
        case 2:
          r = v << 1 | carryIn;
          carry = v >> 7;
          break;  // RL
        case 3:
          r = v >> 1 | carryIn << 7;
          carry = v & 1;
          break;  // RR
        case 4:
          r = v << 1;
          carry = v >> 7;
          break;  // SLA
        case 5:
          r = (v >> 1) | (v & 0x80);
          carry = v & 1;
          break;  // SRA
        case 6:
          r = v << 1 | 1;
          carry = v >> 7;
          break;  // SLL
        default:
          r = v >> 1;
          carry = v & 1;
          break;  // SRL
      }
      const uint8_t value = static_cast<uint8_t>(r);
      return {value, static_cast<uint8_t>(ResultFlags(value) | (carry ? kC : 0))};
    }
    case 1: {
      const bool zero = (v & (1 << field)) == 0;
      return {v, static_cast<uint8_t>(carryIn | kH | (zero ? kZ | kP : 0) |
                                      (field == 7 && !zero ? kS : 0) | (v & (kY | kX)))};
    }
    case 2: return {static_cast<uint8_t>(v & ~(1 << field)), f};
    default: return {static_cast<uint8_t>(v | 1 << field), f};
  }
}

}  // namespace sms::test
