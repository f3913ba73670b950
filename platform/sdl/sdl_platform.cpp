#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_message_box.h"

namespace sms {
namespace {

constexpr uint32_t kMachineTimerMs = 30;

// The left stick counts as a direction past half its travel and stops counting below
// three eighths, so a stick resting near the threshold does not chatter.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 12288;

struct Gamepad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  uint8_t held = 0;
};

// The joypad bits a controller holds now (kPad* bits), given what it held before (for the
// stick's two thresholds).
uint8_t GamepadBits(SDL_GameController* controller, uint8_t before) {
  auto button = [controller](SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(controller, b) != 0;
  };
  auto stick = [controller, before](SDL_GameControllerAxis axis, int sign, uint8_t bit) {
    const int value = sign * SDL_GameControllerGetAxis(controller, axis);
    return value > ((before & bit) ? kStickRelease : kStickPress);
  };
  uint8_t held = 0;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || stick(SDL_CONTROLLER_AXIS_LEFTY, -1, kPadUp)) {
    held |= kPadUp;
  }
  if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || stick(SDL_CONTROLLER_AXIS_LEFTY, 1, kPadDown)) {
    held |= kPadDown;
  }
  if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stick(SDL_CONTROLLER_AXIS_LEFTX, -1, kPadLeft)) {
    held |= kPadLeft;
  }
  if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stick(SDL_CONTROLLER_AXIS_LEFTX, 1, kPadRight)) {
    held |= kPadRight;
  }
  if (button(SDL_CONTROLLER_BUTTON_A)) held |= kPadButton1;
  if (button(SDL_CONTROLLER_BUTTON_B)) held |= kPadButton2;
  if (button(SDL_CONTROLLER_BUTTON_START)) held |= kPadStart;
  return held;
}

// SDL's own list of mappings (gamecontrollerdb.txt) is some hundreds of kilobytes.
constexpr size_t kMaxMappingBytes = size_t{16} << 20;

// Empty when `text` has a line that could be a mapping, "GUID,name,...": 32 hex digits and a
// comma. SDL passes over every other line without a word, so a file of something else would
// be taken in silence.
std::string MappingsProblem(const std::vector<uint8_t>& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\n') ++end;
    size_t hex = 0;
    while (start + hex < end && hex < 32 && std::isxdigit(text[start + hex])) ++hex;
    if (hex == 32 && start + hex < end && text[start + hex] == ',') return {};
    start = end + 1;
  }
  return "it holds no game-controller mappings (lines of the gamecontrollerdb.txt format, "
         "\"GUID,name,a:b0,...\")";
}

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool ShowWindow() override;
  void MessageBox(const std::string& text, const std::optional<std::string>& title,
                  bool errorIcon) override;
  void Beep() override;
  bool InputPending() override;
  void ProcessMessages() override;
  uint32_t Milliseconds() override { return SDL_GetTicks(); }
  void Sleep(uint32_t ms) override { SDL_Delay(ms); }
  bool OpenAudio(double expectedPace) override { return audio_.Open(expectedPace); }
  void PushAudio(std::span<const int16_t> samples) override { audio_.Push(samples); }
  void Present(const uint32_t* pixels) override;
  void PresentRows(const uint32_t* pixels, int height) override;
  void PresentPart(const uint32_t* frame, int left, int top, int width, int height) override;
  void EnableMachineTimer() override;
  int RunEventLoop() override;
  void SetWindowMode(const WindowMode& mode) override { mode_ = mode; }
  void ToggleFullscreen() override;
  void SetTitle(const std::string& title) override;
  std::string EnableGamepads(const std::string& mappingFile) override;

 private:
  bool StartSdl(std::string& why);
  void Dispatch(const SDL_Event& event);
  void CloseAudio();
  void Redraw();
  void OpenGamepad(int deviceIndex);
  void CloseGamepad(SDL_JoystickID id);
  void ReportGamepads(size_t from, bool always);

  bool sdlStarted_ = false;
  SdlAudio audio_;  // opened only for --sound
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool timerEnabled_ = false;
  uint32_t nextTick_ = 0;
  bool inDrop_ = false;
  std::vector<std::string> droppedFiles_;
  WindowMode mode_;
  bool gamepadsOn_ = false;
  std::vector<Gamepad> gamepads_;      // in the order they came: the first drives joypad 1
  int textureHeight_ = kScreenHeight;  // rows of the picture the texture holds
  int textureWidth_ = kScreenWidth;    // and its columns
};

SdlPlatform::~SdlPlatform() {
  for (Gamepad& pad : gamepads_) SDL_GameControllerClose(pad.controller);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  CloseAudio();
  // SDL_Quit rather than closing the subsystems alone: it also lets go of the D-Bus connection.
  if (sdlStarted_) SDL_Quit();
}

// The audio is closed (after its fade-out) before SDL goes. SMSEMU_AUDIO_STATS=1 prints how
// the live queue fared (its depth after each push while playing, and the underruns).
void SdlPlatform::CloseAudio() {
  if (audio_.IsOpen() && SDL_getenv("SMSEMU_AUDIO_STATS")) {
    const AudioQueueStats stats = audio_.Stats();
    uint64_t all = 0, within = 0;
    for (size_t ms = 0; ms < stats.depthMs.size(); ++ms) {
      all += stats.depthMs[ms];
      if (ms >= AudioQueue::kLowMs && ms < AudioQueue::kHighMs) within += stats.depthMs[ms];
    }
    const double msPerSample = 1000.0 / 48000;
    std::fprintf(stderr,
                 "smsemu: audio: frames %llu, depth after a push %.1f / %.0f / %.1f ms (min / "
                 "median / max), %.1f %% of them within %d-%d ms, underruns %llu, refused "
                 "samples %llu\n",
                 static_cast<unsigned long long>(stats.pushes), stats.minDepth * msPerSample,
                 stats.MedianDepthMs(), stats.maxDepth * msPerSample,
                 all ? 100.0 * within / all : 0.0, AudioQueue::kLowMs, AudioQueue::kHighMs,
                 static_cast<unsigned long long>(stats.underruns),
                 static_cast<unsigned long long>(stats.overflowSamples));
  }
  audio_.Close();
}

// A video driver that draws nowhere: nobody could see a window or close a box on it.
bool DrawsNowhere() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

bool SdlPlatform::StartSdl(std::string& why) {
  if (sdlStarted_) return true;
  // Probing for a display that is plainly absent only adds the probed libraries' own
  // complaints to the one line the caller prints.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    why = SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  // Without a display SDL settles for a driver that draws nowhere; a window nobody can see
  // would wait for a drop for ever. Only an explicit SDL_VIDEODRIVER asks for one of those.
  if (!SDL_getenv("SDL_VIDEODRIVER") && DrawsNowhere()) {
    why = "neither X11 nor Wayland is reachable";
    return false;
  }
  return true;
}

bool SdlPlatform::ShowWindow() {
  if (window_) return true;
  auto fail = [](const char* what, const char* why) {
    std::fprintf(stderr,
                 "smsemu: cannot open a window (%s: %s); run with --headless to go without one\n",
                 what, why);
    return false;
  };
  if (std::string why; !StartSdl(why)) return fail("no display", why.c_str());
  // Only keys, buttons, drops and window events matter; motion and text would pile up in the
  // queue while the run loop leaves it alone between key presses.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEWHEEL, SDL_FINGERDOWN, SDL_FINGERUP,
                      SDL_FINGERMOTION, SDL_MULTIGESTURE, SDL_TEXTINPUT, SDL_TEXTEDITING}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);

  // The player's window: the largest whole scale that fits the screen, or the one asked for.
  int scale = std::clamp(mode_.scale, 1, 8);
  SDL_Rect usable{};
  if (mode_.fitScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::clamp(std::min(usable.w / kScreenWidth, usable.h / kScreenHeight), 1, 8);
  }
  const Uint32 resizable = mode_.resizable ? SDL_WINDOW_RESIZABLE : 0;
  // Created hidden: an accelerated renderer may replace the window with one of another
  // visual, and the user (or a test looking for the caption) must only ever see the final one.
  window_ =
      SDL_CreateWindow(kApplicationTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_HIDDEN | resizable);
  if (!window_) return fail("window", SDL_GetError());
  SDL_StopTextInput();
  // No vsync: the run loop paces frames itself.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return fail("renderer", SDL_GetError());
  if (mode_.resizable) {
    // Whatever the window's size, the picture is a whole multiple of 256 x 192, centred, with
    // black bars: every console pixel the same square of window pixels.
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  }
  SDL_ShowWindow(window_);
  if (mode_.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return fail("texture", SDL_GetError());
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  std::vector<uint32_t> black(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  SDL_UpdateTexture(texture_, nullptr, black.data(), kScreenWidth * 4);
  Redraw();
  return true;
}

void SdlPlatform::MessageBox(const std::string& text, const std::optional<std::string>& title,
                             bool errorIcon) {
  if (EndRequested()) throw ProgramEnd{};
  // A box of our own rather than SDL's, whose wait (in a helper process on X11) lets no event
  // of the main window through: its close box could not end a program stuck on reports.
  const char* caption = title ? title->c_str() : kApplicationTitle;
  auto handleOther = [this](const SDL_Event& event) {
    Dispatch(event);
    // Before the window has its handlers (the palette's box) a quit still ends the program.
    if (event.type == SDL_QUIT && !handlers_) EndProgram();
    return !EndRequested();
  };
  std::string why;
  if (StartSdl(why) && !DrawsNowhere()) {
    // The game stands still while the box is open: so does its sound, without a click.
    audio_.SetSilent(true);
    const bool shown =
        RunMessageBox(caption, PaintMessageBox(text, errorIcon), window_, handleOther);
    audio_.SetSilent(false);
    if (shown) {
      if (EndRequested()) throw ProgramEnd{};
      return;
    }
  }
  // No display to show it on: say it on stderr.
  if (title) {
    std::fprintf(stderr, "message: %s: %s\n", title->c_str(), text.c_str());
  } else {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
}

void SdlPlatform::Beep() {
  // SDL has no system sound; a terminal bell is the nearest thing when one is attached.
  if (isatty(STDERR_FILENO)) std::fputc('\a', stderr);
}

bool SdlPlatform::InputPending() {
  if (!sdlStarted_) return false;
  SDL_PumpEvents();
  auto waiting = [](Uint32 first, Uint32 last) {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last) > 0;
  };
  return waiting(SDL_QUIT, SDL_QUIT) || waiting(SDL_WINDOWEVENT, SDL_WINDOWEVENT) ||
         waiting(SDL_KEYDOWN, SDL_KEYUP) || waiting(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) ||
         waiting(SDL_DROPFILE, SDL_DROPCOMPLETE) ||
         (gamepadsOn_ && waiting(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1));
}

void SdlPlatform::ProcessMessages() {
  if (!sdlStarted_) return;
  SDL_Event event;
  while (!EndRequested() && SDL_PollEvent(&event)) Dispatch(event);
}

void SdlPlatform::Dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (handlers_) handlers_->Unload();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (handlers_) handlers_->Unload();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Redraw();
      }
      break;
    case SDL_KEYDOWN:
      if (handlers_) handlers_->KeyDown(VirtualKeyFromSdl(event.key.keysym.sym));
      break;
    case SDL_KEYUP:
      if (handlers_) handlers_->KeyUp(VirtualKeyFromSdl(event.key.keysym.sym));
      break;
    case SDL_DROPBEGIN:
      inDrop_ = true;
      droppedFiles_.clear();
      break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
      if (event.drop.file) {
        if (event.type == SDL_DROPFILE) droppedFiles_.emplace_back(event.drop.file);
        SDL_free(event.drop.file);
      }
      // A back end that sends no DROPBEGIN hands each file as a drop of its own.
      if (!inDrop_ && event.type == SDL_DROPFILE) {
        std::vector<std::string> files;
        files.swap(droppedFiles_);
        if (handlers_) handlers_->OLEDragDrop(files);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED: OpenGamepad(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseGamepad(event.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: ReportGamepads(0, false); break;
    case SDL_DROPCOMPLETE: {
      inDrop_ = false;
      std::vector<std::string> files;
      files.swap(droppedFiles_);
      if (handlers_) handlers_->OLEDragDrop(files);
      break;
    }
    default: break;
  }
}

void SdlPlatform::ToggleFullscreen() {
  if (!window_) return;
  const bool on = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

void SdlPlatform::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string SdlPlatform::EnableGamepads(const std::string& mappingFile) {
  if (!sdlStarted_ || gamepadsOn_) return {};
  // A pad held while another program has the focus still counts: a player's pad is theirs.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return SDL_GetError();
  gamepadsOn_ = true;
  std::string error;
  if (!mappingFile.empty()) {
    // Read as every file is (platform/files.cpp): a FIFO or a device is refused without
    // waiting on it, a folder named as one; SDL gets the bytes.
    FileData file = ReadFile(mappingFile, kMaxMappingBytes);
    error = file.ok() ? MappingsProblem(file.bytes) : file.error;
    if (error.empty() &&
        SDL_GameControllerAddMappingsFromRW(
            SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())), 1) < 0) {
      error = SDL_GetError();
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenGamepad(i);
  return error;
}

void SdlPlatform::OpenGamepad(int deviceIndex) {
  if (!gamepadsOn_ || !SDL_IsGameController(deviceIndex)) return;
  // Pads present at the start arrive here twice: once opened, once as an added event.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Gamepad& pad : gamepads_) {
    if (pad.id == id) return;
  }
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  gamepads_.push_back({controller, id, 0});
  ReportGamepads(gamepads_.size() - 1, false);
}

void SdlPlatform::CloseGamepad(SDL_JoystickID id) {
  for (size_t i = 0; i < gamepads_.size(); ++i) {
    if (gamepads_[i].id != id) continue;
    SDL_GameControllerClose(gamepads_[i].controller);
    gamepads_.erase(gamepads_.begin() + static_cast<std::ptrdiff_t>(i));
    // Every pad after it moves up a place; the place left at the end is empty now.
    if (handlers_) handlers_->GamepadChanged(static_cast<int>(gamepads_.size()), 0);
    ReportGamepads(i, true);
    return;
  }
}

void SdlPlatform::ReportGamepads(size_t from, bool always) {
  for (size_t i = from; i < gamepads_.size(); ++i) {
    const uint8_t held = GamepadBits(gamepads_[i].controller, gamepads_[i].held);
    if (held == gamepads_[i].held && !always) continue;
    gamepads_[i].held = held;
    if (handlers_) handlers_->GamepadChanged(static_cast<int>(i), held);
  }
}

void SdlPlatform::Redraw() {
  if (!renderer_ || !texture_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// 192 rows: after a 224-row picture the texture goes back to the frame's height first, so it
// never reads past the 192 rows given.
void SdlPlatform::Present(const uint32_t* pixels) { PresentRows(pixels, kScreenHeight); }

// A picture of another height (the real chip's 224-line mode, or back) gets a texture of its
// own, and the window grows or shrinks with it at the scale it has.
void SdlPlatform::PresentRows(const uint32_t* pixels, int height) {
  PresentPart(pixels, 0, 0, kScreenWidth, height);
}

// A picture of another size (the real chip's 224-line mode, the Game Gear's 160 x 144, or
// back) gets a texture of its own, and the window grows or shrinks with it at the scale it
// has.
void SdlPlatform::PresentPart(const uint32_t* frame, int left, int top, int width, int height) {
  if (!texture_ || !renderer_) return;
  if (height != textureHeight_ || width != textureWidth_) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) return;
    SDL_DestroyTexture(texture_);
    texture_ = texture;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    if (mode_.resizable) {
      // The player's window keeps its size; the picture's whole multiple follows the rows.
      SDL_RenderSetLogicalSize(renderer_, width, height);
    } else {
      int windowWidth = 0, windowHeight = 0;
      SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
      SDL_SetWindowSize(window_, windowWidth * width / textureWidth_,
                        windowHeight * height / textureHeight_);
    }
    textureWidth_ = width;
    textureHeight_ = height;
  }
  SDL_UpdateTexture(texture_, nullptr, frame + static_cast<ptrdiff_t>(top) * kScreenWidth + left,
                    kScreenWidth * 4);
  Redraw();
}

void SdlPlatform::EnableMachineTimer() {
  if (timerEnabled_) return;
  timerEnabled_ = true;
  nextTick_ = SDL_GetTicks() + kMachineTimerMs;
}

int SdlPlatform::RunEventLoop() {
  if (!sdlStarted_) return 1;
  while (!EndRequested()) {
    SDL_Event event;
    bool got;
    if (timerEnabled_) {
      const auto untilTick = static_cast<int32_t>(nextTick_ - SDL_GetTicks());
      got = SDL_WaitEventTimeout(&event, untilTick > 0 ? untilTick : 0) != 0;
    } else {
      got = SDL_WaitEvent(&event) != 0;
      if (!got) SDL_Delay(kMachineTimerMs);  // a failing queue must not make this loop spin
    }
    if (got) Dispatch(event);
    if (EndRequested()) break;
    if (timerEnabled_ && static_cast<int32_t>(SDL_GetTicks() - nextTick_) >= 0) {
      nextTick_ = SDL_GetTicks() + kMachineTimerMs;
      if (handlers_) handlers_->MachineTimer();
    }
  }
  // The program ends: the sound fades out now, not after it has run dry while the window
  // and the rest are taken down.
  audio_.SetSilent(true);
  return 0;
}

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform() { return std::make_unique<SdlPlatform>(); }

int VirtualKeyFromSdl(int32_t sdlKey) {
  switch (sdlKey) {
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_LALT:
    case SDLK_RALT: return kVkAlt;
    case SDLK_PAUSE: return kVkPause;
    default: break;
  }
  // F1-F12 are 112-123 on the desktop we emulate.
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 112 + (sdlKey - SDLK_F1);
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return sdlKey;
  return 0x100 + (sdlKey & 0xFFFF);
}

}  // namespace sms
