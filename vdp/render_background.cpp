// RenderLine and the background layer.
#include <span>

#include "vdp/vdp.h"

namespace sms {
namespace {

// Each byte of a decoded row holds a colour 0..15; the result has 1 in the bytes that are
// not 0.
constexpr uint64_t NonZeroPixels(uint64_t row) {
  return (row | row >> 1 | row >> 2 | row >> 3) & 0x0101010101010101u;
}
static_assert(NonZeroPixels(0x0F00080004000201u) == 0x0100010001000101u);

}  // namespace

void Vdp::RenderLine(int line) {
  if (line < 0 || line >= kVisibleLines) return;
  // With the display off the row keeps its last picture; only the left column is repainted.
  if (reg_[1] & 0x40) {
    RenderBackground(line);
    RenderSprites(line);
  }
  if (reg_[0] & 0x20) BlankLeftColumn(line);
  // A background line runs on into the next row.
  MarkRows(line, line + 1);
}

// The line is drawn as 33 whole tile slots from the fine scroll f on: 264 pixels, the last
// f + 8 of which run on into the next row of the frame buffer (and into row 192 for line
// 191). The next line overwrites its own row from its own f, so columns 0..f-1 keep the
// right edge that the line above scrolled out.
void Vdp::RenderBackground(int line) {
  const int base = (reg_[2] & 0x0E) << 10;

  int fine = 0;
  int shift = 0;
  if (!((reg_[0] & 0x40) && line < 16)) {  // register 0 bit 6 pins lines 0..15
    fine = reg_[8] & 7;
    shift = reg_[8] >> 3;
  }

  // The name table is 28 rows tall, so the vertical scroll wraps at 224.
  int y = line + reg_[9];
  if (y > 223) y -= 224;
  // Register 0 bit 7 pins slots 24..32 (x >= 192) to the unscrolled rows.
  const bool lockRight = (reg_[0] & 0x80) != 0;

  // Local views: the compiler keeps them in registers across the byte stores, and a checked
  // build (the sanitizer build defines _GLIBCXX_ASSERTIONS) tests every index through them.
  const std::span<uint8_t> frame(frame_);
  const std::span<uint8_t, kBgPriorityEntries> front(bgPriority_);
  const int rowStart = line * kFrameWidth;
  for (int k = 0; k < 33; ++k) {
    const int slotY = (lockRight && k >= 24) ? line : y;
    const int entry = base + (slotY >> 3) * 64 + ((k - shift) & 31) * 2;
    const uint8_t attr = vram_[entry + 1];
    const int tile = vram_[entry] | ((attr & 1) << 8);
    const int fy = slotY & 7;
    const DecodedRow stored = decoded_[tile * 8 + ((attr & 4) ? 7 - fy : fy)];
    // Horizontal flip reverses the eight one-byte pixels.
    const DecodedRow row = (attr & 2) ? __builtin_bswap64(stored) : stored;
    // Bit 0 of each byte: the pixel has the priority bit and a non-zero colour.
    const uint64_t inFront = (attr & 0x10) ? NonZeroPixels(row) : 0;
    const int palette = (attr & 8) << 1;
    const int x0 = fine + 8 * k;
    for (int p = 0; p < 8; ++p) {
      frame[rowStart + x0 + p] = cram_[palette + PixelOf(row, p)];
      front[x0 + p] = (inFront >> (8 * p)) & 1;
    }
  }
}

}  // namespace sms
