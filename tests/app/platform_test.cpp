// The file services both platforms share, the check of a run's output paths, the headless
// platform's message lines with their folded repeats, and the headless runner's scripted key
// holds at the right frame ends and its stop request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/command_line.h"
#include "app/common/output_file.h"
#include "app/headless/headless_runner.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_folder.h"

namespace sms {
namespace {

namespace fs = std::filesystem;

// A file of `size` bytes of a simple pattern in `folder`.
std::string PatternFile(const TempFolder& folder, const std::string& name, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return folder.Write(name, bytes);
}

TEST(FileServices, ReadsOrdinaryFilesAndRefusesEverythingElse) {
  TempFolder folder("sms-platform");
  const std::string small = PatternFile(folder, "small.bin", 300);
  const std::string empty = PatternFile(folder, "empty.bin", 0);
  fs::create_directory(folder.Path("a folder"));
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  HeadlessPlatform platform;

  struct Case {
    std::string path;
    size_t maxBytes;
    bool exists;        // FileExists
    size_t bytes;       // on success
    const char* error;  // part of the reason, or nullptr for success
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform.FileExists(c.path), c.exists);
    FileData data = platform.ReadFile(c.path, c.maxBytes);
    EXPECT_EQ(data.missing, c.missing);
    if (c.error) {
      EXPECT_NE(data.error.find(c.error), std::string::npos) << data.error;
      EXPECT_TRUE(data.bytes.empty());
    } else {
      ASSERT_TRUE(data.ok()) << data.error;
      ASSERT_EQ(data.bytes.size(), c.bytes);
      for (size_t i = 0; i < data.bytes.size(); ++i) {
        ASSERT_EQ(data.bytes[i], static_cast<uint8_t>(i * 7)) << "byte " << i;
      }
    }
  }
}

TEST(FileServices, PrefixReadTakesTheStartOfAFileOfAnyLength) {
  TempFolder folder("sms-platform");
  const std::string big = PatternFile(folder, "big.bin", 100000);
  const std::string small = PatternFile(folder, "small.bin", 100);
  HeadlessPlatform platform;
  FileData head = platform.ReadFilePrefix(big, 192);
  ASSERT_TRUE(head.ok()) << head.error;
  ASSERT_EQ(head.bytes.size(), 192u);
  EXPECT_EQ(head.bytes[191], static_cast<uint8_t>(191 * 7));
  EXPECT_EQ(platform.ReadFilePrefix(small, 192).bytes.size(), 100u);
  EXPECT_TRUE(platform.ReadFilePrefix(folder.Path("none"), 192).missing);
}

TEST(FileServices, ExecutableFolderHoldsThisProgram) {
  HeadlessPlatform platform;
  const std::string folder = platform.ExecutableFolder();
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
  for (const Case& c : cases) {
    std::ostringstream out;
    HeadlessPlatform platform(&out);
    platform.MessageBox("Master System Color Palette File 'sms.pal' not found!", c.title, true);
    EXPECT_EQ(out.str(), c.line);
  }
}

// Repeats of one line are folded after the third copy; the count comes when another line does
// or when the messages are flushed at the end of a run. A line's series beyond the third are
// only counted too (a loop of different reports), and told with their count at the flush.
TEST(HeadlessPlatform, RepeatsAreFoldedWithAnExactCount) {
  struct Case {
    std::vector<std::string> texts;  // "-" stands for a flush
    std::string out;
  };
  const std::string a = "message: Unknown opcode 0xED 119\n";
  const std::string b = "message: Unknown ID instruction 118 at 3\n";
  const std::string c = "message: Unknown opcode 0xED 0\n";
  auto notShown = [](const std::string& line, int n) {
    return "message: \"" + line.substr(9, line.size() - 10) + "\" repeated " + std::to_string(n) +
           (n == 1 ? " more time" : " more times") + ", not shown\n";
  };
  const Case cases[] = {
      {{"A", "A", "A", "-"}, a + a + a},
      {{"A", "A", "A", "A", "-"}, a + a + a + "message: last message repeated 1 more time\n"},
      {{"A", "A", "A", "A", "A", "A", "A", "B", "A", "-"},
       a + a + a + "message: last message repeated 4 more times\n" + b + a},
      // A flush ends a series: the same line afterwards starts a new one.
      {{"A", "A", "A", "A", "A", "-", "A", "A", "A", "A", "-"},
       a + a + a + "message: last message repeated 2 more times\n" + a + a + a +
           "message: last message repeated 1 more time\n"},
      {{"A", "B", "A", "B", "-"}, a + b + a + b},
      {{"-"}, ""},
      // A loop of three different lines: three rounds shown, the rest counted.
      {{"A", "B", "C", "A", "B", "C", "A", "B", "C", "A", "B", "C", "A", "B", "C", "A", "-"},
       a + b + c + a + b + c + a + b + c + notShown(a, 3) + notShown(b, 2) + notShown(c, 2)},
      // Series count as one each, their folded copies included.
      {{"A", "A", "A", "A", "B", "A", "A", "B", "A", "B", "A", "A", "A", "A", "A", "-"},
       a + a + a + "message: last message repeated 1 more time\n" + b + a + a + b + a + b +
           notShown(a, 5)},
      // A flush starts the count afresh.
      {{"A", "B", "A", "B", "A", "B", "A", "-", "A", "-"},
       a + b + a + b + a + b + notShown(a, 1) + a},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    HeadlessPlatform platform(&out);
    for (const std::string& text : c.texts) {
      if (text == "-") {
        platform.FlushMessages();
      } else {
        platform.MessageBox(text == "A"   ? "Unknown opcode 0xED 119"
                            : text == "B" ? "Unknown ID instruction 118 at 3"
                                          : "Unknown opcode 0xED 0",
                            std::nullopt, false);
      }
    }
    EXPECT_EQ(out.str(), c.out) << testing::PrintToString(c.texts);
  }
  // A series still open when the platform goes counts too.
  std::ostringstream out;
  {
    HeadlessPlatform platform(&out);
    for (int i = 0; i < 100000; ++i) platform.MessageBox("1", std::nullopt, false);
  }
  EXPECT_EQ(out.str(),
            "message: 1\nmessage: 1\nmessage: 1\n"
            "message: last message repeated 99997 more times\n");
}

// A frame that still reports a while after a stop request is cut inside: the box throws.
TEST(HeadlessPlatform, ReportsLongAfterAStopRequestThrow) {
  std::ostringstream out;
  volatile std::sig_atomic_t stop = 0;
  HeadlessPlatform platform(&out, &stop);
  for (int i = 0; i < 200000; ++i) platform.MessageBox("before", std::nullopt, false);
  stop = 1;
  const auto stopped = std::chrono::steady_clock::now();
  uint64_t after = 0;
  try {
    for (;;) {
      platform.MessageBox("after", std::nullopt, false);
      ++after;
    }
  } catch (const ProgramEnd&) {
  }
  EXPECT_GE(std::chrono::steady_clock::now() - stopped, HeadlessPlatform::kGraceAfterStop);
  platform.FlushMessages();
  EXPECT_EQ(out.str(),
            "message: before\nmessage: before\nmessage: before\n"
            "message: last message repeated 199997 more times\n"
            "message: after\nmessage: after\nmessage: after\n"
            "message: last message repeated " +
                std::to_string(after - 3) + " more times\n");
}

TEST(OutputFiles, PathsThatCannotTakeAnOutputAreRefusedBeforeTheRun) {
  TempFolder folder("sms-platform");
  const std::string cartridge = PatternFile(folder, "game.sms", 100);
  const std::string state = PatternFile(folder, "start.state", 100);
  const std::string old = PatternFile(folder, "old.png", 10);
  fs::create_directory(folder.Path("a folder"));
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  fs::create_symlink(cartridge, folder.Path("link.png"));
  fs::create_hard_link(state, folder.Path("hard.png"));
  fs::create_symlink(folder.Path("nowhere"), folder.Path("dangling.png"));
  struct Case {
    std::string path;
    const char* refusal;  // part of the reason, or nullptr when the path may take the output
  };
  const Case cases[] = {
      {folder.Path("new.png"), nullptr},
      {old, nullptr},
      {folder.Path("dangling.png"),
       nullptr},  // the link is replaced, nothing is written through it
      {folder.Path("no folder/new.png"), "there is no folder"},
      {folder.Path("a folder"), "it is a folder, not a file"},
      // Opening a FIFO without a reader for writing waits for one for ever.
      {folder.Path("fifo"), "it is not an ordinary file"},
      {"/dev/full", "it is not an ordinary file"},
      {cartridge, "which this run reads"},
      {folder.path() + "/./game.sms", "which this run reads"},
      {folder.Path("link.png"), "which this run reads"},
      {folder.Path("hard.png"), "which this run reads"},
      {"", "no file name"},
  };
  for (const Case& c : cases) {
    const std::string why = OutputRefusal(c.path, {cartridge, state});
    if (c.refusal) {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.path << ": " << why;
    } else {
      EXPECT_EQ(why, "") << c.path;
    }
  }
}

// Two outputs to one file, or one over the battery save, whatever the spelling.
TEST(OutputFiles, SameFileWhateverTheSpelling) {
  TempFolder folder("sms-platform");
  const std::string save = PatternFile(folder, "game.sav", 10);
  fs::create_directory(folder.Path("saves"));
  fs::create_symlink(save, folder.Path("link.png"));
  fs::create_hard_link(save, folder.Path("hard.png"));
  fs::create_symlink("saves", folder.Path("saves link"));
  fs::create_symlink(folder.Path("nowhere"), folder.Path("dangling.png"));
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {save, save, true},
      {save, folder.path() + "/saves/../game.sav", true},
      {save, folder.path() + "//./game.sav", true},
      {save, folder.Path("link.png"), true},
      {save, folder.Path("hard.png"), true},
      {save, folder.Path("other.sav"), false},
      // Files not made yet: the same place, spelled otherwise.
      {folder.Path("saves/new.sav"), folder.Path("saves link/new.sav"), true},
      {folder.Path("saves/new.sav"), folder.Path("saves/./new.sav"), true},
      {"sms-not-made-here.wav", "./sms-not-made-here.wav", true},
      {folder.Path("saves/new.sav"), folder.Path("new.sav"), false},
      // A dangling link is replaced by the write, not written through.
      {folder.Path("dangling.png"), folder.Path("nowhere"), false},
      // Paths that cannot be looked at are compared by their spelling.
      {folder.Path(std::string(300, 'n') + "/a"), folder.Path(std::string(300, 'n') + "/./a"),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
  // The battery save's own names beside it: kept aside, under way.
  EXPECT_TRUE(NamedAfter(folder.Path("saves link/new.sav.bad2"), folder.Path("saves/new.sav")));
  EXPECT_TRUE(NamedAfter(folder.path() + "/./game.sav.Ab3dE9", save));
  EXPECT_FALSE(NamedAfter(folder.Path("game.sav"), save));
  EXPECT_FALSE(NamedAfter(folder.Path("game.savx"), save));
  EXPECT_FALSE(NamedAfter(folder.Path("saves/game.sav.bad"), save));
}

TEST(FileServices, WriteReplacesOrdinaryFilesWholeAndRefusesEverythingElse) {
  TempFolder folder("sms-platform");
  HeadlessPlatform platform;
  const std::string target = folder.Path("state.bin");
  const std::vector<uint8_t> first = {1, 2, 3}, second(100000, 7);
  ASSERT_EQ(platform.WriteFile(target, first), "");
  EXPECT_EQ(platform.ReadFile(target, 10).bytes, first);
  ASSERT_EQ(platform.WriteFile(target, second), "");
  EXPECT_EQ(platform.ReadFile(target, 1 << 20).bytes, second);

  fs::create_directory(folder.Path("a folder"));
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* error;
  };
  const Case cases[] = {
      {folder.Path("a folder"), "folder"},
      // Opening a FIFO without a reader for writing would wait for one for ever.
      {folder.Path("fifo"), "not an ordinary file"},
      {"/dev/full", "not an ordinary file"},
      {folder.Path("none/deeper.bin"), "No such file"},
      {"", "no file name"},
  };
  for (const Case& c : cases) {
    const std::string error = platform.WriteFile(c.path, first);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
  // Nothing is left behind under a temporary name.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 3u);
}

// Frame end k comes after frame k and before frame k + 1; frame end 0 is the start.
TEST(HeadlessRunner, KeyHoldsAreDeliveredAtTheirFrameEnds) {
  const std::vector<KeyHold> holds = {
      {1, 2, {kVkUp}}, {3, 3, {kVkZ, kVkX}}, {3, 4, {kVkLeft}}, {9, 9, {kVkDown}}};
  const std::vector<std::vector<KeyEvent>> expected = {
      {{true, kVkUp}},                                                // before frame 1
      {},                                                             //
      {{false, kVkUp}, {true, kVkZ}, {true, kVkX}, {true, kVkLeft}},  // after 2, before 3
      {{false, kVkZ}, {false, kVkX}},                                 // after frame 3
      {{false, kVkLeft}},                                             // after frame 4
      {},
      {},
      {},
      {{true, kVkDown}},
      {{false, kVkDown}},
  };
  for (uint64_t end = 0; end < expected.size(); ++end) {
    EXPECT_EQ(KeyEventsAt(holds, end), expected[end]) << "frame end " << end;
  }
}

// Reads sms.pal from the build's own folder, as the program beside it would.
class BuildFolderPlatform final : public Platform {
 public:
  std::string ExecutableFolder() override { return SMS_BINARY_DIR; }
  void MessageBox(const std::string& text, const std::optional<std::string>&, bool) override {
    boxes.push_back(text);
  }
  std::vector<std::string> boxes;
};

TEST(HeadlessRunner, StopRequestEndsTheRunBetweenFrames) {
  const std::string demo = std::string(SMS_BINARY_DIR) + "/demo.sms";
  if (!fs::exists(demo)) GTEST_SKIP() << "demo cartridge not built: " << demo;
  CommandLineResult parsed = ParseCommandLine({"--headless", demo});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  volatile std::sig_atomic_t stop = 1;  // asked to stop before the first frame
  BuildFolderPlatform platform;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunHeadless(platform, parsed.options, &stop), 0);
  const std::string summary = testing::internal::GetCapturedStdout();
  EXPECT_EQ(summary.rfind("frames=0 cycles=0 ", 0), 0u) << summary;
  EXPECT_TRUE(platform.boxes.empty());
}

}  // namespace
}  // namespace sms
