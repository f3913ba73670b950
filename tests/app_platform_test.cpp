// The file services both platforms share, and the headless platform: its message line, frame
// counting and end, and the scripted key holds at the right frame ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tests/app_temp_folder.h"

namespace sms {
namespace {

namespace fs = std::filesystem;

// A file of `size` bytes of a simple pattern in `folder`.
std::string PatternFile(const TempFolder& folder, const std::string& name, size_t size) {
  // The pattern is i * 7 cut to a byte (byte 191 is 1337 mod 256 = 57), and every reader below
  // checks against the same expression.
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return folder.Write(name, bytes);
}

TEST(FileServices, ReadsOrdinaryFilesAndRefusesEverythingElse) {
  TempFolder folder("sms-platform");
  const std::string small = PatternFile(folder, "small.bin", 300);
  const std::string empty = PatternFile(folder, "empty.bin", 0);
  fs::create_directory(folder.Path("a folder"));
  // The FIFO gets mode 0600, and the test stops here if it cannot be made.
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  // Default options are enough, since only the file services are used here.
  HeadlessPlatform platform({});

  struct Case {
    std::string path;
    size_t maxBytes;
    bool exists;        // FileExists
    size_t bytes;       // on success
    const char* error;  // part of the reason, or nullptr for success
    // Set for the absent path, the path under it and the empty name; a folder, FIFO or device
    // exists but is refused, so it stays false.
    bool missing;
  };
  const Case cases[] = {
      {small, 300, true, 300, nullptr, false},
      {small, 1 << 20, true, 300, nullptr, false},
      {empty, 10, true, 0, nullptr, false},
      {small, 299, true, 0, "larger than 299 bytes", false},
      {folder.Path("none"), 10, false, 0, "No such file", true},
      {folder.Path("none/deeper"), 10, false, 0, "No such file", true},
      {folder.Path("a folder"), 10, false, 0, "folder", false},
      // A FIFO without a writer would block an ordinary open; a device would never end.
      {folder.Path("fifo"), 10, false, 0, "not an ordinary file", false},
      {"/dev/zero", 10, false, 0, "not an ordinary file", false},
      {"", 10, false, 0, "no file name", true},
  };
  // SCOPED_TRACE tags each failure with its path, because one loop covers every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform.FileExists(c.path), c.exists);
    // ReadFile runs even where FileExists is false, so each refusal's reason and its empty byte
    // vector are checked too.
    FileData data = platform.ReadFile(c.path, c.maxBytes);
    EXPECT_EQ(data.missing, c.missing);
    if (c.error) {
      // Only a part of the reason must appear, so the wording around it may change.
      EXPECT_NE(data.error.find(c.error), std::string::npos) << data.error;
      EXPECT_TRUE(data.bytes.empty());
    } else {
      ASSERT_TRUE(data.ok()) << data.error;
      ASSERT_EQ(data.bytes.size(), c.bytes);
      // Checking every byte against the pattern shows that the file was read whole, from its
      // start, in order.
      for (size_t i = 0; i < data.bytes.size(); ++i) {
        ASSERT_EQ(data.bytes[i], static_cast<uint8_t>(i * 7)) << "byte " << i;
      }
    }
  }
}

// Unlike ReadFile, which refuses a file over its limit, the prefix read cuts the 100000-byte file
// to 192 bytes, and a shorter file comes back whole.
TEST(FileServices, PrefixReadTakesTheStartOfAFileOfAnyLength) {
  TempFolder folder("sms-platform");
  const std::string big = PatternFile(folder, "big.bin", 100000);
  const std::string small = PatternFile(folder, "small.bin", 100);
  HeadlessPlatform platform({});
  FileData head = platform.ReadFilePrefix(big, 192);
  ASSERT_TRUE(head.ok()) << head.error;
  ASSERT_EQ(head.bytes.size(), 192u);
  EXPECT_EQ(head.bytes[191], static_cast<uint8_t>(191 * 7));
  EXPECT_EQ(platform.ReadFilePrefix(small, 192).bytes.size(), 100u);
  EXPECT_TRUE(platform.ReadFilePrefix(folder.Path("none"), 192).missing);
}

TEST(FileServices, ExecutableFolderHoldsThisProgram) {
  HeadlessPlatform platform({});
  const std::string folder = platform.ExecutableFolder();
  // /proc/self/exe names the running test binary, and canonical resolves its links, so the folder
  // must be the real one.
  EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(HeadlessPlatform, MessageIsOneLineOnTheStream) {
  struct Case {
    std::optional<std::string> title;
    const char* line;
  };
  const Case cases[] = {
      {"Error", "message: Error: Master System Color Palette File 'sms.pal' not found!\n"},
      {std::nullopt, "message: Master System Color Palette File 'sms.pal' not found!\n"},
  };
  // A fresh stream and platform for each case keep one case's output out of the next.
  for (const Case& c : cases) {
    std::ostringstream out;
    HeadlessOptions options;
    options.messages = &out;
    HeadlessPlatform platform(options);
    platform.MessageBox("Master System Color Palette File 'sms.pal' not found!", c.title, true);
    EXPECT_EQ(out.str(), c.line);
  }
}

// Records what the platform hands to the window, and plays a run loop of a given number of
// frames the way RunMachine calls the platform at each frame end.
class Recorder : public WindowEvents {
 public:
  // The platform is held by reference and must outlive the recorder.
  explicit Recorder(HeadlessPlatform& platform) : platform_(platform) {}
  void KeyDown(int key) override { log.push_back(Tag() + "down " + std::to_string(key)); }
  void KeyUp(int key) override { log.push_back(Tag() + "up " + std::to_string(key)); }
  void OLEDragDrop(const std::vector<std::string>&) override { log.push_back("drop"); }
  void Unload() override {
    log.push_back(Tag() + "unload");
    platform_.EndProgram();
  }
  // One tick plays the whole run, so ticks counts 1; the loop stops only once the platform asks
  // for the end, as the frame limit or Unload does.
  void MachineTimer() override {
    log.push_back("tick");
    ++ticks;
    const std::vector<uint32_t> frame(256 * 193, 0x123456);
    while (!platform_.EndRequested()) {
      if (platform_.InputPending()) platform_.ProcessMessages();
      platform_.Present(frame.data());
    }
  }
  // The label is FramesPresented + 1, so events before any frame are tagged "end 1".
  std::string Tag() const {
    return "end " + std::to_string(platform_.FramesPresented() + 1) + ": ";
  }

  std::vector<std::string> log;
  int ticks = 0;

 private:
  HeadlessPlatform& platform_;
};

TEST(HeadlessPlatform, KeyHoldsAreDeliveredAtTheirFrameEnds) {
  HeadlessOptions options;
  options.frameLimit = 6;
  // The {9, 9} hold never shows up in the log, because the limit of 6 frames ends the run first.
  options.holds = {{1, 2, {kVkUp}}, {3, 3, {kVkZ, kVkX}}, {3, 4, {kVkLeft}}, {9, 9, {kVkDown}}};
  HeadlessPlatform platform(options);
  Recorder window(platform);
  platform.SetHandlers(&window);
  platform.EnableMachineTimer();
  EXPECT_EQ(platform.RunEventLoop(), 0);

  // Frame end k comes before frame k is presented. Frame end 0 is the start, before the tick.
  const std::vector<std::string> expected = {
      "end 1: down 38",                                      // before frame 1
      "tick",                                                //
      "end 2: up 38",                                        // after frame 2
      "end 2: down 90", "end 2: down 88", "end 2: down 37",  // before frame 3
      "end 3: up 90",   "end 3: up 88",                      // after frame 3
      "end 4: up 37",                                        // after frame 4
  };
  EXPECT_EQ(window.log, expected);
  EXPECT_EQ(platform.FramesPresented(), 6u);
  // The 256 by 193 frames handed over are kept as 256 by 192 pixels.
  EXPECT_EQ(platform.LastFrame().size(), 256u * 192u);
  EXPECT_EQ(platform.LastFrame().back(), 0x123456u);
  // A second tick would mean that RunEventLoop called the timer again after the end was asked for.
  EXPECT_EQ(window.ticks, 1);
}

TEST(HeadlessPlatform, InputPendsOnlyAtFrameEndsWithKeysDue) {
  HeadlessOptions options;
  options.holds = {{3, 4, {kVkUp}}};
  HeadlessPlatform platform(options);
  Recorder window(platform);
  platform.SetHandlers(&window);
  const std::vector<uint32_t> frame(256 * 193, 0);
  // Frame ends 1 to 5: only end 2 (press before frame 3) and end 4 (release) have input.
  const bool expected[] = {false, true, false, true, false};
  for (bool pending : expected) {
    // The frame end is read before ProcessMessages, so failure labels name the frame end being
    // checked.
    const auto frameEnd = platform.FramesPresented() + 1;
    EXPECT_EQ(platform.InputPending(), pending) << "frame end " << frameEnd;
    if (pending) {
      platform.ProcessMessages();
      // Delivering once must clear the pending state, or the same hold would be handed over at
      // every frame end.
      EXPECT_FALSE(platform.InputPending()) << "delivered once, frame end " << frameEnd;
    }
    platform.Present(frame.data());
  }
  EXPECT_EQ(window.log, (std::vector<std::string>{"end 2: down 38", "end 4: up 38"}));
}

TEST(HeadlessPlatform, StopRequestClosesTheWindowAtTheNextFrameEnd) {
  // Volatile sig_atomic_t is the type a signal handler may write to, so the test sets it just as
  // such a handler would.
  volatile std::sig_atomic_t stop = 0;
  HeadlessOptions options;
  options.stopRequest = &stop;
  HeadlessPlatform platform(options);
  Recorder window(platform);
  platform.SetHandlers(&window);
  const std::vector<uint32_t> frame(256 * 193, 0);
  EXPECT_FALSE(platform.InputPending());
  platform.Present(frame.data());
  stop = 1;
  // The stop is noticed only when input is asked for, after one frame, so the unload is tagged
  // "end 2".
  ASSERT_TRUE(platform.InputPending());
  platform.ProcessMessages();
  EXPECT_TRUE(platform.EndRequested());
  EXPECT_EQ(window.log, std::vector<std::string>{"end 2: unload"});
}

TEST(HeadlessPlatform, EventLoopWithoutTimerEndsAtOnce) {
  HeadlessPlatform platform({});
  Recorder window(platform);
  platform.SetHandlers(&window);
  // Without EnableMachineTimer nothing ticks, so RunEventLoop returns 0 at once and no frame is
  // presented.
  EXPECT_EQ(platform.RunEventLoop(), 0);
  EXPECT_EQ(window.ticks, 0);
  EXPECT_EQ(platform.FramesPresented(), 0u);
  EXPECT_EQ(platform.LastFrame(), std::vector<uint32_t>(256 * 192, 0)) << "black before a frame";
}

}  // namespace
}  // namespace sms
