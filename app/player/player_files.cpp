/*
 * Builds the player's folder paths from options and environment variables, and its file names from
 * the cartridge's path. Only MakeFolder touches the disk, creating a folder before files are
 * written into it.
 */
#include "app/player/player_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sms {
namespace {

// An environment variable that names an absolute folder, or nothing: the base directory
// rules ignore relative ones.
std::string AbsoluteFolderFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return value;
}

std::string HomeFolder() {
  std::string home = AbsoluteFolderFromEnvironment("HOME");
  // When HOME is unset or relative, paths fall under the current folder, such as
  // ./.local/share/smsemu/saves.
  return home.empty() ? "." : home;
}

}  // namespace

std::string CartridgeName(const std::string& romPath) {
  std::string name = std::filesystem::path(romPath).filename().string();
  const size_t dot = name.rfind('.');
  // Requiring dot > 0 keeps a leading-dot name whole: ".sms" stays ".sms", while "a.b.sms" gives
  // "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  // A path that ends in a slash has an empty file name.
  return name.empty() ? "cartridge" : name;
}

std::string SaveFolder(const PlayerOptions& options, const std::string& romPath) {
  // A named folder wins over saveBesideRom, which in turn wins over the XDG data folder.
  if (options.saveDir) return *options.saveDir;
  if (options.saveBesideRom) {
    const std::string parent = std::filesystem::path(romPath).parent_path().string();
    // A bare "game.sms" has no parent folder, so the current folder is used.
    return parent.empty() ? "." : parent;
  }
  std::string data = AbsoluteFolderFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) data = HomeFolder() + "/.local/share";
  return data + "/smsemu/saves";
}

std::string PicturesFolder() {
  std::string pictures = AbsoluteFolderFromEnvironment("XDG_PICTURES_DIR");
  if (pictures.empty()) pictures = HomeFolder() + "/Pictures";
  return pictures + "/smsemu";
}

std::string ScreenshotStem(const std::string& romPath, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return CartridgeName(romPath) + "-" + stamp;
}

std::string MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.message();
  if (!std::filesystem::is_directory(folder, error)) return "it is not a folder";
  return {};
}

}  // namespace sms
