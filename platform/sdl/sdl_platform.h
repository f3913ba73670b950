// The desktop platform on SDL2: one window captioned "Sega Master System Emulator" with a
// 256 x 192 client area shown 1:1 (224 rows tall while the picture is), not resizable;
// keyboard, file drops and the close box reach the window's handlers; message boxes are
// windows of the program's own (platform/sdl/sdl_message_box.h).
//
// For the player's set (SetWindowMode before ShowWindow): a window N times as large, or the
// largest that fits the screen, resizable, whose picture stays a whole multiple of 256 x 192
// with black bars, nearest pixel; fullscreen on the desktop's resolution; a title for
// messages; game controllers (EnableGamepads) reported as joypad bits, pads added and
// removed while running.
//
// Events reach the handlers only inside ProcessMessages (the run loop's frame end),
// RunEventLoop (the idle window, which also delivers the Machine timer's 30 ms ticks) and
// MessageBox, while the box is open; a close there throws ProgramEnd out of MessageBox. Keys
// arrive as the desktop's virtual-key codes (VirtualKeyFromSdl); the files of one drop arrive
// as one OLEDragDrop.
//
//   auto platform = MakeSdlPlatform();
//   platform->SetHandlers(&form);
//   if (!platform->ShowWindow()) return 1;   // no display: one line on stderr says so
//   return platform->RunEventLoop();
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace sms {

std::unique_ptr<Platform> MakeSdlPlatform();

// The virtual-key code for an SDL key code (SDL_Keycode): the arrows give 37-40, letters their
// capital's code (Z 90, X 88), digits their own, and the player's keys theirs (Tab 9, Enter
// 13, Alt 18, Pause 19, F1-F12 112-123); every other key gives a code of 256 or more, which
// names no key the joypad knows.
int VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace sms
