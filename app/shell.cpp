#include "app/shell.h"

#include <signal.h>

#include <csignal>
#include <iostream>
#include <vector>

#include "app/common/command_line.h"
#include "app/common/palette_file.h"
#include "app/common/platform_host.h"
#include "app/headless/headless_runner.h"
#include "app/player/player.h"
#include "app/window/form1.h"
#include "core/machine.h"
#include "core/session.h"
#include "platform/headless/headless_platform.h"

namespace sms {
namespace {

// Samples a second the window's frames bring: a frame's sound (71,364 cycles at the chip's
// clock, 19.94 ms) every 19 ms, so the sound plays 4.9 % fast, as the game does.
constexpr double kWindowSoundPace = double(kSoundSampleRate) * kCyclesPerFrame /
                                    CpuClockHz(Region::kNtsc) / (kFramePeriodMs / 1000.0);

volatile std::sig_atomic_t gStopRequest = 0;

extern "C" void OnStopSignal(int) { gStopRequest = 1; }

// SIGHUP (the terminal closed) ends a run as SIGTERM does: the last battery write, the summary.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// The window: SDL turns SIGINT and SIGTERM into its quit event (the close box), but not
// SIGHUP, whose default would end the program without its battery save; so SIGHUP becomes
// SIGTERM. Before SDL has its handlers, SIGTERM ends the program as SIGHUP would have.
extern "C" void OnHangUp(int) { raise(SIGTERM); }

void HangUpAsTerminate() {
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}

// Start-up and the window's run: everything happens in the window's handlers from here on.
int RunWindow(Platform& platform, const CommandLine& options) {
  PaletteTable palette{};
  try {
    if (!LoadPalette(platform, palette)) return 1;
  } catch (const ProgramEnd&) {
    return 1;  // asked to end while the palette's box was open: the start failed all the same
  }

  const MachineConfig config = MachineConfigFor(options);
  PlatformHost host(platform);
  // No key held and slot 2 showing ROM are the machine's own start state; the lookup tables
  // and DisplayHeader are built at compile time.
  Session session({config, palette, &host, options.debugTrap});
  Machine* machine = &session.machine();

  Form1 form(platform, *machine);
  platform.SetHandlers(&form);
  // The player's set, only when asked for: without it the window is the specified one.
  std::optional<Player> player;
  const PlayerOptions& wanted = options.player;
  if (wanted.Any()) {
    player.emplace(platform, *machine, wanted);
    form.SetPlayer(&*player);
    if (wanted.PlayerWindow()) {
      platform.SetWindowMode(
          {wanted.scale > 0 ? wanted.scale : 1, wanted.scale == 0, true, wanted.fullscreen});
    }
  }
  if (!platform.ShowWindow()) return 1;
  if (wanted.gamepad) {
    if (std::string error = platform.EnableGamepads(wanted.gamepadMap); !error.empty()) {
      platform.MessageBox(
          "The game-controller mappings \"" + wanted.gamepadMap + "\" cannot be read: " + error,
          std::nullopt, true);
    }
  }
  // Without a device the platform has said so; the sound is then made and dropped.
  if (config.sound) platform.OpenAudio(kWindowSoundPace);

  try {
    if (options.romPath && !form.StartCartridge(*options.romPath)) {
      // A refused file has had its box already; only a missing one needs its reason here. The
      // window then waits for a drop, as after a failed drop.
      const bool missing = platform.ReadFilePrefix(*options.romPath, 0).missing;
      std::cerr << "smsemu: cannot start the cartridge '" << *options.romPath << "'"
                << (missing ? ": no such file" : "") << '\n';
    }
    const int exitCode = platform.RunEventLoop();
    // A battery save that could not be written (its box said why) is no success.
    if (player && !player->Close()) return 1;
    return exitCode;
  } catch (const ProgramEnd&) {
    // The window was closed (or a stop signal came) while a box was open, maybe deep inside
    // a frame: the run has unwound to here, and the program ends as after any close, with
    // the battery save written. A box the save itself opens ends as quickly.
    try {
      if (player && !player->Close()) return 1;
    } catch (const ProgramEnd&) {
      return 1;  // its box was open when the end came: the save was not written
    }
    return 0;
  }
}

}  // namespace

int Main(int argc, char** argv, PlatformFactory makeWindowPlatform) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLineResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "smsemu: " << parsed.error << "\n\n" << Usage();
    return 2;
  }
  const CommandLine& options = parsed.options;
  if (options.help) {
    std::cout << Usage() << std::flush;
    if (std::cout) return 0;
    std::cerr << "smsemu: cannot write the usage text to standard output\n";
    return 1;
  }

  if (options.headless) {
    CatchStopSignals();
    HeadlessPlatform platform(&std::cerr, &gStopRequest);
    try {
      return RunHeadless(platform, options, &gStopRequest);
    } catch (const ProgramEnd&) {
      return 1;  // the runner catches it around its frames; elsewhere it ends a failed start
    }
  }
  if (!makeWindowPlatform) {
    std::cerr << "smsemu: this build has no window; run with --headless\n";
    return 1;
  }
  HangUpAsTerminate();
  auto platform = makeWindowPlatform();
  return RunWindow(*platform, options);
}

}  // namespace sms
