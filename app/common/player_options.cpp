/*
 * Reads the player's command-line options in three steps that the command line drives.
 * PlayerOptionKindOf says whether a name belongs to this set and whether the next argument is its
 * value. ApplyPlayerOption records one option into PlayerOptions. ResolvePlayerOptions runs once
 * after every argument: it rejects combinations that conflict, then expands --play. The headless
 * checks come before the --play preset sets gamepad and playerKeys, so --play by itself is never
 * refused headless. PlayerUsage gives the help text.
 */
#include "app/common/player_options.h"

#include <charconv>

namespace sms {
namespace {

// One entry of the lookup table: the exact spelling an argument must match, and whether the next
// argument is taken as its value.
struct OptionName {
  const char* name;
  PlayerOptionKind kind;
};

// ApplyPlayerOption compares these same strings separately. A new option needs both an entry here
// and a branch there, or it is either never recognised or recognised and then ignored.
constexpr OptionName kOptions[] = {
    {"--play", PlayerOptionKind::kFlag},
    {"--scale", PlayerOptionKind::kValue},
    {"--fullscreen", PlayerOptionKind::kFlag},
    {"--gamepad", PlayerOptionKind::kFlag},
    {"--gamepad-map", PlayerOptionKind::kValue},
    {"--player-keys", PlayerOptionKind::kFlag},
    {"--battery", PlayerOptionKind::kFlag},
    {"--save-dir", PlayerOptionKind::kValue},
    {"--save-beside-rom", PlayerOptionKind::kFlag},
    {"--zip", PlayerOptionKind::kFlag},
};

}  // namespace

// A linear, case-sensitive, whole-string match. "--Scale" and "--scale=3" both give kNone.
PlayerOptionKind PlayerOptionKindOf(const std::string& name) {
  for (const OptionName& option : kOptions) {
    if (name == option.name) return option.kind;
  }
  return PlayerOptionKind::kNone;
}

std::string ApplyPlayerOption(const std::string& name, const std::optional<std::string>& value,
                              PlayerOptions& options) {
  // Flags arrive without a value. A value option given none reads as an empty string, so the
  // checks below refuse it with their own message.
  const std::string text = value.value_or("");
  if (name == "--play") {
    options.play = true;
  } else if (name == "--scale") {
    int scale = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and reads no plus sign. ptr != end catches trailing text, so "3"
    // gives 3, while "3x", " 3" and "+3" are refused. "-3" parses but fails the lower bound, and
    // "9" fails kMaxScale.
    auto [ptr, ec] = std::from_chars(text.data(), end, scale);
    if (text.empty() || ec != std::errc() || ptr != end || scale < 1 || scale > kMaxScale) {
      return "--scale wants a whole number from 1 to 8; got '" + text + "'";
    }
    options.scale = scale;
  } else if (name == "--fullscreen") {
    options.fullscreen = true;
  } else if (name == "--gamepad") {
    options.gamepad = true;
  } else if (name == "--gamepad-map") {
    if (text.empty()) return "--gamepad-map needs a file name";
    // A mapping file only matters with controllers, so --gamepad-map alone also turns gamepad on.
    options.gamepad = true;
    options.gamepadMap = text;
  } else if (name == "--player-keys") {
    options.playerKeys = true;
  } else if (name == "--battery") {
    options.battery = true;
  } else if (name == "--save-dir") {
    if (text.empty()) return "--save-dir needs a folder";
    // Kept as given. Whether the folder exists or can be written is not checked here.
    options.saveDir = text;
  } else if (name == "--save-beside-rom") {
    options.saveBesideRom = true;
  } else if (name == "--zip") {
    options.zip = true;
  }
  // An empty result means accepted. A name with no branch also ends here unchanged, so
  // PlayerOptionKindOf is what keeps unknown names out.
  return {};
}

// Can change options, through the --play preset, so it must run after the last ApplyPlayerOption.
std::string ResolvePlayerOptions(PlayerOptions& options, bool headless) {
  // saveDir counts as given even when empty, but ApplyPlayerOption never stores an empty one.
  if (options.saveDir && options.saveBesideRom) {
    return "--save-dir and --save-beside-rom name two places for the saves; give one";
  }
  if (headless) {
    // Only what a run without a window can use; --play's window features simply do not apply.
    if (options.scale > 0) return "--scale works only in the window";
    if (options.fullscreen) return "--fullscreen works only in the window";
    if (options.gamepad) return "--gamepad works only in the window";
    if (options.playerKeys) return "--player-keys works only in the window";
  }
  // Applied after the checks so that they see only what was named. scale and fullscreen stay as
  // they are, because PlayerWindow already turns on for play.
  if (options.play) {
    options.gamepad = options.playerKeys = options.battery = options.zip = true;
  }
  return {};
}

// The raw string opens right after R"(, so the text starts with a line break as well as ending
// with one.
std::string PlayerUsage() {
  return R"(
the player's set (each off by default; the run is then the console as specified):
  --play                 everything a player wants: the largest picture that fits the
                         screen, gamepads, the player's keys, battery saves, ZIP archives,
                         and --sound and --hardware (and with --region japan, --fm)
  --scale N              show the picture N times as large (1-8) in a resizable window that
                         keeps it pixel-exact: integer scale, letterboxed, nearest pixel
  --fullscreen           start fullscreen (F11 or Alt+Enter switch back)
  --gamepad              game controllers, plugged in before or during the run: the first
                         drives joypad 1 (d-pad or left stick, A = button 1, B = button 2,
                         Start = the pause button), the second joypad 2
  --gamepad-map FILE     read SDL game-controller mappings from FILE (implies --gamepad)
  --player-keys          the player's keys below
  --battery              keep the cartridge RAM of games that use it in a save file
                         (CARTRIDGE.sav), read back when the cartridge is loaded again;
                         written a few seconds after the RAM changes, on a drop of another
                         cartridge and at the end; works headless too
  --save-dir DIR         the folder for battery saves and save states (default: smsemu/saves
                         under XDG_DATA_HOME, or ~/.local/share)
  --save-beside-rom      keep battery saves and save states beside the cartridge instead
  --zip                  a .zip archive, named or dropped, loads the first cartridge image
                         inside it (.sms first, then .bin and .rom)

keys of the console as specified: arrow keys = joypad 1's directions, Z = button 1,
X = button 2.
the player's keys (--player-keys, --play):
  Enter, Pause           the console's pause button (one NMI per press, hardware profile)
  I J K L, G, H          joypad 2: up, left, down, right; button 1, button 2
  F5 / F7                save / load the state in the current slot
  F6 / F8                previous / next slot (1-9); the window's title shows it briefly
  Tab (held)             fast-forward: frames unpaced while held
  F12                    screenshot: a PNG in smsemu/ under XDG_PICTURES_DIR (or ~/Pictures),
                         named by cartridge and time
  F11, Alt+Enter         fullscreen on and off (with --scale, --fullscreen or --play)
headless runs press the pause button with --hold A-B:pause (one press, before frame A).
)";
}

}  // namespace sms
