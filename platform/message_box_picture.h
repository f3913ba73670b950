// The picture of a message box, drawn by the program itself: the text wrapped into lines in a
// small built-in font, an error icon when asked for, and an OK button, as 0x00RRGGBB pixels
// (blue in bits 0-7) that any window can show. No font file, no toolkit and no helper process
// is needed, so a box can live in the program's own event loop (platform/sdl/ shows it).
//
// The font covers printable ASCII; every other character (a UTF-8 sequence counts as one)
// shows as a hollow square. Text breaks at newlines and, beyond kBoxColumns characters, at
// the last space (or anywhere in a longer word).
//
// Usage:
//   MessageBoxPicture box = PaintMessageBox("Unknown opcode 0xED 119", false);
//   Show(box.pixels.data(), box.width, box.height);
//   if (box.OnButton(x, y)) Dismiss();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sms {

inline constexpr int kBoxColumns = 48;  // characters of the longest line before it breaks

struct MessageBoxPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;    // width x height, top row first
  std::vector<std::string> lines;  // the text as it was broken into lines (for tests)
  // The OK button's rectangle.
  int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;

  bool OnButton(int x, int y) const {
    return x >= buttonX && x < buttonX + buttonWidth && y >= buttonY && y < buttonY + buttonHeight;
  }
};

// The text broken into the lines the box shows, each at most kBoxColumns characters.
std::vector<std::string> BreakBoxText(const std::string& text);

MessageBoxPicture PaintMessageBox(const std::string& text, bool errorIcon);

}  // namespace sms
