/*
 * Wires the Machine's parts together and runs frames with a hook that calls the bus's debug trap
 * when the CPU's PC is at kDebugTrapAddress.
 */
#include "app/machine.h"

#include "app/cartridge.h"

namespace sms {

Machine::Machine(Platform& platform, const PaletteTable& palette)
    : platform_(platform),
      vdp_(palette),
      bus_(memory_, ports_, vdp_, platform, loop_.CurrentLine) {}

bool Machine::LoadCartridge(const std::string& path) {
  return sms::LoadCartridge(platform_, memory_, path);
}

void Machine::RunMachine() {
  RunFrameLoop(cpu_, vdp_, platform_, loop_, debugTrap_, [this] {
    if (cpu_.RegPC == kDebugTrapAddress) bus_.DebugTrap();
  });
}

}  // namespace sms
