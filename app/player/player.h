// The player's set in the window and the headless runner: what a player expects beyond the
// console as specified, each part switched on by its option (app/common/player_options.h).
//
// - Joypads: the keyboard's six keys and the first game controller both drive joypad 1 (a key
//   released does not release what the pad still holds); the second keyboard set (I J K L,
//   G, H) and the second controller drive joypad 2.
// - The pause button: Enter, Pause or a controller's Start press it once per press.
// - Battery saves (app/player/player_battery.h), read at a cartridge's start, written when due.
// - Save-state keys: F5 saves and F7 loads the current slot, F6/F8 choose slot 1-9; the
//   window's title says what happened for a moment. A refused state changes nothing.
// - Fast-forward while Tab is held; F12 writes a screenshot; F11 and Alt+Enter switch
//   fullscreen.
// - ZIP archives as cartridges (app/player/player_zip.h).
//
// Usage (the window; Form1 forwards keys, pads and drops, the run loop calls FrameEnded):
//   Player player(platform, machine, options.player);
//   form.SetPlayer(&player);
//   ...
//   if (!player.Close()) ...;                  // the last battery write failed
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/player_options.h"
#include "app/player/player_battery.h"
#include "app/window/form1.h"
#include "app/window/window_loop.h"
#include "core/machine.h"
#include "platform/platform.h"

namespace sms {

inline constexpr int kStateSlots = 9;
// How long a message stays in the window's title.
inline constexpr uint32_t kTitleMessageMs = 2500;

class Player final : public FrameHook, public PlayerHandlers {
 public:
  Player(Platform& platform, Machine& machine, const PlayerOptions& options)
      : platform_(platform), machine_(machine), options_(options) {}

  // The run loop whose fast-forward the Tab key sets and which calls FrameEnded.
  void AttachLoop(WindowLoop* loop) override;

  // A cartridge's bytes from a file or, with --zip, from the first image in an archive;
  // refusals are explained in a message box, as ReadCartridge does.
  std::optional<std::vector<uint8_t>> ReadCartridge(const std::string& path) override;
  // Around machine.Start: the battery of the cartridge going out is written, that of the one
  // coming in read.
  void CartridgeLeaving() override;
  void CartridgeStarted(const std::string& path) override;

  // True when the key was the player's to handle (every key the joypads know, too).
  bool KeyDown(int keyCode) override;
  bool KeyUp(int keyCode) override;
  void GamepadChanged(int pad, uint8_t held) override;

  // Every frame end: battery writes and the title's messages, on the platform's clock.
  void FrameEnded() override { FrameEnd(platform_.Milliseconds()); }
  // The same on a given clock (the headless runner counts emulated time).
  void FrameEnd(uint32_t nowMs);
  // At the end of the program: the last battery write. False when the RAM held something
  // that could not be written (a message has said why).
  bool Close();
  // The battery save a cartridge started from romPath reads and writes ("" without
  // --battery).
  std::string BatteryPath(const std::string& romPath) const;

  bool FastForward() const { return fastForward_; }
  int Slot() const { return slot_; }
  const std::string& Title() const { return title_; }
  // The state file of a slot of the running cartridge ("" without one).
  std::string StatePath(int slot) const;

 private:
  void ApplyJoypads();
  void ShowMessage(const std::string& text);
  void SaveStateKey();
  void LoadStateKey();
  void ScreenshotKey();

  Platform& platform_;
  Machine& machine_;
  PlayerOptions options_;
  WindowLoop* loop_ = nullptr;
  std::optional<std::string> romPath_;
  std::unique_ptr<BatterySave> battery_;

  uint8_t keys1_ = 0, keys2_ = 0;  // held, active high
  uint8_t pads_[2] = {0, 0};
  bool pauseKeyHeld_ = false;
  bool altHeld_ = false;
  bool fastForward_ = false;
  int slot_ = 1;
  std::string title_ = kApplicationTitle;
  std::optional<uint32_t> titleUntil_;
};

}  // namespace sms
