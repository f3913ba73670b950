// The host side of the picture: the console's 6-bit colour values turned into host pixels
// through the palette file's 64 colours, a whole block of rows at a time.
//
// HostColours is built once per palette; Resolve maps frame bytes (colour values 0..63, or
// 64 where nothing was drawn, which is black) to 32-bit pixels. Where the host CPU has 32-byte byte
// shuffles (AVX2) it resolves 32 pixels per step from sixteen-entry tables held in registers;
// elsewhere it looks each pixel up in a 256-entry table that needs no range test.
//
//   sms::HostColours colours;
//   colours.Set(palette);
//   colours.Resolve(frame.data(), pixels.data(), 256 * 192);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sms {

class HostColours {
 public:
  HostColours();

  // colours[v] is the host pixel of colour value v (0..63).
  void Set(const std::array<uint32_t, 64>& colours);

  // count: a multiple of 32; every byte of from 0..64.
  void Resolve(const uint8_t* from, uint32_t* to, size_t count) const;

  // The table path even where the host has the shuffles, as on a host without them.
  void UseTableOnly() { wide_ = false; }

 private:
  std::array<uint32_t, 256> lookup_{};
  // Byte b of the pixel of value v, as a chain of five sixteen-entry tables: step[b][k][i]
  // is the byte for value 16k + i XOR the byte for 16(k - 1) + i (0 outside 0..63), so the
  // XOR of the steps 0..k a value reaches gives its byte, and value 64 (undrawn) cancels
  // out to 0.
  alignas(16) std::array<std::array<std::array<uint8_t, 16>, 5>, 4> step_{};
  bool wide_ = false;
};

}  // namespace sms
