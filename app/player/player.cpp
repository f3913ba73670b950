/*
 * Player turns the window's input and cartridge events into machine actions. Keys and controller
 * buttons are kept apart in keys1_/keys2_ and pads_, and ApplyJoypads merges them into the two
 * joypad bytes, so releasing a key never releases what a pad still holds. Other keys drive pause,
 * fast-forward on the attached loop, state slots, screenshots and fullscreen, each reported by
 * ShowMessage in the title until FrameEnd restores it. CartridgeStarted records the ROM path that
 * state and screenshot names use and creates the BatterySave that CartridgeLeaving and Close
 * flush.
 */
#include "app/player/player.h"

#include <ctime>

#include "app/common/cartridge.h"
#include "app/player/player_files.h"
#include "app/player/player_zip.h"
#include "app/player/screenshot.h"
#include "app/window/form1.h"

namespace sms {
namespace {

// Archives are read whole before unpacking; one far larger than any cartridge is not one.
constexpr size_t kMaxArchiveBytes = size_t{64} << 20;
// Size cap handed to ReadFile for a save-state file, 16 MB.
constexpr size_t kMaxStateBytes = size_t{16} << 20;

// The second keyboard set, for joypad 2: I J K L as the directions, G and H as the buttons.
std::optional<uint8_t> SecondSetMask(int keyCode) {
  // Any other key gives nullopt, so KeyDown and KeyUp go on to their remaining cases.
  switch (keyCode) {
    case 'I': return kPadUp;
    case 'K': return kPadDown;
    case 'J': return kPadLeft;
    case 'L': return kPadRight;
    case 'G': return kPadButton1;
    case 'H': return kPadButton2;
    default: return std::nullopt;
  }
}

}  // namespace

// A null loop clears only the pointer; a previously attached loop keeps this player as its Hook.
void Player::AttachLoop(WindowLoop* loop) {
  loop_ = loop;
  if (loop_) loop_->Hook = this;
}

std::optional<std::vector<uint8_t>> Player::ReadCartridge(const std::string& path) {
  // Without the zip option, or for a path not taken as an archive, the ordinary reader handles it.
  if (!options_.zip || !IsZipPath(path)) return sms::ReadCartridge(platform_, path);
  // A missing file fails silently, as ReadCartridge does; everything else is explained.
  if (!platform_.FileExists(path) && platform_.ReadFilePrefix(path, 0).missing) {
    return std::nullopt;
  }
  FileData file = platform_.ReadFile(path, kMaxArchiveBytes);
  ZipCartridge found;
  // When the read fails, found keeps its empty error and reason takes the read's error instead.
  if (file.ok()) found = CartridgeFromZip(file.bytes, kMaxCartridgeBytes);
  const std::string reason = file.ok() ? found.error : file.error;
  if (!reason.empty()) {
    platform_.MessageBox("Cannot load \"" + path + "\": " + reason + ".", std::nullopt, true);
    return std::nullopt;
  }
  return std::move(found.bytes);
}

void Player::CartridgeLeaving() {
  // The flush's result is ignored; a failed write has already shown its message.
  if (battery_) battery_->Flush(machine_);
}

void Player::CartridgeStarted(const std::string& path) {
  // Set even without battery saves, since state files and screenshots are named after it.
  romPath_ = path;
  if (options_.battery) {
    // Replacing battery_ drops the previous object without writing, so CartridgeLeaving has to run
    // first.
    battery_ = std::make_unique<BatterySave>(platform_, BatteryPath(path));
    battery_->Load(machine_);
  }
  // Re-sends what is held now to the machine running the new cartridge.
  ApplyJoypads();
}

std::string Player::BatteryPath(const std::string& romPath) const {
  if (!options_.battery) return {};
  return SaveFolder(options_, romPath) + "/" + CartridgeName(romPath) + ".sav";
}

std::string Player::StatePath(int slot) const {
  if (!romPath_) return {};
  return SaveFolder(options_, *romPath_) + "/" + CartridgeName(*romPath_) + ".state" +
         std::to_string(slot);
}

void Player::ApplyJoypads() {
  // On a Game Gear a pad's Start becomes the console's START in joypad 1; otherwise Buttons::kAll
  // masks it out and GamepadChanged treats it as the pause button.
  const uint8_t start =
      (pads_[0] & kPadStart) && machine_.Config().IsGameGear() ? Buttons::kStart : 0;
  machine_.SetJoypads(static_cast<uint8_t>(keys1_ | (pads_[0] & Buttons::kAll) | start),
                      static_cast<uint8_t>(keys2_ | (pads_[1] & Buttons::kAll)));
}

bool Player::KeyDown(int keyCode) {
  // Checked before the playerKeys option, so the joypad keys work with player keys off.
  if (auto mask = JoypadMask(keyCode)) {
    keys1_ |= *mask;
    ApplyJoypads();
    return true;
  }
  if (keyCode == kVkAlt) altHeld_ = true;
  if (keyCode == kVkF11 || (keyCode == kVkReturn && altHeld_)) {
    // Returning true for Enter keeps Alt+Enter from reaching the pause case below.
    if (!options_.PlayerWindow()) return keyCode == kVkReturn;  // never the pause button
    platform_.ToggleFullscreen();
    return true;
  }
  // Every key handled below needs the player keys option.
  if (!options_.playerKeys) return false;
  if (auto mask = SecondSetMask(keyCode)) {
    keys2_ |= *mask;
    ApplyJoypads();
    return true;
  }
  // Tried before the switch, so a key StartMask maps never reaches the pause case.
  if (auto mask = StartMask(machine_, keyCode)) {
    keys1_ |= *mask;
    ApplyJoypads();
    return true;
  }
  switch (keyCode) {
    case kVkReturn:
    case kVkPause:
      // Auto-repeat must not press it again: one NMI per press.
      if (!pauseKeyHeld_) machine_.PressPause();
      pauseKeyHeld_ = true;
      return true;
    case kVkTab:
      fastForward_ = true;
      if (loop_) loop_->FastForward = true;
      ShowMessage("fast-forward");
      return true;
    case kVkF5: SaveStateKey(); return true;
    case kVkF7: LoadStateKey(); return true;
    case kVkF6:
    case kVkF8:
      // Steps through 1..9 with wrap: from slot 1, F6 gives (0+8)%9+1 = 9; from slot 9, F8 gives
      // (8+1)%9+1 = 1.
      slot_ = (slot_ - 1 + (keyCode == kVkF8 ? 1 : kStateSlots - 1)) % kStateSlots + 1;
      ShowMessage("slot " + std::to_string(slot_));
      return true;
    case kVkF12: ScreenshotKey(); return true;
    default: return false;
  }
}

bool Player::KeyUp(int keyCode) {
  if (auto mask = JoypadMask(keyCode)) {
    keys1_ &= static_cast<uint8_t>(~*mask);
    ApplyJoypads();
    return true;
  }
  if (keyCode == kVkAlt) altHeld_ = false;
  if (!options_.playerKeys) return false;
  if (auto mask = SecondSetMask(keyCode)) {
    keys2_ &= static_cast<uint8_t>(~*mask);
    ApplyJoypads();
    return true;
  }
  if (auto mask = StartMask(machine_, keyCode)) {
    keys1_ &= static_cast<uint8_t>(~*mask);
    ApplyJoypads();
    return true;
  }
  switch (keyCode) {
    case kVkReturn:
    // Releasing only re-arms the key for the next press.
    case kVkPause: pauseKeyHeld_ = false; return true;
    case kVkTab:
      fastForward_ = false;
      if (loop_) loop_->FastForward = false;
      // Its message goes with it; a later one (a state saved meanwhile) runs its course.
      if (title_ == std::string(kApplicationTitle) + " - fast-forward") {
        titleUntil_.reset();
        title_ = kApplicationTitle;
        platform_.SetTitle(title_);
      }
      return true;
    default: return false;
  }
}

void Player::GamepadChanged(int pad, uint8_t held) {
  // Only controllers 0 and 1 are joypads; others are ignored.
  if (pad < 0 || pad > 1) return;
  // A Game Gear's START is a button held like the others; a Master System's is the pause.
  const bool gameGear = machine_.Config().IsGameGear();
  // Only the press edge counts: Start already held in pads_[0] does not pause again.
  if (!gameGear && pad == 0 && (held & kPadStart) && !(pads_[0] & kPadStart)) {
    machine_.PressPause();
  }
  pads_[pad] = held;
  ApplyJoypads();
}

void Player::FrameEnd(uint32_t nowMs) {
  if (battery_) battery_->FrameEnd(machine_, nowMs);
  // The signed difference stays right across clock wrap: until 1000, now 999 gives -1 and the
  // message stays. While fast-forward is on, no message expires.
  if (titleUntil_ && !fastForward_ && static_cast<int32_t>(nowMs - *titleUntil_) >= 0) {
    titleUntil_.reset();
    title_ = kApplicationTitle;
    platform_.SetTitle(title_);
  }
}

// Without a battery save there is nothing to write, so closing succeeds.
bool Player::Close() { return !battery_ || battery_->Flush(machine_); }

void Player::ShowMessage(const std::string& text) {
  title_ = std::string(kApplicationTitle) + " - " + text;
  titleUntil_ = platform_.Milliseconds() + kTitleMessageMs;
  platform_.SetTitle(title_);
}

void Player::SaveStateKey() {
  const std::string name = "state " + std::to_string(slot_);
  if (!romPath_) return ShowMessage("no cartridge to save the state of");
  const std::string path = StatePath(slot_);
  // An error from creating the folder skips the write and is reported the same way.
  std::string error = MakeFolder(SaveFolder(options_, *romPath_));
  if (error.empty()) error = platform_.WriteFile(path, machine_.SaveState());
  ShowMessage(error.empty() ? name + " saved" : name + " not saved: " + error);
}

void Player::LoadStateKey() {
  const std::string name = "state " + std::to_string(slot_);
  if (!romPath_) return ShowMessage("no cartridge to load a state into");
  FileData file = platform_.ReadFile(StatePath(slot_), kMaxStateBytes);
  if (file.missing) return ShowMessage("no " + name + " for this cartridge");
  std::string error = file.error;
  // error starts with the read's error; LoadState may replace it with its own reason.
  if (!file.ok() || !machine_.LoadState(file.bytes, error)) {
    return ShowMessage(name + " not loaded, nothing changed: " + error);
  }
  // The state holds the joypad bytes of its moment; what counts is what is held now.
  ApplyJoypads();
  ShowMessage(name + " loaded");
}

void Player::ScreenshotKey() {
  const std::string folder = PicturesFolder();
  std::string error = MakeFolder(folder);
  const std::string stem =
      folder + "/" + ScreenshotStem(romPath_.value_or("smsemu"), std::time(nullptr));
  std::string path = stem + ".png";
  // A taken name gets -2, -3 and so on until one is free.
  for (int n = 2; platform_.FileExists(path); ++n) path = stem + "-" + std::to_string(n) + ".png";
  if (error.empty()) {
    const std::vector<uint8_t> png = Screenshot(machine_, error);
    // An empty picture leaves error as Screenshot set it.
    if (!png.empty()) error = platform_.WriteFile(path, png);
  }
  ShowMessage(error.empty() ? "screenshot " + path : "no screenshot: " + error);
}

}  // namespace sms
