// The command line: `smsemu [options] [ROM]`. With no arguments the program starts exactly as
// the desktop program always did: an idle window waiting for a drop.
//
//   CommandLineResult parsed = ParseCommandLine({"--headless", "--frames", "60", "game.sms"});
//   if (!parsed.error.empty()) { std::cerr << parsed.error << '\n' << Usage(); return 2; }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/common/player_options.h"
#include "bus/mapper_choice.h"
#include "platform/platform.h"
#include "vdp/region.h"

namespace sms {

struct MachineConfig;

// A --hold: keys held down from one frame to another.
struct KeyHold {
  uint64_t firstFrame = 1;  // 1 <= firstFrame <= lastFrame
  uint64_t lastFrame = 1;
  std::vector<int> keyCodes;  // virtual-key codes, as the window would pass them
};

// A save state to write once frame `frame` has been run.
struct StateSave {
  uint64_t frame = 1;
  std::string path;
};

struct CommandLine {
  bool help = false;
  bool headless = false;
  bool debugTrap = false;
  bool sound = false;  // --sound
  std::string wav;     // --wav FILE; empty: none
  std::optional<uint64_t> frames;
  std::string screenshot;  // empty: none
  std::vector<KeyHold> holds;
  std::vector<StateSave> saveStates;
  std::optional<std::string> loadState;
  std::optional<std::string> romPath;
  PlayerOptions player;  // the player's set (app/common/player_options.h)
  // --hardware, or --play: the console as the real one behaves, with its region and cartridge
  // mapper (both only with it; unset: NTSC, and the mapper detected from each cartridge).
  bool hardware = false;
  std::optional<Region> region;
  std::optional<MapperChoice> mapper;
  // --fm, or --play with --region japan: the FM sound unit (hardware profile only).
  bool fm = false;
  // --system sms|gg; unset: from the cartridge file's extension (.gg is a Game Gear's).
  std::optional<System> system;
};

struct CommandLineResult {
  CommandLine options;
  std::string error;  // empty when the arguments were understood
};

// args: the arguments after the program name.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

// Whether the console gets its sound generator: --sound, or --wav, which records it.
bool SoundOn(const CommandLine& options);
// The console the options ask for: --system, or the cartridge's extension.
System SystemFor(const CommandLine& options);
// The machine the options ask for.
MachineConfig MachineConfigFor(const CommandLine& options);

// The usage text, ending in a newline.
std::string Usage();

// A --hold value, "A-B:KEYS"; nullopt with `error` set when it is malformed.
std::optional<KeyHold> ParseHold(const std::string& value, std::string& error);

// A --save-state value, "FRAME:FILE"; nullopt with `error` set when it is malformed.
std::optional<StateSave> ParseStateSave(const std::string& value, std::string& error);

}  // namespace sms
