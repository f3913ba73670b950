// The command line: `smsemu [options] [ROM]`. With no arguments the program starts exactly as
// the desktop program always did: an idle window waiting for a drop.
//
//   CommandLineResult parsed = ParseCommandLine({"--headless", "--frames", "60", "game.sms"});
//   if (!parsed.error.empty()) { std::cerr << parsed.error << '\n' << Usage(); return 2; }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/player_options.h"

namespace sms {

struct CommandLine {
  bool help = false;
  bool headless = false;
  bool debugTrap = false;
  std::optional<uint64_t> frames;
  std::string screenshot;  // empty: none
  std::vector<KeyHold> holds;
  std::vector<StateSave> saveStates;
  std::optional<std::string> loadState;
  std::optional<std::string> romPath;
  PlayerOptions player;  // the player's set (app/player_options.h)
  // Set by --sound, --hardware and --play; the sound output and the hardware profile's
  // start-up read them once they exist.
  bool sound = false;
  bool hardware = false;
};

struct CommandLineResult {
  CommandLine options;
  std::string error;  // empty when the arguments were understood
};

// args: the arguments after the program name.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

// The usage text, ending in a newline.
std::string Usage();

// A --hold value, "A-B:KEYS"; nullopt with `error` set when it is malformed.
std::optional<KeyHold> ParseHold(const std::string& value, std::string& error);

// A --save-state value, "FRAME:FILE"; nullopt with `error` set when it is malformed.
std::optional<StateSave> ParseStateSave(const std::string& value, std::string& error);

}  // namespace sms
