// The sprite layers of both chips and the specified chip's left-column blank.
#include <algorithm>
#include <array>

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

// Up to eight sprites a line, the first eight in table order; a ninth that falls on the line
// sets the overflow flag (status bit 6) whatever its X or pattern. Y = 0xD0 ends the table
// in the 192-line mode only. The first line is Y + 1 counted modulo 256, so a sprite with
// Y near 255 hangs down from the top edge. The earlier table entry is in front, and where
// opaque pixels of two sprites meet the collision flag (status bit 5) is set, behind
// priority tiles and under the left-column blank too. Only lines drawn are looked at, and
// pixels off the line's 256 (X past the right edge, or moved left of it by register 0
// bit 3) meet nothing: the chip's documentation says neither.
void Vdp::RenderSpritesHardware(int line) {
  const int base = (reg_[5] & 0x7E) << 7;
  const bool tall = (reg_[1] & 0x02) != 0;
  const bool zoom = (reg_[1] & 0x01) != 0;
  const int height = (tall ? 16 : 8) << (zoom ? 1 : 0);
  const bool endMarker = activeHeight_ == kVisibleLines;

  std::array<int, 8> onLine{};
  int count = 0;
  for (int i = 0; i < 64; ++i) {
    const int y = vram_[base + i];
    if (endMarker && y == 0xD0) break;
    if (((line - y - 1) & 0xFF) >= height) continue;
    if (count == 8) {
      status_ |= 0x40;
      break;
    }
    onLine[count++] = i;
  }
  if (count == 0) return;

  const int tileBase = (reg_[6] & 0x04) ? 256 : 0;
  const int xShift = (reg_[0] & 0x08) ? 8 : 0;
  const int width = zoom ? 16 : 8;
  const int widthShift = zoom ? 1 : 0;
  std::array<uint8_t, kFrameWidth> taken{};
  const uint8_t* colours = DrawColours();
  for (int n = 0; n < count; ++n) {
    const int i = onLine[n];
    const int h = (line - vram_[base + i] - 1) & 0xFF;
    int tile = vram_[base + 129 + 2 * i] + tileBase;
    if (tall) tile &= ~1;
    const DecodedRow row = decoded_[tile * 8 + (h >> widthShift)];
    const int x = vram_[base + 128 + 2 * i] - xShift;
    const int first = std::max(0, -x);
    const int last = std::min(width, kFrameWidth - x);
    for (int p = first; p < last; ++p) {
      const int colour = PixelOf(row, p >> widthShift);
      if (colour == 0) continue;
      const int sx = x + p;
      if (taken[sx]) {
        status_ |= 0x20;
        continue;
      }
      taken[sx] = 1;
      if (!lineFront_[8 + sx]) lineColours_[8 + sx] = colours[16 + colour];
    }
  }
}

}  // namespace sms
