// What a libretro front end lets the player choose for this core, and what follows from the
// choice: the machine's configuration and the pace the chosen console keeps.
//
// kCoreOptions is the table the core hands the front end (each key with its label and its
// values, the first being the default); ConfigFromOptions reads the values back into a
// MachineConfig, and TimingFor gives that machine's frame rate and the clock its frames are
// counted against. A new option is a row in the table and a line in ConfigFromOptions.
//
// Usage:
//   MachineConfig config = ConfigFromOptions([&](const char* key) { return Lookup(key); });
//   ConsoleTiming timing = TimingFor(config);
//   info.timing.fps = timing.FramesPerSecond();
#pragma once

#include <cstdint>
#include <functional>

#include "core/frame_loop.h"
#include "core/machine.h"

namespace sms::libretro {

struct CoreOption {
  const char* key;
  // "Label; first|second|...": the form front ends take; the first value is the default.
  const char* labelAndValues;
};

inline constexpr CoreOption kCoreOptions[] = {
    {"smsemu_profile", "Console profile (takes effect when content is loaded); specified|hardware"},
    {"smsemu_region",
     "Region of the hardware profile (takes effect when content is loaded); ntsc|pal|japan"},
    // Off by default, so the hardware profile sounds as it did; auto: the Japanese console's.
    {"smsemu_fm",
     "FM sound unit of the hardware profile, auto: with the Japanese region (takes effect when "
     "content is loaded); "
     "off|on|auto"},
};

// The front end's value for a key, or null when it has none.
using OptionLookup = std::function<const char*(const char* key)>;

// Unknown or missing values keep the default.
MachineConfig ConfigFromOptions(const OptionLookup& value);

// The sample rate the core delivers its sound at.
inline constexpr uint32_t kSampleRate = 48000;

struct ConsoleTiming {
  // Console cycles per second of real time: how the frame's cycles turn into seconds, and
  // so into samples.
  uint32_t cyclesPerSecond = 0;
  uint32_t cyclesPerFrame = timing::CyclesPerFrame;
  // Whether the picture is a 50 Hz television's (313 lines a frame).
  bool pal = false;

  double FramesPerSecond() const { return double(cyclesPerSecond) / cyclesPerFrame; }
};

ConsoleTiming TimingFor(const MachineConfig& config);

}  // namespace sms::libretro
