#include "app/shell.h"

#include <signal.h>

#include <csignal>
#include <iostream>
#include <vector>

#include "app/command_line.h"
#include "app/form1.h"
#include "app/headless_runner.h"
#include "app/platform_host.h"
#include "core/machine.h"
#include "platform/headless/headless_platform.h"

namespace sms {
namespace {

volatile std::sig_atomic_t gStopRequest = 0;

extern "C" void OnStopSignal(int) { gStopRequest = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Start-up and the window's run: everything happens in the window's handlers from here on.
int RunWindow(Platform& platform, const CommandLine& options) {
  PaletteTable palette{};
  if (!LoadPalette(platform, palette)) return 1;

  auto machine = Machine::Create(MachineConfigFor(options));
  PlatformHost host(platform);
  machine->SetHost(&host);
  machine->SetPalette(palette);
  // No key held. Slot 2 showing ROM, the other start value, is the machine's own start state;
  // the lookup tables and DisplayHeader are built at compile time.
  machine->JoypadPort() = 255;
  if (options.debugTrap) machine->AddBreakpoint(kDebugTrapAddress);

  Form1 form(platform, *machine);
  platform.SetHandlers(&form);
  if (!platform.ShowWindow()) return 1;

  if (options.romPath && !form.StartCartridge(*options.romPath)) {
    // A refused file has had its box already; only a missing one needs its reason here. The
    // window then waits for a drop, as after a failed drop.
    const bool missing = platform.ReadFilePrefix(*options.romPath, 0).missing;
    std::cerr << "smsemu: cannot start the cartridge '" << *options.romPath << "'"
              << (missing ? ": no such file" : "") << '\n';
  }
  return platform.RunEventLoop();
}

}  // namespace

bool LoadPalette(Platform& platform, PaletteTable& palette) {
  const std::string path = platform.ExecutableFolder() + "/" + kPaletteFileName;
  FileData file = platform.ReadFilePrefix(path, kPaletteFileBytes);
  if (file.missing) {
    platform.MessageBox(kPaletteMissingText, "Error", true);
    return false;
  }
  if (!file.ok()) {
    // Something of that name is there but gives no bytes; say which file and why rather than
    // calling it missing.
    platform.MessageBox(
        "Master System Color Palette File '" + path + "' cannot be read: " + file.error, "Error",
        true);
    return false;
  }
  palette = ParsePalette(file.bytes);
  return true;
}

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
    std::cout << Usage();
    return 0;
  }

  if (options.headless) {
    CatchStopSignals();
    HeadlessPlatform platform;
    return RunHeadless(platform, options, &gStopRequest);
  }
  if (!makeWindowPlatform) {
    std::cerr << "smsemu: this build has no window; run with --headless\n";
    return 1;
  }
  auto platform = makeWindowPlatform();
  return RunWindow(*platform, options);
}

}  // namespace sms
