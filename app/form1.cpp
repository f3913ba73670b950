#include "app/form1.h"

#include "app/cartridge.h"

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
  std::optional<std::vector<uint8_t>> file = ReadCartridge(platform_, path);
  if (!file) return false;
  machine_.Start(*file);
  platform_.EnableMachineTimer();
  return true;
}

}  // namespace sms
