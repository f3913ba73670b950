#include "app/window/form1.h"

#include "app/common/cartridge.h"

namespace sms {

void Form1::KeyDown(int keyCode) {
  if (player_ && player_->KeyDown(keyCode)) return;
  if (auto mask =
          JoypadMask(keyCode).has_value() ? JoypadMask(keyCode) : StartMask(machine_, keyCode)) {
    held_ |= *mask;
    machine_.SetJoypads(held_, 0);
  }
}

void Form1::KeyUp(int keyCode) {
  if (player_ && player_->KeyUp(keyCode)) return;
  if (auto mask =
          JoypadMask(keyCode).has_value() ? JoypadMask(keyCode) : StartMask(machine_, keyCode)) {
    held_ &= static_cast<uint8_t>(~*mask);
    machine_.SetJoypads(held_, 0);
  }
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

namespace {

// The machine as the window's loop sees it when it has sound: each frame's sound goes to the
// audio output as soon as the frame has run, and the loop itself stays as it is. While the
// player fast-forwards, frames come many times faster than sound can play: their sound is
// left out rather than piled up in the queue, and the sound goes on at the normal pace after.
class SoundingMachine {
 public:
  SoundingMachine(Machine& machine, Platform& platform, const WindowLoop& loop)
      : machine_(machine), platform_(platform), loop_(loop) {}
  FrameInfo RunFrame() {
    const FrameInfo frame = machine_.RunFrame();
    if (!loop_.FastForward) platform_.PushAudio(machine_.FrameSound());
    return frame;
  }
  const uint32_t* Pixels() const { return machine_.Pixels(); }
  int PictureHeight() const { return machine_.PictureHeight(); }
  PictureWindow VisibleWindow() const { return machine_.VisibleWindow(); }

 private:
  Machine& machine_;
  Platform& platform_;
  const WindowLoop& loop_;
};

}  // namespace

void Form1::MachineTimer() {
  if (!machine_.HasSound()) {
    RunWindowLoop(machine_, platform_, loop_);
    return;
  }
  SoundingMachine sounding(machine_, platform_, loop_);
  RunWindowLoop(sounding, platform_, loop_);
}

}  // namespace sms
