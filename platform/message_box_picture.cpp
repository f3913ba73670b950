/*
 * Paints a message box into a vector of pixels, using a font parsed from the ASCII art above at
 * compile time. ShownCharacters reduces the text to what the font can draw, and BreakBoxText
 * splits the result at newlines and wraps it past kBoxColumns. PaintMessageBox sizes the box from
 * those lines, then draws the icon, the text and the OK button through a Canvas that writes
 * straight into the picture's own pixel vector.
 */
#include "platform/message_box_picture.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sms {
namespace {

// The font: the characters 0x20 to 0x7E and, in the place of 0x7F, the square that stands for
// every other character. Sixteen glyphs to a band, five columns by nine rows each: rows 0-6
// down to the baseline, rows 7-8 for descenders.
constexpr std::string_view kFontArt = R"(
..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... ..... ..... ..... ..... .....
..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#
..... ..#.. .#.#. ##### #.#.. ...#. #.#.. .#... .#... ...#. #.#.# ..#.. ..... ..... ..... ...#.
..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. ##### ..... ##### ..... ..#..
..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#.. ..... ..... ..... .#...
..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#.. ..##. ..... ..##. #....
..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... ..... ..##. ..... ..##. .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ...#. ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..#.. ..... ..... .....

.###. ..#.. .###. ##### ...#. ##### ..##. ##### .###. .###. ..... ..... ...#. ..... .#... .###.
#...# .##.. #...# ...#. ..##. #.... .#... ....# #...# #...# ..##. ..##. ..#.. ..... ..#.. #...#
#..## ..#.. ....# ..#.. .#.#. ####. #.... ...#. #...# #...# ..##. ..##. .#... ##### ...#. ....#
#.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#.. .###. .#### ..... ..... #.... ..... ....# ...#.
##..# ..#.. ..#.. ....# ##### ....# #...# .#... #...# ....# ..##. ..##. .#... ##### ...#. ..#..
#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. ..##. ..##. ..#.. ..... ..#.. .....
.###. .###. ##### .###. ...#. .###. .###. .#... .###. .##.. ..... ...#. ...#. ..... .#... ..#..
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..#.. ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

.###. .###. ####. .###. ###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.
#...# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#
....# #...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#
.##.# ##### ####. #.... #...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#
#.#.# #...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#
#.#.# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#
.###. #...# ####. .###. ###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###. ..... .###. ..#.. .....
#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#... #.... ...#. .#.#. .....
#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#. .#... .#... ...#. #...# .....
####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#.. .#... ..#.. ...#. ..... .....
#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#... ...#. ...#. ..... .....
#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#... ....# ...#. ..... .....
#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###. ..... .###. ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... #####
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

.#... ..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. ..... ..... .....
..#.. ..... #.... ..... ....# ..... .#..# ..... #.... ..... ..... #.... ..#.. ..... ..... .....
...#. .###. #.##. .###. .##.# .###. .#... .#### #.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.
..... ....# ##..# #.... #..## #...# ###.. #...# ##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#
..... .#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#
..... #...# #...# #...# #...# #.... .#... #...# #...# ..#.. ...#. #.#.. ..#.. #.#.# #...# #...#
..... .#### ####. .###. .#### .###. .#... .#### #...# .###. ...#. #..#. .###. #.#.# #...# .###.
..... ..... ..... ..... ..... ..... ..... ....# ..... ..... #..#. ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... ..... ..... .....

..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ...#. ..#.. .#... ..... #####
..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ..#.. ..#.. ..#.. ..... #...#
####. .#### #.##. .###. ###.. #...# #...# #...# #...# #...# ##### ..#.. ..#.. ..#.. .#... #...#
#...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#. .#... ..#.. ...#. #.#.# #...#
#...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#. #...#
#...# #...# #.... ....# .#..# #..## .#.#. #.#.# .#.#. #...# .#... ..#.. ..#.. ..#.. ..... #...#
####. .#### #.... ####. ..##. .##.# ..#.. .#.#. #...# .#### ##### ...#. ..#.. .#... ..... #####
#.... ....# ..... ..... ..... ..... ..... ..... ..... ....# ..... ..... ..#.. ..... ..... .....
#.... ....# ..... ..... ..... ..... ..... ..... ..... .###. ..... ..... ..... ..... ..... .....
)";

constexpr int kGlyphWidth = 5;
constexpr int kGlyphRows = 9;
constexpr int kFirstGlyph = 0x20;
// 96 glyphs cover 0x20 to 0x7F, which is six bands of sixteen.
constexpr int kGlyphCount = 96;
constexpr int kBandGlyphs = 16;

using Glyph = std::array<uint8_t, kGlyphRows>;  // one byte a row, bit 4 the leftmost column

constexpr std::array<Glyph, kGlyphCount> ParseFont(std::string_view art) {
  std::array<Glyph, kGlyphCount> font{};
  std::array<std::string_view, 6 * (kGlyphRows + 1)> lines{};
  size_t count = 0;
  art.remove_prefix(1);  // the newline after the opening quote
  while (!art.empty() && count < lines.size()) {
    const size_t end = art.find('\n');
    lines[count++] = art.substr(0, end);
    // With no newline left, the rest is consumed whole so the loop ends.
    art.remove_prefix(end == std::string_view::npos ? art.size() : end + 1);
  }
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    const int band = glyph / kBandGlyphs, column = (glyph % kBandGlyphs) * (kGlyphWidth + 1);
    for (int row = 0; row < kGlyphRows; ++row) {
      const std::string_view line = lines[static_cast<size_t>(band * (kGlyphRows + 1) + row)];
      uint8_t bits = 0;
      for (int x = 0; x < kGlyphWidth; ++x) {
        // Each step shifts left, so after five columns the leftmost character sits in bit 4, as
        // Glyph expects.
        bits = static_cast<uint8_t>(bits << 1 | (line[static_cast<size_t>(column + x)] == '#'));
      }
      font[static_cast<size_t>(glyph)][static_cast<size_t>(row)] = bits;
    }
  }
  return font;
}

// A constexpr variable, so the parse runs in the compiler, and the asserts below check a few rows
// of the result against the art.
constexpr std::array<Glyph, kGlyphCount> kFont = ParseFont(kFontArt);
static_assert(kFont['A' - kFirstGlyph][0] == 0b01110 && kFont['A' - kFirstGlyph][3] == 0b11111);
static_assert(kFont['g' - kFirstGlyph][8] == 0b01110, "descenders reach row 8");
static_assert(kFont[0x7F - kFirstGlyph][6] == 0b11111, "the square closes at the baseline");

// Where things go, in screen pixels. The font is drawn at twice its size, so a character
// takes 12 x 22 pixels with its spacing.
constexpr int kScale = 2;
// 12 pixels: five glyph columns plus one of spacing, doubled.
constexpr int kCellWidth = (kGlyphWidth + 1) * kScale;
// 22 pixels: nine glyph rows plus two of spacing between lines, doubled.
constexpr int kLineHeight = (kGlyphRows + 2) * kScale;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kMinWidth = 200;

// Colours are 0x00RRGGBB, the format of the picture's pixels.
constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0x0078D7;
constexpr uint32_t kIconRed = 0xD0021B;
constexpr uint32_t kIconInk = 0xFFFFFF;

// What the font can show of the text: printable ASCII and newlines as they are, a tab as a
// space, one square for each other character (a UTF-8 lead byte with its continuation bytes,
// or a lone byte of another encoding), control characters dropped.
std::string ShownCharacters(const std::string& text) {
  std::string shown;
  unsigned char previous = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      shown += '\n';
    } else if (c == '\t') {
      shown += ' ';
    } else if (c >= 0x20 && c < 0x7F) {
      shown += ch;
    } else if (c >= 0x80 && !(c < 0xC0 && previous >= 0x80)) {
      shown += '\x7F';
    }
    previous = c;
  }
  return shown;
}

// Borrows the box's pixel vector. width and height must match that vector's size, since Fill
// indexes it as row * width + col.
struct Canvas {
  int width;
  int height;
  std::vector<uint32_t>& pixels;

  void Fill(int x, int y, int w, int h, uint32_t colour) {
    // Clips to the canvas, so a rectangle partly or wholly outside it writes only the part that is
    // inside.
    for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
      for (int col = std::max(x, 0); col < std::min(x + w, width); ++col) {
        pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
            colour;
      }
    }
  }
  void Glyph(int x, int y, char ch, int scale, uint32_t colour) {
    auto code = static_cast<unsigned char>(ch);
    // Any byte outside 0x20-0x7F is drawn as the square in slot 0x7F.
    if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphCount) code = 0x7F;
    const auto& glyph = kFont[static_cast<size_t>(code - kFirstGlyph)];
    for (int row = 0; row < kGlyphRows; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        // Column 0 tests bit 4, the leftmost column as ParseFont stores it.
        if (glyph[static_cast<size_t>(row)] >> (kGlyphWidth - 1 - col) & 1) {
          Fill(x + col * scale, y + row * scale, scale, scale, colour);
        }
      }
    }
  }
  // Draws one cell per character with no wrapping. Lines from BreakBoxText carry no newlines.
  void Text(int x, int y, const std::string& text, uint32_t colour) {
    for (const char ch : text) {
      Glyph(x, y, ch, kScale, colour);
      x += kCellWidth;
    }
  }
};

}  // namespace

// Handles each newline-separated piece in turn. It always pushes the remainder, even an empty one,
// so "" gives one empty line and "a\n" gives "a" and "".
std::vector<std::string> BreakBoxText(const std::string& text) {
  const std::string shown = ShownCharacters(text);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t newline = shown.find('\n', start);
    std::string rest =
        shown.substr(start, newline == std::string::npos ? newline : newline - start);
    while (rest.size() > static_cast<size_t>(kBoxColumns)) {
      // Finds the last space at an index of 48 or less; the space itself is dropped from both
      // lines. For 60 characters with spaces at 30 and 50, this gives a 30-character line and
      // continues from index 31.
      size_t cut = rest.rfind(' ', kBoxColumns);
      // If there is no space, or a space only at index 0 (which would give an empty line), the
      // word is cut hard after 48 characters.
      if (cut == std::string::npos || cut == 0) {
        lines.push_back(rest.substr(0, kBoxColumns));
        rest.erase(0, kBoxColumns);
      } else {
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, cut + 1);
      }
    }
    lines.push_back(rest);
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  return lines;
}

MessageBoxPicture PaintMessageBox(const std::string& text, bool errorIcon) {
  MessageBoxPicture box;
  box.lines = BreakBoxText(text);
  size_t columns = 0;
  for (const std::string& line : box.lines) columns = std::max(columns, line.size());
  // With the icon, the text starts at 16 + 32 + 16 = 64 pixels.
  const int textX = errorIcon ? kMargin + kIconSize + kMargin : kMargin;
  const int textWidth = static_cast<int>(columns) * kCellWidth;
  const int textHeight = static_cast<int>(box.lines.size()) * kLineHeight;
  // The height of the band holding the text and the icon; the icon needs at least 32 pixels.
  const int top = errorIcon ? std::max(textHeight, kIconSize) : textHeight;
  // The widest of three: the text's extent, the button plus its margins (112), and 200. "Hello"
  // without an icon needs 16 + 60 + 16 = 92, so the box is 200 wide.
  box.width = std::max({textX + textWidth + kMargin, kButtonWidth + 2 * kMargin, kMinWidth});
  box.buttonWidth = kButtonWidth;
  box.buttonHeight = kButtonHeight;
  box.buttonX = (box.width - kButtonWidth) / 2;
  // For one line without an icon: buttonY = 16 + 22 + 16 = 54, and the height is 54 + 28 + 16 =
  // 98.
  box.buttonY = kMargin + top + kMargin;
  box.height = box.buttonY + kButtonHeight + kMargin;
  box.pixels.assign(static_cast<size_t>(box.width) * static_cast<size_t>(box.height), kBackground);

  Canvas canvas{box.width, box.height, box.pixels};
  if (errorIcon) {
    // A red disc with a white exclamation mark.
    const int d = kIconSize - 1;
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        // Doubled coordinates keep the test in integers. The centre is at 15.5 and the radius is
        // 15.5, so (2x - 31)^2 + (2y - 31)^2 <= 31^2.
        if ((2 * x - d) * (2 * x - d) + (2 * y - d) * (2 * y - d) <= d * d) {
          canvas.Fill(kMargin + x, kMargin + y, 1, 1, kIconRed);
        }
      }
    }
    constexpr int kIconScale = 3;
    // At scale 3 the glyph is 15 pixels wide, so it starts (32 - 15) / 2 = 8 in. Vertically only
    // rows 0-6 count (down to the baseline): 21 pixels, starting 5 in.
    canvas.Glyph(kMargin + (kIconSize - kGlyphWidth * kIconScale) / 2,
                 kMargin + (kIconSize - 7 * kIconScale) / 2, '!', kIconScale, kIconInk);
  }
  // Centres the text in the band. With the icon and one line, it starts at 16 + (32 - 22) / 2 =
  // 21.
  int y = kMargin + (top - textHeight) / 2;
  for (const std::string& line : box.lines) {
    canvas.Text(textX, y, line, kInk);
    y += kLineHeight;
  }
  // Fills the whole button in the edge colour first; the face then covers all but a 2-pixel
  // border.
  canvas.Fill(box.buttonX, box.buttonY, kButtonWidth, kButtonHeight, kButtonEdge);
  canvas.Fill(box.buttonX + 2, box.buttonY + 2, kButtonWidth - 4, kButtonHeight - 4, kButtonFace);
  // "OK" is two cells less the trailing spacing column, 24 - 2 = 22 pixels wide, so it starts 29
  // in. It is 14 pixels tall to the baseline, so it starts 7 down.
  canvas.Text(box.buttonX + (kButtonWidth - 2 * kCellWidth + kScale) / 2,
              box.buttonY + (kButtonHeight - 7 * kScale) / 2, "OK", kInk);
  return box;
}

}  // namespace sms
