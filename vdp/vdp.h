// STAND-IN: the video chip is being written; this header fixes only the interface the ports,
// the run loop and the shell build against.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sms {

// 64 colours as pixel values: blue in bits 0-7, green 8-15, red 16-23, 0 in 24-31.
using PaletteTable = std::array<uint32_t, 64>;

inline constexpr int kFrameBufferRows = 193;  // row 192 takes the overrun of line 191

class Vdp {
 public:
  explicit Vdp(const PaletteTable& palette) : palette_(palette), frame_(256 * kFrameBufferRows) {}

  void ResetVdp() { frame_.assign(frame_.size(), 0); }
  void VdpControlWrite(uint8_t value) { (void)value; }
  void VdpDataWrite(uint8_t value) { (void)value; }
  uint8_t VdpDataRead() { return 0; }
  uint8_t VdpStatusRead() { return 0; }
  uint8_t VdpVCounter() const { return 0; }

  void VdpScanline(int line) { (void)line; }
  void RenderLine(int line) { (void)line; }

  bool VdpIrq() const { return false; }
  const uint32_t* FrameBuffer() const { return frame_.data(); }

 private:
  const PaletteTable& palette_;
  std::vector<uint32_t> frame_;
};

}  // namespace sms
