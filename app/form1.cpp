#include "app/form1.h"

namespace sms {

void Form1::KeyDown(int keyCode) {
  if (auto mask = JoypadMask(keyCode)) machine_.JoypadPort() &= static_cast<uint8_t>(~*mask);
}

void Form1::KeyUp(int keyCode) {
  if (auto mask = JoypadMask(keyCode)) machine_.JoypadPort() |= *mask;
}

void Form1::OLEDragDrop(const std::vector<std::string>& paths) {
  if (paths.empty()) return;  // dragged text or the like: there is no cartridge to start
  StartCartridge(paths.front());
}

bool Form1::StartCartridge(const std::string& path) {
  if (!machine_.LoadCartridge(path)) return false;
  machine_.ResetVdp();
  machine_.ResetCpu();
  platform_.EnableMachineTimer();
  return true;
}

// The machine itself refuses a second loop, so a tick that arrives while one runs returns
// here at once.
void Form1::MachineTimer() { machine_.RunMachine(); }

}  // namespace sms
