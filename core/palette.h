// The console's 64 colours as host pixels. A colour value keeps red in bits 0-1, green in bits
// 2-3 and blue in bits 4-5; how each 2-bit level looks is the host's choice, read from a
// palette file of 64 entries of three bytes (blue, green, red), "sms.pal".
//
// BuiltInPaletteFile is the emulator's own choice of those bytes: each level 0..3 shown as
// 0, 85, 170 or 255, an even spread from black to full brightness. The build writes it as
// sms.pal (tools/make_palette.cpp), and a front end without a palette file uses it directly.
// ParsePalette turns a file's bytes into the table the video chip uses.
//
// Usage:
//   machine->SetPalette(ParsePalette(fileBytes));
//   machine->SetPalette(ParsePalette(BuiltInPaletteFile()));
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "vdp/vdp.h"

namespace sms {

inline constexpr size_t kPaletteFileBytes = 64 * 3;

constexpr std::array<uint8_t, kPaletteFileBytes> BuiltInPaletteFile() {
  constexpr uint8_t kLevel[4] = {0, 85, 170, 255};
  std::array<uint8_t, kPaletteFileBytes> bytes{};
  for (size_t colour = 0; colour < 64; ++colour) {
    bytes[3 * colour] = kLevel[(colour >> 4) & 3];      // blue
    bytes[3 * colour + 1] = kLevel[(colour >> 2) & 3];  // green
    bytes[3 * colour + 2] = kLevel[colour & 3];         // red
  }
  return bytes;
}
static_assert(BuiltInPaletteFile()[3 * 0x03 + 2] == 255 && BuiltInPaletteFile()[3 * 0x03] == 0);
static_assert(BuiltInPaletteFile()[3 * 0x2E] == 170 && BuiltInPaletteFile()[3 * 0x2E + 1] == 255);

// Colour n from bytes 3n (blue), 3n+1 (green), 3n+2 (red). Missing bytes count as 0; bytes
// past the 192nd are ignored.
constexpr PaletteTable ParsePalette(std::span<const uint8_t> bytes) {
  uint8_t raw[kPaletteFileBytes] = {};
  for (size_t i = 0; i < kPaletteFileBytes && i < bytes.size(); ++i) raw[i] = bytes[i];
  PaletteTable palette{};
  for (size_t n = 0; n < palette.size(); ++n) {
    palette[n] = raw[3 * n] | (uint32_t{raw[3 * n + 1]} << 8) | (uint32_t{raw[3 * n + 2]} << 16);
  }
  return palette;
}

}  // namespace sms
