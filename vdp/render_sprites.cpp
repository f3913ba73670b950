// The sprite layer and the left-column blank.
#include <algorithm>

#include "vdp/vdp.h"

namespace sms {

// The whole table is walked for every line, in order, so later entries paint over earlier
// ones and there is no per-line sprite limit; Y = 208 ends the table.
void Vdp::RenderSprites(int line) {
  const int base = (reg_[5] & 0x7E) << 7;
  const bool tall = (reg_[1] & 0x02) != 0;
  const bool zoom = (reg_[1] & 0x01) != 0;
  const int height = (tall ? 16 : 8) << (zoom ? 1 : 0);
  const int tileBase = (reg_[6] & 0x04) ? 256 : 0;
  const int xShift = (reg_[0] & 0x08) ? 8 : 0;
  // A zoomed sprite is 16 pixels wide: each pattern pixel covers two screen pixels.
  const int width = zoom ? 16 : 8;
  const int widthShift = zoom ? 1 : 0;
  const int rowStart = line * kFrameWidth;

  for (int i = 0; i < 64; ++i) {
    const int y = vram_[base + i];
    if (y == 208) break;
    // The first line is Y + 1 modulo 256: Y = 255 starts on line 0, and Y = 239..254 (first
    // line 240..255) never reach a visible line, so a sprite that would hang over the top
    // edge stays invisible.
    const int h = line - ((y + 1) & 0xFF);
    if (static_cast<unsigned>(h) >= static_cast<unsigned>(height)) continue;

    int tile = vram_[base + 129 + 2 * i] + tileBase;
    if (tall) tile &= ~1;  // rows 8..15 of an 8 x 16 sprite come from the odd tile after it
    const DecodedRow row = decoded_[tile * 8 + (h >> widthShift)];

    const int x = vram_[base + 128 + 2 * i] - xShift;
    const int first = std::max(0, -x);
    const int last = std::min(width, kFrameWidth - x);
    for (int p = first; p < last; ++p) {
      PlotSpritePixel(x + p, rowStart + x + p, PixelOf(row, p >> widthShift));
    }
  }
}

// Behind a background pixel that has the priority bit and a non-zero colour, nothing shows.
void Vdp::PlotSpritePixel(int x, int index, int colour) {
  if (colour != 0 && !bgPriority_[x]) frame_[index] = cram_[16 + colour];
}

// Nine pixels, x = 0..8, in the border colour, over background and sprites alike.
void Vdp::BlankLeftColumn(int line) {
  const uint8_t colour = cram_[16 + (reg_[7] & 15)];
  for (int x = 0; x <= 8; ++x) frame_[line * kFrameWidth + x] = colour;
}

}  // namespace sms
