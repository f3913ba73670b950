// The message box's picture, drawn by the program itself: how its text breaks into lines, the
// built-in font (every character its own glyph), and where the OK button is.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/message_box_picture.h"

namespace sms {
namespace {

// Lines hold 48 characters: forty-eight x's fit on one line and a forty-ninth character spills
// onto the next. Breaks fall at spaces, which are dropped at the break, and at each newline, so a
// trailing newline leaves an empty last line.
TEST(MessageBoxText, BreaksAtNewlinesAndSpacesAndShowsOtherCharactersAsSquares) {
  const std::string fortyEight(48, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // In the long path case the first line stops after "some game" at 44 characters, because adding
  // a space and the 14-character word that follows would make 59, past 48.
  const Case cases[] = {
      {"Unknown opcode 0xED 119", {"Unknown opcode 0xED 119"}},
      {"", {""}},
      {"one\ntwo\n", {"one", "two", ""}},
      {fortyEight, {fortyEight}},
      {fortyEight + "y", {fortyEight, "y"}},  // a word longer than a line is cut anywhere
      {"Cannot load \"/home/user/cartridges/some game (Europe).sms\": it is a folder, not a file.",
       {"Cannot load \"/home/user/cartridges/some game",
        "(Europe).sms\": it is a folder, not a file."}},
      {"tab\there", {"tab here"}},
      {"bell\a and delete\x7F go", {"bell and delete go"}},
      // Each UTF-8 character is one square; a byte of another encoding is one too.
      {"\xC3\x84\xC3\xB6 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE", {"\x7F\x7F \x7F\x7F \x7F"}},
      {"caf\xE9!", {"caf\x7F!"}},
      {"\x80\xBF", {"\x7F"}},
  };
  for (const Case& c : cases) {
    // PrintToString shows the input with its bytes escaped, so a failing case with control or
    // non-ASCII bytes can be read in the output.
    EXPECT_EQ(BreakBoxText(c.text), c.lines) << testing::PrintToString(c.text);
  }
}

// Each one-character text must give a box the size of the box for a single space, must differ from
// it, and must differ from every other such box.
TEST(MessageBoxPicture, EveryCharacterHasAGlyphOfItsOwn) {
  const MessageBoxPicture blank = PaintMessageBox(" ", false);
  std::set<std::vector<uint32_t>> seen;
  std::vector<std::string> texts;
  // The bound stops at 0x7E, so c never steps past the largest value a signed char holds.
  for (char c = 0x21; c <= 0x7E; ++c) texts.emplace_back(1, c);
  texts.emplace_back("\xC3\x84");  // anything else: the square
  for (const std::string& text : texts) {
    const MessageBoxPicture box = PaintMessageBox(text, false);
    ASSERT_EQ(box.width, blank.width);
    ASSERT_EQ(box.height, blank.height);
    EXPECT_NE(box.pixels, blank.pixels) << "'" << text << "' draws nothing";
    EXPECT_TRUE(seen.insert(box.pixels).second) << "'" << text << "' looks like another";
  }
}

// Extra characters widen a one-line box without changing its height, while a text too long for one
// line keeps the width bounded and adds height instead.
TEST(MessageBoxPicture, GrowsWithItsTextAndHasItsButtonInside) {
  const MessageBoxPicture small = PaintMessageBox("1", false);
  const MessageBoxPicture wide = PaintMessageBox(std::string(40, 'w'), false);
  const MessageBoxPicture capped = PaintMessageBox(std::string(400, 'w'), false);
  const MessageBoxPicture error = PaintMessageBox(std::string(40, 'w'), true);
  EXPECT_LT(small.width, wide.width);
  EXPECT_EQ(small.height, wide.height);
  EXPECT_GT(capped.width, wide.width);
  EXPECT_LT(capped.width, 1000) << "lines break before the box outgrows a screen";
  EXPECT_GT(capped.height, wide.height);
  EXPECT_GT(error.width, wide.width) << "the icon stands left of the text";
  // Counts pixels whose upper 16 bits exceed 0xC0 and whose lower 16 bits stay below 0x4000; the
  // plain box must have none of them.
  const auto red = [](const MessageBoxPicture& box) {
    return std::count_if(box.pixels.begin(), box.pixels.end(),
                         [](uint32_t p) { return (p >> 16) > 0xC0 && (p & 0xFFFF) < 0x4000; });
  };
  EXPECT_EQ(red(wide), 0);
  EXPECT_GT(red(error), 500) << "an error box shows its red icon";

  for (const MessageBoxPicture* box : {&small, &wide, &capped, &error}) {
    ASSERT_EQ(box->pixels.size(), static_cast<size_t>(box->width) * box->height);
    EXPECT_GE(box->buttonX, 0);
    EXPECT_LE(box->buttonX + box->buttonWidth, box->width);
    EXPECT_LE(box->buttonY + box->buttonHeight, box->height);
    const int x = box->buttonX, y = box->buttonY;
    // OnButton covers a half-open rectangle: the top-left corner is inside, and one step past the
    // right or bottom edge is outside.
    EXPECT_TRUE(box->OnButton(x + box->buttonWidth / 2, y + box->buttonHeight / 2));
    EXPECT_TRUE(box->OnButton(x, y));
    EXPECT_FALSE(box->OnButton(x - 1, y));
    EXPECT_FALSE(box->OnButton(x + box->buttonWidth, y));
    EXPECT_FALSE(box->OnButton(x, y + box->buttonHeight));
    EXPECT_FALSE(box->OnButton(box->width / 2, 5));
  }
}

}  // namespace
}  // namespace sms
