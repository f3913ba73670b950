// RenderLine and the background layer.
#include "vdp/vdp.h"

namespace sms {

void Vdp::RenderLine(int line) {
  if (line < 0 || line >= kVisibleLines) return;
  // With the display off the row keeps its last picture; only the left column is repainted.
  if (reg_[1] & 0x40) {
    RenderBackground(line);
    RenderSprites(line);
  }
  if (reg_[0] & 0x20) BlankLeftColumn(line);
}

// The line is drawn as 33 whole tile slots from the fine scroll f on: 264 pixels, the last
// f + 8 of which run on into the next row of the frame buffer (and into row 192 for line
// 191). The next line overwrites its own row from its own f, so columns 0..f-1 keep the
// scrolled-out right edge of the line above, as the console shows it.
void Vdp::RenderBackground(int line) {
  const int base = (reg_[2] & 0x0E) << 10;

  int fine = 0;
  int shift = 0;
  if (!((reg_[0] & 0x40) && line < 16)) {  // register 0 bit 6 pins the top two tile rows
    fine = reg_[8] & 7;
    shift = reg_[8] >> 3;
  }

  // The name table is 28 rows tall, so the vertical scroll wraps at 224.
  int y = line + reg_[9];
  if (y > 223) y -= 224;
  // Register 0 bit 7 pins slots 24..32 (x >= 192) to the unscrolled rows.
  const bool lockRight = (reg_[0] & 0x80) != 0;

  // Indexed rather than walked by pointer so that a checked build (the sanitizer build
  // defines _GLIBCXX_ASSERTIONS) would catch any position past the buffers' ends.
  const int rowStart = line * kFrameWidth;
  for (int k = 0; k < 33; ++k) {
    const int slotY = (lockRight && k >= 24) ? line : y;
    const int entry = base + (slotY >> 3) * 64 + ((k - shift) & 31) * 2;
    const uint8_t attr = vram_[entry + 1];
    const int tile = vram_[entry] | ((attr & 1) << 8);
    const int fy = slotY & 7;
    const DecodedRow row = decoded_[tile * 8 + ((attr & 4) ? 7 - fy : fy)];
    const int palette = (attr & 8) << 1;
    const bool priority = (attr & 0x10) != 0;
    const int x0 = fine + 8 * k;
    // Horizontal flip: pattern pixel p lands at 7 - p, which is p XOR 7.
    const int flip = (attr & 2) ? 7 : 0;
    for (int p = 0; p < 8; ++p) {
      const int colour = PixelOf(row, p);
      const int x = x0 + (p ^ flip);
      frame_[rowStart + x] = cram_[palette + colour];
      bgPriority_[x] = priority && colour != 0;
    }
  }
}

}  // namespace sms
