#include "app/shell.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/command_line.h"
#include "app/form1.h"
#include "app/machine.h"
#include "app/screenshot.h"
#include "platform/headless/headless_platform.h"

namespace sms {
namespace {

constexpr size_t kPaletteBytes = 192;

volatile std::sig_atomic_t gStopRequest = 0;

extern "C" void OnStopSignal(int) { gStopRequest = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Start-up and the run, on whichever platform the command line chose.
int Run(Platform& platform, const CommandLine& options, HeadlessPlatform* headless) {
  PaletteTable palette{};
  if (!LoadPalette(platform, palette)) return 1;

  auto machine = std::make_unique<Machine>(platform, palette);
  // No key held. Slot 2 showing ROM, the other start value, is the Machine's own start state;
  // the lookup tables and DisplayHeader are built at compile time.
  machine->JoypadPort() = 255;
  machine->SetDebugTrap(options.debugTrap);

  Form1 form(platform, *machine);
  platform.SetHandlers(&form);
  if (!platform.ShowWindow()) return 1;

  if (options.romPath && !form.StartCartridge(*options.romPath)) {
    // A refused file has had its box already; only a missing one needs its reason here.
    const bool missing = platform.ReadFilePrefix(*options.romPath, 0).missing;
    std::cerr << "smsemu: cannot start the cartridge '" << *options.romPath << "'"
              << (missing ? ": no such file" : "") << '\n';
    if (headless) return 1;  // a windowed run waits for a drop instead, as after a failed drop
  }

  const auto start = std::chrono::steady_clock::now();
  int exitCode = platform.RunEventLoop();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!headless) return exitCode;

  const uint64_t frames = headless->FramesPresented();
  const double seconds = elapsed.count();
  std::printf("frames=%llu cycles=%llu seconds=%.3f fps=%.1f\n",
              static_cast<unsigned long long>(frames),
              static_cast<unsigned long long>(machine->TotalCycles()), seconds,
              seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  std::fflush(stdout);

  if (!options.screenshot.empty()) {
    std::string error;
    if (!WritePng(options.screenshot, headless->LastFrame().data(), kScreenWidth, kScreenHeight,
                  error)) {
      std::cerr << "smsemu: cannot write the screenshot '" << options.screenshot << "': " << error
                << '\n';
      return 1;
    }
  }
  return exitCode;
}

}  // namespace

PaletteTable ParsePalette(std::span<const uint8_t> bytes) {
  uint8_t raw[kPaletteBytes] = {};
  for (size_t i = 0; i < kPaletteBytes && i < bytes.size(); ++i) raw[i] = bytes[i];
  PaletteTable palette{};
  for (size_t n = 0; n < palette.size(); ++n) {
    palette[n] = raw[3 * n] | (uint32_t{raw[3 * n + 1]} << 8) | (uint32_t{raw[3 * n + 2]} << 16);
  }
  return palette;
}

bool LoadPalette(Platform& platform, PaletteTable& palette) {
  const std::string path = platform.ExecutableFolder() + "/" + kPaletteFileName;
  FileData file = platform.ReadFilePrefix(path, kPaletteBytes);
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
    HeadlessOptions headlessOptions;
    headlessOptions.frameLimit = options.frames;
    headlessOptions.holds = options.holds;
    headlessOptions.stopRequest = &gStopRequest;
    auto platform = MakeHeadlessPlatform(headlessOptions);
    return Run(*platform, options, platform.get());
  }
  if (!makeWindowPlatform) {
    std::cerr << "smsemu: this build has no window; run with --headless\n";
    return 1;
  }
  auto platform = makeWindowPlatform();
  return Run(*platform, options, nullptr);
}

}  // namespace sms
