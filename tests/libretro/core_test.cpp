// The libretro core as a front end sees it: loaded with dlopen from the build folder and
// driven through retro_* alone (tests/libretro/frontend.h). The demo's frames must be the
// headless runner's golden pictures exactly, states must round-trip mid-run, the RetroPad
// must reach the joypad ports, cartridge RAM must come from and go back to the front end's
// buffer, and bad content and bad states must be refused with nothing changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bus/mapper.h"
#include "tests/libretro/frontend.h"
#include "tests/support/golden_png.h"
#include "tests/support/temp_folder.h"

namespace sms::test {
namespace {

const std::string kCore = SMS_LIBRETRO_CORE;
const std::string kDemo = std::string(SMS_BINARY_DIR) + "/demo.sms";

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The cartridge at `path`, or the test skips (the demo needs the build's demo_cartridge
// target, the test cartridges test_roms; both need pasmo).
#define LOAD_CARTRIDGE_OR_SKIP(bytes, path)                                            \
  const std::optional<std::vector<uint8_t>> bytes##_read = ReadBytes(path);            \
  if (!bytes##_read) GTEST_SKIP() << "no cartridge at " << (path) << " (needs pasmo)"; \
  const std::vector<uint8_t>& bytes = *bytes##_read

std::string TestRom(const char* name) {
  return std::string(SMS_BINARY_DIR) + "/roms/" + name + ".sms";
}

// Pixels that differ; on a difference the picture is left in the build folder.
int Differences(const LibretroFrontend& f, const Picture& want, const std::string& name) {
  if (f.width != unsigned(want.width) || f.height != unsigned(want.height)) return -1;
  int differing = 0;
  for (size_t i = 0; i < want.pixels.size(); ++i) differing += f.picture[i] != want.pixels[i];
  if (differing) {
    const std::string out = std::string(SMS_BINARY_DIR) + "/tests/libretro_" + name + ".png";
    SavePng(out, f.picture.data(), int(f.width), int(f.height));
    ADD_FAILURE() << differing << " pixels differ; the picture is in " << out;
  }
  return differing;
}

TEST(LibretroCore, DescribesItselfAndItsTiming) {
  LOAD_CARTRIDGE_OR_SKIP(demo, kDemo);
  LibretroFrontend f(kCore);
  EXPECT_EQ(f.api.api_version(), 1u);
  retro_system_info info{};
  f.api.get_system_info(&info);
  EXPECT_STREQ(info.library_name, "smsemu");
  EXPECT_STREQ(info.valid_extensions, "sms|gg|bin");
  EXPECT_FALSE(info.need_fullpath);
  ASSERT_EQ(f.coreOptions.count("smsemu_profile"), 1u);
  EXPECT_NE(f.coreOptions["smsemu_profile"].find("; specified|hardware"), std::string::npos);
  // Only the libretro API leaves the library; the machine inside is its own.
  EXPECT_EQ(f.Symbol("_ZN3sms7Machine6CreateERKNS_13MachineConfigE"), nullptr);

  // Nothing loaded: no state, no memory.
  EXPECT_EQ(f.api.serialize_size(), 0u);
  EXPECT_EQ(f.Memory(RETRO_MEMORY_SAVE_RAM), nullptr);

  ASSERT_TRUE(f.LoadContent(demo));
  EXPECT_EQ(f.pixelFormat, RETRO_PIXEL_FORMAT_XRGB8888);
  retro_system_av_info av{};
  f.api.get_system_av_info(&av);
  EXPECT_EQ(av.geometry.base_width, 256u);
  EXPECT_EQ(av.geometry.base_height, 192u);
  EXPECT_EQ(av.geometry.max_width, 256u);
  EXPECT_EQ(av.geometry.max_height, 192u);
  // The specified console presents a frame every 19 ms.
  EXPECT_DOUBLE_EQ(av.timing.fps, 1000.0 / 19);
  EXPECT_EQ(av.timing.sample_rate, 48000.0);
  EXPECT_EQ(f.api.get_region(), unsigned(RETRO_REGION_PAL));
  EXPECT_EQ(f.api.get_memory_size(RETRO_MEMORY_SAVE_RAM), 16384u);
  EXPECT_EQ(f.api.get_memory_size(RETRO_MEMORY_SYSTEM_RAM), 8192u);

  // One picture and 48000 * 19 / 1000 = 912 sample pairs per frame.
  for (int frame = 0; frame < 10; ++frame) f.Run();
  EXPECT_TRUE(f.Polled());
  EXPECT_EQ(f.pictures, 10);
  EXPECT_EQ(f.pitch, 1024u);
  EXPECT_EQ(f.audioBatches, std::vector<size_t>(10, 912));

  // A new profile waits for the next load, and the player is told so.
  f.options["smsemu_profile"] = "hardware";
  f.optionsUpdated = true;
  f.Run();
  EXPECT_EQ(f.messages.size(), 1u);
  f.api.get_system_av_info(&av);
  EXPECT_DOUBLE_EQ(av.timing.fps, 1000.0 / 19);

  // The hardware profile's frame is its region's: 262 lines at 3,579,545 Hz by default, 313
  // lines at 3,546,893 Hz in the 50 Hz one.
  struct Region {
    const char* value;
    double fps;
  };
  for (const Region& region : {Region{"ntsc", 59.9227}, Region{"pal", 49.7014}}) {
    f.options["smsemu_region"] = region.value;
    ASSERT_TRUE(f.LoadContent(demo));
    f.api.get_system_av_info(&av);
    EXPECT_NEAR(av.timing.fps, region.fps, 0.0001) << region.value;
    const size_t before = f.audioFrames;
    for (int frame = 0; frame < 100; ++frame) f.Run();
    EXPECT_NEAR(double(f.audioFrames - before), 100 * 48000 / av.timing.fps, 2.0) << region.value;
  }
}

// The headless runner's demo cases (tests/scripts/demo_headless.sh): 100 frames, a button
// held during frames first..last.
TEST(LibretroCore, DemoFramesAreTheHeadlessRunnersGoldenPictures) {
  LOAD_CARTRIDGE_OR_SKIP(demo, kDemo);
  struct Case {
    const char* name;
    unsigned button;
    int first, last;
  };
  const Case cases[] = {
      {"title", RETRO_DEVICE_ID_JOYPAD_RIGHT, 0, -1},
      {"right", RETRO_DEVICE_ID_JOYPAD_RIGHT, 10, 40},
      {"colour", RETRO_DEVICE_ID_JOYPAD_B, 10, 12},  // button 1
      {"shape", RETRO_DEVICE_ID_JOYPAD_A, 10, 12},   // button 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Picture> golden =
        LoadPng(std::string(SMS_SOURCE_DIR) + "/tests/demo_golden/" + c.name + ".png");
    ASSERT_TRUE(golden);
    LibretroFrontend f(kCore);
    ASSERT_TRUE(f.LoadContent(demo));
    for (int frame = 1; frame <= 100; ++frame) {
      f.Hold(0, c.button, frame >= c.first && frame <= c.last);
      f.Run();
    }
    EXPECT_EQ(Differences(f, *golden, c.name), 0);
  }
}

// A *.gg file is a Game Gear's whatever the profile option: its 160 x 144 window at NTSC
// timing, pixel for pixel the golden picture the machine gives (tests/core/cartridges_test).
TEST(LibretroCore, AGameGearFileShowsItsWindow) {
  LOAD_CARTRIDGE_OR_SKIP(window, TestRom("gg_window"));
  const std::optional<Picture> golden =
      LoadPng(std::string(SMS_SOURCE_DIR) + "/tests/vdp_golden/cart_gg_window.png");
  ASSERT_TRUE(golden);
  LibretroFrontend f(kCore);
  f.options["smsemu_region"] = "pal";
  ASSERT_TRUE(f.LoadContent(window, "/roms/window.GG"));
  retro_system_av_info av{};
  f.api.get_system_av_info(&av);
  EXPECT_EQ(av.geometry.base_width, 160u);
  EXPECT_EQ(av.geometry.base_height, 144u);
  EXPECT_NEAR(av.timing.fps, 59.9227, 0.0001);
  EXPECT_EQ(f.api.get_region(), unsigned(RETRO_REGION_NTSC));
  for (int frame = 0; frame < 4; ++frame) f.Run();
  EXPECT_EQ(f.pitch, 1024u);
  EXPECT_EQ(Differences(f, *golden, "gg_window"), 0);

  // RetroPad START is the Game Gear's, read through port 0x00 (the cartridge keeps it at
  // 0xC001): bit 7 low while held, bit 6 the export console's 1.
  const uint8_t* ram = static_cast<const uint8_t*>(f.Memory(RETRO_MEMORY_SYSTEM_RAM));
  ASSERT_NE(ram, nullptr);
  EXPECT_EQ(ram[1], 0xC0);
  f.Hold(0, RETRO_DEVICE_ID_JOYPAD_START, true);
  f.Run();
  EXPECT_EQ(ram[1], 0x40);
  f.Hold(0, RETRO_DEVICE_ID_JOYPAD_START, false);
  f.Run();
  EXPECT_EQ(ram[1], 0xC0);
}

// The colours: built in (the golden pictures above have them), or the system folder's sms.pal
// read by the palette file's rule.
TEST(LibretroCore, ColoursComeFromTheSystemFoldersPaletteFileWhenThereIsOne) {
  LOAD_CARTRIDGE_OR_SKIP(demo, kDemo);
  TempFolder folder("sms-libretro-pal");
  const std::string withFile = folder.Path("with");
  const std::string withFolder = folder.Path("folder");
  const std::string without = folder.Path("without");
  for (const std::string& path : {withFile, withFolder + "/sms.pal", without}) {
    std::filesystem::create_directories(path);
  }
  // Every colour the same grey: three bytes of 0x40 each.
  std::ofstream(withFile + "/sms.pal", std::ios::binary) << std::string(192, '\x40');

  // The demo's picture is up from frame 7.
  auto pictureWith = [&](const std::string& system, bool warned) {
    LibretroFrontend f(kCore);
    f.systemFolder = system;
    EXPECT_TRUE(f.LoadContent(demo));
    for (int frame = 0; frame < 20; ++frame) f.Run();
    EXPECT_EQ(f.Logged("WARN", "sms.pal"), warned) << system;
    return f.picture;
  };
  const std::vector<uint32_t> builtIn = pictureWith("", false);
  EXPECT_EQ(pictureWith(without, false), builtIn);
  EXPECT_EQ(pictureWith(withFolder, true), builtIn);  // not a file: said, and built in
  EXPECT_EQ(pictureWith(withFile, false), std::vector<uint32_t>(256 * 192, 0x404040));
}

TEST(LibretroCore, StatesRoundTripMidRunIntoTheSameAndIntoAFreshCore) {
  LOAD_CARTRIDGE_OR_SKIP(demo, kDemo);
  // Right held during frames 10-40 moves the player, so the frames after the state differ
  // from each other.
  auto runFrames = [](LibretroFrontend& f, int first, int last) {
    std::vector<std::vector<uint32_t>> pictures;
    for (int frame = first; frame <= last; ++frame) {
      f.Hold(0, RETRO_DEVICE_ID_JOYPAD_RIGHT, frame >= 10 && frame <= 40);
      f.Run();
      pictures.push_back(f.picture);
    }
    return pictures;
  };
  std::vector<uint8_t> state;
  std::vector<std::vector<uint32_t>> after;
  {
    LibretroFrontend f(kCore);
    ASSERT_TRUE(f.LoadContent(demo));
    runFrames(f, 1, 25);
    const size_t size = f.api.serialize_size();
    state = f.Serialize();
    ASSERT_EQ(state.size(), size);
    ASSERT_GT(size, 0u);
    after = runFrames(f, 26, 60);
    EXPECT_NE(after.front(), after.back());
    EXPECT_EQ(f.api.serialize_size(), size);  // fixed, so rewind and run-ahead can rely on it

    ASSERT_TRUE(f.Unserialize(state));
    EXPECT_EQ(runFrames(f, 26, 60), after);
  }
  // A save state file taken to a new session of the same cartridge.
  LibretroFrontend f(kCore);
  ASSERT_TRUE(f.LoadContent(demo));
  f.Run();
  ASSERT_TRUE(f.Unserialize(state));
  EXPECT_EQ(runFrames(f, 26, 60), after);
}

TEST(LibretroCore, RefusedStatesChangeNothing) {
  LOAD_CARTRIDGE_OR_SKIP(demo, kDemo);
  auto stateOf = [](const std::vector<uint8_t>& content, const char* profile) {
    LibretroFrontend f(kCore);
    f.options["smsemu_profile"] = profile;
    EXPECT_TRUE(f.LoadContent(content));
    for (int frame = 0; frame < 20; ++frame) f.Run();
    return f.Serialize();
  };
  std::vector<uint8_t> otherCartridge = demo;
  otherCartridge.back() ^= 0xFF;
  const std::vector<uint8_t> fromOtherCartridge = stateOf(otherCartridge, "specified");
  const std::vector<uint8_t> fromHardware = stateOf(demo, "hardware");

  LibretroFrontend f(kCore);
  EXPECT_FALSE(f.Unserialize(fromOtherCartridge));  // nothing loaded
  ASSERT_TRUE(f.LoadContent(demo));
  for (int frame = 0; frame < 30; ++frame) f.Run();
  const std::vector<uint8_t> good = f.Serialize();
  ASSERT_FALSE(good.empty());

  auto changed = [&](size_t at) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0x01;
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"one byte short", {good.begin(), good.end() - 1}},
      {"one byte long",
       [&] {
         auto longer = good;
         longer.push_back(0);
         return longer;
       }()},
      {"damaged magic", changed(0)},
      {"damaged body", changed(good.size() / 2)},
      {"another cartridge", fromOtherCartridge},
      {"another profile", fromHardware},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.log.clear();
    EXPECT_FALSE(f.Unserialize(c.bytes));
    EXPECT_TRUE(f.Logged("ERROR", "cannot load the state"));
    EXPECT_EQ(f.Serialize(), good);
  }
}

// The hardware profile's reset is a power cycle; the cartridge RAM comes back from the save
// file, as a battery keeps it. The file holds both of the real mapper's banks.
TEST(LibretroCore, HardwareResetKeepsTheCartridgeRam) {
  LOAD_CARTRIDGE_OR_SKIP(battery, TestRom("battery"));
  LibretroFrontend f(kCore);
  f.options["smsemu_profile"] = "hardware";
  ASSERT_TRUE(f.LoadContent(battery));
  ASSERT_EQ(f.api.get_memory_size(RETRO_MEMORY_SAVE_RAM), 0x8000u);
  uint8_t* saveRam = f.Memory(RETRO_MEMORY_SAVE_RAM);
  saveRam[0] = 41;
  saveRam[0x7FFF] = 7;
  for (int frame = 0; frame < 5; ++frame) f.Run();
  EXPECT_EQ(saveRam[0], 42);
  f.api.reset();
  f.Run();
  EXPECT_EQ(saveRam[0], 43);
  EXPECT_EQ(saveRam[0x7FFF], 7);
}

TEST(LibretroCore, RetroPadReachesTheJoypadPorts) {
  LOAD_CARTRIDGE_OR_SKIP(pads, TestRom("pad_echo"));
  LibretroFrontend f(kCore);
  ASSERT_TRUE(f.LoadContent(pads));
  const uint8_t* ram = f.Memory(RETRO_MEMORY_SYSTEM_RAM);
  ASSERT_NE(ram, nullptr);
  // Port 0xDC: the first pad, active low in bits 0-5. The second pad (0xDD) reads 255 in the
  // specified console, whose ports do not carry it.
  const struct {
    unsigned port, id;
    uint8_t dc;
  } cases[] = {
      {0, RETRO_DEVICE_ID_JOYPAD_UP, 0xFE},     {0, RETRO_DEVICE_ID_JOYPAD_DOWN, 0xFD},
      {0, RETRO_DEVICE_ID_JOYPAD_LEFT, 0xFB},   {0, RETRO_DEVICE_ID_JOYPAD_RIGHT, 0xF7},
      {0, RETRO_DEVICE_ID_JOYPAD_B, 0xEF},      {0, RETRO_DEVICE_ID_JOYPAD_A, 0xDF},
      {0, RETRO_DEVICE_ID_JOYPAD_Y, 0xFF},      {0, RETRO_DEVICE_ID_JOYPAD_X, 0xFF},
      {0, RETRO_DEVICE_ID_JOYPAD_SELECT, 0xFF}, {0, RETRO_DEVICE_ID_JOYPAD_START, 0xFF},
      {1, RETRO_DEVICE_ID_JOYPAD_UP, 0xFF},     {1, RETRO_DEVICE_ID_JOYPAD_A, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "port " << c.port << " button " << c.id);
    f.ReleaseAll();
    f.Hold(c.port, c.id, true);
    f.Run();
    EXPECT_EQ(ram[0], c.dc);
    EXPECT_EQ(ram[1], 0xFF);
    f.ReleaseAll();
    f.Run();
    EXPECT_EQ(ram[0], 0xFF);
  }
  // Everything at once, opposite directions included.
  for (unsigned id = 0; id < 16; ++id) f.Hold(0, id, true);
  f.Run();
  EXPECT_EQ(ram[0], 0xC0);
}

TEST(LibretroCore, CartridgeRamIsTheFrontEndsSaveFile) {
  LOAD_CARTRIDGE_OR_SKIP(battery, TestRom("battery"));
  std::vector<uint8_t> stateAt42;
  {
    LibretroFrontend f(kCore);
    ASSERT_TRUE(f.LoadContent(battery));
    uint8_t* saveRam = f.Memory(RETRO_MEMORY_SAVE_RAM);
    ASSERT_NE(saveRam, nullptr);
    // What the front end does with a .srm after the load: it reaches the program.
    saveRam[0] = 41;
    saveRam[16383] = 7;
    for (int frame = 0; frame < 5; ++frame) f.Run();
    EXPECT_EQ(f.Memory(RETRO_MEMORY_SAVE_RAM), saveRam);
    EXPECT_EQ(saveRam[0], 42);
    EXPECT_EQ(saveRam[16383], 7);
    stateAt42 = f.Serialize();

    // Reset is a new start of the same cartridge: the RAM stays, the program adds 1 again.
    f.api.reset();
    f.Run();
    EXPECT_EQ(saveRam[0], 43);
    ASSERT_TRUE(f.Unserialize(stateAt42));
    EXPECT_EQ(saveRam[0], 42);
  }
  // A state loaded before the first frame wins over the save file.
  LibretroFrontend f(kCore);
  ASSERT_TRUE(f.LoadContent(battery));
  uint8_t* saveRam = f.Memory(RETRO_MEMORY_SAVE_RAM);
  saveRam[0] = 100;
  ASSERT_TRUE(f.Unserialize(stateAt42));
  EXPECT_EQ(saveRam[0], 42);
  f.Run();
  EXPECT_EQ(saveRam[0], 42);
  // Without a save file the RAM starts empty.
  ASSERT_TRUE(f.LoadContent(battery));
  f.Run();
  EXPECT_EQ(f.Memory(RETRO_MEMORY_SAVE_RAM)[0], 1);
}

TEST(LibretroCore, BadContentIsRefusedWithAReason) {
  LOAD_CARTRIDGE_OR_SKIP(demo, kDemo);
  TempFolder folder("sms-libretro-content");
  const std::string fifo = folder.Path("pipe.sms");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string demoCopy = folder.Write("demo.sms", demo);
  const std::vector<uint8_t> tooLarge(kMaxCartridgeBytes + 1, 0);
  const std::vector<uint8_t> largest(kMaxCartridgeBytes, 0);
  const uint8_t none = 0;

  const struct {
    const char* name;
    std::optional<retro_game_info> game;  // nullopt: no game at all
    bool loads;
    const char* reason;
  } cases[] = {
      {"no content", std::nullopt, false, "no content"},
      {"empty data", retro_game_info{"empty.sms", &none, 0, nullptr}, false, "empty"},
      {"over 4 MiB", retro_game_info{"big.sms", tooLarge.data(), tooLarge.size(), nullptr}, false,
       "larger than 4194304"},
      {"path to nothing", retro_game_info{"/nonexistent/x.sms", nullptr, 0, nullptr}, false,
       "No such file"},
      {"path to a folder", retro_game_info{folder.path().c_str(), nullptr, 0, nullptr}, false,
       "folder"},
      {"path to a FIFO", retro_game_info{fifo.c_str(), nullptr, 0, nullptr}, false,
       "not an ordinary file"},
      {"4 MiB exactly", retro_game_info{"big.sms", largest.data(), largest.size(), nullptr}, true,
       ""},
      {"path to the demo", retro_game_info{demoCopy.c_str(), nullptr, 0, nullptr}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LibretroFrontend f(kCore);
    EXPECT_EQ(f.Load(c.game ? &*c.game : nullptr), c.loads);
    if (!c.loads) {
      EXPECT_TRUE(f.Logged("ERROR", c.reason));
      // Nothing runs and nothing is offered after a refusal.
      f.Run();
      EXPECT_EQ(f.pictures, 0);
      EXPECT_EQ(f.api.serialize_size(), 0u);
      EXPECT_EQ(f.Memory(RETRO_MEMORY_SYSTEM_RAM), nullptr);
    }
  }
  // A front end that cannot show XRGB8888 pictures.
  LibretroFrontend f(kCore);
  f.takesXrgb8888 = false;
  EXPECT_FALSE(f.LoadContent(demo));
  EXPECT_TRUE(f.Logged("ERROR", "XRGB8888"));
}

// The FM option: off (the default), on, or auto (the Japanese region's console has the unit).
// The detection cartridge plays its note only when it finds the unit.
TEST(LibretroCore, FmOptionGivesTheUnit) {
  LOAD_CARTRIDGE_OR_SKIP(fmDetect, TestRom("fm_detect"));
  struct Case {
    const char* profile;
    const char* region;
    const char* fm;
    bool heard;
  };
  const Case cases[] = {
      {"hardware", "ntsc", nullptr, false}, {"hardware", "ntsc", "off", false},
      {"hardware", "ntsc", "on", true},     {"hardware", "pal", "on", true},
      {"hardware", "ntsc", "auto", false},  {"hardware", "japan", "auto", true},
      {"hardware", "japan", "off", false},  {"specified", "ntsc", "on", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.region + " " + (c.fm ? c.fm : "(unset)"));
    LibretroFrontend f(kCore);
    f.options["smsemu_profile"] = c.profile;
    f.options["smsemu_region"] = c.region;
    if (c.fm) f.options["smsemu_fm"] = c.fm;
    ASSERT_TRUE(f.LoadContent(fmDetect));
    for (int frame = 0; frame < 20; ++frame) f.Run();
    EXPECT_EQ(f.audioPeak > 1000, c.heard) << f.audioPeak;
  }
}

}  // namespace
}  // namespace sms::test
