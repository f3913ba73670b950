// Loading cartridge files: the page count, what becomes visible, what survives a load, and
// the files that must be refused without changing anything.
#include "app/common/cartridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/fake_platform.h"

namespace sms {
namespace {

using machine_test::FakePlatform;

static_assert(BankCountFor(0) == 0 && BankCountFor(24576) == 2 && BankCountFor(40960) == 2);

TEST(Cartridge, BankCountRoundsHalvesToEven) {
  struct Case {
    size_t length;
    int32_t bankCount;
  };
  const Case cases[] = {
      {0, 0},       {8192, 0},    {8193, 1},    {16384, 1},     {24575, 1}, {24576, 2},
      {32768, 2},   {40960, 2},   {40961, 3},   {49152, 3},     {57344, 4}, {73728, 4},
      {262144, 16}, {262656, 16}, {524288, 32}, {4194304, 256},
  };
  for (const Case& c : cases) EXPECT_EQ(BankCountFor(c.length), c.bankCount) << c.length;
}

// A file whose every byte tells its offset apart from its neighbours and from 0.
std::vector<uint8_t> FileOf(size_t length, uint8_t salt) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 256 + salt) | 1);
  return bytes;
}

const SegaMapper& Sega(const Memory& memory) {
  return dynamic_cast<const SegaMapper&>(memory.mapper());
}
SegaMapper& Sega(Memory& memory) { return *memory.MapperAs<SegaMapper>(); }

bool SameMemory(const Memory& a, const Memory& b) {
  const SegaMapper& ma = Sega(a);
  const SegaMapper& mb = Sega(b);
  return a.MemoryWindow == b.MemoryWindow && a.SystemRam == b.SystemRam &&
         ma.CartRam == mb.CartRam && ma.RomInSlot2 == mb.RomInSlot2 && ma.RomImage == mb.RomImage &&
         ma.BankCount == mb.BankCount;
}

TEST(Cartridge, LoadShowsTheFirst48KbAndKeepsTheRestOfTheWindow) {
  struct Case {
    const char* what;
    size_t previous;  // length of a cartridge loaded before, 0 for none
    size_t length;
  };
  const Case cases[] = {
      {"32 KB into a fresh machine", 0, 32768},
      {"16 KB after 48 KB keeps the old pages 1 and 2", 49152, 16384},
      {"a short file after a long one", 65536, 1000},
      {"64 KB shows exactly its first 48 KB", 0, 65536},
      {"an empty file loads and copies nothing", 49152, 0},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    Memory memory;
    platform.files["old.sms"] = {FileOf(c.previous, 1), ""};
    platform.files["new.sms"] = {FileOf(c.length, 2), ""};
    if (c.previous) {
      ASSERT_TRUE(LoadCartridge(platform, memory, "old.sms"));
    }
    const Memory before = memory;

    ASSERT_TRUE(LoadCartridge(platform, memory, "new.sms")) << c.what;
    const std::vector<uint8_t>& file = platform.files["new.sms"].bytes;
    const SegaMapper& mapper = Sega(memory);
    ASSERT_EQ(mapper.RomImage.size(), c.length + 1) << c.what;
    EXPECT_TRUE(std::equal(file.begin(), file.end(), mapper.RomImage.begin())) << c.what;
    EXPECT_EQ(mapper.RomImage.back(), 0) << c.what;
    EXPECT_EQ(mapper.BankCount, BankCountFor(c.length)) << c.what;
    for (size_t a = 0; a < kWindowSize; ++a) {
      const uint8_t expected = a < c.length ? file[a] : before.MemoryWindow[a];
      ASSERT_EQ(memory.MemoryWindow[a], expected) << c.what << " at " << a;
    }
    EXPECT_TRUE(platform.boxes.empty());
  }
}

TEST(Cartridge, LoadLeavesRamAndSlotStateAlone) {
  FakePlatform platform;
  Memory memory;
  platform.files["game.sms"] = {FileOf(49152, 3), ""};
  memory.SystemRam.fill(0x12);
  Sega(memory).CartRam.fill(0x34);
  memory.WriteByte(0xFFFC, 0x08);  // cartridge RAM in slot 2
  ASSERT_TRUE(LoadCartridge(platform, memory, "game.sms"));
  // Slot 2 receives page 2 of the file although it counts as cartridge RAM.
  EXPECT_EQ(memory.ReadByte(0x8000), platform.files["game.sms"].bytes[0x8000]);
  EXPECT_FALSE(Sega(memory).RomInSlot2);
  EXPECT_EQ(memory.SystemRam[0x1FFC], 0x08);  // the register byte as written, not reset
  EXPECT_EQ(memory.SystemRam[0], 0x12);
  EXPECT_EQ(Sega(memory).CartRam[0], 0x34);
}

TEST(Cartridge, LargestLoadablePageCount) {
  FakePlatform platform;
  Memory memory;
  platform.files["big.sms"] = {FileOf(kMaxCartridgeBytes, 4), ""};
  ASSERT_TRUE(LoadCartridge(platform, memory, "big.sms"));
  EXPECT_EQ(Sega(memory).BankCount, 256);
  memory.WriteByte(0xFFFF, 255);
  EXPECT_EQ(memory.ReadByte(0xBFFF), platform.files["big.sms"].bytes[kMaxCartridgeBytes - 1]);
}

TEST(Cartridge, RefusedFilesChangeNothing) {
  struct Case {
    const char* what;
    std::string path;
    size_t length;       // of the file the fake platform holds under "present.sms"
    bool expectBox;      // a refusal of something that is there explains itself
    const char* reason;  // part of the box's text
  };
  const Case cases[] = {
      {"missing file", "absent.sms", 100, false, ""},
      {"over 4 MiB", "present.sms", kMaxCartridgeBytes + 1, true, "larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    Memory memory;
    platform.files["running.sms"] = {FileOf(49152, 5), ""};
    ASSERT_TRUE(LoadCartridge(platform, memory, "running.sms"));
    platform.files["present.sms"] = {FileOf(c.length, 6), ""};
    const Memory before = memory;

    EXPECT_FALSE(LoadCartridge(platform, memory, c.path)) << c.what;
    EXPECT_TRUE(SameMemory(memory, before)) << c.what;
    ASSERT_EQ(platform.boxes.size(), c.expectBox ? 1u : 0u) << c.what;
    if (c.expectBox) {
      EXPECT_NE(platform.boxes[0].text.find(c.path), std::string::npos) << c.what;
      EXPECT_NE(platform.boxes[0].text.find(c.reason), std::string::npos)
          << c.what << ": " << platform.boxes[0].text;
    }
  }
}

// Things under a path that are not readable cartridges, on the real file system. None of them
// may block the loader: a FIFO without a writer or an endless device would.
TEST(Cartridge, UnreadablePathsAreExplainedAndChangeNothing) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sms_cartridge_test_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.sms");
  const std::string fifo = (dir / "pipe.sms").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = (dir / "huge.sms").string();
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, kMaxCartridgeBytes + 1);  // sparse: costs no disk
  const std::string locked = (dir / "locked.sms").string();
  std::ofstream(locked) << "cartridge";
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  const bool root = geteuid() == 0;  // root reads files without permission

  struct Case {
    std::string path;
    bool expectBox;
  };
  const Case cases[] = {
      {(dir / "missing.sms").string(), false},
      {(dir / "folder.sms").string(), true},
      {fifo, true},
      {"/dev/zero", true},
      {huge, true},
      {locked, !root},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.realFiles = true;
    Memory memory;
    memory.MemoryWindow.fill(0x5A);
    const Memory before = memory;
    if (c.path == locked && root) continue;  // would load: nothing to refuse

    EXPECT_FALSE(LoadCartridge(platform, memory, c.path)) << c.path;
    EXPECT_TRUE(SameMemory(memory, before)) << c.path;
    ASSERT_EQ(platform.boxes.size(), c.expectBox ? 1u : 0u) << c.path;
    if (c.expectBox) {
      const std::string& text = platform.boxes[0].text;
      EXPECT_NE(text.find(c.path), std::string::npos) << text;
      EXPECT_GT(text.size(), c.path.size() + 20) << "no reason given: " << text;
      EXPECT_TRUE(platform.boxes[0].errorIcon);
    }
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sms
