/*
 * Tests for ParseCommandLine, SoundOn, MachineConfigFor and Usage. ParseCommandLine turns an
 * argument list into a result that holds an error string and an options struct, and an empty error
 * means the arguments were accepted. MachineConfigFor then maps those options to the machine's
 * system, hardware profile, region, mapper and FM setting. The cases cover accepted arguments,
 * that mapping, the parsing of --hold, refused arguments with the words their errors must contain,
 * and the text of the usage message.
 */
#include "app/common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine.h"

namespace sms {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, UnderstoodArguments) {
  {
    // An empty argument list is accepted and leaves headless mode, the ROM path and the debug trap
    // all unset.
    auto r = ParseCommandLine({});
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.romPath);
    EXPECT_FALSE(r.options.debugTrap);
  }
  {
    // Both value forms are accepted: "--frames 120" takes the next argument, and
    // "--screenshot=out.png" splits at the equals sign. The one argument that is not an option
    // becomes the ROM path.
    auto r = ParseCommandLine(
        {"--headless", "--frames", "120", "--screenshot=out.png", "--debug-trap", "game.sms"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 120u);
    EXPECT_EQ(r.options.screenshot, "out.png");
    EXPECT_TRUE(r.options.debugTrap);
    EXPECT_EQ(r.options.romPath, "game.sms");
  }
  {
    // Options may follow the ROM; after "--" a name that starts with a dash is a ROM.
    auto r = ParseCommandLine({"game.sms", "--headless", "--frames=5"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frames, 5u);
    // After "--" an argument is taken as the ROM even when it begins with a dash, so it is not
    // refused as an unknown option.
    EXPECT_EQ(ParseCommandLine({"--", "--odd.sms"}).options.romPath, "--odd.sms");
  }
  {
    // --wav records the generator's sound, so it turns the generator on too.
    auto r = ParseCommandLine({"--headless", "--wav", "run.wav", "g.sms"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.wav, "run.wav");
    // options.sound stays false. SoundOn is true when either --sound or --wav was given, as the
    // next three checks show.
    EXPECT_FALSE(r.options.sound);
    EXPECT_TRUE(SoundOn(r.options));
    EXPECT_TRUE(SoundOn(ParseCommandLine({"--sound", "g.sms"}).options));
    EXPECT_FALSE(SoundOn(ParseCommandLine({"g.sms"}).options));
  }
  {
    // --help parses without error alongside other options, so the caller decides what to do with
    // the help flag.
    auto r = ParseCommandLine({"--headless", "--help"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.help);
  }
}

// The machine each set of profile options builds.
TEST(CommandLine, TheHardwareProfileItsRegionAndMapper) {
  // Designated initializers leave every field they do not name at its default. So {} expects the
  // default machine, and {.hardware = true} changes only that one field.
  struct Case {
    Args args;
    MachineConfig config;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--hardware"}, {.hardware = true}},
      {{"--hardware", "--region", "pal"}, {.hardware = true, .region = Region::kPal}},
      {{"--region=japan", "--hardware"}, {.hardware = true, .region = Region::kJapan}},
      {{"--hardware", "--region", "ntsc", "--mapper", "codemasters"},
       {.hardware = true, .mapper = MapperChoice::kCodemasters}},
      {{"--hardware", "--mapper=sega"}, {.hardware = true, .mapper = MapperChoice::kSega}},
      // The FM unit: asked for in any region, and the Japanese console's own in --play.
      {{"--hardware", "--fm"}, {.hardware = true, .fm = true}},
      {{"--fm", "--hardware", "--region", "pal"},
       {.hardware = true, .region = Region::kPal, .fm = true}},
      {{"--play", "--headless", "--region", "japan"},
       {.hardware = true, .region = Region::kJapan, .sound = true, .fm = true}},
      {{"--play", "--headless"}, {.hardware = true, .sound = true}},
      {{"--hardware", "--region", "japan"}, {.hardware = true, .region = Region::kJapan}},
      // The console follows the file's extension unless --system names it; a Game Gear is
      // always the hardware profile, and takes a region and mapper without --hardware.
      {{"game.sms"}, {}},
      {{"game.gg"}, {.hardware = true, .system = System::kGameGear}},
      {{"GAME.GG"}, {.hardware = true, .system = System::kGameGear}},
      {{"game.ggx"}, {}},
      {{"gg"}, {}},
      {{"--system", "gg"}, {.hardware = true, .system = System::kGameGear}},
      {{"--system=sms", "game.gg"}, {}},
      {{"--system=gg", "game.sms"}, {.hardware = true, .system = System::kGameGear}},
      {{"--region", "japan", "game.gg"},
       {.hardware = true, .system = System::kGameGear, .region = Region::kJapan}},
      {{"--system", "gg", "--mapper", "codemasters"},
       {.hardware = true, .system = System::kGameGear, .mapper = MapperChoice::kCodemasters}},
  };
  // Each case compares only system, hardware, region, mapper and fm. The .sound values written in
  // the table are not checked here.
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    // ASSERT stops at the first set of arguments that fails to parse. PrintToString labels every
    // failure with the argument list that caused it.
    ASSERT_EQ(r.error, "") << testing::PrintToString(c.args);
    const MachineConfig config = MachineConfigFor(r.options);
    EXPECT_EQ(config.system, c.config.system) << testing::PrintToString(c.args);
    EXPECT_EQ(config.hardware, c.config.hardware) << testing::PrintToString(c.args);
    EXPECT_EQ(config.region, c.config.region) << testing::PrintToString(c.args);
    EXPECT_EQ(config.mapper, c.config.mapper) << testing::PrintToString(c.args);
    EXPECT_EQ(config.fm, c.config.fm) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, HoldsNameFramesAndKeys) {
  // A hold may be written as "--hold VALUE" or "--hold=VALUE". The holds are kept in the order
  // they were given.
  auto r = ParseCommandLine({"--headless", "--hold", "10-20:up,z", "--hold=1-1:Left,right,down,x",
                             "--hold=2-3:start", "g.sms"});
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.options.holds.size(), 3u);
  // "start" maps to the Return key code.
  EXPECT_EQ(r.options.holds[2].keyCodes, (std::vector<int>{kVkReturn}));  // a Game Gear's START
  EXPECT_EQ(r.options.holds[0].firstFrame, 10u);
  // "10-20" splits at the dash: firstFrame is 10 and lastFrame is 20, so the range includes both
  // ends.
  EXPECT_EQ(r.options.holds[0].lastFrame, 20u);
  EXPECT_EQ(r.options.holds[0].keyCodes, (std::vector<int>{kVkUp, kVkZ}));
  EXPECT_EQ(r.options.holds[1].firstFrame, 1u);
  // "1-1" is a one-frame hold. Key names are matched without regard to case, so "Left" gives
  // kVkLeft, and the key codes keep the order they were listed in.
  EXPECT_EQ(r.options.holds[1].keyCodes, (std::vector<int>{kVkLeft, kVkRight, kVkDown, kVkX}));
}

TEST(CommandLine, RefusedArguments) {
  struct Case {
    Args args;
    const char* errorMentions;
  };
  // Each case needs only a substring of the error. Frame counts of 0, negative numbers, trailing
  // text and values too large to hold are all refused. Region values are case-sensitive, so "PAL"
  // is refused. --system=sms overrides the .gg extension, which leaves --region without
  // --hardware.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-h"}, "unknown option '-h'"},
      {{"a.sms", "b.sms"}, "only one ROM"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      {{"--headless", "--frames", "0"}, "--frames wants"},
      {{"--headless", "--frames", "-3"}, "--frames wants"},
      {{"--headless", "--frames", "12x"}, "--frames wants"},
      {{"--headless", "--frames", "99999999999999999999999"}, "--frames wants"},
      {{"--frames", "10"}, "--frames works only with --headless"},
      {{"--screenshot", "a.png"}, "--screenshot works only with --headless"},
      {{"--hold", "1-2:up"}, "--hold works only with --headless"},
      {{"--wav", "a.wav"}, "--wav works only with --headless"},
      {{"--headless", "--wav="}, "--wav needs a file name"},
      {{"--headless", "--wav"}, "--wav needs a value"},
      {{"--sound=1"}, "--sound takes no value"},
      {{"--headless", "--screenshot="}, "--screenshot needs a file name"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--headless", "--hold", "5-2:up"}, "may not come after"},
      {{"--headless", "--hold", "0-2:up"}, "count from 1"},
      {{"--headless", "--hold", "1-2:jump"}, "got 'jump'"},
      {{"--headless", "--hold", "1-2:up,,z"}, "got ''"},
      {{"--headless", "--hold", "1-2:"}, "got ''"},
      {{"--headless", "--hold", "12:up"}, "FIRST-LAST:KEYS"},
      {{"--headless", "--hold", "1-2"}, "FIRST-LAST:KEYS"},
      {{"--headless", "--hold", "a-2:up"}, "FIRST-LAST:KEYS"},
      {{"--region", "pal"}, "--region works only with --hardware"},
      {{"--mapper", "sega"}, "--mapper works only with --hardware"},
      {{"--hardware", "--region", "secam"}, "--region wants ntsc, pal or japan; got 'secam'"},
      {{"--hardware", "--region", "PAL"}, "got 'PAL'"},
      {{"--hardware", "--region"}, "--region needs a value"},
      {{"--hardware", "--mapper", "korean"}, "--mapper wants sega or codemasters"},
      {{"--hardware=1"}, "--hardware takes no value"},
      {{"--fm"}, "--fm works only with --hardware"},
      {{"--hardware", "--fm=on"}, "--fm takes no value"},
      {{"--system", "sg1000"}, "--system wants sms or gg; got 'sg1000'"},
      {{"--system"}, "--system needs a value"},
      {{"--system=sms", "--region", "pal", "game.gg"}, "--region works only with --hardware"},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    // The substring search lets the rest of the error wording vary. Every case has at least one
    // argument, so c.args[0] can be printed safely.
    EXPECT_NE(r.error.find(c.errorMentions), std::string::npos)
        << "args[0]=" << c.args[0] << " error: " << r.error;
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = Usage();
  // Each option must appear in the usage text together with its placeholder, such as "N" or
  // "FILE.png", and the text must also contain the "usage: smsemu" header.
  for (const char* option : {"--headless", "--frames N", "--screenshot FILE.png", "--hold A-B:KEYS",
                             "--debug-trap", "--sound", "--wav FILE", "--help", "usage: smsemu",
                             "--hardware", "--region R", "--mapper M", "--fm", "--system S"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace sms
