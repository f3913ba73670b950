#include "platform/sdl/sdl_message_box.h"

#include <algorithm>
#include <memory>

namespace sms {
namespace {

// The box polls rather than waits. SDL's wait (SDL_WaitEventTimeout) wakes itself by sending a
// message to the newest window over a second connection to the X server, and that message can
// reach the server after the box's window is gone: an X error that ends the program. Polling
// also sees a stop signal, which SDL turns into a quit event when it next pumps the queue.
constexpr Uint32 kPollMs = 10;

struct WindowCloser {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceFreer {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

BoxEvent Own(Uint32 eventWindowId, Uint32 boxWindowId, BoxEvent ifOwn) {
  return eventWindowId == boxWindowId ? ifOwn : BoxEvent::kOther;
}

}  // namespace

BoxEvent ClassifyBoxEvent(const SDL_Event& event, Uint32 boxWindowId,
                          const MessageBoxPicture& picture) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != boxWindowId) return BoxEvent::kOther;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return BoxEvent::kDismiss;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return BoxEvent::kRedraw;
        default: return BoxEvent::kIgnore;
      }
    case SDL_KEYDOWN:
      if (event.key.windowID != boxWindowId) return BoxEvent::kOther;
      switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
        case SDLK_ESCAPE: return BoxEvent::kDismiss;
        default: return BoxEvent::kIgnore;
      }
    case SDL_KEYUP: return Own(event.key.windowID, boxWindowId, BoxEvent::kIgnore);
    case SDL_TEXTINPUT: return Own(event.text.windowID, boxWindowId, BoxEvent::kIgnore);
    case SDL_TEXTEDITING: return Own(event.edit.windowID, boxWindowId, BoxEvent::kIgnore);
    case SDL_MOUSEMOTION: return Own(event.motion.windowID, boxWindowId, BoxEvent::kIgnore);
    case SDL_MOUSEWHEEL: return Own(event.wheel.windowID, boxWindowId, BoxEvent::kIgnore);
    case SDL_MOUSEBUTTONDOWN: return Own(event.button.windowID, boxWindowId, BoxEvent::kIgnore);
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != boxWindowId) return BoxEvent::kOther;
      return event.button.button == SDL_BUTTON_LEFT &&
                     picture.OnButton(event.button.x, event.button.y)
                 ? BoxEvent::kDismiss
                 : BoxEvent::kIgnore;
    // A box takes no drops; a file dropped onto the main window meanwhile is the window's.
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: return Own(event.drop.windowID, boxWindowId, BoxEvent::kIgnore);
    default: return BoxEvent::kOther;
  }
}

bool RunMessageBox(const char* caption, const MessageBoxPicture& picture, SDL_Window* parent,
                   const std::function<bool(const SDL_Event&)>& other) {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (parent) {
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(parent, &px, &py);
    SDL_GetWindowSize(parent, &pw, &ph);
    x = std::max(0, px + (pw - picture.width) / 2);
    y = std::max(0, py + (ph - picture.height) / 2);
  }
  std::unique_ptr<SDL_Surface, SurfaceFreer> image(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_RGB888));
  if (!image) return false;
  // Keys go back where they were once the box is gone (without a window manager nobody else
  // would give them back).
  SDL_Window* focused = SDL_GetKeyboardFocus();
  const Uint32 focusedId = focused ? SDL_GetWindowID(focused) : 0;
  std::unique_ptr<SDL_Window, WindowCloser> window(
      SDL_CreateWindow(caption, x, y, picture.width, picture.height, SDL_WINDOW_HIDDEN));
  if (!window) return false;
  if (parent) SDL_SetWindowModalFor(window.get(), parent);
  SDL_ShowWindow(window.get());
  SDL_RaiseWindow(window.get());
  const Uint32 boxId = SDL_GetWindowID(window.get());

  auto draw = [&] {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window.get())) {
      SDL_BlitSurface(image.get(), nullptr, surface, nullptr);
      SDL_UpdateWindowSurface(window.get());
    }
  };
  auto giveFocusBack = [focusedId] {
    if (SDL_Window* before = focusedId ? SDL_GetWindowFromID(focusedId) : nullptr) {
      SDL_SetWindowInputFocus(before);
    }
  };
  draw();
  for (;;) {
    SDL_Event event;
    if (!SDL_PollEvent(&event)) {
      SDL_Delay(kPollMs);
      continue;
    }
    switch (ClassifyBoxEvent(event, boxId, picture)) {
      case BoxEvent::kDismiss:
        window.reset();
        giveFocusBack();
        return true;
      case BoxEvent::kRedraw: draw(); break;
      case BoxEvent::kIgnore:
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
        break;
      case BoxEvent::kOther:
        if (!other(event)) return true;
        break;
    }
  }
}

}  // namespace sms
