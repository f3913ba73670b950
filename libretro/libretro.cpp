// The libretro entry points: the machine as a core that RetroArch, or any libretro front end,
// loads as smsemu_libretro.so. The front end owns the loop, the window, the clock, the
// controllers and the files; each retro_run is one RunFrame, and the core hands back the
// picture (XRGB8888, 256 x 192), the frame's sound and nothing else.
//
// What the front end reaches besides the frame loop: save states (the machine's own format;
// one size per cartridge and profile, so rewind and run-ahead work), cartridge RAM and work
// RAM as memory regions (the front end keeps cartridge RAM in its .srm files), reset (what a
// new drop of the same cartridge does), and the options of libretro/options.h. The colours
// are the emulator's built-in palette unless the front end's system folder holds an sms.pal.
//
// Bad content is refused with a logged reason and a false, never a crash: nothing given, an
// empty file, a file over the mapper's 4 MiB reach, or a path that is not an ordinary file.
// A state of another size, cartridge or profile, or a damaged one, is refused with nothing
// changed.
#include <libretro.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/console_host.h"
#include "core/machine.h"
#include "core/palette.h"
#include "core/session.h"
#include "libretro/frame_audio.h"
#include "libretro/options.h"
#include "platform/platform.h"

#ifndef SMS_LIBRETRO_VERSION
#define SMS_LIBRETRO_VERSION "0"
#endif

namespace sms::libretro {
namespace {

struct Callbacks {
  retro_environment_t environment = nullptr;
  retro_video_refresh_t video = nullptr;
  retro_audio_sample_batch_t audioBatch = nullptr;
  retro_input_poll_t inputPoll = nullptr;
  retro_input_state_t inputState = nullptr;
  retro_log_printf_t log = nullptr;
};
Callbacks gFrontend;

bool Environment(unsigned command, void* data) {
  return gFrontend.environment && gFrontend.environment(command, data);
}

void Log(retro_log_level level, const std::string& text) {
  if (gFrontend.log) {
    gFrontend.log(level, "%s\n", text.c_str());
  } else {
    std::fprintf(stderr, "smsemu: %s\n", text.c_str());
  }
}

const char* OptionValue(const char* key) {
  retro_variable variable{key, nullptr};
  return Environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ? variable.value : nullptr;
}

// The CPU's messages (instructions it does not implement) go to the log. A program that runs
// into one in a loop would repeat it every frame, so only the first few are kept.
class LogHost final : public ConsoleHost {
 public:
  void Report(const std::string& text) override {
    if (reports_ < kMaxReports) Log(RETRO_LOG_WARN, text);
    if (reports_ == kMaxReports)
      Log(RETRO_LOG_WARN, "further messages from the CPU are not logged");
    if (reports_ <= kMaxReports) ++reports_;
  }

 private:
  static constexpr int kMaxReports = 20;
  int reports_ = 0;
};

// The project's file rules (ordinary files only, read without blocking, size limits), with
// the messages they raise sent to the log.
class CoreFiles final : public Platform {
 public:
  void MessageBox(const std::string& text, const std::optional<std::string>&,
                  bool errorIcon) override {
    Log(errorIcon ? RETRO_LOG_ERROR : RETRO_LOG_INFO, text);
  }
};

// The RetroPad's buttons as the joypad byte's bits (active low).
struct PadBit {
  unsigned id;
  uint8_t mask;
  const char* name;
};
constexpr PadBit kPadBits[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, 0x01, "Up"},      {RETRO_DEVICE_ID_JOYPAD_DOWN, 0x02, "Down"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, 0x04, "Left"},  {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0x08, "Right"},
    {RETRO_DEVICE_ID_JOYPAD_B, 0x10, "Button 1"}, {RETRO_DEVICE_ID_JOYPAD_A, 0x20, "Button 2"},
};
constexpr unsigned kPorts = 2;

PaletteTable LoadPalette();

// The machine's set-up is the one every front end shares (core/session.h); around it, what
// the libretro front end keeps of its own.
struct Game {
  Game(const MachineConfig& config, std::vector<uint8_t> content)
      : session({config, LoadPalette(), &host}),
        file(std::move(content)),
        timing(TimingFor(config)) {}

  LogHost host;  // outlives the machine that reports to it
  Session session;
  Machine* const machine = &session.machine();
  std::vector<uint8_t> file;  // the content, for reset
  ConsoleTiming timing;
  FrameAudio audio;
  // The cartridge RAM as the front end sees it: filled from its .srm after the load, handed to
  // the machine before anything runs, and kept up to date after every frame. The live RAM may
  // sit in the memory window, which the front end must not hold on to.
  std::vector<uint8_t> saveRam;
  bool saveRamPending = true;
  size_t stateSize = 0;
  // Start as it was at the last frame: a press is the change from released. TODO: keep this
  // in the console's state once the pause interrupt exists, so that a state loaded between
  // the press and the release (run-ahead replays frames that way) sees the same press.
  bool pauseHeld = false;
  bool optionNoticeGiven = false;
};
std::unique_ptr<Game> gSession;

std::optional<std::vector<uint8_t>> ContentBytes(const retro_game_info* game, std::string& error) {
  std::vector<uint8_t> bytes;
  if (game && game->data) {
    if (game->size > kMaxCartridgeBytes) {
      error = "it is larger than " + std::to_string(kMaxCartridgeBytes) +
              " bytes, the most the paging registers can reach";
      return std::nullopt;
    }
    const auto* data = static_cast<const uint8_t*>(game->data);
    bytes.assign(data, data + game->size);
  } else if (game && game->path && *game->path) {
    CoreFiles files;
    FileData file = files.ReadFile(game->path, kMaxCartridgeBytes);
    if (!file.ok()) {
      error = file.error;
      return std::nullopt;
    }
    bytes = std::move(file.bytes);
  } else {
    error = "no content was given (the core needs a cartridge)";
    return std::nullopt;
  }
  if (bytes.empty()) {
    error = "the file is empty";
    return std::nullopt;
  }
  return bytes;
}

// The front end's system folder may hold an sms.pal; otherwise the built-in colours.
PaletteTable LoadPalette() {
  const char* folder = nullptr;
  if (Environment(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &folder) && folder && *folder) {
    const std::string path = std::string(folder) + "/sms.pal";
    CoreFiles files;
    FileData file = files.ReadFilePrefix(path, kPaletteFileBytes);
    if (file.ok()) {
      Log(RETRO_LOG_INFO, "colours from " + path);
      return ParsePalette(file.bytes);
    }
    if (!file.missing) {
      Log(RETRO_LOG_WARN, "cannot read " + path + " (" + file.error + "); built-in colours");
    }
  }
  return ParsePalette(BuiltInPaletteFile());
}

void DescribeInput() {
  std::vector<retro_input_descriptor> descriptors;
  for (unsigned port = 0; port < kPorts; ++port) {
    for (const PadBit& bit : kPadBits) {
      descriptors.push_back({port, RETRO_DEVICE_JOYPAD, 0, bit.id, bit.name});
    }
    descriptors.push_back({port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Pause"});
  }
  descriptors.push_back({0, 0, 0, 0, nullptr});
  Environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
}

bool LoadGame(const retro_game_info* game) {
  std::string error;
  std::optional<std::vector<uint8_t>> content = ContentBytes(game, error);
  if (!content) {
    Log(RETRO_LOG_ERROR, "cannot load the content: " + error);
    return false;
  }
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!Environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "cannot load the content: the front end takes no XRGB8888 pictures");
    return false;
  }
  DescribeInput();

  // A *.gg file is a Game Gear's: the real console's hardware whatever the profile option.
  MachineConfig config = ConfigFromOptions(OptionValue);
  if (game->path && SystemOfFileName(game->path) == System::kGameGear) {
    config.system = System::kGameGear;
    config = config.Normalized();
    config.soundClockHz = TimingFor(config).cyclesPerSecond;
  }
  auto session = std::make_unique<Game>(config, std::move(*content));
  Machine& machine = *session->machine;
  machine.Start(session->file);
  session->saveRam = machine.CartridgeRam();
  session->stateSize = machine.SaveState().size();
  Log(RETRO_LOG_INFO, "cartridge of " + std::to_string(session->file.size()) + " bytes, " +
                          (machine.Config().hardware ? "hardware" : "specified") +
                          " profile, states of " + std::to_string(session->stateSize) + " bytes");
  gSession = std::move(session);
  return true;
}

// The .srm the front end read into saveRam after the load goes into the machine once, before
// the first frame or state.
void ApplyPendingSaveRam(Game& s) {
  if (!s.saveRamPending) return;
  s.saveRamPending = false;
  if (!s.machine->SetCartridgeRam(s.saveRam)) {
    Log(RETRO_LOG_WARN, "the cartridge RAM does not take the save file's contents");
  }
}

void CopySaveRam(Game& s) {
  const std::vector<uint8_t> ram = s.machine->CartridgeRam();
  if (ram.size() == s.saveRam.size()) std::copy(ram.begin(), ram.end(), s.saveRam.begin());
}

void NoticeOptionChange(Game& s) {
  bool updated = false;
  if (!Environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) || !updated) return;
  const bool hardware = ConfigFromOptions(OptionValue).hardware;
  if (hardware == s.machine->Config().hardware || s.optionNoticeGiven) return;
  s.optionNoticeGiven = true;
  retro_message message{"The console profile changes when the content is loaded again", 180};
  Environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

void ApplyInput(Game& s) {
  if (gFrontend.inputPoll) gFrontend.inputPoll();
  if (!gFrontend.inputState) return;
  uint8_t held[kPorts] = {};
  bool pause = false;
  for (unsigned port = 0; port < kPorts; ++port) {
    for (const PadBit& bit : kPadBits) {
      if (gFrontend.inputState(port, RETRO_DEVICE_JOYPAD, 0, bit.id)) held[port] |= bit.mask;
    }
    pause = pause ||
            gFrontend.inputState(port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START) != 0;
  }
  // A Game Gear's START is the first pad's, held like its other buttons; it has no pause.
  if (s.machine->Config().IsGameGear()) {
    if (gFrontend.inputState(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START)) {
      held[0] |= Buttons::kStart;
    }
    pause = false;
  }
  s.machine->SetJoypads(held[0], held[1]);
  // The console's pause button gives one interrupt per press, however long it is held.
  if (pause && !s.pauseHeld) s.machine->PressPause();
  s.pauseHeld = pause;
}

void SendAudio(std::span<const int16_t> samples) {
  if (!gFrontend.audioBatch) return;
  size_t frames = samples.size() / 2;
  const int16_t* next = samples.data();
  while (frames > 0) {
    const size_t taken = gFrontend.audioBatch(next, frames);
    if (taken == 0 || taken > frames) break;
    frames -= taken;
    next += 2 * taken;
  }
}

void RunOneFrame(Game& s) {
  NoticeOptionChange(s);
  ApplyPendingSaveRam(s);
  ApplyInput(s);
  s.machine->RunFrame();
  if (gFrontend.video) {
    // The part a screen shows (a Game Gear's 160 x 144), rows a whole frame apart.
    const PictureWindow shown = s.machine->VisibleWindow();
    gFrontend.video(s.machine->Pixels() + shown.top * Machine::kPictureWidth + shown.left,
                    static_cast<unsigned>(shown.width), static_cast<unsigned>(shown.height),
                    Machine::kPictureWidth * sizeof(uint32_t));
  }
  SendAudio(s.audio.Frame(s.machine->FrameSound()));
  if (s.machine->CartridgeRamUsed()) CopySaveRam(s);
}

bool Serialize(Game& s, void* data, size_t size) {
  ApplyPendingSaveRam(s);
  const std::vector<uint8_t> state = s.machine->SaveState();
  if (state.size() != size) {
    Log(RETRO_LOG_ERROR, "cannot save the state: the front end gives " + std::to_string(size) +
                             " bytes for a state of " + std::to_string(state.size()));
    return false;
  }
  std::memcpy(data, state.data(), size);
  return true;
}

bool Unserialize(Game& s, const void* data, size_t size) {
  std::string error;
  if (size != s.stateSize) {
    error = "it has " + std::to_string(size) + " bytes, and this cartridge's states have " +
            std::to_string(s.stateSize);
  } else if (s.machine->LoadState({static_cast<const uint8_t*>(data), size}, error)) {
    // The state's cartridge RAM replaces whatever the .srm held.
    s.saveRamPending = false;
    CopySaveRam(s);
    return true;
  }
  Log(RETRO_LOG_ERROR, "cannot load the state: " + error);
  return false;
}

}  // namespace
}  // namespace sms::libretro

using sms::libretro::gFrontend;
using sms::libretro::gSession;
using sms::libretro::Log;

RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t callback) {
  gFrontend.environment = callback;
  retro_log_callback log{};
  gFrontend.log =
      sms::libretro::Environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
  std::vector<retro_variable> variables;
  for (const sms::libretro::CoreOption& option : sms::libretro::kCoreOptions) {
    variables.push_back({option.key, option.labelAndValues});
  }
  variables.push_back({nullptr, nullptr});
  sms::libretro::Environment(RETRO_ENVIRONMENT_SET_VARIABLES, variables.data());
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) {
  gFrontend.video = callback;
}
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
  gFrontend.audioBatch = callback;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { gFrontend.inputPoll = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) {
  gFrontend.inputState = callback;
}
RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_init(void) {}
RETRO_API void retro_deinit(void) { gSession.reset(); }

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "smsemu";
  info->library_version = SMS_LIBRETRO_VERSION;
  // The front end unpacks archives itself.
  info->valid_extensions = "sms|gg|bin";
  info->need_fullpath = false;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  const sms::MachineConfig config =
      gSession ? gSession->machine->Config()
               : sms::libretro::ConfigFromOptions(sms::libretro::OptionValue);
  const sms::libretro::ConsoleTiming timing = sms::libretro::TimingFor(config);
  *info = {};
  info->geometry.base_width = info->geometry.max_width = sms::Machine::kPictureWidth;
  info->geometry.base_height = sms::timing::VisibleLines;
  if (config.IsGameGear()) {
    const sms::PictureWindow shown = gSession->machine->VisibleWindow();
    info->geometry.base_width = static_cast<unsigned>(shown.width);
    info->geometry.base_height = static_cast<unsigned>(shown.height);
  }
  // The real chip's 224-line mode makes taller frames; each frame says its own height.
  info->geometry.max_height = config.hardware ? sms::kHardwareFrameRows : sms::timing::VisibleLines;
  info->geometry.aspect_ratio = 0.0f;  // square pixels, as the window shows them
  info->timing.fps = timing.FramesPerSecond();
  info->timing.sample_rate = sms::libretro::kSampleRate;
}

RETRO_API unsigned retro_get_region(void) {
  const bool pal = !gSession || gSession->timing.pal;
  return pal ? RETRO_REGION_PAL : RETRO_REGION_NTSC;
}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  gSession.reset();
  try {
    return sms::libretro::LoadGame(game);
  } catch (const std::exception& e) {
    Log(RETRO_LOG_ERROR, std::string("cannot load the content: ") + e.what());
    gSession.reset();
    return false;
  }
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game(void) { gSession.reset(); }

RETRO_API void retro_reset(void) {
  if (!gSession) return;
  sms::libretro::ApplyPendingSaveRam(*gSession);
  sms::Machine& machine = *gSession->machine;
  machine.Start(gSession->file);
  // The hardware profile's start is a power cycle, which clears the cartridge RAM; the
  // battery on the cartridge keeps it, and the front end's copy is what it kept.
  if (machine.Config().hardware) machine.SetCartridgeRam(gSession->saveRam);
}

RETRO_API void retro_run(void) {
  if (gSession) sms::libretro::RunOneFrame(*gSession);
}

RETRO_API size_t retro_serialize_size(void) { return gSession ? gSession->stateSize : 0; }

RETRO_API bool retro_serialize(void* data, size_t size) {
  if (!gSession || !data) return false;
  try {
    return sms::libretro::Serialize(*gSession, data, size);
  } catch (const std::exception& e) {
    Log(RETRO_LOG_ERROR, std::string("cannot save the state: ") + e.what());
    return false;
  }
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!gSession || !data) return false;
  try {
    return sms::libretro::Unserialize(*gSession, data, size);
  } catch (const std::exception& e) {
    Log(RETRO_LOG_ERROR, std::string("cannot load the state: ") + e.what());
    return false;
  }
}

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API void* retro_get_memory_data(unsigned id) {
  if (!gSession) return nullptr;
  switch (id) {
    case RETRO_MEMORY_SAVE_RAM: return gSession->saveRam.data();
    case RETRO_MEMORY_SYSTEM_RAM: return gSession->machine->WorkRam().data();
    default: return nullptr;
  }
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
  if (!gSession) return 0;
  switch (id) {
    case RETRO_MEMORY_SAVE_RAM: return gSession->saveRam.size();
    case RETRO_MEMORY_SYSTEM_RAM: return gSession->machine->WorkRam().size();
    default: return 0;
  }
}
