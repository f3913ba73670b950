#include "app/form1.h"

#include "app/cartridge.h"

namespace sms {

void Form1::KeyDown(int keyCode) {
  if (player_ && player_->KeyDown(keyCode)) return;
  if (auto mask = JoypadMask(keyCode)) machine_.JoypadPort() &= static_cast<uint8_t>(~*mask);
}

void Form1::KeyUp(int keyCode) {
  if (player_ && player_->KeyUp(keyCode)) return;
  if (auto mask = JoypadMask(keyCode)) machine_.JoypadPort() |= *mask;
}

void Form1::OLEDragDrop(const std::vector<std::string>& paths) {
  if (paths.empty()) return;  // dragged text or the like: there is no cartridge to start
  StartCartridge(paths.front());
}

void Form1::GamepadChanged(int pad, uint8_t held) {
  if (player_) player_->GamepadChanged(pad, held);
}

void Form1::SetPlayer(PlayerHandlers* player) {
  player_ = player;
  if (player_) player_->AttachLoop(&loop_);
}

bool Form1::StartCartridge(const std::string& path) {
  std::optional<std::vector<uint8_t>> file =
      player_ ? player_->ReadCartridge(path) : ReadCartridge(platform_, path);
  if (!file) return false;
  if (player_) player_->CartridgeLeaving();
  machine_.Start(*file);
  if (player_) player_->CartridgeStarted(path);
  platform_.EnableMachineTimer();
  return true;
}

}  // namespace sms
