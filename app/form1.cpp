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

namespace {

// The machine as the window's loop sees it when it has sound: each frame's sound goes to the
// audio output as soon as the frame has run, and the loop itself stays as it is.
class SoundingMachine {
 public:
  SoundingMachine(Machine& machine, Platform& platform) : machine_(machine), platform_(platform) {}
  FrameInfo RunFrame() {
    const FrameInfo frame = machine_.RunFrame();
    platform_.PushAudio(machine_.FrameSound());
    return frame;
  }
  const uint32_t* FrameBuffer() const { return machine_.FrameBuffer(); }

 private:
  Machine& machine_;
  Platform& platform_;
};

}  // namespace

void Form1::MachineTimer() {
  if (!machine_.Sound()) {
    RunWindowLoop(machine_, platform_, loop_);
    return;
  }
  SoundingMachine sounding(machine_, platform_);
  RunWindowLoop(sounding, platform_, loop_);
}

}  // namespace sms
