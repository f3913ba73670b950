// The video display processor: 16 KB of video RAM, 32 colour RAM entries, 16 registers, the
// two-byte control latch, the line-interrupt counter and the scanline renderers.
//
// The port decoder forwards the VDP ports here (VdpControlWrite, VdpDataWrite, VdpDataRead,
// VdpStatusRead, VdpVCounter, VdpHCounter); the run loop calls VdpScanline after every completed
// line (0..LinesPerFrame() - 1) and RenderLine right after it for lines below ActiveHeight(), and
// reads VdpIrq before every instruction. FrameBuffer is the picture: 256 pixels a row,
// 0x00RRGGBB, top row first, ActiveHeight() rows of it shown.
//
// Two chips share this class, chosen once per run (VdpModel, vdp_model.h): the chip as this
// emulator specifies it (the default; 313 lines, 192 drawn, a 264-pixel line that runs on into
// the next row, no sprite limit) and the second revision of the real chip (262 or 313 lines by
// region, the 192- and 224-line modes, eight sprites a line with the overflow and collision
// flags, level-triggered interrupts). Each rule the two disagree on has its two versions side
// by side, chosen per line or per port access, never per pixel.
//
// Colour RAM holds the console's own 6-bit colour values, and the renderers draw those values
// into the frame (the picture a save state keeps). Host pixels are a cache: the palette file
// turns each 6-bit value into a pixel when FrameBuffer is asked for rows drawn since the
// last time, so a host-side palette never reaches the chip's state.
//
//   sms::Vdp vdp(palette);                            // or Vdp(palette, VdpModel{true, region})
//   vdp.ResetVdp();                                   // display off, name table at 0x3800
//   vdp.VdpControlWrite(0x40); vdp.VdpControlWrite(0x81);   // register 1 = 0x40: display on
//   vdp.VdpScanline(0); vdp.RenderLine(0);            // line 0 now sits in FrameBuffer()
//
// Every index into the memories and the frame buffer is in range for whatever a program
// writes: the renderers rely on the buffer layout (a 264-pixel line, an extra frame row) and
// on the masks of the address arithmetic, not on per-pixel tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "vdp/host_pixels.h"
#include "vdp/vdp_model.h"
#include "vdp/vdp_state.h"

namespace sms {

// 64 colours as pixel values: blue in bits 0-7, green 8-15, red 16-23, 0 in 24-31.

inline constexpr int kFrameBufferRows = 193;  // row 192 takes the overrun of line 191
inline constexpr int kFrameWidth = 256;
inline constexpr int kVisibleLines = 192;
// The hardware chip's picture: up to 224 lines, each kept within its own row.
inline constexpr int kHardwareFrameRows = 224;
inline constexpr int kVRamSize = 0x4000;
// A background line is 33 tile slots (264 pixels) starting at the fine scroll 0..7.
inline constexpr int kBgPriorityEntries = 271;
static_assert(std::tuple_size_v<decltype(VdpState::bgPriority)> == kBgPriorityEntries);
// A frame pixel no line has drawn since the reset: black whatever the palette says colour 0
// looks like. Drawn pixels hold colour values 0..63.
inline constexpr uint8_t kUndrawnPixel = 0x40;

// The Game Gear's LCD shows the middle 160 x 144 of the 192-line picture: frame columns
// 48..207, lines 24..167. Where its window sits when a program selects the 224-line mode is
// not in our notes; here it stays in the middle of the taller frame (lines 40..183), and
// tests/vdp/game_gear_test.cpp pins that choice.
inline constexpr int kGameGearWidth = 160;
inline constexpr int kGameGearHeight = 144;
constexpr PictureWindow GameGearWindow(int activeHeight) {
  return {(kFrameWidth - kGameGearWidth) / 2, (activeHeight - kGameGearHeight) / 2, kGameGearWidth,
          kGameGearHeight};
}

class Vdp {
 public:
  explicit Vdp(const PaletteTable& palette = {}, const VdpModel& model = {});

  // The host colours of the 64 console colours; the whole picture is shown anew in them.
  void SetPalette(const PaletteTable& palette);

  // Another chip: a power cycle into it (everything as at construction, then ResetVdp).
  void SetModel(const VdpModel& model);
  const VdpModel& Model() const { return model_; }

  // Lines the run loop tells per frame: 313 for the specified chip; 262 (NTSC, Japan) or 313
  // (PAL) for the hardware one.
  int LinesPerFrame() const { return linesPerFrame_; }
  // Lines drawn this frame (RenderLine for lines below it) and rows of the picture shown:
  // 192, or 224 for the hardware chip in its 224-line mode. The hardware chip takes it from
  // the mode bits when line 0 is told, so it holds for a whole frame.
  int ActiveHeight() const { return activeHeight_; }
  // Rows of FrameBuffer and ConsoleFrame: kFrameBufferRows, or kHardwareFrameRows.
  int FrameRows() const { return model_.hardware ? kHardwareFrameRows : kFrameBufferRows; }
  // The part of the frame a screen shows: the whole ActiveHeight() rows, or the Game Gear's
  // 160 x 144 window in their middle.
  PictureWindow Window() const {
    if (model_.gameGear) return GameGearWindow(activeHeight_);
    return {0, 0, kFrameWidth, activeHeight_};
  }

  // A cartridge start: memories, registers, pending interrupts and the frame buffer are
  // cleared. VdpCode, VdpReadBuffer, VdpFirstByte and VdpLine are not: they keep what the
  // previous cartridge left (0 at program start). The hardware chip also returns to the top
  // of a frame (the next line told is line 0) in the 192-line mode.
  void ResetVdp();

  void VdpControlWrite(uint8_t value);
  void VdpDataWrite(uint8_t value);
  uint8_t VdpDataRead();
  uint8_t VdpStatusRead();
  // The specified chip reports the line last told; the hardware one the count of the line
  // running now, the one after it.
  uint8_t VdpVCounter() const;
  // The H counter (its upper 8 bits, as port 0x7F shows it) at a CPU cycle of the line,
  // 0..227. The ports latch it when a TH line changes; the chip itself keeps no copy.
  uint8_t VdpHCounter(int cycleInLine) const;

  // line: 0..LinesPerFrame() - 1, once per completed scanline in order. The specified chip
  // also takes the lines past it; the hardware one ignores them.
  void VdpScanline(int line);
  // line: 0..ActiveHeight() - 1; other values draw nothing.
  void RenderLine(int line);

  bool VdpIrq() const { return irq_; }
  // The picture in host pixels (FrameRows() rows of 256), brought up to date on the call.
  const uint32_t* FrameBuffer() const;
  // The picture as the chip drew it: one 6-bit colour value a pixel (or kUndrawnPixel), same
  // layout.
  const std::vector<uint8_t>& ConsoleFrame() const { return frame_; }

  // The chip's whole state, and back. SetState refuses (false, nothing changed) values the
  // chip could never hold: another model, an address past 0x3FFF, a code above 3, a line
  // past the frame, an active height the model has no mode for, status bits the model never
  // sets, a hardware interrupt line that disagrees with its flags, a frame of the wrong size
  // or with a pixel above 0x40.
  VdpState State() const;
  bool SetState(const VdpState& state);

  // Drawing and host pixels without the host CPU's vector instructions, as on a host that
  // lacks them; for tests and benchmarks of that path. The pictures are the same.
  void UseScalarPaths() {
    shuffle_ = false;
    hostColours_.UseTableOnly();
  }

  // Read-only views of the chip's state, for tests and debugging tools.
  const std::array<uint8_t, kVRamSize>& VRam() const { return vram_; }
  const std::array<uint8_t, 32>& CRam() const { return cram_; }  // 6-bit colour values
  uint32_t CRamColour(int entry) const {
    return model_.gameGear ? ggHost_[entry & 31] : palette_[cram_[entry & 31]];
  }
  // The Game Gear's colour RAM: 0x0BGR, four bits each; and the byte its latch holds.
  const std::array<uint16_t, 32>& GameGearCRam() const { return ggCram_; }
  uint8_t GameGearLatch() const { return ggLatch_; }
  uint8_t VdpReg(int n) const { return reg_[n & 15]; }
  uint8_t VdpStatus() const { return status_; }
  int VdpAddress() const { return address_; }
  int VdpCode() const { return code_; }
  uint8_t VdpReadBuffer() const { return readBuffer_; }
  int VdpLine() const { return line_; }
  int VdpLineCounter() const { return lineCounter_; }
  bool LineIrqPending() const { return lineIrqPending_; }
  bool FrameIrqPending() const { return frameIrqPending_; }
  const std::array<uint8_t, kBgPriorityEntries>& BgPriority() const { return bgPriority_; }

 private:
  // Colour indices 0..15 of the eight pixels of one pattern row (four VRAM bytes), pixel p
  // (0 leftmost) in bits 8p..8p+3, kept up to date by every VRAM write so the renderers
  // never unpack bit planes.
  using DecodedRow = uint64_t;
  static int PixelOf(DecodedRow row, int p) { return static_cast<int>((row >> (8 * p)) & 15); }

  // True where the host CPU has the byte shuffle the background's colour resolve uses.
  static bool HostHasShuffle();

  void AdvanceAddress() { address_ = (address_ + 1) & 0x3FFF; }
  void StoreVRam(int address, uint8_t value);
  void WriteRegister(int n, uint8_t value);
  void StoreGameGearCRam(uint8_t value);
  void SetGameGearEntry(int entry, uint16_t colour);
  // The colours the hardware chip's renderers draw with: colour RAM's 6-bit values, or on the
  // Game Gear the entry numbers 0..31 themselves, since a twelve-bit colour does not fit a
  // frame byte. The Game Gear's rows become host pixels as each line is drawn
  // (ResolveGameGearRows), so a colour changed between lines shows as it did on the LCD.
  const uint8_t* DrawColours() const;
  void ResolveGameGearRows(int first, int last) const;

  // The specified chip.
  void ScanlineSpecified(int line);
  void RenderBackground(int line);
  void RenderSprites(int line);
  void PlotSpritePixel(int x, int index, int colour);
  void BlankLeftColumn(int line);

  // The hardware chip. Its line is drawn into lineColours_ at position 8 + x, then copied
  // into the frame.
  void ControlWriteHardware(uint8_t value);
  void ScanlineHardware(int line);
  void RenderLineHardware(int line);
  void RenderBackgroundHardware(int line);
  void RenderSpritesHardware(int line);
  int ModeHeight() const;
  // The interrupt line as a level: each enabled source whose flag is set holds it.
  void UpdateIrqLevel() {
    irq_ = (frameIrqPending_ && (reg_[1] & 0x20)) || (lineIrqPending_ && (reg_[0] & 0x10));
  }

  // Rows first..last of the frame need their host pixels again.
  void MarkRows(int first, int last) {
    dirtyFirst_ = std::min(dirtyFirst_, first);
    dirtyLast_ = std::max(dirtyLast_, last);
  }
  void MarkAllRows() {
    if (model_.gameGear) {
      ResolveGameGearRows(0, FrameRows() - 1);
    } else {
      MarkRows(0, FrameRows() - 1);
    }
  }

  VdpModel model_;
  int linesPerFrame_ = 313;
  // The background's colour resolve runs a byte shuffle where the host CPU has one.
  bool shuffle_ = false;

  PaletteTable palette_{};
  HostColours hostColours_;

  std::array<uint8_t, kVRamSize> vram_{};
  std::array<DecodedRow, kVRamSize / 4> decoded_{};
  std::array<uint8_t, 32> cram_{};
  // The Game Gear's colour RAM, the byte its even addresses latch, and its host colours.
  std::array<uint16_t, 32> ggCram_{};
  uint8_t ggLatch_ = 0;
  std::array<uint32_t, 32> ggHost_{};
  std::array<uint8_t, 16> reg_{};
  // 1 where the background pixel at that line position stays in front of sprites.
  std::array<uint8_t, kBgPriorityEntries> bgPriority_{};
  // The hardware chip's line being drawn (screen x at index 8 + x) and its priority bytes.
  std::array<uint8_t, kBgPriorityEntries> lineColours_{};
  std::array<uint8_t, kBgPriorityEntries> lineFront_{};
  std::vector<uint8_t> frame_;
  // The host pixels of frame_; rows dirtyFirst_..dirtyLast_ are out of date.
  mutable std::vector<uint32_t> hostFrame_;
  mutable int dirtyFirst_ = 0;
  mutable int dirtyLast_ = kFrameBufferRows - 1;

  uint8_t status_ = 0;
  bool awaitFirst_ = true;
  uint8_t firstByte_ = 0;
  int address_ = 0;
  int code_ = 0;
  uint8_t readBuffer_ = 0;

  int line_ = 0;
  int activeHeight_ = kVisibleLines;
  // The hardware chip's vertical scroll for the frame being drawn: register 9 as it stood
  // when the frame's last line ended (ScanlineHardware). Not in a save state: states are
  // taken between frames, right after the latch, where it equals register 9.
  int vScroll_ = 0;
  int lineCounter_ = 0;
  bool lineIrqPending_ = false;
  bool frameIrqPending_ = false;
  bool irq_ = false;
};

}  // namespace sms
