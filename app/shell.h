// Start-up: Main reads the palette, sets the machine's start state, shows the window and hands
// the program to the window's event loop (the palette: app/common/palette_file.h).
// DisplayHeader records the frame layout every Present relies on.
//
//   int main(int argc, char** argv) { return sms::Main(argc, argv, sms::MakeSdlPlatform); }
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "vdp/vdp.h"

namespace sms {

// The bitmap header that describes the frame to the window: 256 pixels a row, 192 rows top
// row first (a negative height), 32 bits a pixel (blue in bits 0-7), no colour table, and no
// gap between rows. Present takes FrameBuffer in exactly this layout.
struct DisplayHeader {
  uint32_t biSize = 40;
  int32_t biWidth = kScreenWidth;
  int32_t biHeight = -kScreenHeight;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 32;
  uint32_t biCompression = 0;  // uncompressed RGB
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(DisplayHeader) == 40, "the header record is 40 bytes");

inline constexpr DisplayHeader kDisplayHeader{};

using PlatformFactory = std::unique_ptr<Platform> (*)();

// The program: command line, start-up, then the window's event loop (see Usage()).
// makeWindowPlatform may be null in a build without a window. Returns the exit code.
int Main(int argc, char** argv, PlatformFactory makeWindowPlatform);

}  // namespace sms
