// The desktop's modal message box: a window of the program's own (platform/message_box_picture.h
// draws it) whose wait is an ordinary SDL event loop. Every event that is not the box's own
// is handed on while the box is open, so the main window keeps working the way the console's
// window does under one of its boxes: its keys, drops and close box run their handlers nested
// inside the box, and the close (or SIGTERM/SIGINT, which SDL turns into a quit event) can
// end the program from there at once. The box lives in the program's process and is gone with
// it however the program ends; no helper process is left showing it.
//
// The box goes on Return, Enter, Space or Escape, a click on OK, or its own close button.
//
//   RunMessageBox("Sega Master System Emulator", PaintMessageBox(text, false), mainWindow,
//                 [&](const SDL_Event& event) { Dispatch(event); return !EndRequested(); });
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/message_box_picture.h"

namespace sms {

// What an event means to an open box.
enum class BoxEvent {
  kOther,    // not the box's: hand it on (the main window's events, quit, ...)
  kIgnore,   // the box's, and it changes nothing (another key, a drop onto the box, ...)
  kRedraw,   // the box's window needs its picture again
  kDismiss,  // the user closed the box
};
BoxEvent ClassifyBoxEvent(const SDL_Event& event, Uint32 boxWindowId,
                          const MessageBoxPicture& picture);

// Shows the box centred over `parent` (if any) and waits until the user closes it, handing
// every event of kind kOther to `other`; when `other` returns false the box closes at once.
// Returns false, with nothing shown, when the box's window cannot be made. Exceptions from
// `other` pass through, with the box's window gone.
bool RunMessageBox(const char* caption, const MessageBoxPicture& picture, SDL_Window* parent,
                   const std::function<bool(const SDL_Event&)>& other);

}  // namespace sms
