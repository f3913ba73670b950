// Start-up: the palette file and its parsing, the generated sms.pal, the display header, and
// the real program run headless from a folder of its own (palette missing, unreadable, a
// cartridge run with its summary line and screenshot, bad arguments, the sound in a WAV file,
// reports folded on standard error, a stop signal inside a frame that would not end).
#include "app/shell.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/palette_file.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_folder.h"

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

// The window's start-up on a double that records the audio output it is asked to open.
struct AudioOpened {
  int opens = 0;
  double pace = 0;
};
AudioOpened gAudioOpened;
std::string gPlatformFolder;

class AudioPlatform : public FolderPlatform {
 public:
  using FolderPlatform::FolderPlatform;
  bool OpenAudio(double expectedPace) override {
    ++gAudioOpened.opens;
    gAudioOpened.pace = expectedPace;
    return true;
  }
};

std::unique_ptr<Platform> MakeAudioPlatform() {
  return std::make_unique<AudioPlatform>(gPlatformFolder);
}

// No audio device is opened without --sound; with it, one, expecting the window's pace: a
// frame's 956.9 samples every 19 ms.
TEST(Window, OpensTheAudioOutputOnlyWithSound) {
  TempFolder folder("sms-shell");
  folder.Write("sms.pal", Counting(192));
  gPlatformFolder = folder.path();
  for (bool sound : {false, true}) {
    gAudioOpened = {};
    std::vector<std::string> args = {"smsemu"};
    if (sound) args.push_back("--sound");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    EXPECT_EQ(Main(static_cast<int>(argv.size()), argv.data(), MakeAudioPlatform), 0);
    EXPECT_EQ(gAudioOpened.opens, sound ? 1 : 0) << (sound ? "--sound" : "without --sound");
  }
  EXPECT_NEAR(gAudioOpened.pace, 48000.0 * 71364 / 3579545 / 0.019, 0.01);
}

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
  long afterSignalMs = -1;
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
  // Runs the program with `args`; with `signal`, sends it that signal `signalAfter` seconds
  // after the file `startedWhen` (in the folder) has something in it, which shows the run is
  // under way (a loaded machine may take longer than signalAfter to get there), and sets
  // `afterSignalMs` to the milliseconds it took to end from there.
  Outcome Run(const std::string& args, const char* signal = nullptr, double signalAfter = 0,
              const char* startedWhen = "err.txt") {
    const std::string& dir = folder_.path();
    // No display: a window, or a message box that waits for a click, must never appear here.
    // A run that hangs all the same is ended (status 124) rather than holding up the tests.
    const std::string run = "timeout -k 5 300 env -u DISPLAY -u WAYLAND_DISPLAY ./smsemu " + args +
                            " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
    std::ostringstream command;
    command << "cd '" << dir << "' && ";
    if (signal) {
      command << "(" << run << " & pid=$!; for i in $(seq 600); do [ -s '" << startedWhen
              << "' ] && break; sleep 0.1; done; sleep " << signalAfter << "; kill -" << signal
              << " $pid; t0=$(date +%s%N); wait $pid; status=$?; "
              << "echo $((($(date +%s%N) - t0) / 1000000)) >'" << dir << "/ms.txt'; exit $status)";
    } else {
      command << run;
    }
    const int status = std::system(command.str().c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = Slurp(dir + "/out.txt");
    outcome.err = Slurp(dir + "/err.txt");
    if (signal) std::istringstream(Slurp(dir + "/ms.txt")) >> outcome.afterSignalMs;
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

// --fm: the detection cartridge finds the unit and plays its 436.96 Hz sine, which the WAV
// holds; without --fm the same run is silent.
TEST_F(ProgramTest, FmUnitIsHeardInTheWav) {
  const std::string rom = std::string(SMS_BINARY_DIR) + "/roms/fm_detect.sms";
  if (!fs::exists(rom)) GTEST_SKIP() << "test cartridge not built: " << rom;
  CopyPalette();
  for (bool fm : {true, false}) {
    SCOPED_TRACE(fm ? "--fm" : "without");
    Outcome o = Run(std::string("--headless --hardware --frames 30 --wav fm.wav ") +
                    (fm ? "--fm " : "") + rom);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string wav = Slurp(folder_.path() + "/fm.wav");
    ASSERT_GT(wav.size(), 44u + 2 * 24000);
    std::vector<int> samples;
    for (size_t i = 44 + 2 * 9600; i + 1 < wav.size(); i += 2) {
      samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                             static_cast<uint8_t>(wav[i + 1]) << 8));
    }
    long first = -1, last = -1, edges = 0;
    int loudest = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
      loudest = std::max(loudest, std::abs(samples[i]));
      if (samples[i - 1] < 0 && samples[i] >= 0) {
        if (first < 0) first = static_cast<long>(i);
        last = static_cast<long>(i);
        ++edges;
      }
    }
    if (fm) {
      ASSERT_GT(edges, 100);
      EXPECT_NEAR((edges - 1) * 48000.0 / double(last - first), 436.96, 1.0);
      EXPECT_GT(loudest, 2000);
    } else {
      EXPECT_EQ(loudest, 0);
    }
  }
}

// --wav: the run's sound in emulated time, byte for byte the same on every run, and the
// two halves of a run split by a save state add up to the whole. Sound changes nothing else:
// the picture and the cycles are those of the run without it. A WAV file that cannot be
// written ends the run with status 1 and says why.
TEST_F(ProgramTest, WavHoldsTheRunsSound) {
  const std::string demo = std::string(SMS_BINARY_DIR) + "/demo.sms";
  if (!fs::exists(demo)) GTEST_SKIP() << "demo cartridge not built: " << demo;
  CopyPalette();
  const std::string run = "--headless --hold 40-42:z ";
  Outcome a = Run(run + "--frames 100 --wav a.wav --screenshot a.png " + demo);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(a.err, "");
  Outcome b = Run(run + "--frames 100 --wav b.wav " + demo);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  Outcome silent = Run(run + "--frames 100 --screenshot silent.png " + demo);
  ASSERT_EQ(silent.exitCode, 0) << silent.err;

  const std::string wav = Slurp(folder_.path() + "/a.wav");
  EXPECT_TRUE(wav == Slurp(folder_.path() + "/b.wav")) << "two runs gave different sound";
  ASSERT_GT(wav.size(), 44u);
  auto u32 = [&wav](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[at + i]);
    return v;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(40), wav.size() - 44);
  // As many samples as the run's cycles last at 48 kHz of the console's clock.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(a.out, m, std::regex(R"(cycles=(\d+))")));
  EXPECT_EQ((wav.size() - 44) / 2, std::stoull(m[1]) * 48000 / 3579545);
  int loudest = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    const auto sample =
        static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | static_cast<uint8_t>(wav[i + 1]) << 8);
    loudest = std::max(loudest, std::abs(int(sample)));
  }
  EXPECT_GT(loudest, 1000) << "the demo's tune is not in the file";

  EXPECT_EQ(a.out.substr(0, a.out.find(" seconds")),
            silent.out.substr(0, silent.out.find(" seconds")));
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  EXPECT_TRUE(ReadPng(folder_.path() + "/a.png", w1, h1) ==
              ReadPng(folder_.path() + "/silent.png", w2, h2))
      << "the picture changed with sound on";

  Outcome first = Run(run + "--frames 60 --save-state 60:at60.state --wav first.wav " + demo);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Outcome second = Run(run + "--frames 40 --load-state at60.state --wav second.wav " + demo);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::string halves = Slurp(folder_.path() + "/first.wav").substr(44) +
                             Slurp(folder_.path() + "/second.wav").substr(44);
  EXPECT_TRUE(halves == wav.substr(44)) << "the run split by a state sounds different";

  struct Case {
    const char* wavPath;
    const char* errHas;
  };
  const Case cases[] = {
      {"no-such-folder/x.wav",
       "smsemu: cannot write the WAV file 'no-such-folder/x.wav': there is no folder"},
      {"/dev/full", "smsemu: cannot write the WAV file '/dev/full': it is not an ordinary file"},
  };
  for (const Case& c : cases) {
    Outcome o = Run(run + "--frames 100 --wav " + c.wavPath + " " + demo);
    EXPECT_EQ(o.exitCode, 1) << c.wavPath;
    EXPECT_NE(o.err.find(c.errHas), std::string::npos) << c.wavPath << "\n" << o.err;
  }
}

long long Cycles(const std::string& summary) {
  std::smatch m;
  return std::regex_search(summary, m, std::regex(R"(cycles=(\d+))")) ? std::stoll(m[1]) : -1;
}

const std::string kReport = "message: Unknown opcode 0xED 119\n";

std::string Folded(long long more) {
  return kReport + kReport + kReport + "message: last message repeated " + std::to_string(more) +
         " more times\n";
}

// A loop of one reported instruction and exactly one scanline's cycles, 228: a frame reports
// 313 times, and the count of a run is its cycles / 228, wherever it ends.
TEST_F(ProgramTest, RepeatedReportsAreFoldedWithTheirExactCount) {
  CopyPalette();
  folder_.Write("line.sms", {0xED, 0x77,                                      // reported
                             0x06, 0x0E,                                      // ld b,14: 7
                             0x10, 0xFE,                                      // djnz $: 13 x 13 + 8
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 8 x nop: 32
                             0x18, 0xF0});                                    // jr back: 12
  Outcome three = Run("--headless --frames 3 line.sms");
  ASSERT_EQ(three.exitCode, 0) << three.err;
  EXPECT_EQ(Cycles(three.out), 3 * 71364);
  EXPECT_EQ(three.err, Folded(3 * 313 - 3));

  // Ended by a signal in the middle of the series.
  Outcome stopped = Run("--headless line.sms", "TERM", 0.5);
  ASSERT_EQ(stopped.exitCode, 0) << stopped.err;
  const long long cycles = Cycles(stopped.out);
  ASSERT_GT(cycles, 3 * 71364) << stopped.out;
  EXPECT_EQ(cycles % 228, 0);
  EXPECT_EQ(stopped.err, Folded(cycles / 228 - 3));
}

// A run stopped before the frame of a state it was asked for has failed, and says so; a state
// whose frame came is written all the same.
TEST_F(ProgramTest, AStopBeforeAStatesFrameIsAFailure) {
  CopyPalette();
  folder_.Write("loop.sms", {0x18, 0xFE});  // jr $
  Outcome o =
      Run("--headless --save-state 1:early.state --save-state 900000000:late.state loop.sms",
          "TERM", 0.1, "early.state");
  EXPECT_EQ(o.exitCode, 1) << o.err;
  EXPECT_EQ(o.out.rfind("frames=", 0), 0u) << o.out;
  EXPECT_NE(
      o.err.find("smsemu: the state 'late.state' was not written: the run ended after frame "),
      std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find(", before frame 900000000\n"), std::string::npos) << o.err;
  EXPECT_TRUE(fs::exists(folder_.Path("early.state")));
  EXPECT_FALSE(fs::exists(folder_.Path("late.state")));
}

// A loop of nine different reports (eight carry their address) and a jump back of 12 cycles, a
// frame 5,947 times round: without a bound, 53,523 lines a frame. Each is shown three times,
// and its exact count comes at the end.
TEST_F(ProgramTest, ALoopOfDifferentReportsIsBoundedWithExactCounts) {
  CopyPalette();
  folder_.Write("nine.sms", {0xED, 0xBC, 0xED, 0xBD, 0xED, 0xBE, 0xED, 0xBF, 0xED, 0x77,
                             0xED, 0xBC, 0xED, 0xBD, 0xED, 0xBE, 0xED, 0xBF, 0x18, 0xEC});  // jr 0
  Outcome o = Run("--headless --frames 3 nine.sms");
  ASSERT_EQ(o.exitCode, 0) << o.err.substr(0, 2000);
  ASSERT_EQ(Cycles(o.out), 3 * 71364);
  const long long rounds = 3 * 71364 / 12;
  std::vector<std::string> texts;
  for (int at = 2; at <= 18; at += 2) {
    texts.push_back(at == 10 ? "Unknown opcode 0xED 119"
                             : "Unknown ED instruction " + std::to_string(0xBC + (at / 2 - 1) % 5) +
                                   " at " + std::to_string(at));
  }
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& text : texts) expected += "message: " + text + "\n";
  }
  for (const std::string& text : texts) {
    expected += "message: \"" + text + "\" repeated " + std::to_string(rounds - 3) +
                " more times, not shown\n";
  }
  EXPECT_EQ(o.err, expected);
}

// A byte written to the cartridge RAM, then 24,564 reported instructions that cost no cycles,
// then a jump back: a frame reports about 175 million times. SIGTERM, SIGINT and SIGHUP (a
// closed terminal) must not wait for its end, and each ends the run as a normal end does:
// the battery saved, the summary printed.
TEST_F(ProgramTest, StopSignalEndsAFrameThatWouldNotEnd) {
  CopyPalette();
  std::vector<uint8_t> endless = {0x3E, 0x08, 0x32, 0xFC, 0xFF,  // ld a,8; ld (0xFFFC),a: RAM
                                  0x3E, 0x01, 0x32, 0x00, 0x80,  // ld a,1; ld (0x8000),a
                                  0xAF, 0x32, 0xFC, 0xFF,        // xor a; ld (0xFFFC),a: ROM
                                  0x3E, 0x02, 0x32, 0xFF, 0xFF,  // ld a,2; ld (0xFFFF),a: bank 2
                                  0x00};                         // nop
  for (int i = 0; i < 24564; ++i) endless.insert(endless.end(), {0xED, 0x77});
  endless.insert(endless.end(), {0xC3, 0x14, 0x00, 0x00});  // jp 0x0014: the reports again
  ASSERT_EQ(endless.size(), 49152u);
  folder_.Write("endless.sms", endless);
  for (const char* signal : {"TERM", "INT", "HUP"}) {
    fs::remove_all(folder_.Path("saves"));
    Outcome o = Run("--headless --battery --save-dir saves endless.sms", signal, 0.5);
    EXPECT_EQ(o.exitCode, 0) << signal << "\n" << o.err;
    EXPECT_LT(o.afterSignalMs, 1000) << signal;
    EXPECT_EQ(o.out.rfind("frames=0 cycles=", 0), 0u) << signal << ": " << o.out;
    EXPECT_EQ(
        o.err.rfind(Folded(0).substr(0, 3 * kReport.size()) + "message: last message repeated ", 0),
        0u)
        << signal << ": " << o.err.substr(0, 500);
    const std::string save = Slurp(folder_.Path("saves/endless.sav"));
    ASSERT_EQ(save.size(), 16384u + 16) << signal << ": no battery save";
    EXPECT_EQ(save[0], 1) << signal;
  }
}

}  // namespace
}  // namespace sms
