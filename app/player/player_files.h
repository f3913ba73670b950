// Where the player's files go: battery saves and save states share one folder (smsemu/saves
// under the user's data folder, a folder the user names, or the cartridge's own folder), and
// screenshots go into smsemu/ under the user's pictures folder. Files are named after the
// cartridge: "game.sms" gives "game.sav", "game.state1" ... "game.state9" and
// "game-20260101-120000.png".
//
//   std::string folder = SaveFolder(options, "/roms/game.sms");   // ~/.local/share/smsemu/saves
//   std::string save = folder + "/" + CartridgeName("/roms/game.sms") + ".sav";
#pragma once

#include <ctime>
#include <string>

#include "app/common/player_options.h"

namespace sms {

// The file name without its folder and its last extension ("game" for "/x/game.sms").
std::string CartridgeName(const std::string& romPath);

// The folder for battery saves and save states of the cartridge at romPath.
std::string SaveFolder(const PlayerOptions& options, const std::string& romPath);

// The folder for screenshots: $XDG_PICTURES_DIR/smsemu, or ~/Pictures/smsemu.
std::string PicturesFolder();

// "game-YYYYMMDD-HHMMSS" in local time.
std::string ScreenshotStem(const std::string& romPath, std::time_t when);

// Makes the folder and its parents; returns why it could not, or an empty string.
std::string MakeFolder(const std::string& folder);

}  // namespace sms
