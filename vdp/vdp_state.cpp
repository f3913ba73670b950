// The chip's state as plain values, for save states.
#include <algorithm>

#include "vdp/vdp.h"

namespace sms {

VdpState Vdp::State() const {
  VdpState s;
  s.model = model_;
  s.vram = vram_;
  s.cram = cram_;
  s.reg = reg_;
  s.status = status_;
  s.awaitFirst = awaitFirst_;
  s.firstByte = firstByte_;
  s.address = static_cast<uint16_t>(address_);
  s.code = static_cast<uint8_t>(code_);
  s.readBuffer = readBuffer_;
  s.line = static_cast<int16_t>(line_);
  s.activeHeight = static_cast<int16_t>(activeHeight_);
  s.lineCounter = static_cast<uint8_t>(lineCounter_);
  s.lineIrqPending = lineIrqPending_;
  s.frameIrqPending = frameIrqPending_;
  s.irq = irq_;
  s.bgPriority = bgPriority_;
  s.frame = frame_;
  s.ggCram = ggCram_;
  s.ggLatch = ggLatch_;
  return s;
}

// SetState checks every field before writing any, so a rejected state returns false and leaves the
// chip exactly as it was.
bool Vdp::SetState(const VdpState& s) {
  const bool hardware = model_.hardware;
  // Flags only the hardware chip raises: sprite overflow (bit 6) and collision (bit 5).
  const uint8_t statusBits = hardware ? 0xE0 : 0x80;
  // The hardware chip's interrupt line is a level that follows its flags at every step.
  const bool irqLevel =
      (s.frameIrqPending && (s.reg[1] & 0x20)) || (s.lineIrqPending && (s.reg[0] & 0x10));
  // The Game Gear's frame holds colour RAM entry numbers.
  const uint8_t drawnLimit = model_.gameGear ? 32 : 64;
  // For example, a non-hardware chip accepts only status 0x00 or 0x80: status 0x40 gives 0x40 &
  // ~0x80 = 0x40, which is non-zero, so it fails. The stored irq has to match the recomputed level
  // only on hardware.
  const bool valid =
      s.model == model_ && s.address <= 0x3FFF && s.code <= 3 && s.line >= 0 &&
      s.line < linesPerFrame_ && (s.status & ~statusBits) == 0 &&
      (s.activeHeight == kVisibleLines || (hardware && s.activeHeight == 224)) &&
      (!hardware || s.irq == irqLevel) && s.frame.size() == frame_.size() &&
      std::all_of(s.frame.begin(), s.frame.end(),
                  [=](uint8_t p) { return p < drawnLimit || p == kUndrawnPixel; }) &&
      std::all_of(s.ggCram.begin(), s.ggCram.end(), [](uint16_t c) { return c <= 0x0FFF; }) &&
      std::all_of(s.cram.begin(), s.cram.end(), [](uint8_t c) { return c < 64; }) &&
      std::all_of(s.bgPriority.begin(), s.bgPriority.end(), [](uint8_t b) { return b <= 1; });
  if (!valid) return false;
  // VRAM is written one byte at a time through StoreVRam rather than copied whole.
  for (int a = 0; a < kVRamSize; ++a) StoreVRam(a, s.vram[a]);
  cram_ = s.cram;
  // All 32 Game Gear entries go through SetGameGearEntry whatever the model, so ggCram's contents
  // are applied even when the state is not a Game Gear's.
  for (int entry = 0; entry < 32; ++entry) SetGameGearEntry(entry, s.ggCram[entry]);
  ggLatch_ = s.ggLatch;
  reg_ = s.reg;
  status_ = s.status;
  awaitFirst_ = s.awaitFirst;
  firstByte_ = s.firstByte;
  address_ = s.address;
  code_ = s.code;
  readBuffer_ = s.readBuffer;
  line_ = s.line;
  activeHeight_ = s.activeHeight;
  // vScroll_ is not part of VdpState, so it is rebuilt from register 9.
  vScroll_ = s.reg[9];
  lineCounter_ = s.lineCounter;
  lineIrqPending_ = s.lineIrqPending;
  frameIrqPending_ = s.frameIrqPending;
  irq_ = s.irq;
  frame_ = s.frame;
  bgPriority_ = s.bgPriority;
  // The line buffers are not saved state, so they are zeroed here. MarkAllRows runs last, after
  // all of VRAM is in place.
  lineColours_.fill(0);
  lineFront_.fill(0);
  MarkAllRows();
  return true;
}

}  // namespace sms
