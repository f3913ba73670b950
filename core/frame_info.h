// What one RunFrame reports.
#pragma once

#include <cstdint>

namespace sms {

struct FrameInfo {
  uint64_t number = 0;  // the machine's frame count after this frame: 1 for the first
  uint64_t cycles = 0;  // the cycles executed during this call
};

}  // namespace sms
