// The console with the hardware profile's CPU, compiled apart from the other profile's.
#include "core/console_impl.h"

namespace sms {

std::unique_ptr<Machine> MakeHardwareConsole(const MachineConfig& config) {
  return std::make_unique<Console<HardwareZ80>>(config);
}

}  // namespace sms
