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
  // The silicon's frame of 313 lines is the 50 Hz console's, whose CPU runs at the master
  // clock of 53.2034 MHz divided by 15: 49.70 frames a second.
  return {3'546'893, timing::CyclesPerFrame, true};
}

}  // namespace sms::libretro
