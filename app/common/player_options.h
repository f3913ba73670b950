// The player's set of options: what a player expects beyond the console as specified (a
// bigger picture, gamepads, the pause button, battery saves, save-state keys, fast-forward,
// screenshots, ZIP archives). Each is off by default, so a run without them is the specified
// console; `--play` turns on the whole set (and --sound and --hardware).
//
// The command line hands the player's options here (app/common/command_line.cpp):
//
//   PlayerOptions player;
//   std::string error = ApplyPlayerOption("--scale", "3", player);   // empty: understood
//   ResolvePlayerOptions(player, headless);                           // --play's preset
#pragma once

#include <optional>
#include <string>

namespace sms {

inline constexpr int kMaxScale = 8;

struct PlayerOptions {
  bool play = false;        // --play: everything below (and CommandLine::sound and ::hardware)
  int scale = 0;            // --scale N, 1-8; 0: not given
  bool fullscreen = false;  // --fullscreen
  bool gamepad = false;     // --gamepad (also --gamepad-map)
  std::string gamepadMap;   // --gamepad-map FILE
  bool playerKeys = false;  // --player-keys
  bool battery = false;     // --battery
  std::optional<std::string> saveDir;  // --save-dir DIR
  bool saveBesideRom = false;          // --save-beside-rom
  bool zip = false;                    // --zip

  // The window shows the picture scaled, resizable and letterboxed (--scale, --fullscreen or
  // --play); without it the window is the specified 256 x 192 one.
  bool PlayerWindow() const { return scale > 0 || fullscreen || play; }
  // Any feature that needs the player's handlers in the window or the runner.
  bool Any() const {
    return PlayerWindow() || gamepad || playerKeys || battery || zip || saveDir || saveBesideRom;
  }
};

enum class PlayerOptionKind { kNone, kFlag, kValue };

// Whether `name` ("--scale") is one of the player's options, and whether it takes a value.
PlayerOptionKind PlayerOptionKindOf(const std::string& name);

// Applies one option; returns why its value is wrong, or an empty string.
std::string ApplyPlayerOption(const std::string& name, const std::optional<std::string>& value,
                              PlayerOptions& options);

// After all arguments: checks combinations and applies --play's preset. Returns an error or
// an empty string.
std::string ResolvePlayerOptions(PlayerOptions& options, bool headless);

// The usage text of the player's set, ending in a newline.
std::string PlayerUsage();

}  // namespace sms
