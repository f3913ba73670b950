// The desktop platform on SDL2: one window captioned "Sega Master System Emulator" with a
// 256 x 192 client area shown 1:1 (224 rows tall while the picture is), not resizable;
// keyboard, file drops and the close box reach the window's handlers; message boxes are SDL's
// modal boxes.
//
// Events reach the handlers only inside ProcessMessages (the run loop's frame end) and
// RunEventLoop (the idle window, which also delivers the Machine timer's 30 ms ticks). Keys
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
// capital's code (Z 90, X 88), digits their own; every other key gives a code of 256 or more,
// which names no key the joypad knows.
int VirtualKeyFromSdl(int32_t sdlKey);

}  // namespace sms
