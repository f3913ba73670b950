// RenderLine and the background layer of both chips.
//
// A background line is 33 tile slots. Each slot's pattern row is already decoded into eight
// colour indices, one per byte, and becomes eight colour values at once: a byte shuffle with
// the slot's 16-entry palette as the table where the host CPU has one (SSSE3), eight loads
// otherwise. The host check is made once, when the chip is built; the line picks the
// function, never the pixel.
#include <bit>
#include <cstring>
#include <span>

#include "vdp/vdp.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SMS_VDP_SHUFFLE 1
#endif

namespace sms {
namespace {

// A decoded row's pixel p sits in bits 8p..8p+7, which is byte p in memory only here.
static_assert(std::endian::native == std::endian::little);

// Each byte of a decoded row holds a colour 0..15; the result has 1 in the bytes that are
// not 0.
constexpr uint64_t NonZeroPixels(uint64_t row) {
  return (row | row >> 1 | row >> 2 | row >> 3) & 0x0101010101010101u;
}
static_assert(NonZeroPixels(0x0F00080004000201u) == 0x0100010001000101u);

// One background line as the two chips lay it out: slot k draws name table column
// (column0 + k) mod 32 into out[8k..8k+7] and its priority bytes into front[8k..8k+7].
struct SlotRun {
  const uint8_t* vram;
  const uint64_t* decoded;
  const uint8_t* cram;
  std::span<uint8_t, 264> out;
  std::span<uint8_t, 264> front;
  int rowAddress;  // name table address of the tile row the scrolled line falls in
  int fineY;       // the line's row within those tiles
  // Slots from lockFrom on show the unscrolled tile row instead (33: none).
  int lockFrom;
  int lockedRowAddress;
  int lockedFineY;
  int column0;
};

struct LoadedColours {
  static uint64_t Resolve(uint64_t row, const uint8_t* palette) {
    uint64_t colours = 0;
    for (int p = 0; p < 64; p += 8) colours |= uint64_t{palette[(row >> p) & 15]} << p;
    return colours;
  }
};

#ifdef SMS_VDP_SHUFFLE
struct ShuffledColours {
  [[gnu::target("ssse3")]] static uint64_t Resolve(uint64_t row, const uint8_t* palette) {
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(palette));
    const __m128i indices = _mm_cvtsi64_si128(static_cast<long long>(row));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_shuffle_epi8(table, indices)));
  }
};
#endif

// Slots first..last-1 from one tile row.
template <class Colours>
inline void DrawSlotRange(const SlotRun& run, int first, int last, int rowAddress, int fineY) {
  for (int k = first; k < last; ++k) {
    const int entry = rowAddress + ((run.column0 + k) & 31) * 2;
    const uint8_t attr = run.vram[entry + 1];
    const int tile = run.vram[entry] | ((attr & 1) << 8);
    const uint64_t stored = run.decoded[tile * 8 + ((attr & 4) ? 7 - fineY : fineY)];
    // Horizontal flip reverses the eight one-byte pixels.
    const uint64_t row = (attr & 2) ? __builtin_bswap64(stored) : stored;
    // Bit 0 of each byte: the pixel has the priority bit and a non-zero colour.
    const uint64_t inFront = (attr & 0x10) ? NonZeroPixels(row) : 0;
    const uint64_t colours = Colours::Resolve(row, run.cram + ((attr & 8) << 1));
    std::memcpy(run.out.subspan(8 * k, 8).data(), &colours, 8);
    std::memcpy(run.front.subspan(8 * k, 8).data(), &inFront, 8);
  }
}

// Taken by value: the byte stores may alias anything a reference would point to.
template <class Colours>
void DrawSlots(const SlotRun run) {
  DrawSlotRange<Colours>(run, 0, run.lockFrom, run.rowAddress, run.fineY);
  DrawSlotRange<Colours>(run, run.lockFrom, 33, run.lockedRowAddress, run.lockedFineY);
}

// One out-of-line copy per colour resolve, each with everything inlined into it.
[[gnu::flatten]] void DrawSlotsLoaded(const SlotRun& run) { DrawSlots<LoadedColours>(run); }
#ifdef SMS_VDP_SHUFFLE
[[gnu::target("ssse3"), gnu::flatten]] void DrawSlotsShuffled(const SlotRun& run) {
  DrawSlots<ShuffledColours>(run);
}
#endif

void DrawSlots(const SlotRun& run, bool shuffle) {
#ifdef SMS_VDP_SHUFFLE
  if (shuffle) return DrawSlotsShuffled(run);
#else
  (void)shuffle;
#endif
  DrawSlotsLoaded(run);
}

}  // namespace

bool Vdp::HostHasShuffle() {
#ifdef SMS_VDP_SHUFFLE
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

void Vdp::RenderLine(int line) {
  if (model_.hardware) return RenderLineHardware(line);
  if (line < 0 || line >= kVisibleLines) return;
  // With the display off the row keeps its last picture, and its host pixels stay good;
  // only the left column is repainted.
  if (reg_[1] & 0x40) {
    RenderBackground(line);
    RenderSprites(line);
    MarkRows(line, line + 1);  // a background line runs on into the next row
  }
  if (reg_[0] & 0x20) {
    BlankLeftColumn(line);
    MarkRows(line, line);
  }
}

// The line is drawn as 33 whole tile slots from the fine scroll f on: 264 pixels, the last
// f + 8 of which run on into the next row of the frame buffer (and into row 192 for line
// 191). The next line overwrites its own row from its own f, so columns 0..f-1 keep the
// right edge that the line above scrolled out.
void Vdp::RenderBackground(int line) {
  const int base = (reg_[2] & 0x0E) << 10;

  int fine = 0;
  int shift = 0;
  // The lock of the top two rows' horizontal scroll does nothing on the Game Gear.
  if (!((reg_[0] & 0x40) && line < 16 && !model_.gameGear)) {  // register 0 bit 6 pins lines 0..15
    fine = reg_[8] & 7;
    shift = reg_[8] >> 3;
  }

  // The name table is 28 rows tall, so the vertical scroll wraps at 224.
  int y = line + reg_[9];
  if (y > 223) y -= 224;

  SlotRun run{
      .vram = vram_.data(),
      .decoded = decoded_.data(),
      .cram = cram_.data(),
      .out = std::span(frame_).subspan(line * kFrameWidth + fine).first<264>(),
      .front = std::span(bgPriority_).subspan(fine).first<264>(),
      .rowAddress = base + (y >> 3) * 64,
      .fineY = y & 7,
      // Register 0 bit 7 pins slots 24..32 (x >= 192) to the unscrolled rows.
      .lockFrom = (reg_[0] & 0x80) ? 24 : 33,
      .lockedRowAddress = base + (line >> 3) * 64,
      .lockedFineY = line & 7,
      .column0 = -shift,
  };
  DrawSlots(run, shuffle_);
}

// The hardware chip keeps every line within its own row and fills a line with the display
// off with the backdrop colour, sprites and all. Whether sprites are still looked at on such
// a line (and can raise the overflow and collision flags) is not known; here they are not.
void Vdp::RenderLineHardware(int line) {
  if (line < 0 || line >= activeHeight_) return;
  const auto row = std::span(frame_).subspan(line * kFrameWidth).first<kFrameWidth>();
  const uint8_t backdrop = DrawColours()[16 + (reg_[7] & 15)];
  if (!(reg_[1] & 0x40)) {
    std::fill(row.begin(), row.end(), backdrop);
  } else {
    RenderBackgroundHardware(line);
    RenderSpritesHardware(line);
    // The left-column blank covers the first tile column, eight pixels. The Game Gear's chip
    // has no such blank (and the column is outside its window anyway).
    if ((reg_[0] & 0x20) && !model_.gameGear) std::fill_n(lineColours_.begin() + 8, 8, backdrop);
    std::memcpy(row.data(), lineColours_.data() + 8, kFrameWidth);
  }
  if (model_.gameGear) {
    ResolveGameGearRows(line, line);
  } else {
    MarkRows(line, line);
  }
}

// The scrolled line wraps within its 256 pixels: the f pixels left of the fine scroll show
// the end of the column that the last slot has scrolled out on the right. So the slots run
// from one column before the specified chip's first, at x = f - 8, into lineColours_ at
// 8 + x. In the 224-line mode the name table has 32 rows at (register 2 & 0x0C) << 10 |
// 0x700, and the vertical scroll wraps at 256. The vertical scroll is the frame's latched one.
void Vdp::RenderBackgroundHardware(int line) {
  const bool tall = activeHeight_ == 224;
  const int base = tall ? ((reg_[2] & 0x0C) << 10) | 0x700 : (reg_[2] & 0x0E) << 10;

  int fine = 0;
  int shift = 0;
  // The lock of the top two rows' horizontal scroll does nothing on the Game Gear.
  if (!((reg_[0] & 0x40) && line < 16 && !model_.gameGear)) {
    fine = reg_[8] & 7;
    shift = reg_[8] >> 3;
  }
  int y = line + vScroll_;
  if (tall) {
    y &= 0xFF;
  } else if (y > 223) {
    y -= 224;
  }

  SlotRun run{
      .vram = vram_.data(),
      .decoded = decoded_.data(),
      .cram = DrawColours(),
      .out = std::span(lineColours_).subspan(fine).first<264>(),
      .front = std::span(lineFront_).subspan(fine).first<264>(),
      .rowAddress = base + (y >> 3) * 64,
      .fineY = y & 7,
      // Register 0 bit 7 pins the columns from x = 192 on: slot 25 here is slot 24 there.
      .lockFrom = (reg_[0] & 0x80) ? 25 : 33,
      .lockedRowAddress = base + (line >> 3) * 64,
      .lockedFineY = line & 7,
      .column0 = -shift - 1,
  };
  DrawSlots(run, shuffle_);
}

}  // namespace sms
