// Everything the video chip carries from one line to the next, as plain values: what a save
// state records. The decoded pattern rows and the host pixels are derived from it again on
// restore; the hardware chip's line buffers are rebuilt by every drawn line and are not state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vdp/vdp_model.h"

namespace sms {

struct VdpState {
  // The chip the state was taken from; a state restores only into the same model.
  VdpModel model{};
  std::array<uint8_t, 0x4000> vram{};
  std::array<uint8_t, 32> cram{};  // 6-bit colour values
  std::array<uint8_t, 16> reg{};
  // Bit 7 frame flag; the hardware chip also bit 6 (sprite overflow) and 5 (collision).
  uint8_t status = 0;
  bool awaitFirst = true;
  uint8_t firstByte = 0;
  uint16_t address = 0;  // 0..0x3FFF
  uint8_t code = 0;      // 0..3
  uint8_t readBuffer = 0;
  int16_t line = 0;  // the latest line told, 0..312 (0..261 for an NTSC hardware chip)
  // Lines drawn in the current frame: 192, or 224 for the hardware chip's 224-line mode,
  // fixed when line 0 was told.
  int16_t activeHeight = 192;
  uint8_t lineCounter = 0;  // 0..255
  bool lineIrqPending = false;
  bool frameIrqPending = false;
  bool irq = false;
  // 1 where the latest drawn background line of the specified chip has a priority pixel, by
  // line position 0..270. Sprites left of the next line's fine scroll still meet them.
  std::array<uint8_t, 271> bgPriority{};
  // The picture as drawn: 256 x 193 colour values 0..63 (256 x 224 for the hardware chip),
  // or 0x40 where nothing was drawn.
  std::vector<uint8_t> frame;
  // The Game Gear's colour RAM (0x0BGR entries) and its byte latch; in a state only when the
  // model is the Game Gear's, whose frame holds entry numbers 0..31 instead of colour values.
  std::array<uint16_t, 32> ggCram{};
  uint8_t ggLatch = 0;

  bool operator==(const VdpState&) const = default;
};

// A save state's video chip section, both ways (Io: core/state_io.h's Saving or Loading).
// `frameSize` is the picture's size in this chip, the only one a state may hold; `gameGear`
// whether the state is a Game Gear's (its header says so), which adds the Game Gear's colour
// RAM at the end and leaves every other state byte for byte as before. Whether the values fit
// the chip is SetState's to say, since it knows the model.
template <class Io>
void Visit(Io& io, VdpState& s, size_t frameSize, bool gameGear) {
  s.model.gameGear = gameGear;
  io.Bool(s.model.hardware);
  io.Enum(s.model.region, Region::kJapan);
  io.Bytes(s.vram);
  io.Bytes(s.cram);
  io.Bytes(s.reg);
  io.U8(s.status);
  io.Bool(s.awaitFirst);
  io.U8(s.firstByte);
  io.U16(s.address);
  io.U8(s.code);
  io.U8(s.readBuffer);
  io.I16(s.line);
  io.I16(s.activeHeight);
  io.U8(s.lineCounter);
  io.Bool(s.lineIrqPending);
  io.Bool(s.frameIrqPending);
  io.Bool(s.irq);
  io.Bytes(s.bgPriority);
  io.Block(s.frame, frameSize);
  if (gameGear) {
    for (uint16_t& entry : s.ggCram) io.U16(entry);
    io.U8(s.ggLatch);
  }
}

}  // namespace sms
