// The console with the specified profile's CPU, compiled apart from the other profile's.
#include "core/console_impl.h"

namespace sms {

std::unique_ptr<Machine> MakeSpecifiedConsole(const MachineConfig& config) {
  return std::make_unique<Console<SpecifiedZ80>>(config);
}

}  // namespace sms
