// The window's handlers on a real machine: the key table of the joypad byte, starting a
// dropped cartridge, the Machine timer's one run loop with its sound, closing, and the window's
// events while one of the machine's message boxes is open.
#include "app/window/form1.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/common/platform_host.h"
#include "core/console.h"
#include "core/machine.h"
#include "tests/support/temp_folder.h"

namespace sms {
namespace {

namespace fs = std::filesystem;

// Counts presents, ends the program after `frameLimit` of them, and runs `atFrameEnd` where
// the window's messages would be processed and `whileBoxOpen` where a box would wait.
class WindowDouble : public Platform {
 public:
  void MessageBox(const std::string& text, const std::optional<std::string>&, bool) override {
    boxes.push_back(text);
    if (whileBoxOpen) whileBoxOpen();
  }
  bool InputPending() override { return true; }
  void ProcessMessages() override {
    if (atFrameEnd) atFrameEnd();
  }
  void Present(const uint32_t*) override {
    if (++presents >= frameLimit) EndProgram();
  }
  void EnableMachineTimer() override { ++timerEnables; }
  void PushAudio(std::span<const int16_t> samples) override {
    pushes.push_back({samples.size(), presents});
  }

  struct Push {
    size_t samples;
    int presentsBefore;
  };
  std::vector<Push> pushes;
  int frameLimit = 1;
  int presents = 0;
  int timerEnables = 0;
  std::vector<std::string> boxes;
  std::function<void()> atFrameEnd;
  std::function<void()> whileBoxOpen;
};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() : machine_(Machine::Create()), form_(platform_, *machine_) {
    std::string pattern = (fs::temp_directory_path() / "sms-form1-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  ~Form1Test() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // A 16 KB cartridge whose every byte is `fill`, except a JR $ loop at 0 (0x18 0xFE).
  std::string Cartridge(const std::string& name, uint8_t fill) {
    std::string bytes(16384, static_cast<char>(fill));
    bytes[0] = 0x18;
    bytes[1] = static_cast<char>(0xFE);
    bytes[2] = static_cast<char>(fill);
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  uint8_t ShownAt(int address) { return Inside(*machine_).memory().MemoryWindow[address]; }

  WindowDouble platform_;
  std::unique_ptr<Machine> machine_;
  Form1 form_;
  std::string folder_;
};

TEST_F(Form1Test, KeysClearAndSetTheirJoypadBits) {
  struct Step {
    bool down;
    int key;
    uint8_t joypad;  // after the step
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const int kA = 65, kShift = 16, kCtrl = 17, kOther = 0x1FF;
  const Case cases[] = {
      {"up, then up and z, then both released",
       {{true, kVkUp, 254}, {true, kVkZ, 238}, {false, kVkUp, 239}, {false, kVkZ, 255}}},
      {"every key holds its own bit",
       {{true, kVkUp, 0xFE},
        {true, kVkDown, 0xFC},
        {true, kVkLeft, 0xF8},
        {true, kVkRight, 0xF0},
        {true, kVkZ, 0xE0},
        {true, kVkX, 0xC0}}},
      {"left and right together", {{true, kVkLeft, 251}, {true, kVkRight, 243}}},
      {"auto-repeat is harmless", {{true, kVkX, 223}, {true, kVkX, 223}, {false, kVkX, 255}}},
      {"other keys change nothing",
       {{true, kVkUp, 254},
        {true, kA, 254},
        {true, kShift, 254},
        {true, kCtrl, 254},
        {true, kOther, 254},
        {false, kShift, 254},
        {false, kOther, 254},
        {false, 0, 254},
        {true, -1, 254}}},
      {"release without press", {{false, kVkDown, 255}}},
  };
  for (const Case& c : cases) {
    for (int key : {kVkUp, kVkDown, kVkLeft, kVkRight, kVkZ, kVkX}) form_.KeyUp(key);
    ASSERT_EQ(Inside(*machine_).ports().JoypadPort, 255) << c.what;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      s.down ? form_.KeyDown(s.key) : form_.KeyUp(s.key);
      EXPECT_EQ(Inside(*machine_).ports().JoypadPort, s.joypad) << c.what << ", step " << i;
    }
  }
}

TEST_F(Form1Test, DropStartsTheFirstFileOnly) {
  const std::string one = Cartridge("one.sms", 0x11);
  const std::string two = Cartridge("two.sms", 0x22);
  const std::string none = folder_ + "/none.sms";
  struct Case {
    std::vector<std::string> paths;
    bool started;
  };
  const Case cases[] = {
      {{}, false},  // dragged text: no file at all
      {{none}, false},
      {{none, one}, false},
      {{folder_}, false},  // a folder is no cartridge
      {{two, one, none}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.paths));
    platform_.timerEnables = 0;
    form_.OLEDragDrop(c.paths);
    EXPECT_EQ(platform_.timerEnables, c.started ? 1 : 0);
    EXPECT_EQ(ShownAt(2), c.started ? 0x22 : 0x00);
  }
}

TEST_F(Form1Test, TimerRunsOneLoopAndADropDuringItRestartsInIt) {
  const std::string one = Cartridge("one.sms", 0x11);
  const std::string two = Cartridge("two.sms", 0x22);
  ASSERT_TRUE(form_.StartCartridge(one));
  platform_.frameLimit = 3;
  int nestedTicks = 0;
  platform_.atFrameEnd = [&] {
    if (platform_.presents == 0) {
      // A tick arriving while the loop runs (a message box's own loop can deliver one) must
      // come back at once, without a second loop presenting frames.
      form_.MachineTimer();
      ++nestedTicks;
      EXPECT_EQ(platform_.presents, 0);
      EXPECT_EQ(ShownAt(2), 0x11);
      form_.OLEDragDrop({two});
    }
  };
  form_.MachineTimer();
  EXPECT_EQ(nestedTicks, 1);
  EXPECT_EQ(platform_.presents, 3) << "the same loop ran on with the new cartridge";
  EXPECT_EQ(ShownAt(2), 0x22);
  EXPECT_EQ(platform_.timerEnables, 2);
  EXPECT_EQ(machine_->Frames(), 3u);
}

TEST_F(Form1Test, UnloadEndsTheProgramFromInsideTheLoop) {
  ASSERT_TRUE(form_.StartCartridge(Cartridge("one.sms", 0x11)));
  platform_.frameLimit = 1000;
  platform_.atFrameEnd = [&] {
    if (platform_.presents == 1) form_.Unload();
  };
  form_.MachineTimer();
  EXPECT_TRUE(platform_.EndRequested());
  EXPECT_EQ(platform_.presents, 1);
}

// With sound, every frame's sound goes to the audio output as soon as the frame has run,
// before its frame end presents it; without sound nothing is pushed.
TEST_F(Form1Test, WithSoundEachFramesSoundIsPushedAsTheFrameEnds) {
  auto sounding = Machine::Create({.sound = true});
  Form1 form(platform_, *sounding);
  ASSERT_TRUE(form.StartCartridge(Cartridge("one.sms", 0x11)));
  platform_.frameLimit = 3;
  form.MachineTimer();
  ASSERT_EQ(platform_.pushes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(platform_.pushes[i].presentsBefore, i) << "frame " << i + 1;
    // A frame's 71,364 cycles are 956.9 samples at 48 kHz.
    EXPECT_NEAR(double(platform_.pushes[i].samples), 956.9, 1.0) << "frame " << i + 1;
  }

  WindowDouble silent;
  Form1 quiet(silent, *machine_);
  ASSERT_TRUE(quiet.StartCartridge(Cartridge("two.sms", 0x22)));
  silent.frameLimit = 3;
  quiet.MachineTimer();
  EXPECT_EQ(silent.presents, 3);
  EXPECT_TRUE(silent.pushes.empty());
}

// The window's events while a box is open run their handlers nested in the box, inside the
// instruction that reported: a key reaches the joypad before the next instruction reads it, a
// drop restarts the machine under the same loop, and a close ends the program from there (the
// desktop's box throws ProgramEnd, which passes out of the loop).
TEST(Form1, EventsWhileABoxIsOpenRunNestedInIt) {
  TempFolder folder("sms-form1");
  const std::vector<uint8_t> reporting = {
      0xED, 0x77,        // reported: a box
      0xDB, 0xDC,        // in a,(0xDC)
      0x32, 0x00, 0xC0,  // ld (0xC000),a
      0x18, 0xFE,        // jr $
  };
  const std::vector<uint8_t> other = {
      0x3E, 0x42,        // ld a,0x42
      0x32, 0x01, 0xC0,  // ld (0xC001),a
      0x18, 0xFE,        // jr $
  };
  const std::string reportingPath = folder.Write("reporting.sms", reporting);
  const std::string otherPath = folder.Write("other.sms", other);
  enum class Event { kKey, kDrop, kClose };
  struct Case {
    const char* what;
    Event event;
    uint8_t joypadRead;  // what the first cartridge read after its box (0: it never did)
    uint8_t otherRan;    // 0x42 once the dropped cartridge ran
    int presents;
  };
  const Case cases[] = {
      {"key", Event::kKey, 0xFE, 0x00, 2},
      {"drop", Event::kDrop, 0x00, 0x42, 2},
      {"close", Event::kClose, 0x00, 0x00, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowDouble platform;
    PlatformHost host(platform);
    auto machine = Machine::Create();
    machine->SetHost(&host);
    Inside(*machine).ports().JoypadPort = 255;
    Form1 form(platform, *machine);
    platform.frameLimit = 2;
    platform.whileBoxOpen = [&] {
      switch (c.event) {
        case Event::kKey: form.KeyDown(kVkUp); break;
        case Event::kDrop: form.OLEDragDrop({otherPath}); break;
        case Event::kClose: form.Unload(); throw ProgramEnd{};
      }
    };
    ASSERT_TRUE(form.StartCartridge(reportingPath));
    if (c.event == Event::kClose) {
      EXPECT_THROW(form.MachineTimer(), ProgramEnd);
      EXPECT_TRUE(platform.EndRequested());
    } else {
      form.MachineTimer();
    }
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(platform.boxes, std::vector<std::string>{"Unknown opcode 0xED 119"});
    EXPECT_EQ(platform.presents, c.presents);
    EXPECT_EQ(Inside(*machine).memory().SystemRam[0], c.joypadRead);
    EXPECT_EQ(Inside(*machine).memory().SystemRam[1], c.otherRan);
  }
}

}  // namespace
}  // namespace sms
