#include "app/headless/headless_runner.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/common/cartridge.h"
#include "app/common/command_line.h"
#include "app/common/output_file.h"
#include "app/common/palette_file.h"
#include "app/common/platform_host.h"
#include "app/player/player.h"
#include "app/player/screenshot.h"
#include "app/window/form1.h"
#include "core/machine.h"
#include "core/session.h"
#include "sound/wav_writer.h"

namespace sms {
namespace {

// A state is about 140 KB; anything far larger is not one of ours.
constexpr size_t kMaxStateBytes = size_t{16} << 20;

// `held`: the first joypad's buttons held so far, which the events change.
void ApplyKeys(Machine& machine, uint8_t& held, const std::vector<KeyEvent>& events) {
  if (events.empty()) return;
  for (const KeyEvent& event : events) {
    // A Game Gear's START (Enter, or the pause key in its place) is held like a button.
    std::optional<uint8_t> mask = StartMask(machine, event.keyCode);
    // The pause button: pressed once when its hold begins; its release does nothing.
    if (!mask && event.keyCode == kVkPause) {
      if (event.down) machine.PressPause();
      continue;
    }
    if (!mask) mask = JoypadMask(event.keyCode);
    if (!mask) continue;
    held = event.down ? static_cast<uint8_t>(held | *mask) : static_cast<uint8_t>(held & ~*mask);
  }
  machine.SetJoypads(held, 0);
}

bool LoadStateFile(Platform& platform, Machine& machine, const std::string& path) {
  FileData file = platform.ReadFile(path, kMaxStateBytes);
  std::string error = file.error;
  if (file.ok() && machine.LoadState(file.bytes, error)) return true;
  std::cerr << "smsemu: cannot load the state '" << path << "': " << error << '\n';
  return false;
}

bool SaveStateFile(Platform& platform, const Machine& machine, const std::string& path) {
  return WriteOutput(platform, "state", path, machine.SaveState());
}

// One frame; false when a stop request ended it from inside (a message box throws then): a
// frame whose reports cost no cycles might never reach its end.
bool RunFrameUnlessStopped(Machine& machine, FrameInfo& frame) {
  try {
    frame = machine.RunFrame();
    return true;
  } catch (const ProgramEnd&) {
    return false;
  }
}

struct Output {
  const char* what;
  std::string path;
};

// Every file the run will write, for the check before its first frame.
std::vector<Output> OutputsOf(const CommandLine& options) {
  std::vector<Output> outputs;
  if (!options.screenshot.empty()) outputs.push_back({"screenshot", options.screenshot});
  for (const StateSave& save : options.saveStates) outputs.push_back({"state", save.path});
  if (!options.wav.empty()) outputs.push_back({"WAV file", options.wav});
  return outputs;
}

// The files the run reads, which no output may replace.
std::vector<std::string> InputsOf(const CommandLine& options) {
  std::vector<std::string> inputs;
  if (options.romPath) inputs.push_back(*options.romPath);
  if (options.loadState) inputs.push_back(*options.loadState);
  return inputs;
}

// Checks every file the run will write before its first frame: each must be able to take its
// file (OutputRefusal), none may be the battery save the run keeps, and no two may be one
// file (only the last would survive). False after one line on standard error.
bool OutputsAccepted(const CommandLine& options, const std::string& batteryPath) {
  const std::vector<Output> outputs = OutputsOf(options);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Output& output = outputs[i];
    std::string why = OutputRefusal(output.path, InputsOf(options));
    if (why.empty() && !batteryPath.empty() && SameFile(output.path, batteryPath)) {
      why = "it is the battery save '" + batteryPath + "', which this run reads and writes";
    }
    // NAME.sav.bad, .bad2 ... (damaged saves kept aside) and NAME.sav.XXXXXX (writes under
    // way, removed when left over) are the battery save's own.
    if (why.empty() && !batteryPath.empty() && NamedAfter(output.path, batteryPath)) {
      why = "the battery save '" + batteryPath +
            "' keeps its own files under such names (a damaged save kept aside, a write under way)";
    }
    for (size_t j = 0; why.empty() && j < i; ++j) {
      if (SameFile(output.path, outputs[j].path)) {
        why = "the " + std::string(outputs[j].what) + " '" + outputs[j].path +
              "' goes to the same file";
      }
    }
    if (!why.empty()) {
      std::cerr << "smsemu: cannot write the " << output.what << " '" << output.path << "': " << why
                << '\n';
      return false;
    }
  }
  return true;
}

// Says why the WAV file could not be written; returns the exit code for it.
int WavFailed(const WavWriter& wav) {
  std::cerr << "smsemu: --wav: " << wav.Error() << '\n';
  return 1;
}

}  // namespace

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

  PlatformHost host(platform);
  Session session({MachineConfigFor(options), palette, &host, options.debugTrap});
  Machine* machine = &session.machine();

  // The player's set a run without a window can use: ZIP archives, battery saves.
  std::optional<Player> player;
  if (options.player.Any()) player.emplace(platform, *machine, options.player);

  bool started = false;
  if (options.romPath) {
    std::optional<std::vector<uint8_t>> file = player ? player->ReadCartridge(*options.romPath)
                                                      : ReadCartridge(platform, *options.romPath);
    if (!file) {
      // A refused file has had its message already; only a missing one needs its reason here.
      const bool missing = platform.ReadFilePrefix(*options.romPath, 0).missing;
      std::cerr << "smsemu: cannot start the cartridge '" << *options.romPath << "'"
                << (missing ? ": no such file" : "") << '\n';
      return 1;
    }
    // Before the battery save is read (a damaged one is moved aside): a refused run changes
    // nothing.
    if (!OutputsAccepted(options, player ? player->BatteryPath(*options.romPath) : "")) return 1;
    machine->Start(*file);
    if (player) player->CartridgeStarted(*options.romPath);
    started = true;
  }
  if (options.loadState && !LoadStateFile(platform, *machine, *options.loadState)) return 1;
  if (!started && !OutputsAccepted(options, "")) return 1;
  // A state asked for at a frame this run does not run would quietly never be written.
  if (started) {
    const uint64_t first = machine->Frames() + 1;
    // Without --frames the run goes on until it is stopped.
    const uint64_t last = options.frames ? machine->Frames() + *options.frames : UINT64_MAX;
    for (const StateSave& save : options.saveStates) {
      if (save.frame >= first && save.frame <= last) continue;
      std::cerr << "smsemu: cannot write the state '" << save.path << "': this run runs frames "
                << first << (options.frames ? " to " + std::to_string(last) : " on")
                << ", not frame " << save.frame << '\n';
      return 1;
    }
  }
  // The sound of every frame this run runs, in emulated time. Created before the first frame:
  // a run whose sound cannot be kept ends before it starts.
  const bool wantWav = !options.wav.empty();
  WavWriter wav;
  if (wantWav && !wav.Open(options.wav)) return WavFailed(wav);
  bool wavWritten = true;

  int exitCode = 0;
  const uint64_t startCycles = machine->TotalCycles();
  uint64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  // Without a cartridge there is nothing to run: the window would wait for a drop.
  if (started) {
    uint8_t held = 0;
    ApplyKeys(*machine, held, KeyEventsAt(options.holds, machine->Frames()));
    while (!options.frames || frames < *options.frames) {
      if (stop && *stop) break;
      FrameInfo frame;
      if (!RunFrameUnlessStopped(*machine, frame)) break;
      ++frames;
      // The sound is what the run is for: once it cannot be written the run ends.
      if (wantWav && !wav.Append(machine->FrameSound())) {
        wavWritten = false;
        break;
      }
      // The frame end: input first, then the picture is "presented" and the states taken.
      ApplyKeys(*machine, held, KeyEventsAt(options.holds, frame.number));
      // Emulated time, a frame period a frame: battery writes fall on the same frames in
      // every run.
      if (player) player->FrameEnd(static_cast<uint32_t>(frame.number * kFramePeriodMs));
      for (const StateSave& save : options.saveStates) {
        if (save.frame == frame.number && !SaveStateFile(platform, *machine, save.path)) {
          exitCode = 1;
        }
      }
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // A run ended early (a stop signal, a WAV file that could not be written) before a state's
  // frame.
  for (const StateSave& save : options.saveStates) {
    if (started && save.frame > machine->Frames()) {
      std::cerr << "smsemu: the state '" << save.path << "' was not written: the run ended after "
                << "frame " << machine->Frames() << ", before frame " << save.frame << '\n';
      exitCode = 1;
    }
  }
  // The last battery write: RAM the run changed and could not keep is no success.
  bool batterySaved = true;
  try {
    if (player) batterySaved = player->Close();
  } catch (const ProgramEnd&) {
    batterySaved = false;  // its message came after a stop signal's grace
  }
  if (!batterySaved) {
    std::cerr << "smsemu: the battery save '" << player->BatteryPath(*options.romPath)
              << "' was not written\n";
    exitCode = 1;
  }
  if (wantWav && wavWritten) wavWritten = wav.Close();
  if (!wavWritten) exitCode = WavFailed(wav);
  platform.FlushMessages();

  const double seconds = elapsed.count();
  const int printed = std::printf(
      "frames=%llu cycles=%llu seconds=%.3f fps=%.1f\n", static_cast<unsigned long long>(frames),
      static_cast<unsigned long long>(machine->TotalCycles() - startCycles), seconds,
      seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  // Standard output may be a full disk or a closed pipe: a summary nobody got is no success.
  if (printed < 0 || std::fflush(stdout) != 0) {
    std::cerr << "smsemu: cannot write the summary to standard output: " << std::strerror(errno)
              << '\n';
    exitCode = 1;
  }

  if (!options.screenshot.empty()) {
    // The picture of the last frame run; black when none was.
    std::string error;
    const std::vector<uint8_t> png = Screenshot(*machine, error);
    if (png.empty()) {
      std::cerr << "smsemu: cannot write the screenshot '" << options.screenshot << "': " << error
                << '\n';
      exitCode = 1;
    } else if (!WriteOutput(platform, "screenshot", options.screenshot, png)) {
      exitCode = 1;
    }
  }
  return exitCode;
}

}  // namespace sms
