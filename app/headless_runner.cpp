/*
 * Runs the console without a window. It loads the palette, builds a machine whose host turns
 * reports into message boxes, starts the cartridge and an optional saved state, then runs frames
 * unpaced until --frames is reached or *stop is set. Between frames, KeyEventsAt turns scripted
 * holds into events, and ApplyKeys turns those into joypad bits. Save states are written after the
 * frame they name. At the end it prints the summary line and writes a PNG of the last picture.
 */
#include "app/headless_runner.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/cartridge.h"
#include "app/command_line.h"
#include "app/form1.h"
#include "app/platform_host.h"
#include "app/screenshot.h"
#include "app/shell.h"
#include "core/machine.h"

namespace sms {
namespace {

// A state is about 140 KB; anything far larger is not one of ours.
constexpr size_t kMaxStateBytes = size_t{16} << 20;

// The joypad port is active-low: a press clears the key's bit and a release sets it again. Keys
// with no joypad mapping are skipped.
void ApplyKeys(Machine& machine, const std::vector<KeyEvent>& events) {
  for (const KeyEvent& event : events) {
    const std::optional<uint8_t> mask = JoypadMask(event.keyCode);
    if (!mask) continue;
    if (event.down) {
      machine.JoypadPort() &= static_cast<uint8_t>(~*mask);
    } else {
      machine.JoypadPort() |= *mask;
    }
  }
}

// error starts as the read's reason, and LoadState may replace it with its own. The printed line
// therefore names whichever step failed.
bool LoadStateFile(Platform& platform, Machine& machine, const std::string& path) {
  FileData file = platform.ReadFile(path, kMaxStateBytes);
  std::string error = file.error;
  if (file.ok() && machine.LoadState(file.bytes, error)) return true;
  std::cerr << "smsemu: cannot load the state '" << path << "': " << error << '\n';
  return false;
}

// A failed write prints its reason and returns false; the caller keeps running and only records
// exit code 1.
bool SaveStateFile(Platform& platform, const Machine& machine, const std::string& path) {
  const std::string error = platform.WriteFile(path, machine.SaveState());
  if (error.empty()) return true;
  std::cerr << "smsemu: cannot write the state '" << path << "': " << error << '\n';
  return false;
}

}  // namespace

// Releases come before presses, so a key whose hold ends at frame k stays down when another hold
// of the same key starts at k + 1. For example, a hold of frames 10 to 20 is pressed at frame end
// 9 and released at frame end 20.
std::vector<KeyEvent> KeyEventsAt(const std::vector<KeyHold>& holds, uint64_t frameEnd) {
  std::vector<KeyEvent> events;
  for (const KeyHold& hold : holds) {
    if (hold.lastFrame != frameEnd) continue;
    for (int key : hold.keyCodes) events.push_back({false, key});
  }
  for (const KeyHold& hold : holds) {
    if (hold.firstFrame != frameEnd + 1) continue;
    for (int key : hold.keyCodes) events.push_back({true, key});
  }
  return events;
}

int RunHeadless(Platform& platform, const CommandLine& options,
                const volatile std::sig_atomic_t* stop) {
  PaletteTable palette{};
  if (!LoadPalette(platform, palette)) return 1;

  auto machine = Machine::Create(MachineConfigFor(options));
  PlatformHost host(platform);
  machine->SetHost(&host);
  machine->SetPalette(palette);
  // All bits high means no key is held, because the port is active-low.
  machine->JoypadPort() = 255;  // no key held
  if (options.debugTrap) machine->AddBreakpoint(kDebugTrapAddress);

  bool started = false;
  if (options.romPath) {
    std::optional<std::vector<uint8_t>> file = ReadCartridge(platform, *options.romPath);
    if (!file) {
      // A refused file has had its message already; only a missing one needs its reason here.
      const bool missing = platform.ReadFilePrefix(*options.romPath, 0).missing;
      std::cerr << "smsemu: cannot start the cartridge '" << *options.romPath << "'"
                << (missing ? ": no such file" : "") << '\n';
      return 1;
    }
    // A state loaded after this replaces what Start set up.
    machine->Start(*file);
    started = true;
  }
  // A state still loads without a cartridge, but then no frame runs.
  if (options.loadState && !LoadStateFile(platform, *machine, *options.loadState)) return 1;

  int exitCode = 0;
  // The summary's cycle count is this run's alone, not what the loaded state had already counted.
  const uint64_t startCycles = machine->TotalCycles();
  uint64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  // Without a cartridge there is nothing to run: the window would wait for a drop.
  if (started) {
    // The frame end before the first frame is numbered by the machine's current frame. After a
    // state load this is the state's frame, so holds starting one later are pressed first.
    ApplyKeys(*machine, KeyEventsAt(options.holds, machine->Frames()));
    // With frames unset the loop runs until *stop is set. frames counts only this run, not the
    // machine's total.
    while (!options.frames || frames < *options.frames) {
      if (stop && *stop) break;
      const FrameInfo frame = machine->RunFrame();
      ++frames;
      // The frame end: input first, then the picture is "presented" and the states taken.
      ApplyKeys(*machine, KeyEventsAt(options.holds, frame.number));
      // frame.number is the machine's own count, so --save-state frames are absolute, not counted
      // from this run's start.
      for (const StateSave& save : options.saveStates) {
        if (save.frame == frame.number && !SaveStateFile(platform, *machine, save.path)) {
          exitCode = 1;
        }
      }
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const double seconds = elapsed.count();
  // fps falls back to 0 when the clock measured no time, so there is no division by zero.
  std::printf("frames=%llu cycles=%llu seconds=%.3f fps=%.1f\n",
              static_cast<unsigned long long>(frames),
              static_cast<unsigned long long>(machine->TotalCycles() - startCycles), seconds,
              seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  std::fflush(stdout);

  if (!options.screenshot.empty()) {
    // The picture of the last frame run, as tall as the chip drew it; black when none was.
    const std::vector<uint32_t> black(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    // Only the width is fixed; the height follows what the chip last drew.
    const uint32_t* pixels = frames > 0 ? machine->FrameBuffer() : black.data();
    const int height = frames > 0 ? machine->PictureHeight() : kScreenHeight;
    std::string error;
    if (!WritePng(options.screenshot, pixels, kScreenWidth, height, error)) {
      std::cerr << "smsemu: cannot write the screenshot '" << options.screenshot << "': " << error
                << '\n';
      // A failed screenshot returns 1 directly, whatever exitCode holds.
      return 1;
    }
  }
  return exitCode;
}

}  // namespace sms
