// Where the console was sold, which fixes its video timing and its clocks. The video chip
// takes the frame length from it, the sound chip and the frame pacing the clock, and the
// I/O ports the Japanese behaviour of the region read-back.
//
//   sms::Region region = sms::Region::kPal;
//   int lines = sms::LinesPerFrame(region);    // 313
//   uint32_t hz = sms::CpuClockHz(region);     // 3,546,893
#pragma once

#include <cstdint>

namespace sms {

// A Japanese console has NTSC timing; it differs from an export NTSC one only at its ports.
enum class Region : uint8_t { kNtsc, kPal, kJapan };

constexpr bool HasPalTiming(Region region) { return region == Region::kPal; }

// Scanlines of 228 CPU cycles in one frame.
constexpr int LinesPerFrame(Region region) { return HasPalTiming(region) ? 313 : 262; }

// The CPU and sound chip clock: the board's crystal divided by 15.
constexpr uint32_t CpuClockHz(Region region) {
  return HasPalTiming(region) ? 3'546'893u : 3'579'545u;
}

}  // namespace sms
