/*
 * Turns the arguments after the program name into a CommandLine, or into the first error met,
 * which ends the parse. ParseCommandLine walks the arguments once: it splits "--name=value", takes
 * a value from the next argument when the option wants one, and dispatches on the name, using
 * ParseCount, ParseHold, ParseStateSave and the name lookups to turn text into values. Once every
 * argument is read, it checks the options against one another (player options, --play, --fm,
 * region and mapper, and the options that only work headless). SystemFor and MachineConfigFor then
 * turn an accepted CommandLine into the machine to build.
 */
#include "app/common/command_line.h"

#include <cctype>
#include <charconv>
#include <utility>

#include "core/machine.h"

namespace sms {
namespace {

// One --hold key name and the virtual-key code it presses; kHoldKeys holds the eight names
// ParseHold accepts, with "start" pressing the Return key's code.
struct KeyName {
  const char* name;
  int keyCode;
};

constexpr KeyName kHoldKeys[] = {{"up", kVkUp},       {"down", kVkDown},   {"left", kVkLeft},
                                 {"right", kVkRight}, {"z", kVkZ},         {"x", kVkX},
                                 {"pause", kVkPause}, {"start", kVkReturn}};

// Rejects empty text and text not starting with a digit, and from_chars must consume all of it, so
// "12x" fails and "007" gives 7; a number too large for uint64_t comes back as an error code and
// so gives nullopt.
std::optional<uint64_t> ParseCount(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Works on a copy lower-cased first, so "Up" and "UP" both match "up"; a name not in kHoldKeys
// gives nullopt.
std::optional<int> KeyCodeFor(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KeyName& key : kHoldKeys) {
    if (name == key.name) return key.keyCode;
  }
  return std::nullopt;
}

// Case-sensitive: only these exact lower-case spellings are accepted.
std::optional<Region> RegionNamed(const std::string& name) {
  if (name == "ntsc") return Region::kNtsc;
  if (name == "pal") return Region::kPal;
  if (name == "japan") return Region::kJapan;
  return std::nullopt;
}

std::optional<System> SystemNamed(const std::string& name) {
  if (name == "sms") return System::kSms;
  if (name == "gg") return System::kGameGear;
  return std::nullopt;
}

}  // namespace

// An explicit --system wins; otherwise the ROM path's file name decides, and with no ROM the
// console is a Master System.
System SystemFor(const CommandLine& options) {
  if (options.system) return *options.system;
  return options.romPath ? SystemOfFileName(*options.romPath) : System::kSms;
}

// A Game Gear always turns the hardware profile on, which is why ParseCommandLine lets --region
// and --mapper through for one; region and mapper overwrite the config's defaults only when given.
MachineConfig MachineConfigFor(const CommandLine& options) {
  MachineConfig config;
  config.system = SystemFor(options);
  config.hardware = options.hardware || config.system == System::kGameGear;
  config.sound = SoundOn(options);
  if (options.region) config.region = *options.region;
  if (options.mapper) config.mapper = *options.mapper;
  config.fm = options.fm;
  return config;
}

std::string Usage() {
  return R"(usage: smsemu [options] [ROM]

Starts the Sega Master System emulator. Without ROM the window waits for a cartridge image to
be dropped onto it; a ROM path loads that cartridge at once, as a drop would.

options of the console as specified:
  --headless             run without a window: message boxes become lines on standard
                         error, frames are not paced, and the run ends with one line
                         "frames=N cycles=C seconds=S fps=F" on standard output
  --frames N             end a headless run after N frames (N >= 1); without it a
                         headless run with a cartridge goes on until interrupted (Ctrl-C,
                         SIGTERM, SIGHUP) and then prints its summary; without a cartridge
                         it ends at once
  --screenshot FILE.png  at the end of a headless run, write the last presented frame
                         (256 x 192, or 256 x 224 in the 224-line mode of --hardware) as
                         a PNG image (black when no frame was presented)
  --hold A-B:KEYS        in a headless run, hold KEYS (comma separated, among up, down, left,
                         right, z, x, pause, start: a Game Gear's START, as is pause on
                         one) during frames A to B, counting the machine's frames
                         from 1 (1 <= A <= B): pressed before frame A is emulated, released
                         at the end of frame B, before it is presented; may be given several
                         times
  --save-state F:FILE    in a headless run, write a save state of the whole machine to FILE
                         once frame F has run (frames count as --hold counts them); may
                         be given several times
  --load-state FILE      in a headless run, go on from the save state in FILE (made with the
                         same cartridge) instead of the cartridge's start; frame numbers
                         carry on from the state's
  --sound                the console's sound generator: heard in the window (through the
                         default audio device; without one the run goes on silent), made
                         in a headless run for --wav
  --wav FILE             in a headless run, write its sound to FILE (WAV, 48 kHz, 16-bit
                         mono) in emulated time: the same run gives the same file; implies
                         --sound
  --debug-trap           show the current scanline in a message box whenever the program
                         counter reaches 0x0522
  --hardware             the console as the real one (second revision) behaves instead of
                         the specified one: the Z80's undocumented flags, MEMPTR, EI delay,
                         HALT and NMI (the pause button), the video chip and its timing,
                         ports, cartridge mappers and RAM; a drop switches it off and on
  --region R             with --hardware: ntsc (the default; 262 lines, 59.92 frames a
                         second), pal (313 lines, 49.70) or japan (NTSC timing, a Japanese
                         console's ports)
  --mapper M             with --hardware: the cartridge's mapper, sega or codemasters,
                         instead of the one found in the cartridge's program
  --fm                   with --hardware: the FM sound unit (YM2413, ports 0xF0-0xF2) as
                         the Japanese console has it, in any region: games that look for it
                         play their FM music (heard with --sound, recorded with --wav)
  --system S             the console: sms (a Master System) or gg (a Game Gear: the real
                         console's hardware with its colours and its 160 x 144 screen;
                         --region ntsc or pal is an export one, japan a Japanese one);
                         unset: gg for a ROM named *.gg, else sms
  --help                 show this text and exit
  --                     end of options: what follows is the ROM path

exit status: 0 after a normal end, 1 when start-up fails (no palette, no window, a cartridge
or a state a headless run cannot load, an output path refused: one that cannot take its file,
two outputs to one file, an output over the battery save, a state of a frame the run does not
run) or an output cannot be written (the summary line, a screenshot, a save state, a WAV file,
the battery save), 2 for bad arguments.
)" + PlayerUsage();
}

// --wav alone turns sound on, since the recording needs the sound generator.
bool SoundOn(const CommandLine& options) { return options.sound || !options.wav.empty(); }

// The general format error is set first so every early return carries it, and it is cleared only
// on success. The first dash must come before the first colon: "10-20:up,z" has its dash at 2 and
// its colon at 5, giving frames 10 to 20; "-5-6:up" leaves an empty first number, which ParseCount
// rejects.
std::optional<KeyHold> ParseHold(const std::string& value, std::string& error) {
  const size_t colon = value.find(':');
  const size_t dash = value.find('-');
  error = "--hold wants FIRST-LAST:KEYS, e.g. 10-20:up,z; got '" + value + "'";
  if (colon == std::string::npos || dash == std::string::npos || dash > colon) return std::nullopt;
  auto first = ParseCount(value.substr(0, dash));
  auto last = ParseCount(value.substr(dash + 1, colon - dash - 1));
  if (!first || !last) return std::nullopt;
  if (*first < 1 || *last < *first) {
    error =
        "--hold frames count from 1 and the first may not come after the last; got '" + value + "'";
    return std::nullopt;
  }
  KeyHold hold;
  hold.firstFrame = *first;
  hold.lastFrame = *last;
  const std::string keys = value.substr(colon + 1);
  size_t start = 0;
  for (;;) {
    const size_t comma = keys.find(',', start);
    // A length of npos takes the rest of the string for the last name; an empty name, as in
    // "up,,z" or a trailing comma, matches no key and fails. A key named twice is added twice.
    const std::string name = keys.substr(start, comma == std::string::npos ? comma : comma - start);
    auto code = KeyCodeFor(name);
    if (!code) {
      error =
          "--hold knows the keys up, down, left, right, z, x, pause and start; got '" + name + "'";
      return std::nullopt;
    }
    hold.keyCodes.push_back(*code);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  error.clear();
  return hold;
}

// Only the first colon splits, so the file name may contain colons: "150:a:b" is frame 150 and
// file "a:b". Frame 0 and an empty file name are refused with the preset error.
std::optional<StateSave> ParseStateSave(const std::string& value, std::string& error) {
  const size_t colon = value.find(':');
  error = "--save-state wants FRAME:FILE, e.g. 150:level2.state; got '" + value + "'";
  if (colon == std::string::npos) return std::nullopt;
  auto frame = ParseCount(value.substr(0, colon));
  if (!frame || *frame < 1 || colon + 1 == value.size()) return std::nullopt;
  error.clear();
  return StateSave{*frame, value.substr(colon + 1)};
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  CommandLine& options = result.options;
  // Returns a copy of the result with its error set, keeping whatever options were parsed before
  // the failure.
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument that is exactly "-" or does not begin with '-' is the ROM path, as is every
    // argument after "--"; a second one is an error.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (options.romPath) return fail("only one ROM may be given; got '" + arg + "' as well");
      options.romPath = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    // "--name value" and "--name=value" both work for the options that take a value.
    std::string name = arg;
    std::optional<std::string> value;
    // The split on '=' happens only for arguments starting with "--": "--frames=60" gives name
    // "--frames" and value "60", while a single-dash argument with '=' keeps its whole text as the
    // name and ends as an unknown option.
    if (const size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const PlayerOptionKind playerKind = PlayerOptionKindOf(name);
    const bool takesValue = name == "--frames" || name == "--screenshot" || name == "--hold" ||
                            name == "--save-state" || name == "--load-state" || name == "--wav" ||
                            name == "--region" || name == "--mapper" || name == "--system" ||
                            playerKind == PlayerOptionKind::kValue;
    // The next argument is taken as the value whatever it looks like: "--frames --headless" uses
    // "--headless" as the frame count, which then fails to parse.
    if (takesValue && !value) {
      if (i + 1 >= args.size()) return fail(name + " needs a value");
      value = args[++i];
    } else if (!takesValue && value) {
      return fail(name + " takes no value");
    }

    if (name == "--help") {
      options.help = true;
    } else if (name == "--headless") {
      options.headless = true;
    } else if (name == "--debug-trap") {
      options.debugTrap = true;
    } else if (name == "--sound") {
      options.sound = true;
    } else if (name == "--wav") {
      // Reached with an empty value only through "--wav=", since a value taken from the next
      // argument is checked the same way.
      if (value->empty()) return fail("--wav needs a file name");
      options.wav = *value;
    } else if (name == "--frames") {
      auto frames = ParseCount(*value);
      if (!frames || *frames == 0) {
        return fail("--frames wants a whole number of frames from 1 up; got '" + *value + "'");
      }
      options.frames = frames;
    } else if (name == "--screenshot") {
      if (value->empty()) return fail("--screenshot needs a file name");
      options.screenshot = *value;
    } else if (name == "--hold") {
      std::string error;
      auto hold = ParseHold(*value, error);
      if (!hold) return fail(error);
      options.holds.push_back(*hold);
    } else if (name == "--save-state") {
      std::string error;
      auto save = ParseStateSave(*value, error);
      if (!save) return fail(error);
      options.saveStates.push_back(*save);
    } else if (name == "--load-state") {
      if (value->empty()) return fail("--load-state needs a file name");
      options.loadState = *value;
    } else if (name == "--hardware") {
      options.hardware = true;
    } else if (name == "--fm") {
      options.fm = true;
    } else if (name == "--region") {
      // Repeating --region, --system, --mapper, --frames, --screenshot, --wav or --load-state
      // keeps the last value, while --hold and --save-state accumulate.
      options.region = RegionNamed(*value);
      if (!options.region) return fail("--region wants ntsc, pal or japan; got '" + *value + "'");
    } else if (name == "--system") {
      options.system = SystemNamed(*value);
      if (!options.system) return fail("--system wants sms or gg; got '" + *value + "'");
    } else if (name == "--mapper") {
      options.mapper = MapperChoiceNamed(*value);
      if (!options.mapper) {
        return fail("--mapper wants sega or codemasters; got '" + *value + "'");
      }
    } else if (playerKind != PlayerOptionKind::kNone) {
      // ApplyPlayerOption returns an empty string on success and the message otherwise; a
      // flag-kind player option reaches it with no value.
      std::string error = ApplyPlayerOption(name, value, options.player);
      if (!error.empty()) return fail(error);
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }

  // --help skips every cross-check below, so "--help --frames 5" is accepted without --headless.
  if (options.help) return result;
  if (std::string error = ResolvePlayerOptions(options.player, options.headless); !error.empty()) {
    return fail(error);
  }
  // --play turns the hardware profile on before the --fm and --region checks below, so those
  // options pass with it.
  if (options.player.play) {
    options.sound = options.hardware = true;
    // The Japanese console has the FM unit built in.
    if (options.region == Region::kJapan) options.fm = true;
  }
  if (!options.hardware && options.fm) return fail("--fm works only with --hardware");
  // A Game Gear is always the real console, so its region and mapper can be chosen.
  if (!options.hardware && SystemFor(options) != System::kGameGear) {
    if (options.region) return fail("--region works only with --hardware or a Game Gear");
    if (options.mapper) return fail("--mapper works only with --hardware or a Game Gear");
  }
  // Options that only act at the end of, or during, a headless run are refused for the window,
  // rather than being silently ignored.
  if (!options.headless) {
    if (options.frames) return fail("--frames works only with --headless");
    if (!options.screenshot.empty()) return fail("--screenshot works only with --headless");
    if (!options.holds.empty()) return fail("--hold works only with --headless");
    if (!options.saveStates.empty()) return fail("--save-state works only with --headless");
    if (options.loadState) return fail("--load-state works only with --headless");
    if (!options.wav.empty()) return fail("--wav works only with --headless");
  }
  return result;
}

}  // namespace sms
