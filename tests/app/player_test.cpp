// The player's set in process: its options and --help, battery save files (the format, when
// they are written, bad files kept aside), cartridges in ZIP archives, the player's keys and
// pads on the joypads, save-state slots, screenshots, and fast-forward in the window's loop.
#include "app/player/player.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/common/command_line.h"
#include "app/player/player_battery.h"
#include "app/player/player_files.h"
#include "app/player/player_zip.h"
#include "app/window/form1.h"
#include "app/window/window_loop.h"
#include "core/console.h"
#include "core/crc32.h"
#include "core/machine.h"
#include "tests/app/fake_platform.h"
#include "tests/support/temp_folder.h"

namespace sms {
namespace {

namespace fs = std::filesystem;
using machine_test::FakePlatform;

// Reads the whole file into a byte vector. When the file cannot be opened the stream is failed, so
// the iterator range is empty and the result is an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// ---- Options and --help ----

TEST(PlayerOptions, ParsedCheckedAndPreset) {
  // One command line, given without the program name, and the text its parse must produce.
  struct Case {
    std::vector<std::string> args;
    std::string error;  // a part of it; empty when the line is fine
  };
  // The cases cover the 1 to 8 range of --scale in both the "--scale 3" and "--scale=8" forms, a
  // missing value, two save places at once, window-only flags refused beside --headless, and a
  // --play that takes no value.
  const Case cases[] = {
      {{"--scale", "3"}, ""},
      {{"--scale=8"}, ""},
      {{"--scale", "0"}, "--scale wants a whole number from 1 to 8; got '0'"},
      {{"--scale", "9"}, "from 1 to 8"},
      {{"--scale", "2x"}, "from 1 to 8"},
      {{"--scale"}, "--scale needs a value"},
      {{"--battery", "--save-dir", "s", "--save-beside-rom"}, "give one"},
      {{"--headless", "--scale", "2"}, "--scale works only in the window"},
      {{"--headless", "--gamepad"}, "--gamepad works only in the window"},
      {{"--headless", "--player-keys"}, "--player-keys works only in the window"},
      {{"--headless", "--play", "--battery", "--zip"}, ""},
      {{"--play=1"}, "--play takes no value"},
      {{"--gamepad-map", ""}, "--gamepad-map needs a file name"},
      {{"--headless", "--hold", "5-5:pause,z"}, ""},
  };
  // An expected error is matched as a substring, so the parser's message may carry more text
  // around it. A line expected to pass must leave the error exactly empty. The first argument
  // labels any failure.
  for (const Case& c : cases) {
    CommandLineResult r = ParseCommandLine(c.args);
    if (c.error.empty()) {
      EXPECT_EQ(r.error, "") << c.args[0];
    } else {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.args[0] << ": " << r.error;
    }
  }

  // A bare cartridge path turns on none of the player's options, so Any() reports false.
  const PlayerOptions none = ParseCommandLine({"game.sms"}).options.player;
  EXPECT_FALSE(none.Any()) << "nothing of the player's set without its options";

  // --play is a preset. It turns on the window, pads, player keys, battery and zip, along with
  // sound and the hardware profile. It leaves scale at 0 and fullscreen off.
  const CommandLine preset = ParseCommandLine({"--play", "game.sms"}).options;
  const PlayerOptions& play = preset.player;
  EXPECT_TRUE(play.PlayerWindow());
  EXPECT_EQ(play.scale, 0) << "the preset leaves the scale to the screen";
  EXPECT_TRUE(play.gamepad && play.playerKeys && play.battery && play.zip);
  EXPECT_TRUE(preset.sound && preset.hardware);
  EXPECT_FALSE(play.fullscreen);
  // --sound and --hardware are console options, so they alone switch on nothing in the player's
  // set.
  const CommandLine each = ParseCommandLine({"--sound", "--hardware"}).options;
  EXPECT_TRUE(each.sound && each.hardware);
  EXPECT_FALSE(each.player.Any());

  // Naming a map file also switches the gamepad on, without a separate --gamepad.
  const PlayerOptions map = ParseCommandLine({"--gamepad-map", "pads.txt"}).options.player;
  EXPECT_TRUE(map.gamepad);
  EXPECT_EQ(map.gamepadMap, "pads.txt");

  // The range "5-6" gives a single hold entry, and the key name "pause" becomes kVkPause in that
  // hold's key codes.
  const CommandLine hold = ParseCommandLine({"--headless", "--hold", "5-6:pause"}).options;
  ASSERT_EQ(hold.holds.size(), 1u);
  EXPECT_EQ(hold.holds[0].keyCodes, std::vector<int>{kVkPause});
}

// The two group headings must appear in order. Every flag and key is then searched only from the
// player heading onward, so one listed only among the console's options would fail. "--gamepad "
// carries a trailing space so that "--gamepad-map" cannot satisfy it.
TEST(PlayerOptions, HelpListsEveryFlagAndKeyInTwoGroups) {
  const std::string usage = Usage();
  const size_t specified = usage.find("options of the console as specified:");
  const size_t player = usage.find("the player's set");
  ASSERT_NE(specified, std::string::npos);
  ASSERT_NE(player, std::string::npos);
  EXPECT_LT(specified, player);
  for (const char* flag :
       {"--play", "--scale N", "--fullscreen", "--gamepad ", "--gamepad-map", "--player-keys",
        "--battery", "--save-dir", "--save-beside-rom", "--zip", "--sound", "--hardware"}) {
    EXPECT_NE(usage.find(flag, player), std::string::npos) << flag;
  }
  for (const char* key :
       {"Enter", "I J K L", "F5 / F7", "F6 / F8", "Tab", "F12", "F11", "Alt+Enter", "pause"}) {
    EXPECT_NE(usage.find(key, player), std::string::npos) << key;
  }
}

// The folder and only the last extension are dropped: "archive.v2.zip" keeps ".v2". A name that is
// nothing but a leading dot is kept whole.
TEST(PlayerFiles, FoldersAndNames) {
  EXPECT_EQ(CartridgeName("/roms/Game One.sms"), "Game One");
  EXPECT_EQ(CartridgeName("archive.v2.zip"), "archive.v2");
  EXPECT_EQ(CartridgeName("/roms/.hidden"), ".hidden");

  PlayerOptions options;
  // The precedence is traced step by step. A relative XDG_DATA_HOME is ignored in favour of
  // HOME/.local/share, and an absolute one is used. saveBesideRom gives the cartridge's own
  // folder, or "." for a bare name. saveDir applies once saveBesideRom is off.
  setenv("HOME", "/home/p", 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SaveFolder(options, "/roms/a.sms"), "/home/p/.local/share/smsemu/saves");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(SaveFolder(options, "/roms/a.sms"), "/home/p/.local/share/smsemu/saves");
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(SaveFolder(options, "/roms/a.sms"), "/data/smsemu/saves");
  options.saveBesideRom = true;
  EXPECT_EQ(SaveFolder(options, "/roms/a.sms"), "/roms");
  EXPECT_EQ(SaveFolder(options, "a.sms"), ".");
  options.saveBesideRom = false;
  options.saveDir = "/mine";
  EXPECT_EQ(SaveFolder(options, "/roms/a.sms"), "/mine");
  unsetenv("XDG_DATA_HOME");
}

// ---- Battery saves ----

TEST(BatteryFile, FormatAndWhatIsRefused) {
  // Byte i holds i*7 truncated to eight bits (i=40 gives 280, stored as 24). Neighbouring bytes
  // differ and the RAM is not all zero, so a misplaced byte shows up.
  std::vector<uint8_t> ram(kCartRamSize);
  for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(i * 7);
  // The encoded file is the RAM followed by a trailer of kBatteryTrailerSize bytes.
  const std::vector<uint8_t> file = EncodeBatterySave(ram);
  ASSERT_EQ(file.size(), kCartRamSize + kBatteryTrailerSize);
  EXPECT_TRUE(std::equal(ram.begin(), ram.end(), file.begin())) << "the RAM comes first, as is";

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // empty: accepted
  };
  // Flips the lowest bit of one byte in a copy of the encoded file.
  auto changed = [&file](size_t at) {
    std::vector<uint8_t> bytes = file;
    bytes[at] ^= 0x01;
    return bytes;
  };
  // The messages show the sizes: a file one byte short has 16399 bytes against 16384 of RAM, so
  // the trailer is 16 bytes. Flipping the trailer's first byte reads as a foreign trailer, and
  // flipping its last byte as a checksum mismatch. Bare RAM of the right length is taken as is.
  const Case cases[] = {
      {"ours", file, ""},
      {"the bare RAM", ram, ""},
      {"a RAM byte flipped", changed(100), "damaged"},
      {"the checksum flipped", changed(file.size() - 1), "damaged"},
      {"another trailer", changed(kCartRamSize), "is not that of a battery save"},
      {"truncated", std::vector<uint8_t>(file.begin(), file.end() - 1), "has 16399 bytes"},
      {"empty", {}, "has 0 bytes, not the 16384"},
      {"8 KB", std::vector<uint8_t>(8192), "has 8192 bytes"},
  };
  // c.error[0] == 0 tests for the empty C string, meaning the bytes must decode.
  for (const Case& c : cases) {
    std::string error;
    // The second argument is the RAM size the machine expects; the file is checked against it.
    auto decoded = DecodeBatterySave(c.bytes, kCartRamSize, error);
    if (c.error[0] == 0) {
      ASSERT_TRUE(decoded) << c.what << ": " << error;
      EXPECT_EQ(*decoded, ram) << c.what;
    } else {
      EXPECT_FALSE(decoded) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
  }
  // The hardware profile's two banks: a one-bank save fills the first, a two-bank save whose
  // second bank is empty fits one bank, and one whose second bank holds data is not cut.
  std::vector<uint8_t> two(2 * kCartRamSize, 0);
  // The first bank holds the test RAM and the second bank is all zero.
  std::copy(ram.begin(), ram.end(), two.begin());
  std::string error;
  // A one-bank file decoded for two banks fills the first bank and leaves the second zero, so the
  // result equals `two`.
  auto widened = DecodeBatterySave(file, two.size(), error);
  ASSERT_TRUE(widened) << error;
  EXPECT_EQ(*widened, two);
  // A two-bank save whose second bank is all zero narrows to one bank without loss.
  auto narrowed = DecodeBatterySave(EncodeBatterySave(two), kCartRamSize, error);
  ASSERT_TRUE(narrowed) << error;
  EXPECT_EQ(*narrowed, ram);
  // 0x4000 is 16384, the first byte of the second bank. Once it is non-zero, narrowing would lose
  // data, so the decode is refused with the 32768-byte message.
  two[0x4000] = 1;
  EXPECT_FALSE(DecodeBatterySave(EncodeBatterySave(two), kCartRamSize, error));
  EXPECT_NE(error.find("holds 32768 bytes of RAM, more than the 16384"), std::string::npos)
      << error;
}

// A machine with a tiny cartridge that has mapped its RAM, and the real file services.
struct BatteryRig {
  // Members initialise in declaration order. The folder must come before `path`, which is built
  // from it.
  TempFolder folder{"sms-battery"};
  FakePlatform platform;
  std::unique_ptr<Machine> machine = Machine::Create();
  std::string path = folder.Path("saves/game.sav");

  // realFiles makes the fake platform read and write the real disk. The cartridge is 256 zero
  // bytes.
  BatteryRig() {
    platform.realFiles = true;
    machine->Start(std::vector<uint8_t>(0x100, 0));
  }
  // MapRam's write is what makes the later Poke reach the cartridge RAM. The tests bear this out:
  // a Poke at 0x8000 shows up as RamByte, byte 0 of that RAM.
  void MapRam() { Inside(*machine).memory().WriteByte(0xFFFC, 0x08); }
  void Poke(uint8_t value) { Inside(*machine).memory().WriteByte(0x8000, value); }
  uint8_t RamByte() { return Inside(*machine).memory().mapper().Ram(Inside(*machine).memory())[0]; }
};

// Load is called before the RAM is mapped. A FrameEnd at time 0 then has nothing to keep, so no
// file is created.
TEST(BatterySave, WrittenSoonAfterChangesAndReadBack) {
  BatteryRig rig;
  BatterySave battery(rig.platform, rig.path);
  battery.Load(*rig.machine);
  battery.FrameEnd(*rig.machine, 0);
  EXPECT_FALSE(fs::exists(rig.path)) << "nothing to keep before the game maps its RAM";

  rig.MapRam();
  rig.Poke(0x42);
  // The change is first seen at time 0. At kBatteryQuietMs - 100 the RAM has not been still long
  // enough; at kBatteryQuietMs the quiet time counts as passed and the file is written.
  battery.FrameEnd(*rig.machine, 0);
  battery.FrameEnd(*rig.machine, kBatteryQuietMs - 100);
  EXPECT_FALSE(fs::exists(rig.path)) << "the RAM may still be changing";
  battery.FrameEnd(*rig.machine, kBatteryQuietMs);
  ASSERT_TRUE(fs::exists(rig.path)) << "written once the RAM has been still a while";
  EXPECT_EQ(ReadAll(rig.path)[0], 0x42);

  // A game that changes its RAM all the time is still written, at the latest bound.
  uint32_t now = 10000;
  // A new value every 100 ms never lets the RAM go quiet. The file keeps 0x42 at every frame
  // before 10000 + kBatteryLatestMs, and the frame at that bound writes 0x99.
  for (uint8_t value = 1; now < 10000 + kBatteryLatestMs; now += 100, ++value) {
    rig.Poke(value);
    battery.FrameEnd(*rig.machine, now);
    EXPECT_EQ(ReadAll(rig.path)[0], 0x42) << "at " << now;
  }
  rig.Poke(0x99);
  battery.FrameEnd(*rig.machine, now);
  EXPECT_EQ(ReadAll(rig.path)[0], 0x99);

  // Flush writes at once, without waiting on either timer. Success shows no message box.
  rig.Poke(0x77);
  battery.Flush(*rig.machine);
  EXPECT_EQ(ReadAll(rig.path)[0], 0x77) << "a drop or the end writes at once";
  EXPECT_TRUE(rig.platform.boxes.empty());

  // The same cartridge again, in a machine whose RAM holds something else.
  BatteryRig again;
  again.MapRam();
  again.Poke(0x11);
  BatterySave reread(again.platform, rig.path);
  reread.Load(*again.machine);
  EXPECT_EQ(again.RamByte(), 0x77);
  EXPECT_TRUE(again.platform.boxes.empty());
}

// Each case builds a fresh rig. A file that cannot be used must clear the RAM, raise one error box
// naming the .bad copy, and leave the copy untouched by later writes.
TEST(BatterySave, BadFilesAreNamedKeptAsideAndNeverOverwritten) {
  enum class Kind { kShort, kDamaged, kFolder, kUnreadable };
  struct Case {
    Kind kind;
    const char* says;
  };
  // Each case pairs a kind of bad save with the text its error box must contain.
  const Case cases[] = {
      {Kind::kShort, "has 100 bytes, not the 16384"},
      {Kind::kDamaged, "it is damaged"},
      {Kind::kFolder, "it is a folder, not a file"},
      // Opens as a file, but reading it fails.
      {Kind::kUnreadable, "Input/output error"},
  };
  for (const Case& c : cases) {
    BatteryRig rig;
    fs::create_directories(rig.folder.Path("saves"));
    std::vector<uint8_t> bad;
    switch (c.kind) {
      case Kind::kShort: bad.assign(100, 0xAB); break;
      case Kind::kDamaged:
        bad = EncodeBatterySave(std::vector<uint8_t>(kCartRamSize, 0x55));
        // Byte 5 lies in the RAM part, so the trailer's checksum no longer matches.
        bad[5] ^= 0xFF;
        break;
      // The folder and link cases put something other than plain bytes at the path. For them `bad`
      // stays empty and nothing is written below.
      case Kind::kFolder: fs::create_directory(rig.path); break;
      case Kind::kUnreadable: fs::create_symlink("/proc/self/mem", rig.path); break;
    }
    // Only the byte cases write a file; the folder and link already sit at the path.
    if (!bad.empty()) rig.folder.Write("saves/game.sav", bad);

    rig.MapRam();
    rig.Poke(0x33);  // what a cartridge before this one left in the RAM
    BatterySave battery(rig.platform, rig.path);
    battery.Load(*rig.machine);
    // The RAM must be zero although 0x33 was poked, so a refused file does not leave the previous
    // cartridge's RAM in place.
    EXPECT_EQ(rig.RamByte(), 0) << "fresh RAM; " << c.says;
    ASSERT_EQ(rig.platform.boxes.size(), 1u) << c.says;
    const std::string& text = rig.platform.boxes[0].text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_NE(text.find("game.sav.bad"), std::string::npos) << text;
    EXPECT_TRUE(rig.platform.boxes[0].errorIcon);

    // For the folder and link cases the aside entry is checked with symlink_status, so a moved
    // link counts itself rather than its target.
    const std::string aside = rig.path + ".bad";
    if (!bad.empty()) {
      EXPECT_EQ(ReadAll(aside), bad) << "the bad file is kept as it was";
    } else {
      EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << c.says;
    }
    // Once the bad file is aside, Flush writes a decodable save holding 0x44 at the original path.
    rig.Poke(0x44);
    battery.Flush(*rig.machine);
    std::string error;
    auto saved = DecodeBatterySave(ReadAll(rig.path), kCartRamSize, error);
    ASSERT_TRUE(saved) << c.says << ": " << error;
    EXPECT_EQ((*saved)[0], 0x44);
    if (!bad.empty()) {
      EXPECT_EQ(ReadAll(aside), bad) << "still as it was";
    }

    // A second bad file goes beside the first, not over it.
    rig.folder.Write("saves/game.sav", {1, 2, 3});
    // A fresh BatterySave over the same path and machine, loading the new bad file.
    BatterySave third(rig.platform, rig.path);
    third.Load(*rig.machine);
    EXPECT_EQ(ReadAll(rig.path + ".bad2"), (std::vector<uint8_t>{1, 2, 3}));
    if (!bad.empty()) {
      EXPECT_EQ(ReadAll(aside), bad);
    }
  }
}

// A write killed between its temporary file and the rename leaves NAME.sav.XXXXXX behind; the
// next start removes those, and nothing else.
TEST(BatterySave, LeftoversOfKilledWritesRemovedAtTheNextStart) {
  // A valid save sits at the path, so the test also shows that clearing leftovers leaves the real
  // save readable.
  BatteryRig rig;
  fs::create_directories(rig.folder.Path("saves"));
  const std::vector<uint8_t> save = EncodeBatterySave(std::vector<uint8_t>(kCartRamSize, 0x66));
  rig.folder.Write("saves/game.sav", save);
  // Temporary files as WriteFile makes them, one empty, one with half a save in it (of six
  // lower-case letters, one name in 180 by chance, taken for a word and kept: drawn again).
  std::vector<std::string> leftovers;
  // The leftovers are made with the same mkostemp pattern, one with 0 bytes and one with half a
  // save. A rejected name's file is closed and unlinked before redrawing, so only the kept names
  // remain.
  for (size_t bytes : {size_t{0}, save.size() / 2}) {
    std::string name;
    int fd = -1;
    do {
      if (fd >= 0) close(fd), unlink(name.c_str());
      name = rig.path + ".XXXXXX";
      fd = mkostemp(name.data(), 0);
      ASSERT_GE(fd, 0);
    } while (std::all_of(name.end() - 6, name.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    // Writes the leftover's bytes: none for the first, half a save for the second.
    ASSERT_EQ(write(fd, save.data(), bytes), static_cast<ssize_t>(bytes));
    close(fd);
    leftovers.push_back(name);
  }
  // A hand-written six-character suffix mixing letters and digits is also treated as a leftover.
  leftovers.push_back(rig.folder.Write("saves/game.sav.Q7x0Zp", save));
  // What stays: other names, damaged saves kept aside, a word, a folder, a link, a file too
  // large to be one of ours, and a temporary file of another save.
  const std::vector<std::string> kept = {
      rig.folder.Write("saves/game.sav.bad", {1}),
      rig.folder.Write("saves/game.sav.bad123", {2}),
      rig.folder.Write("saves/game.sav.backup", save),
      rig.folder.Write("saves/game.sav.Ab3dE", {3}),
      rig.folder.Write("saves/game.sav.Ab3dE9x", {4}),
      rig.folder.Write("saves/game.sav.Ab-dE9", {5}),
      rig.folder.Write("saves/game.savAAb3dE9", {6}),
      rig.folder.Write("saves/other.sav.Ab3dE9", {7}),
      rig.folder.Write("saves/game.sav.Big123", std::vector<uint8_t>(40000, 8)),
      rig.folder.Write("outside", {9}),
  };
  // A folder and a symlink with six-character suffixes must stay. The link's target is then read
  // back unchanged, showing removal did not follow the link.
  fs::create_directory(rig.folder.Path("saves/game.sav.F0lder"));
  fs::create_symlink(rig.folder.Path("outside"), rig.folder.Path("saves/game.sav.L1nk00"));

  BatterySave battery(rig.platform, rig.path);
  battery.Load(*rig.machine);
  EXPECT_EQ(rig.RamByte(), 0x66) << "the save itself is read as ever";
  EXPECT_TRUE(rig.platform.boxes.empty());
  for (const std::string& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::is_directory(rig.folder.Path("saves/game.sav.F0lder")));
  EXPECT_TRUE(fs::is_symlink(rig.folder.Path("saves/game.sav.L1nk00")));
  EXPECT_EQ(ReadAll(rig.folder.Path("outside")), std::vector<uint8_t>{9});
}

// A disk that fills up: writes fail as the real WriteFile fails, leaving the file as it was.
class FullDiskPlatform : public FakePlatform {
 public:
  // While `full` is set, the platform returns the error text instead of writing, so the file on
  // disk stays as it was. That text is what the error box later quotes.
  std::string WriteFile(const std::string& path, std::span<const uint8_t> bytes) override {
    if (full) return "No space left on device";
    return FakePlatform::WriteFile(path, bytes);
  }
  bool full = false;
};

// The save is written through this platform, not the rig's. The rig supplies only the machine and
// the path.
TEST(BatterySave, AWriteThatFailsLeavesThePreviousSaveAndSaysSoOnce) {
  BatteryRig rig;
  FullDiskPlatform platform;
  platform.realFiles = true;
  BatterySave battery(platform, rig.path);
  battery.Load(*rig.machine);
  rig.MapRam();
  rig.Poke(0x21);
  battery.Flush(*rig.machine);
  const std::vector<uint8_t> good = ReadAll(rig.path);
  ASSERT_FALSE(good.empty());

  // Three attempts fail while the disk is full: a Flush and two frame-end writes, the second at
  // the latest bound. All of them must produce only the single box.
  platform.full = true;
  rig.Poke(0x22);
  battery.Flush(*rig.machine);
  rig.Poke(0x23);
  battery.FrameEnd(*rig.machine, 0);
  battery.FrameEnd(*rig.machine, kBatteryLatestMs);
  EXPECT_EQ(ReadAll(rig.path), good);
  ASSERT_EQ(platform.boxes.size(), 1u) << "one message, not one per attempt";
  EXPECT_EQ(platform.boxes[0].text,
            "The battery save \"" + rig.path +
                "\" cannot be written: No space left on device. The previous save, if any, is "
                "unchanged.");

  // Room again: the next attempt writes, and a later failure is told again.
  platform.full = false;
  // The write at 2 * kBatteryLatestMs succeeds with the latest value 0x23, which replaced the
  // unwritten 0x22. After that success a new failure opens a second box.
  battery.FrameEnd(*rig.machine, 2 * kBatteryLatestMs);
  EXPECT_EQ(ReadAll(rig.path)[0], 0x23);
  platform.full = true;
  rig.Poke(0x24);
  battery.Flush(*rig.machine);
  EXPECT_EQ(platform.boxes.size(), 2u);
}

// In the window: a drop of another cartridge writes the first one's save at once, and the new
// one starts from its own save or fresh RAM, not from what the first left in the RAM.
TEST(BatterySave, ADropWritesTheLeavingCartridgesSave) {
  // Both copies come from one built ROM, so a.sms and b.sms differ only in name, and therefore in
  // save file.
  const std::string rom = std::string(SMS_BINARY_DIR) + "/roms/player_battery.sms";
  if (!fs::exists(rom)) GTEST_SKIP() << "not built: " << rom;
  TempFolder folder("sms-drop");
  fs::copy_file(rom, folder.Path("a.sms"));
  fs::copy_file(rom, folder.Path("b.sms"));
  FakePlatform platform;
  platform.realFiles = true;
  auto machine = Machine::Create();
  PlayerOptions options;
  options.battery = true;
  options.saveDir = folder.Path("saves");
  // The form is given the player through SetPlayer, so StartCartridge goes through the player's
  // battery handling.
  Player player(platform, *machine, options);
  Form1 form(platform, *machine);
  form.SetPlayer(&player);
  // Byte 0 of the cartridge RAM, which the expectations below show rising by one per start of the
  // cartridge.
  auto count = [&machine] {
    return Inside(*machine).memory().mapper().Ram(Inside(*machine).memory())[0];
  };

  // The trace runs: a shows 1 and has no file yet; dropping b writes a.sav with 1; b shows 1 from
  // fresh RAM; a again continues from its save to 2. Close then writes both saves.
  ASSERT_TRUE(form.StartCartridge(folder.Path("a.sms")));
  for (int i = 0; i < 3; ++i) machine->RunFrame();
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(fs::exists(folder.Path("saves/a.sav"))) << "not yet: no time has passed";
  ASSERT_TRUE(form.StartCartridge(folder.Path("b.sms")));
  EXPECT_EQ(ReadAll(folder.Path("saves/a.sav"))[0], 1) << "written at the drop";
  for (int i = 0; i < 3; ++i) machine->RunFrame();
  EXPECT_EQ(count(), 1) << "b started from fresh RAM";
  ASSERT_TRUE(form.StartCartridge(folder.Path("a.sms")));
  for (int i = 0; i < 3; ++i) machine->RunFrame();
  EXPECT_EQ(count(), 2) << "a went on from its save";
  player.Close();
  EXPECT_EQ(ReadAll(folder.Path("saves/a.sav"))[0], 2);
  EXPECT_EQ(ReadAll(folder.Path("saves/b.sav"))[0], 1);
  EXPECT_TRUE(platform.boxes.empty());
}

// ---- ZIP archives ----

struct ZipEntry {
  std::string name;
  std::vector<uint8_t> bytes;
  // Stored entries let a test flip a byte inside the image data or patch size fields at fixed
  // offsets.
  bool stored = false;  // no compression, so the test can edit the bytes in the archive
};

// Builds the archive on disk and returns its bytes, or an empty vector if zip_open fails. The
// buffer sources do not free their data, so `entries` must outlive zip_close, which it does as a
// caller's reference.
std::vector<uint8_t> MakeZip(const std::vector<ZipEntry>& entries) {
  TempFolder folder("sms-zip");
  const std::string path = folder.Path("a.zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return {};
  for (const ZipEntry& e : entries) {
    zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, 0);
    // Compression is changed only for entries that were added and are marked stored.
    if (index >= 0 && e.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  // zip_close writes the archive. It is read back while `folder` is still in scope.
  zip_close(archive);
  return ReadAll(path);
}

// i*13 alone repeats every 256 bytes. Adding i>>8 shifts each 256-byte block by one, so seed 1
// gives 1 at i=0 but 2 at i=256.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 8));
  return bytes;
}

// Overwrites every little-endian u32 equal to `from` after a local or central header's
// signature at the offsets of the size fields.
void PatchSizes(std::vector<uint8_t>& zip, uint32_t from, uint32_t to) {
  // Reads a little-endian 32-bit value at the given offset.
  auto u32 = [&zip](size_t at) {
    return zip[at] | uint32_t{zip[at + 1]} << 8 | uint32_t{zip[at + 2]} << 16 |
           uint32_t{zip[at + 3]} << 24;
  };
  // Every offset is tried as a possible header. The i + 46 bound keeps the reads at i and at field
  // + 3 inside the vector.
  for (size_t i = 0; i + 46 < zip.size(); ++i) {
    const uint32_t signature = u32(i);
    size_t field = 0;
    if (signature == 0x04034b50) field = i + 22;  // local header: uncompressed size
    if (signature == 0x02014b50) field = i + 24;  // central directory: uncompressed size
    // Only a field equal to `from` is rewritten, which leaves the other size and CRC fields as
    // they are.
    if (field && u32(field) == from) {
      for (int b = 0; b < 4; ++b) zip[field + b] = static_cast<uint8_t>(to >> (8 * b));
    }
  }
}

TEST(ZipCartridge, TheFirstImageByExtensionAndEveryRefusal) {
  // limit is 4 << 20, that is 4194304 bytes, the figure the refusal message quotes.
  const auto sms = Pattern(40000, 1), bin = Pattern(3000, 2), rom = Pattern(500, 3);
  const size_t limit = 4 << 20;
  const std::vector<uint8_t> largest(limit, 7);
  std::vector<uint8_t> damaged =
      MakeZip({{"readme.txt", Pattern(100, 9)}, {"game.sms", sms, true}});
  damaged[damaged.size() / 2] ^= 0x5A;  // inside the stored image: its CRC no longer matches
  // The image really holds limit + 1 bytes, but its size fields claim 1000. The refusal must still
  // name "big.sms".
  std::vector<uint8_t> lying = MakeZip({{"big.sms", Pattern(limit + 1, 4), true}});
  PatchSizes(lying, limit + 1, 1000);
  // 0xFFFFFFFF: the real size is in a ZIP64 field, which is not there.
  std::vector<uint8_t> huge = MakeZip({{"huge.sms", Pattern(1000, 6), true}});
  PatchSizes(huge, 1000, 0xFFFFFFFF);
  const std::vector<uint8_t> emptyArchive = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0,
                                             0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> archive;
    std::string entry;                  // the image chosen
    const std::vector<uint8_t>* image;  // its bytes, when it is taken
    const char* error;                  // or a part of the refusal
  };
  // Images are chosen by extension, .sms before .bin before .rom, whatever their order in the
  // archive. The extension matches case-insensitively, and the entry keeps its folder in its name.
  // Among equal extensions the first wins. The entry field is filled whenever an image was picked,
  // even if it is then refused.
  const Case cases[] = {
      {".sms before an earlier .bin", MakeZip({{"a.bin", bin}, {"dir/Game.SMS", sms}}),
       "dir/Game.SMS", &sms, ""},
      {".bin before .rom", MakeZip({{"x.rom", rom}, {"y.bin", bin}, {"notes.txt", rom}}), "y.bin",
       &bin, ""},
      {"the first of two .sms", MakeZip({{"one.sms", sms}, {"two.sms", bin}}), "one.sms", &sms, ""},
      {"exactly the limit", MakeZip({{"max.sms", largest}}), "max.sms", &largest, ""},
      {"no image", MakeZip({{"readme.txt", rom}, {"folder/", {}}}), "", nullptr,
       "holds no cartridge image"},
      {"an empty archive", emptyArchive, "", nullptr, "holds no cartridge image"},
      {"not an archive", Pattern(5000, 5), "", nullptr, "not a readable ZIP archive"},
      {"cut short", std::vector<uint8_t>(damaged.begin(), damaged.begin() + 2000), "", nullptr,
       "not a readable ZIP archive"},
      {"damaged image", damaged, "game.sms", nullptr, "is damaged"},
      {"one byte over the limit", MakeZip({{"bomb.sms", std::vector<uint8_t>(limit + 1, 0)}}),
       "bomb.sms", nullptr, "unpacks to more than 4194304 bytes"},
      {"a directory that lies about the size", lying, "big.sms", nullptr, "\"big.sms\""},
      {"an entry marked as 4 GB", huge, "", nullptr,
       "not a readable ZIP archive (a part it declares is missing, such as the size of an entry "
       "marked as 4 GB or more)"},
  };
  // Checking the archive first catches a MakeZip that failed. Comparing with == inside EXPECT_TRUE
  // keeps a mismatch from printing megabytes of bytes.
  for (const Case& c : cases) {
    ASSERT_FALSE(c.archive.empty()) << c.what;
    const ZipCartridge found = CartridgeFromZip(c.archive, limit);
    EXPECT_EQ(found.entry, c.entry) << c.what;
    if (c.image) {
      EXPECT_EQ(found.error, "") << c.what;
      EXPECT_TRUE(found.bytes == *c.image) << c.what;
    } else {
      EXPECT_NE(found.error.find(c.error), std::string::npos) << c.what << ": " << found.error;
      EXPECT_TRUE(found.bytes.empty()) << c.what;
    }
  }
  // Only the extension decides, case-insensitively; "zip" as a folder name does not count.
  EXPECT_TRUE(IsZipPath("/a/B.ZIP"));
  EXPECT_FALSE(IsZipPath("/a/zip.sms"));
}

// ---- Keys, pads, states and screenshots ----

// A machine that counts the pause button's presses (the real one's NMI comes with the
// hardware profile).
class PauseCounter final : public ConsoleCore {
 public:
  // A console core whose CPU does nothing; only PressPause has an effect.
  PauseCounter() : ConsoleCore(MachineConfig{}) {}
  void ResetCpu() override {}
  FrameInfo RunCpuFrame() override { return {}; }
  void PressPause() override { ++presses; }
  Z80State CpuState() const override { return {}; }
  void SetCpuState(const Z80State&) override {}
  int presses = 0;
};

// Options with only the player's keys switched on.
PlayerOptions KeysOn() {
  PlayerOptions options;
  options.playerKeys = true;
  return options;
}

TEST(PlayerKeys, KeyboardAndPadsShareTheJoypadsAndPausePressesOnce) {
  FakePlatform platform;
  PauseCounter machine;
  Player player(platform, machine, KeysOn());
  // KeyDown and KeyUp return true when the player takes the key; these helpers expect that.
  auto down = [&](int key) { EXPECT_TRUE(player.KeyDown(key)) << key; };
  auto up = [&](int key) { EXPECT_TRUE(player.KeyUp(key)) << key; };

  // The expected values show active-low bits: a held button clears its bit. Up clears bit 0
  // (0xFE), and the pad's Up and Button1 add bit 4, giving 0xEE.
  down(kVkUp);
  EXPECT_EQ(Inside(machine).ports().JoypadPort, 0xFE);
  player.GamepadChanged(0, kPadUp | kPadButton1);
  EXPECT_EQ(Inside(machine).ports().JoypadPort, 0xEE);
  up(kVkUp);
  EXPECT_EQ(Inside(machine).ports().JoypadPort, 0xEE) << "the pad still holds Up";
  // The pad's Left and Right clear bits 2 and 3, giving 0xF3.
  player.GamepadChanged(0, kPadLeft | kPadRight);
  EXPECT_EQ(Inside(machine).ports().JoypadPort, 0xF3);
  player.GamepadChanged(0, 0);
  EXPECT_EQ(Inside(machine).ports().JoypadPort, 0xFF);

  // Joypad 2: the second keyboard set and the second pad.
  down('I');
  down('H');
  EXPECT_EQ(Inside(machine).ports().Joypad2, 0xDE);
  player.GamepadChanged(1, kPadDown);
  EXPECT_EQ(Inside(machine).ports().Joypad2, 0xDC);
  up('I');
  up('H');
  player.GamepadChanged(1, 0);
  EXPECT_EQ(Inside(machine).ports().Joypad2, 0xFF);
  EXPECT_EQ(Inside(machine).ports().JoypadPort, 0xFF) << "joypad 1 untouched";

  // One press per press: auto-repeat and release add none; Start on the first pad too.
  down(kVkReturn);
  down(kVkReturn);
  up(kVkReturn);
  EXPECT_EQ(machine.presses, 1);
  down(kVkPause);
  up(kVkPause);
  player.GamepadChanged(0, kPadStart);
  player.GamepadChanged(0, kPadStart | kPadUp);
  player.GamepadChanged(0, 0);
  player.GamepadChanged(1, kPadStart);  // the second pad's Start is not the console's
  EXPECT_EQ(machine.presses, 3);
  // Alt+Enter is the fullscreen key, not a press.
  player.KeyDown(kVkAlt);
  down(kVkReturn);
  EXPECT_EQ(machine.presses, 3);

  EXPECT_FALSE(player.KeyDown('Q')) << "keys of no meaning are left alone";

  // Without --player-keys only the joypads' keys are the player's.
  Player plain(platform, machine, PlayerOptions{});
  EXPECT_FALSE(plain.KeyDown(kVkReturn));
  EXPECT_FALSE(plain.KeyDown('I'));
  EXPECT_FALSE(plain.KeyDown(kVkF5));
  EXPECT_TRUE(plain.KeyDown(kVkZ));
  EXPECT_EQ(machine.presses, 3);
}

// Path of a test ROM built under SMS_BINARY_DIR.
std::string RomPath(const std::string& name) {
  return std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}

// The title the platform was last given.
class TitlePlatform : public FakePlatform {
 public:
  // Keeps only the latest title the player set.
  void SetTitle(const std::string& text) override { title = text; }
  std::string title;
};

TEST(PlayerKeys, StateSlotsRoundTripAndRefusalsChangeNothing) {
  if (!fs::exists(RomPath("state_mix"))) GTEST_SKIP() << "not built: " << RomPath("state_mix");
  TempFolder folder("sms-states");
  TitlePlatform platform;
  platform.realFiles = true;
  auto machine = Machine::Create();
  PlayerOptions options = KeysOn();
  options.saveDir = folder.Path("saves");
  Player player(platform, *machine, options);
  const std::string game = folder.Path("mix.sms");
  fs::copy_file(RomPath("state_mix"), game);

  // F5 with no cartridge started only sets a message in the title.
  player.KeyDown(kVkF5);
  EXPECT_EQ(platform.title, "Sega Master System Emulator - no cartridge to save the state of");

  // CartridgeStarted gives the player the cartridge's name, so slot 1's file becomes
  // saves/mix.state1.
  auto file = player.ReadCartridge(game);
  ASSERT_TRUE(file);
  machine->Start(*file);
  player.CartridgeStarted(game);
  for (int i = 0; i < 30; ++i) machine->RunFrame();
  player.KeyDown(kVkF5);
  EXPECT_EQ(platform.title, "Sega Master System Emulator - state 1 saved");
  EXPECT_EQ(player.StatePath(1), folder.Path("saves/mix.state1"));
  ASSERT_TRUE(fs::exists(player.StatePath(1)));
  // The machine's state right after slot 1 was saved, for comparison after loading.
  const std::vector<uint8_t> at30 = machine->SaveState();

  for (int i = 0; i < 20; ++i) machine->RunFrame();
  // F8 moves to slot 2, which has no file. F6 twice from slot 2 goes to 1 and then wraps to 9, and
  // F8 from 9 wraps to 1.
  player.KeyDown(kVkF8);
  EXPECT_EQ(platform.title, "Sega Master System Emulator - slot 2");
  player.KeyDown(kVkF7);
  EXPECT_EQ(platform.title, "Sega Master System Emulator - no state 2 for this cartridge");
  player.KeyDown(kVkF6);
  player.KeyDown(kVkF6);
  EXPECT_EQ(player.Slot(), 9) << "slots wrap around";
  player.KeyDown(kVkF8);
  EXPECT_EQ(player.Slot(), 1);

  // Keys held now count, not those of the state's moment.
  player.KeyDown(kVkDown);
  player.KeyDown(kVkF7);
  EXPECT_EQ(platform.title, "Sega Master System Emulator - state 1 loaded");
  EXPECT_EQ(Inside(*machine).ports().JoypadPort, 0xFD);
  player.KeyUp(kVkDown);
  EXPECT_TRUE(machine->SaveState() == at30) << "the machine is as it was at frame 30";

  // A damaged state and one of another cartridge: a message, nothing changed.
  std::vector<uint8_t> damaged = at30;
  damaged[damaged.size() - 100] ^= 0xFF;
  folder.Write("saves/mix.state3", damaged);
  auto other = Machine::Create();
  other->Start(std::vector<uint8_t>(0x4000, 0));
  folder.Write("saves/mix.state4", other->SaveState());
  // Five more frames move the machine away from the saved moment. Two F8 presses go from slot 1 to
  // 3, and one more to 4. Both loads must leave the machine equal to `before`.
  for (int i = 0; i < 5; ++i) machine->RunFrame();
  const std::vector<uint8_t> before = machine->SaveState();
  player.KeyDown(kVkF8);
  player.KeyDown(kVkF8);
  player.KeyDown(kVkF7);
  EXPECT_NE(platform.title.find("state 3 not loaded, nothing changed: "), std::string::npos)
      << platform.title;
  player.KeyDown(kVkF8);
  player.KeyDown(kVkF7);
  EXPECT_NE(platform.title.find("state 4 not loaded, nothing changed: it belongs to another"),
            std::string::npos)
      << platform.title;
  EXPECT_TRUE(machine->SaveState() == before);

  // The title returns to the caption once the message has been shown long enough.
  player.FrameEnd(platform.clock + kTitleMessageMs - 1);
  EXPECT_NE(platform.title, kApplicationTitle);
  player.FrameEnd(platform.clock + kTitleMessageMs);
  EXPECT_EQ(platform.title, kApplicationTitle);
}

TEST(PlayerKeys, ScreenshotIsThePictureNamedByCartridgeAndTime) {
  TempFolder folder("sms-shots");
  // Shots go to an smsemu folder under XDG_PICTURES_DIR. The variable is unset again after the
  // presses.
  setenv("XDG_PICTURES_DIR", folder.path().c_str(), 1);
  TitlePlatform platform;
  platform.realFiles = true;
  auto machine = Machine::Create();
  Player player(platform, *machine, KeysOn());
  machine->Start(std::vector<uint8_t>(0x100, 0));
  player.CartridgeStarted("/roms/My Game.sms");
  player.KeyDown(kVkF12);
  player.KeyDown(kVkF12);
  unsetenv("XDG_PICTURES_DIR");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path("smsemu"))) {
    names.push_back(entry.path().filename().string());
  }
  // Each name is the cartridge name, a dash, a time and .png. Two F12 presses must give two
  // distinct names, and the title quotes the path.
  ASSERT_EQ(names.size(), 2u) << "two shots in one second get two names";
  for (const std::string& name : names) {
    EXPECT_TRUE(name.starts_with("My Game-2") && name.ends_with(".png")) << name;
  }
  EXPECT_NE(platform.title.find("screenshot " + folder.Path("smsemu/My Game-")), std::string::npos)
      << platform.title;
}

// F12 takes the picture as the window shows it, 224 rows in the 224-line mode, as
// --screenshot does.
TEST(PlayerKeys, ScreenshotIsAsTallAsThePicture) {
  const std::string tall = std::string(SMS_BINARY_DIR) + "/roms/mode224.sms";
  if (!fs::exists(tall)) GTEST_SKIP() << "test cartridge not built: " << tall;
  TempFolder folder("sms-shots");
  setenv("XDG_PICTURES_DIR", folder.path().c_str(), 1);
  TitlePlatform platform;
  platform.realFiles = true;
  // The hardware profile is used, and twelve frames give the ROM time to switch to 224 lines,
  // which the ASSERT then checks.
  auto machine = Machine::Create({.hardware = true});
  Player player(platform, *machine, KeysOn());
  std::ifstream in(tall, std::ios::binary);
  machine->Start(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  for (int i = 0; i < 12; ++i) machine->RunFrame();
  ASSERT_EQ(machine->PictureHeight(), 224);
  player.KeyDown(kVkF12);
  unsetenv("XDG_PICTURES_DIR");
  // The only file in the folder is the single shot.
  const auto shot = fs::directory_iterator(folder.Path("smsemu"))->path();
  std::ifstream png(shot, std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(png), {});
  ASSERT_GE(bytes.size(), 24u);
  // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
  auto word = [&](size_t at) {
    return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
  };
  EXPECT_EQ(word(16), 256);
  EXPECT_EQ(word(20), 224);
}

// ---- Fast-forward ----

// The real machine behind the loop, noting each frame's picture as it is finished.
struct RecordingMachine {
  // Stands in for the machine that RunWindowLoop drives. Each frame's full pixel buffer is reduced
  // to a CRC. The program is ended after exactly `limit` frames, so paced and fast runs yield the
  // same number of frames.
  Machine& machine;
  Platform& platform;
  uint64_t limit;
  std::vector<uint32_t> frames;

  FrameInfo RunFrame() {
    const FrameInfo info = machine.RunFrame();
    frames.push_back(Crc32(std::span(reinterpret_cast<const uint8_t*>(machine.Pixels()),
                                     size_t{kScreenWidth} * kScreenHeight * 4)));
    if (frames.size() == limit) platform.EndProgram();
    return info;
  }
  const uint32_t* Pixels() const { return machine.Pixels(); }
  int PictureHeight() const { return machine.PictureHeight(); }
  PictureWindow VisibleWindow() const { return machine.VisibleWindow(); }
};

TEST(FastForward, SameFramesAsThePacedRunWithoutWaiting) {
  if (!fs::exists(RomPath("testcard"))) GTEST_SKIP() << "not built: " << RomPath("testcard");
  struct Run {
    std::vector<uint32_t> frames;
    std::vector<uint32_t> sleeps;
    uint64_t presents = 0;
  };
  // The fake frame limit is removed, so the run ends through RecordingMachine. Each clock read
  // advances 2 ms, for 2000 reads. A fixed palette makes the CRCs depend only on the frames. Tab
  // is pressed before the loop starts, so it is held for the whole fast run.
  auto run = [](bool fastForward) {
    FakePlatform platform;
    platform.realFiles = true;
    platform.frameLimit.reset();
    platform.clockSteps.assign(2000, 2);  // every clock read: 2 ms later
    auto machine = Machine::Create();
    PaletteTable palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint32_t>(i * 0x040404);
    machine->SetPalette(palette);
    Player player(platform, *machine, KeysOn());
    WindowLoop loop;
    player.AttachLoop(&loop);
    machine->Start(*player.ReadCartridge(RomPath("testcard")));
    player.CartridgeStarted(RomPath("testcard"));
    if (fastForward) player.KeyDown(kVkTab);
    RecordingMachine recording{*machine, platform, 120, {}};
    RunWindowLoop(recording, platform, loop);
    return Run{recording.frames, platform.sleeps, platform.presents};
  };
  // Fast-forward must give the same CRC list, never sleep, and present fewer pictures than the
  // paced run's 120, but at least one.
  const Run paced = run(false);
  const Run fast = run(true);
  ASSERT_EQ(paced.frames.size(), 120u);
  EXPECT_TRUE(fast.frames == paced.frames) << "the same pictures, frame for frame";
  EXPECT_EQ(paced.presents, 120u);
  EXPECT_FALSE(paced.sleeps.empty());
  EXPECT_TRUE(fast.sleeps.empty()) << "no pacing while Tab is held";
  EXPECT_LT(fast.presents, paced.presents) << "the picture only now and then";
  EXPECT_GT(fast.presents, 0u);
}

// ---- The real program, headless ----

// The host pixel of a colour value in the generated palette (each 2-bit level times 85).
uint32_t PaletteColour(int value) {
  // For example, value 6 gives r = 2*85 = 170, g = 1*85 = 85 and b = 0, so 0xAA5500.
  const uint32_t r = (value & 3) * 85, g = (value >> 2 & 3) * 85, b = (value >> 4 & 3) * 85;
  return r << 16 | g << 8 | b;
}

class PlayerProgramTest : public ::testing::Test {
 protected:
  // Copies the built program and its palette file into the test folder, along with an empty home.
  void SetUp() override {
    for (const char* name : {"smsemu", "sms.pal"}) {
      fs::copy_file(std::string(SMS_BINARY_DIR) + "/" + name, folder_.Path(name));
    }
    fs::create_directory(folder_.Path("home"));
  }
  // Runs the program in the folder with HOME there too; false when it could not run at all.
  int Run(const std::string& args) {
    // The arguments go unquoted to the shell, so they split on spaces. timeout stops the run after
    // 300 s and kills it 5 s later. Removing DISPLAY, WAYLAND_DISPLAY and XDG_DATA_HOME puts saves
    // under HOME/.local/share. A run ended by a signal returns -1.
    const std::string& dir = folder_.path();
    const std::string command =
        "cd '" + dir +
        "' && timeout -k 5 300 env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME='" + dir +
        "/home' ./smsemu --headless " + args + " >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    out = Text("out.txt");
    err = Text("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Reads a file of the test folder as text.
  std::string Text(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadAll(folder_.Path(name));
    return std::string(bytes.begin(), bytes.end());
  }
  // The picture's colour in the middle of the screenshot shot.png.
  uint32_t ShotColour() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, folder_.Path("shot.png").c_str())) return 1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 1;
    const size_t at = 3 * (96 * 256 + 128);
    return uint32_t{rgb[at]} << 16 | uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
  }
  // Copies a built ROM into the folder and returns its relative name, or an empty string when it
  // is not built.
  std::string Rom(const std::string& name) {
    const std::string built = RomPath(name);
    if (!fs::exists(built)) return {};
    fs::copy_file(built, folder_.Path(name + ".sms"), fs::copy_options::overwrite_existing);
    return name + ".sms";
  }

  TempFolder folder_{"sms-player"};
  std::string out, err;
};

TEST_F(PlayerProgramTest, BatterySavesWrittenReadAndDamaged) {
  const std::string game = Rom("player_battery");
  if (game.empty()) GTEST_SKIP() << "not built: " << RomPath("player_battery");
  // Every run takes 10 frames and a screenshot, whose centre colour shows the count the ROM
  // reached.
  const std::string run = "--frames 10 --screenshot shot.png ";
  // Without --battery nothing is kept: every run starts from fresh RAM.
  ASSERT_EQ(Run(run + game), 0) << err;
  ASSERT_EQ(Run(run + game), 0) << err;
  EXPECT_EQ(ShotColour(), PaletteColour(1));
  EXPECT_FALSE(fs::exists(folder_.Path("home/.local")));

  // With it, in the user's data folder: each run counts on from the last.
  const std::string saved = folder_.Path("home/.local/share/smsemu/saves/player_battery.sav");
  // Each run with --battery counts on from the saved file. The colour and the file's byte 0 both
  // equal the run number.
  for (int count = 1; count <= 3; ++count) {
    ASSERT_EQ(Run("--battery " + run + game), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(ShotColour(), PaletteColour(count)) << "run " << count;
    const std::vector<uint8_t> file = ReadAll(saved);
    ASSERT_EQ(file.size(), kCartRamSize + kBatteryTrailerSize);
    EXPECT_EQ(file[0], count);
  }
  // --play keeps them there too; --save-dir and --save-beside-rom elsewhere.
  ASSERT_EQ(Run("--play " + run + game), 0) << err;
  EXPECT_EQ(ShotColour(), PaletteColour(4));
  ASSERT_EQ(Run("--battery --save-dir mine " + run + game), 0) << err;
  EXPECT_EQ(ShotColour(), PaletteColour(1));
  EXPECT_EQ(ReadAll(folder_.Path("mine/player_battery.sav"))[0], 1);
  ASSERT_EQ(Run("--battery --save-beside-rom " + run + game), 0) << err;
  EXPECT_EQ(ReadAll(folder_.Path("player_battery.sav"))[0], 1);

  // A damaged save: one clear line, fresh RAM, the file kept aside, a good save written.
  std::vector<uint8_t> damaged = ReadAll(saved);
  damaged[0] ^= 0x40;
  folder_.Write("home/.local/share/smsemu/saves/player_battery.sav", damaged);
  ASSERT_EQ(Run("--battery " + run + game), 0) << err;
  EXPECT_NE(err.find("message: The battery save \"" + saved +
                     "\" cannot be used: it is damaged (its checksum does not match).\nIt was "
                     "kept as \"" +
                     saved + ".bad\"; the game starts with fresh RAM."),
            std::string::npos)
      << err;
  EXPECT_EQ(ShotColour(), PaletteColour(1));
  EXPECT_EQ(ReadAll(saved + ".bad"), damaged);
  EXPECT_EQ(ReadAll(saved)[0], 1);
}

TEST_F(PlayerProgramTest, ZipArchivesAndTheirBadInputs) {
  const std::string game = Rom("player_battery");
  if (game.empty()) GTEST_SKIP() << "not built: " << RomPath("player_battery");
  // The save takes the archive's name, game.sav, not the entry's name, Game.sms.
  folder_.Write("game.zip", MakeZip({{"notes.txt", Pattern(50, 1)},
                                     {"Game.sms", ReadAll(folder_.Path(game))}}));
  folder_.Write("none.zip", MakeZip({{"notes.txt", Pattern(50, 1)}}));
  folder_.Write("bomb.zip", MakeZip({{"x.sms", std::vector<uint8_t>((4 << 20) + 1, 0)}}));
  folder_.Write("junk.zip", Pattern(3000, 7));
  ASSERT_EQ(Run("--zip --battery --frames 10 --screenshot shot.png game.zip"), 0) << err;
  EXPECT_EQ(ShotColour(), PaletteColour(1));
  EXPECT_TRUE(fs::exists(folder_.Path("home/.local/share/smsemu/saves/game.sav")))
      << "named after the archive";
  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"none.zip", "holds no cartridge image (.sms, .bin or .rom)"},
      {"bomb.zip", "its entry \"x.sms\" unpacks to more than 4194304 bytes"},
      {"junk.zip", "it is not a readable ZIP archive"},
  };
  // Each bad archive exits with 1, writes the cause to stderr and nothing to stdout.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(std::string("--zip --frames 3 ") + c.file), 1) << c.file;
    EXPECT_NE(err.find(std::string("message: Cannot load \"") + c.file + "\": "), std::string::npos)
        << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.file << ": " << err;
    EXPECT_EQ(out, "") << c.file;
  }
  // A missing archive fails before any ZIP reading, with the start error.
  EXPECT_EQ(Run("--zip --frames 3 missing.zip"), 1);
  EXPECT_NE(err.find("cannot start the cartridge 'missing.zip': no such file"), std::string::npos)
      << err;
  // Without --zip an archive is what the console as specified makes of it: raw bytes.
  EXPECT_EQ(Run("--frames 3 none.zip"), 0) << err;
}

TEST_F(PlayerProgramTest, PauseInTheSpecifiedConsoleChangesNothing) {
  const std::string game = Rom("player_nmi");
  if (game.empty()) GTEST_SKIP() << "not built: " << RomPath("player_nmi");
  // Without --hardware the pause hold raises no NMI. The colour stays PaletteColour(0), which is
  // 0.
  ASSERT_EQ(Run("--frames 40 --hold 30-30:pause --screenshot shot.png " + game), 0) << err;
  EXPECT_EQ(ShotColour(), 0u) << "no NMI, so the handler never showed a count";
}

// The pause button's NMI arrives in the frame --hold names: the handler shows the frame count
// it finds, so two runs pressing five frames apart show counts five apart.
TEST_F(PlayerProgramTest, PauseRaisesOneNmiAtItsFrame) {
  // The two runs differ only in the hold range, 20-20 against 25-30.
  const std::string game = Rom("player_nmi");
  if (game.empty()) GTEST_SKIP() << "not built: " << RomPath("player_nmi");
  ASSERT_EQ(Run("--hardware --frames 40 --hold 20-20:pause --screenshot shot.png " + game), 0)
      << err;
  const uint32_t at20 = ShotColour();
  ASSERT_EQ(Run("--hardware --frames 40 --hold 25-30:pause --screenshot shot.png " + game), 0)
      << err;
  const uint32_t at25 = ShotColour();
  int count20 = -1, count25 = -1;
  // Every value 0 to 63 has its own colour, because each two-bit channel maps separately, so the
  // colour gives the count back. A difference of 5 shows the NMI came at the hold's first frame
  // and only once in the six-frame hold.
  for (int value = 0; value < 64; ++value) {
    if (PaletteColour(value) == at20) count20 = value;
    if (PaletteColour(value) == at25) count25 = value;
  }
  ASSERT_GT(count20, 0) << "an NMI came";
  EXPECT_EQ(count25 - count20, 5) << "each at the frame its hold begins";
}

}  // namespace
}  // namespace sms
