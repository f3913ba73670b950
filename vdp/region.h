// Where the console was sold (Region, with its line count and clock) is a machine setting:
// core/config.h holds it with the others, as plain values the video chip reads.
//
//   sms::Region region = sms::Region::kPal;
//   int lines = sms::LinesPerFrame(region);    // 313
//   uint32_t hz = sms::CpuClockHz(region);     // 3,546,893
#pragma once

#include "core/config.h"
