// The line-interrupt counter, the frame interrupt and the vertical counter, for each chip.
#include <algorithm>

#include "vdp/vdp.h"

namespace sms {

void Vdp::VdpScanline(int line) {
  if (model_.hardware) {
    ScanlineHardware(line);
  } else {
    ScanlineSpecified(line);
  }
}

uint8_t Vdp::VdpVCounter() const {
  if (!model_.hardware) {
    // The count steps back by six after 218 (lines 219..261 read 213..255). The lines past
    // 261 would count on beyond a byte; the port holds them at 255.
    if (line_ <= 218) return static_cast<uint8_t>(std::max(line_, 0));
    if (line_ <= 261) return static_cast<uint8_t>(line_ - 6);
    return 255;
  }
  // The line running now is the one after the line last told. Its count runs on from 0
  // (past 0xFF in PAL's 224-line mode) up to a last value, then jumps back so that the
  // frame's last line reads 0xFF: NTSC 0x00-0xDA then 0xD5-0xFF, PAL 0x00-0xF2 then
  // 0xBA-0xFF in the 192-line mode; NTSC 0x00-0xEA then 0xE5-0xFF, PAL 0x00-0xFF, 0x00-0x02
  // then 0xCA-0xFF in the 224-line mode.
  const int line = line_ + 1 == linesPerFrame_ ? 0 : line_ + 1;
  const bool pal = HasPalTiming(model_.region);
  const int lastStraight = activeHeight_ == 224 ? (pal ? 258 : 0xEA) : (pal ? 0xF2 : 0xDA);
  const int count = line <= lastStraight ? line : line - (linesPerFrame_ - 256);
  return static_cast<uint8_t>(count & 0xFF);
}

// 342 pixel clocks a line to 228 CPU cycles: the 9-bit counter steps 1.5 times a cycle and
// the port shows it halved, 171 values a line. They run 0x00-0x93 and then jump to 0xE9-0xFF,
// the active display's 256 pixels being 0x00-0x7F. Where the line's first CPU cycle falls on
// that count is not documented; here it is the first pixel of the active display.
uint8_t Vdp::VdpHCounter(int cycleInLine) const {
  constexpr int kCyclesPerLine = 228;
  const int cycle = std::clamp(cycleInLine, 0, kCyclesPerLine - 1);
  const int count = cycle * 3 / 4;
  return static_cast<uint8_t>(count <= 0x93 ? count : count - 0x94 + 0xE9);
}

void Vdp::ScanlineSpecified(int line) {
  line_ = line;
  if (line > 192) {
    // Vertical blank: the counter is reloaded on every line, so each frame's count starts
    // afresh. The frame interrupt, set on line 192, is asserted from line 193 to 223 only.
    lineCounter_ = reg_[10];
    if ((reg_[1] & 0x20) && line < 224 && frameIrqPending_) irq_ = true;
    return;
  }
  if (line == 192) {
    frameIrqPending_ = true;
    status_ |= 0x80;
  }
  if (lineCounter_ == 0) {
    lineIrqPending_ = true;
    lineCounter_ = reg_[10];
  } else {
    --lineCounter_;
  }
  if ((reg_[0] & 0x10) && lineIrqPending_) irq_ = true;
}

// Mode 4 (register 0 bit 2) with M2 (register 0 bit 1) set chooses its height with M1
// (register 1 bit 4) and M3 (register 1 bit 3): M1 alone gives 224 lines. The 240-line mode
// (M3 alone) is not modelled: it gives no stable picture on NTSC sets and nothing here asks
// for it, so it draws 192 lines like every other combination.
int Vdp::ModeHeight() const {
  const bool m1Alone = (reg_[1] & 0x18) == 0x10;
  return ((reg_[0] & 0x06) == 0x06 && m1Alone) ? 224 : kVisibleLines;
}

// The chip's events sit at the end of the line told: the frame flag set at the end of the
// last drawn line is there when the V counter reaches 0xC1 (0xE1 in the 224-line mode).
// Which of 0xC0 and 0xC1 the chip uses is not settled by its documentation; 0xC1 is the
// value of its interrupt table and the one games are known to work with.
//
// The vertical scroll is latched for the whole frame: a register 9 write during the display
// moves the picture from the next frame on. Our notes have the latch (blanking the display
// early leaves it alone) but not the moment it is taken; here it is the end of the frame's
// last line, so every write made in the vertical blank, where programs make them, counts
// for the frame that follows.
void Vdp::ScanlineHardware(int line) {
  if (line < 0 || line >= linesPerFrame_) return;
  line_ = line;
  if (line == 0) activeHeight_ = ModeHeight();
  if (line == linesPerFrame_ - 1) vScroll_ = reg_[9];
  // The counter counts on the drawn lines and the one after them, and is reloaded on every
  // other line; running out below 0 reloads it and raises the line flag.
  if (line <= activeHeight_) {
    if (lineCounter_ == 0) {
      lineIrqPending_ = true;
      lineCounter_ = reg_[10];
    } else {
      --lineCounter_;
    }
  } else {
    lineCounter_ = reg_[10];
  }
  if (line == activeHeight_) {
    frameIrqPending_ = true;
    status_ |= 0x80;
  }
  UpdateIrqLevel();
}

}  // namespace sms
