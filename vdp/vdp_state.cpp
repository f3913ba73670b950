// The chip's state as plain values, for save states.
#include <algorithm>

#include "vdp/vdp.h"

namespace sms {

VdpState Vdp::State() const {
  VdpState s;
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
  s.lineCounter = static_cast<uint8_t>(lineCounter_);
  s.lineIrqPending = lineIrqPending_;
  s.frameIrqPending = frameIrqPending_;
  s.irq = irq_;
  s.bgPriority = bgPriority_;
  s.frame = frame_;
  return s;
}

bool Vdp::SetState(const VdpState& s) {
  const bool valid =
      s.address <= 0x3FFF && s.code <= 3 && s.line >= 0 && s.line <= 312 &&
      s.frame.size() == frame_.size() &&
      std::all_of(s.frame.begin(), s.frame.end(), [](uint8_t p) { return p <= kUndrawnPixel; }) &&
      std::all_of(s.cram.begin(), s.cram.end(), [](uint8_t c) { return c < 64; }) &&
      std::all_of(s.bgPriority.begin(), s.bgPriority.end(), [](uint8_t b) { return b <= 1; });
  if (!valid) return false;
  for (int a = 0; a < kVRamSize; ++a) StoreVRam(a, s.vram[a]);
  cram_ = s.cram;
  reg_ = s.reg;
  status_ = s.status;
  awaitFirst_ = s.awaitFirst;
  firstByte_ = s.firstByte;
  address_ = s.address;
  code_ = s.code;
  readBuffer_ = s.readBuffer;
  line_ = s.line;
  lineCounter_ = s.lineCounter;
  lineIrqPending_ = s.lineIrqPending;
  frameIrqPending_ = s.frameIrqPending;
  irq_ = s.irq;
  frame_ = s.frame;
  bgPriority_ = s.bgPriority;
  MarkAllRows();
  return true;
}

}  // namespace sms
