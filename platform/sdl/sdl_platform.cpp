#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sms {
namespace {

constexpr uint32_t kMachineTimerMs = 30;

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
  void Present(const uint32_t* pixels) override;
  void PresentRows(const uint32_t* pixels, int height) override;
  void EnableMachineTimer() override;
  int RunEventLoop() override;

 private:
  void Dispatch(const SDL_Event& event);
  void Redraw();

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool timerEnabled_ = false;
  uint32_t nextTick_ = 0;
  bool inDrop_ = false;
  std::vector<std::string> droppedFiles_;
  int textureHeight_ = kScreenHeight;  // rows of the picture the texture holds
};

SdlPlatform::~SdlPlatform() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // SDL_Quit rather than closing the subsystems alone: it also lets go of the D-Bus connection.
  if (sdlStarted_) SDL_Quit();
}

bool SdlPlatform::ShowWindow() {
  if (window_) return true;
  auto fail = [](const char* what, const char* why) {
    std::fprintf(stderr,
                 "smsemu: cannot open a window (%s: %s); run with --headless to go without one\n",
                 what, why);
    return false;
  };
  if (!sdlStarted_) {
    // Probing for a display that is plainly absent only adds the probed libraries' own
    // complaints to the one line below.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") &&
        !SDL_getenv("WAYLAND_DISPLAY")) {
      return fail("no display", "neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
      return fail("no display", SDL_GetError());
    }
    sdlStarted_ = true;
    // Without a display SDL settles for a driver that draws nowhere; a window nobody can see
    // would wait for a drop for ever. Only an explicit SDL_VIDEODRIVER asks for one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
      return fail("no display", "neither X11 nor Wayland is reachable");
    }
  }
  // Only keys, buttons, drops and window events matter; motion and text would pile up in the
  // queue while the run loop leaves it alone between key presses.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEWHEEL, SDL_FINGERDOWN, SDL_FINGERUP,
                      SDL_FINGERMOTION, SDL_MULTIGESTURE, SDL_TEXTINPUT, SDL_TEXTEDITING}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);

  // Created hidden: an accelerated renderer may replace the window with one of another
  // visual, and the user (or a test looking for the caption) must only ever see the final one.
  window_ = SDL_CreateWindow(kApplicationTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN);
  if (!window_) return fail("window", SDL_GetError());
  SDL_StopTextInput();
  // No vsync: the run loop paces frames itself.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return fail("renderer", SDL_GetError());
  SDL_ShowWindow(window_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return fail("texture", SDL_GetError());
  std::vector<uint32_t> black(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  SDL_UpdateTexture(texture_, nullptr, black.data(), kScreenWidth * 4);
  Redraw();
  return true;
}

void SdlPlatform::MessageBox(const std::string& text, const std::optional<std::string>& title,
                             bool errorIcon) {
  const char* caption = title ? title->c_str() : kApplicationTitle;
  const Uint32 flags = errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, caption, text.c_str(), window_) == 0) return;
  // No display to show it on (the palette check runs before any window): say it on stderr.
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
         waiting(SDL_DROPFILE, SDL_DROPCOMPLETE);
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
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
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

void SdlPlatform::Redraw() {
  if (!renderer_ || !texture_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::Present(const uint32_t* pixels) {
  if (!texture_) return;
  SDL_UpdateTexture(texture_, nullptr, pixels, kScreenWidth * 4);
  Redraw();
}

// A picture of another height (the real chip's 224-line mode, or back) gets a texture of its
// own, and the window grows or shrinks with it at the scale it has.
void SdlPlatform::PresentRows(const uint32_t* pixels, int height) {
  if (!texture_ || !renderer_) return;
  if (height != textureHeight_) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, kScreenWidth, height);
    if (!texture) return;
    SDL_DestroyTexture(texture_);
    texture_ = texture;
    int width = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &width, &windowHeight);
    SDL_SetWindowSize(window_, width, windowHeight * height / textureHeight_);
    textureHeight_ = height;
  }
  SDL_UpdateTexture(texture_, nullptr, pixels, kScreenWidth * 4);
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
    default: break;
  }
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return sdlKey;
  return 0x100 + (sdlKey & 0xFFFF);
}

}  // namespace sms
