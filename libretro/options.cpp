#include "libretro/options.h"

#include <cstring>

namespace sms::libretro {
namespace {

bool Is(const char* value, const char* wanted) {
  return value != nullptr && std::strcmp(value, wanted) == 0;
}

}  // namespace

MachineConfig ConfigFromOptions(const OptionLookup& value) {
  MachineConfig config;
  config.hardware = Is(value("smsemu_profile"), "hardware");
  const char* region = value("smsemu_region");
  config.region = Is(region, "pal")     ? Region::kPal
                  : Is(region, "japan") ? Region::kJapan
                                        : Region::kNtsc;
  const char* fm = value("smsemu_fm");
  config.fm =
      config.hardware && (Is(fm, "on") || (Is(fm, "auto") && config.region == Region::kJapan));
  // The sound always plays; its clock is the pace the frames are declared at, so a frame's
  // samples last exactly as long as the frame.
  config.sound = true;
  config.soundClockHz = TimingFor(config).cyclesPerSecond;
  return config;
}

ConsoleTiming TimingFor(const MachineConfig& config) {
  // The specified console waits out 19 ms after each frame of 71,364 cycles and does nothing
  // else with time, so its cycles pass at 3,756,000 a second: 1000 / 19 frames a second, the
  // pace of the window when the host keeps up.
  if (!config.hardware) return {3'756'000, timing::CyclesPerFrame, true};
  // The real console's frame is its region's lines at its region's clock: 59.92 frames a
  // second at 60 Hz (262 lines, 3,579,545 Hz), 49.70 at 50 Hz (313 lines, 3,546,893 Hz).
  // A Game Gear has NTSC timing whatever its region.
  const Region region = config.Normalized().TimingRegion();
  const uint32_t lines = static_cast<uint32_t>(LinesPerFrame(region));
  return {CpuClockHz(region), static_cast<uint32_t>(timing::CyclesPerLine) * lines,
          HasPalTiming(region)};
}

}  // namespace sms::libretro
