// Form1, the emulator's one window as the program sees it: its keyboard is the first joypad,
// a file dropped onto it is the cartridge, its Machine timer starts the window's run loop
// (app/window/window_loop.h), and closing it ends the program. The platform owns the real window
// and calls these handlers.
//
//   Form1 form(platform, machine);
//   platform.SetHandlers(&form);
//   form.OLEDragDrop({"game.sms"});   // loads, resets VDP and CPU, enables the Machine timer
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window/window_loop.h"
#include "core/machine.h"
#include "platform/platform.h"

namespace sms {

// What the player's set adds to the window's handlers (app/player/player.h implements it); the
// window without one is the specified one.
class PlayerHandlers {
 public:
  virtual ~PlayerHandlers() = default;
  // The loop whose fast-forward and frame-end hook the player uses.
  virtual void AttachLoop(WindowLoop* loop) = 0;
  // True when the key was the player's to handle.
  virtual bool KeyDown(int keyCode) = 0;
  virtual bool KeyUp(int keyCode) = 0;
  virtual void GamepadChanged(int pad, uint8_t held) = 0;
  // A cartridge's bytes (ZIP archives too), refusals explained as ReadCartridge does.
  virtual std::optional<std::vector<uint8_t>> ReadCartridge(const std::string& path) = 0;
  // Around machine.Start: battery saves out and in.
  virtual void CartridgeLeaving() = 0;
  virtual void CartridgeStarted(const std::string& path) = 0;
};

// The joypad button (Buttons::) a key code holds down, or none for keys the joypad does not
// know.
constexpr std::optional<uint8_t> JoypadMask(int keyCode) {
  switch (keyCode) {
    case kVkUp: return 0x01;
    case kVkDown: return 0x02;
    case kVkLeft: return 0x04;
    case kVkRight: return 0x08;
    case kVkZ: return 0x10;  // button 1
    case kVkX: return 0x20;  // button 2
    default: return std::nullopt;
  }
}

// A Game Gear's START on the keyboard: Enter, or the pause key in its place (the handheld has
// no pause button).
inline std::optional<uint8_t> StartMask(const Machine& machine, int keyCode) {
  if (!machine.Config().IsGameGear() || (keyCode != kVkReturn && keyCode != kVkPause)) {
    return std::nullopt;
  }
  return Buttons::kStart;
}

class Form1 final : public WindowEvents {
 public:
  // The window shows the hardware profile's frames at the real console's rate.
  Form1(Platform& platform, Machine& machine) : platform_(platform), machine_(machine) {
    if (machine.Config().hardware) loop_.FramesPerSecond = machine.FramesPerSecond();
  }

  // A held key's auto-repeat clears the already clear bit again; opposite directions may be
  // held together.
  void KeyDown(int keyCode) override;
  void KeyUp(int keyCode) override;
  // The first path is the cartridge; further files are ignored, and so is a drop without any.
  void OLEDragDrop(const std::vector<std::string>& paths) override;
  void Unload() override { platform_.EndProgram(); }
  // The first controller drives joypad 1, the second joypad 2 (with the player's set only).
  void GamepadChanged(int pad, uint8_t held) override;
  // Enters the run loop, which keeps the thread until the program ends; a tick that arrives
  // while it runs (from a message box's own loop, say) must not start a second one. With
  // sound on, every frame's sound goes to the platform's audio output as the frame ends.
  void MachineTimer() override;
  bool Running() const { return loop_.Running; }

  // A drop of one file: loads it, resets the VDP and the CPU and enables the Machine timer.
  // False, with nothing changed, when the loader did not take the file.
  bool StartCartridge(const std::string& path);

  // The player's set (app/player/player.h): keys, pads, ZIP files and battery saves go through it
  // first. Without one the window is the specified one.
  void SetPlayer(PlayerHandlers* player);

 private:
  Platform& platform_;
  Machine& machine_;
  WindowLoop loop_;
  PlayerHandlers* player_ = nullptr;
  uint8_t held_ = 0;  // the joypad buttons the keys hold
};

}  // namespace sms
