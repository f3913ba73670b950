// Everything the video chip carries from one line to the next, as plain values: what a save
// state records. The decoded pattern rows and the host pixels are derived from it again on
// restore.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sms {

struct VdpState {
  std::array<uint8_t, 0x4000> vram{};
  std::array<uint8_t, 32> cram{};  // 6-bit colour values
  std::array<uint8_t, 16> reg{};
  uint8_t status = 0;
  bool awaitFirst = true;
  uint8_t firstByte = 0;
  uint16_t address = 0;  // 0..0x3FFF
  uint8_t code = 0;      // 0..3
  uint8_t readBuffer = 0;
  int16_t line = 0;         // the latest line told, 0..312
  uint8_t lineCounter = 0;  // 0..255
  bool lineIrqPending = false;
  bool frameIrqPending = false;
  bool irq = false;
  // 1 where the latest drawn background line has a priority pixel, by line position 0..270.
  // Sprites left of the next line's fine scroll still meet them.
  std::array<uint8_t, 271> bgPriority{};
  // The picture as drawn: 256 x 193 colour values 0..63, or 0x40 where nothing was drawn.
  std::vector<uint8_t> frame;

  bool operator==(const VdpState&) const = default;
};

}  // namespace sms
