// The line-interrupt counter, the frame interrupt and the vertical counter.
#include <algorithm>

#include "vdp/vdp.h"

namespace sms {

void Vdp::VdpScanline(int line) {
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

uint8_t Vdp::VdpVCounter() const {
  // The count steps back by six after 218 (lines 219..261 read 213..255). The lines past 261
  // would count on beyond a byte; the port holds them at 255.
  if (line_ <= 218) return static_cast<uint8_t>(std::max(line_, 0));
  if (line_ <= 261) return static_cast<uint8_t>(line_ - 6);
  return 255;
}

}  // namespace sms
