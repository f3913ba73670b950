// Start-up: the palette file and its parsing, the generated sms.pal, the display header, and
// the real program run headless from a folder of its own (palette missing, unreadable, a
// cartridge run with its summary line and screenshot, bad arguments).
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "platform/headless/headless_platform.h"
#include "tests/app_temp_folder.h"

namespace sms {
namespace {

namespace fs = std::filesystem;

// Bytes 1, 2, 3, ... so that each colour's three bytes are told apart.
std::vector<uint8_t> Counting(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

uint32_t Colour(uint32_t blue, uint32_t green, uint32_t red) {
  return blue | green << 8 | red << 16;
}

TEST(ParsePalette, FirstByteIsBlueShortFilesZeroFilledLongOnesCut) {
  struct Case {
    size_t size;
    int colour;
    uint32_t want;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 63, 0},
      {192, 0, Colour(1, 2, 3)},
      {192, 63, Colour(190, 191, 192)},
      {100, 32, Colour(97, 98, 99)},
      {100, 33, Colour(100, 0, 0)},  // byte 99 alone: blue, the rest 0
      {100, 34, 0},
      {100, 63, 0},
      {300, 63, Colour(190, 191, 192)},  // bytes after 191 change nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsePalette(Counting(c.size))[c.colour], c.want)
        << c.size << "-byte file, colour " << c.colour;
  }
  EXPECT_EQ(ParsePalette(std::vector<uint8_t>{16, 32, 48})[0], 0x302010u);
}

// Reads files from the folder the test names, as the running program would from its own.
class FolderPlatform : public Platform {
 public:
  explicit FolderPlatform(std::string folder) : folder_(std::move(folder)) {}
  std::string ExecutableFolder() override { return folder_; }
  bool ShowWindow() override { return true; }
  void MessageBox(const std::string& text, const std::optional<std::string>& title,
                  bool errorIcon) override {
    boxes.push_back({text, title.value_or("(default)"), errorIcon});
  }
  void Beep() override {}
  bool InputPending() override { return false; }
  void ProcessMessages() override {}
  uint32_t Milliseconds() override { return 0; }
  void Sleep(uint32_t) override {}
  void Present(const uint32_t*) override {}
  void EnableMachineTimer() override {}
  int RunEventLoop() override { return 0; }

  struct Box {
    std::string text, title;
    bool errorIcon;
  };
  std::vector<Box> boxes;

 private:
  std::string folder_;
};

TEST(LoadPalette, ReadsTheFileBesideTheProgram) {
  for (size_t size : {0u, 100u, 192u, 300u}) {
    TempFolder folder("sms-shell");
    folder.Write("sms.pal", Counting(size));
    FolderPlatform platform(folder.path());
    PaletteTable palette{};
    ASSERT_TRUE(LoadPalette(platform, palette)) << size;
    EXPECT_EQ(palette, ParsePalette(Counting(size))) << size;
    EXPECT_TRUE(platform.boxes.empty());
  }
}

TEST(LoadPalette, MissingOrUnreadableFileShowsAnErrorBox) {
  enum class Kind { kMissing, kFolder, kNoPermission, kReadFails };
  struct Case {
    Kind kind;
    const char* text;  // the box text, or a part of it
  };
  const Case cases[] = {
      {Kind::kMissing, "Master System Color Palette File 'sms.pal' not found!"},
      {Kind::kFolder, "/sms.pal' cannot be read: it is a folder, not a file"},
      {Kind::kNoPermission, "/sms.pal' cannot be read: Permission denied"},
      // Opens as an ordinary file, but reading its start fails, whoever reads it.
      {Kind::kReadFails, "/sms.pal' cannot be read: Input/output error"},
  };
  for (const Case& c : cases) {
    TempFolder folder("sms-shell");
    if (c.kind == Kind::kFolder) fs::create_directory(folder.path() + "/sms.pal");
    if (c.kind == Kind::kNoPermission) {
      // Root reads whatever the permissions say; the kReadFails row stands in for it.
      if (geteuid() == 0) continue;
      folder.Write("sms.pal", Counting(192));
      fs::permissions(folder.path() + "/sms.pal", fs::perms::none);
    }
    if (c.kind == Kind::kReadFails) {
      fs::create_symlink("/proc/self/mem", folder.path() + "/sms.pal");
    }
    FolderPlatform platform(folder.path());
    PaletteTable palette{};
    EXPECT_FALSE(LoadPalette(platform, palette)) << c.text;
    EXPECT_EQ(palette, PaletteTable{});
    ASSERT_EQ(platform.boxes.size(), 1u) << c.text;
    EXPECT_NE(platform.boxes[0].text.find(c.text), std::string::npos) << platform.boxes[0].text;
    if (c.kind != Kind::kMissing) {
      EXPECT_EQ(platform.boxes[0].text.find("Master System Color Palette File '" + folder.path()),
                0u);
    }
    EXPECT_EQ(platform.boxes[0].title, "Error");
    EXPECT_TRUE(platform.boxes[0].errorIcon);
  }
}

TEST(GeneratedPalette, LevelsAreEvenlySpreadBlueByteFirst) {
  const std::string path = std::string(SMS_BINARY_DIR) + "/sms.pal";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "the build writes " << path;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 192u);
  const PaletteTable palette = ParsePalette(bytes);
  EXPECT_EQ(palette[0x00], 0x000000u);
  EXPECT_EQ(palette[0x3F], 0xFFFFFFu) << "white";
  EXPECT_EQ(bytes[3 * 0x03], 0) << "blue";
  EXPECT_EQ(bytes[3 * 0x03 + 1], 0) << "green";
  EXPECT_EQ(bytes[3 * 0x03 + 2], 255) << "red";
  EXPECT_EQ(palette[0x03], 0xFF0000u) << "pure red";
  EXPECT_EQ(palette[0x0C], 0x00FF00u) << "pure green";
  EXPECT_EQ(palette[0x30], 0x0000FFu) << "pure blue";
  EXPECT_EQ(palette[0x26], Colour(170, 85, 170)) << "blue 2, green 1, red 2";
}

TEST(DisplayHeader, DescribesTheFrameTopDown) {
  EXPECT_EQ(kDisplayHeader.biSize, 40u);
  EXPECT_EQ(kDisplayHeader.biWidth, 256);
  EXPECT_EQ(kDisplayHeader.biHeight, -192);
  EXPECT_EQ(kDisplayHeader.biPlanes, 1);
  EXPECT_EQ(kDisplayHeader.biBitCount, 32);
  EXPECT_EQ(kDisplayHeader.biCompression, 0u);
}

// ---- The real program, copied into a folder of its own ----

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string built = std::string(SMS_BINARY_DIR) + "/smsemu";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, folder_.path() + "/smsemu");
  }
  void CopyPalette() {
    fs::copy_file(std::string(SMS_BINARY_DIR) + "/sms.pal", folder_.path() + "/sms.pal");
  }
  Outcome Run(const std::string& args) {
    const std::string& dir = folder_.path();
    // No display: a window, or a message box that waits for a click, must never appear here.
    const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY ./smsemu " +
                                args + " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = Slurp(dir + "/out.txt");
    outcome.err = Slurp(dir + "/err.txt");
    return outcome;
  }

  TempFolder folder_{"sms-shell"};
};

TEST_F(ProgramTest, MissingPaletteEndsBeforeAnyWindow) {
  // Without --headless too: the palette is read before the window is opened, so no display
  // is needed to see the message.
  for (const char* args : {"--headless", "--headless --frames 5 game.sms", ""}) {
    Outcome o = Run(args);
    EXPECT_EQ(o.exitCode, 1) << args;
    EXPECT_NE(o.err.find("message: Error: Master System Color Palette File 'sms.pal' not found!\n"),
              std::string::npos)
        << args << ": " << o.err;
    EXPECT_EQ(o.out, "") << args;
  }
}

TEST_F(ProgramTest, UnreadablePaletteNamesFileAndReason) {
  fs::create_directory(folder_.path() + "/sms.pal");
  Outcome o = Run("--headless");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "message: Error: Master System Color Palette File '" + folder_.path() +
                       "/sms.pal' cannot be read: it is a folder, not a file\n");
}

TEST_F(ProgramTest, ArgumentsOutsideARun) {
  struct Case {
    const char* args;
    int exitCode;
    const char* outHas;
    const char* errHas;
  };
  const Case cases[] = {
      {"--help", 0, "usage: smsemu [options] [ROM]", ""},
      {"--headless --help", 0, "--hold A-B:KEYS", ""},
      {"--frames 3", 2, "", "--frames works only with --headless"},
      {"--bogus", 2, "", "usage: smsemu"},
      {"--headless --frames 3 missing.sms", 1, "",
       "smsemu: cannot start the cartridge 'missing.sms': no such file\n"},
      {"--headless --frames 3 .", 1, "",
       "it is a folder, not a file.\n"
       "smsemu: cannot start the cartridge '.'\n"},
  };
  CopyPalette();
  for (const Case& c : cases) {
    Outcome o = Run(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.args << "\n" << o.err;
    EXPECT_NE(o.out.find(c.outHas), std::string::npos) << c.args << "\n" << o.out;
    EXPECT_NE(o.err.find(c.errHas), std::string::npos) << c.args << "\n" << o.err;
  }
}

// Reads a PNG back as 0x00RRGGBB pixels.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = Colour(rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]);
  }
  return pixels;
}

// Display on, colour RAM entry 0 (the backdrop of blank tiles) = colour value 0x03, then JR $
// for ever.
const std::vector<uint8_t> kRedCartridge = {0xF3,                    // DI
                                            0x3E, 0x40, 0xD3, 0xBF,  // register 1 = 0x40
                                            0x3E, 0x81, 0xD3, 0xBF,  //
                                            0x3E, 0x00, 0xD3, 0xBF,  // colour RAM address 0
                                            0x3E, 0xC0, 0xD3, 0xBF,  //
                                            0x3E, 0x03, 0xD3, 0xBE,  // colour value 0x03
                                            0x18, 0xFE};             // JR $

TEST_F(ProgramTest, HeadlessRunCountsFramesAndWritesTheLastOne) {
  CopyPalette();
  folder_.Write("red.sms", kRedCartridge);
  Outcome o = Run("--headless --frames 4 --screenshot shot.png red.sms");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      o.out, m, std::regex(R"(frames=4 cycles=(\d+) seconds=\d+\.\d{3} fps=\d+\.\d\n)")))
      << o.out;
  // Four frames of 313 lines of 228 cycles, give or take the instruction that ends the last.
  const long long cycles = std::stoll(m[1]);
  EXPECT_GE(cycles, 4 * 71364 - 228);
  EXPECT_LE(cycles, 4 * 71364 + 228);

  int width = 0, height = 0;
  const std::vector<uint32_t> shot = ReadPng(folder_.path() + "/shot.png", width, height);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 192);
  // Colour value 0x03 is pure red in the generated palette: red in the file's third byte.
  for (size_t i : {size_t{0}, size_t{255}, size_t{191 * 256}, shot.size() - 1}) {
    EXPECT_EQ(shot[i], 0xFF0000u) << "pixel " << i;
  }
}

// --hardware runs the real console's frames for its region, and the screenshot is as tall as
// the picture (the 224-line mode's 224 rows).
TEST_F(ProgramTest, HardwareRunsTheFramesOfItsRegion) {
  CopyPalette();
  folder_.Write("red.sms", kRedCartridge);
  struct Case {
    const char* options;
    long long lines;
  };
  const Case cases[] = {{"--hardware", 262},
                        {"--hardware --region pal", 313},
                        {"--hardware --region=japan", 262},
                        {"", 313}};
  for (const Case& c : cases) {
    Outcome o = Run(std::string("--headless --frames 4 ") + c.options + " red.sms");
    ASSERT_EQ(o.exitCode, 0) << c.options << ": " << o.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.out, m, std::regex(R"(cycles=(\d+))"))) << o.out;
    const long long cycles = std::stoll(m[1]);
    EXPECT_GE(cycles, 4 * 228 * c.lines - 228) << c.options;
    EXPECT_LE(cycles, 4 * 228 * c.lines + 228) << c.options;
  }

  const std::string tall = std::string(SMS_BINARY_DIR) + "/roms/mode224.sms";
  if (!fs::exists(tall)) GTEST_SKIP() << "test cartridge not built: " << tall;
  for (const char* options : {"--hardware", ""}) {
    Outcome o = Run(std::string("--headless --frames 12 --screenshot tall.png ") + options + " '" +
                    tall + "'");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    int width = 0, height = 0;
    ReadPng(folder_.path() + "/tall.png", width, height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, *options ? 224 : 192) << options;
  }
}

TEST_F(ProgramTest, HeldKeysReachTheJoypadForTheirFrames) {
  CopyPalette();
  // Copies the joypad byte into colour RAM entry 0 again and again: the picture's colour
  // value is the byte's low six bits, active low.
  folder_.Write("pad.sms", {0xF3,                    // DI
                            0x3E, 0x40, 0xD3, 0xBF,  // register 1 = 0x40: display on
                            0x3E, 0x81, 0xD3, 0xBF,  //
                            0x3E, 0x00, 0xD3, 0xBF,  // loop: colour RAM address 0
                            0x3E, 0xC0, 0xD3, 0xBF,  //
                            0xDB, 0xDC,              // IN A,(0xDC): the joypad
                            0xD3, 0xBE,              // to colour RAM entry 0
                            0x18, 0xF2});            // JR loop
  const uint32_t white = 0xFFFFFF;                   // 0x3F: nothing held
  const uint32_t up = 0xAAFFFF;                      // 0x3E: red at level 2
  const uint32_t upAndZ = 0xAAFFAA;                  // 0x2E: red and blue at level 2
  const uint32_t leftRightX = 0xFF0055;              // 0x13: red at 3, green at 0, blue at 1
  struct Case {
    const char* holds;
    uint32_t lastFrame;  // the fourth
  };
  const Case cases[] = {
      {"", white},
      {"--hold 1-4:up", up},
      {"--hold 1-9:up,z", upAndZ},
      {"--hold 1-3:up", white},  // released at the end of frame 3
      {"--hold 4-4:up", up},     // pressed at the end of frame 3
      {"--hold 5-9:up", white},
      {"--hold 1-4:up --hold 2-4:z", upAndZ},
      {"--hold 3-4:left,right,x", leftRightX},
  };
  for (const Case& c : cases) {
    Outcome o =
        Run(std::string("--headless --frames 4 --screenshot shot.png ") + c.holds + " pad.sms");
    ASSERT_EQ(o.exitCode, 0) << c.holds << "\n" << o.err;
    int width = 0, height = 0;
    const std::vector<uint32_t> shot = ReadPng(folder_.path() + "/shot.png", width, height);
    ASSERT_EQ(shot.size(), 256u * 192u) << c.holds;
    EXPECT_EQ(shot[96 * 256 + 128], c.lastFrame) << c.holds;
  }
}

// A run cut in two by a save state gives what the run in one piece gives: the picture, the
// cycles, and held keys that span the cut. A state that cannot be used ends the run at once.
TEST_F(ProgramTest, SaveStateSplitsARunWithoutAChange) {
  const std::string demo = std::string(SMS_BINARY_DIR) + "/demo.sms";
  if (!fs::exists(demo)) GTEST_SKIP() << "demo cartridge not built: " << demo;
  CopyPalette();
  const std::string holds = " --hold 20-60:right --hold 45-80:z ";
  Outcome whole = Run("--headless --frames 80 --screenshot whole.png" + holds + demo);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  Outcome first =
      Run("--headless --frames 50 --save-state 30:early.state --save-state 50:at50.state" + holds +
          demo);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Outcome second =
      Run("--headless --frames 30 --load-state at50.state --screenshot split.png" + holds + demo);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out.rfind("frames=30 ", 0), 0u) << second.out;

  auto cycles = [](const std::string& summary) {
    std::smatch m;
    return std::regex_search(summary, m, std::regex(R"(cycles=(\d+))")) ? std::stoll(m[1]) : -1;
  };
  EXPECT_EQ(cycles(first.out) + cycles(second.out), cycles(whole.out));
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  const auto a = ReadPng(folder_.path() + "/whole.png", w1, h1);
  const auto b = ReadPng(folder_.path() + "/split.png", w2, h2);
  ASSERT_EQ(a.size(), 256u * 192u);
  EXPECT_TRUE(a == b) << "the picture after the split differs";

  struct Case {
    const char* args;
    const char* errHas;
  };
  const Case cases[] = {
      {"--load-state none.state", "cannot load the state 'none.state': No such file"},
      {"--load-state whole.png", "it is not a save state of this emulator"},
      {"--load-state .", "it is a folder, not a file"},
  };
  for (const Case& c : cases) {
    Outcome o = Run(std::string("--headless --frames 5 ") + c.args + " " + demo);
    EXPECT_EQ(o.exitCode, 1) << c.args;
    EXPECT_NE(o.err.find(c.errHas), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_EQ(o.out, "") << c.args;
  }
  // A state of the demo does not fit another cartridge.
  const std::string busy = std::string(SMS_BINARY_DIR) + "/roms/busy.sms";
  Outcome other = Run("--headless --frames 5 --load-state at50.state " + busy);
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_NE(other.err.find("it belongs to another cartridge"), std::string::npos) << other.err;
}

}  // namespace
}  // namespace sms
