// The SDL platform on SDL's display-less "dummy" video driver: key codes, the events the window
// hands on (keys, one drop with all its files, the close box), the pending-input test, the
// Machine timer, message boxes that fall back to stderr without a display, and the box's own
// event loop: what it keeps for itself, what it hands on, and how it ends. The real window and
// box on an X server are checked by the `window` test.
#if SMS_WITH_SDL

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/player/player.h"
#include "app/window/form1.h"
#include "core/console.h"
#include "core/machine.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/temp_folder.h"

namespace sms {
namespace {

namespace fs = std::filesystem;

// Letters and digits map to the codes of their upper-case ASCII characters (z to 90, a to 65, 0 to
// 48). Both Enter keys map to 13, both Alt keys to 18, and F1 to F12 to the run 112 to 123.
TEST(SdlKeys, MapToVirtualKeyCodes) {
  struct Case {
    int32_t sdl;
    int vk;
  };
  const Case cases[] = {
      {SDLK_LEFT, 37},     {SDLK_UP, 38},   {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},  {SDLK_z, 90},
      {SDLK_x, 88},        {SDLK_a, 65},    {SDLK_0, 48},     {SDLK_TAB, 9},    {SDLK_RETURN, 13},
      {SDLK_KP_ENTER, 13}, {SDLK_LALT, 18}, {SDLK_RALT, 18},  {SDLK_PAUSE, 19}, {SDLK_F1, 112},
      {SDLK_F5, 116},      {SDLK_F12, 123},
  };
  // SDL_GetKeyName labels a failing case with the key's name rather than its number.
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
  // Keys of no joypad meaning get codes that cannot be mistaken for one; punctuation must not
  // fall on 37-40 by its character ('%', '&', '(' and ')').
  for (int32_t sdl : {SDLK_PERCENT, SDLK_AMPERSAND, SDLK_LEFTPAREN, SDLK_RIGHTPAREN, SDLK_SPACE,
                      SDLK_LSHIFT, SDLK_LCTRL, SDLK_F13, SDLK_KP_8, SDLK_PAGEUP}) {
    // 256 and up lies above every code in the table, so none of these keys can be read as a
    // direction or button.
    EXPECT_GE(VirtualKeyFromSdl(sdl), 256) << SDL_GetKeyName(sdl);
  }
}

// Stands in for the window: each handler call appends one line to log, so a test checks both which
// calls came and their order. Unload, and the third MachineTimer tick, call EndProgram on the
// platform, which the tests rely on to stop dispatch.
class Recorder : public WindowEvents {
 public:
  void KeyDown(int key) override { log.push_back("down " + std::to_string(key)); }
  void KeyUp(int key) override { log.push_back("up " + std::to_string(key)); }
  void OLEDragDrop(const std::vector<std::string>& paths) override {
    std::string line = "drop";
    for (const auto& p : paths) line += " " + p;
    log.push_back(line);
  }
  void Unload() override {
    log.push_back("unload");
    if (platform) platform->EndProgram();
  }
  void GamepadChanged(int pad, uint8_t held) override {
    log.push_back("pad " + std::to_string(pad) + " " + std::to_string(held));
  }
  void MachineTimer() override {
    ticks.push_back(SDL_GetTicks());
    if (ticks.size() == 3 && platform) platform->EndProgram();
  }
  Platform* platform = nullptr;
  std::vector<std::string> log;
  std::vector<uint32_t> ticks;
};

class SdlPlatformTest : public ::testing::Test {
 protected:
  // The dummy video driver has to be chosen before MakeSdlPlatform starts SDL, so the window opens
  // with no display at all.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_ = MakeSdlPlatform();
    window_.platform = platform_.get();
    platform_->SetHandlers(&window_);
    ASSERT_TRUE(platform_->ShowWindow());
    platform_->ProcessMessages();  // whatever the window's creation queued
    // Clearing the log after that first round leaves only the events each test pushes itself.
    window_.log.clear();
  }
  // Builds a zeroed event carrying only a type and, for key events, a key code; SDL_PushEvent
  // returns 1 once the event is queued.
  static void Push(Uint32 type, SDL_Keycode key = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // SDL drop events carry a heap string that the receiver releases with SDL_free, so each file
  // name is copied with SDL_strdup; begin and complete events carry null.
  static void PushDrop(Uint32 type, const char* file) {
    SDL_Event event{};
    event.type = type;
    event.drop.file = file ? SDL_strdup(file) : nullptr;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  std::unique_ptr<Platform> platform_;
  Recorder window_;
};

TEST_F(SdlPlatformTest, EventsReachTheHandlers) {
  // InputPending only looks at the queue: it turns true once a key is pushed and false again after
  // ProcessMessages has drained it.
  EXPECT_FALSE(platform_->InputPending());
  Push(SDL_KEYDOWN, SDLK_UP);
  EXPECT_TRUE(platform_->InputPending());
  Push(SDL_KEYDOWN, SDLK_z);
  Push(SDL_KEYUP, SDLK_UP);
  Push(SDL_KEYDOWN, SDLK_q);  // a key of no joypad meaning
  PushDrop(SDL_DROPBEGIN, nullptr);
  PushDrop(SDL_DROPFILE, "/a.sms");
  PushDrop(SDL_DROPTEXT, "some text");
  PushDrop(SDL_DROPFILE, "/b.sms");
  PushDrop(SDL_DROPFILE, "/c.sms");
  PushDrop(SDL_DROPCOMPLETE, nullptr);
  PushDrop(SDL_DROPBEGIN, nullptr);  // dragged text only: a drop without files
  PushDrop(SDL_DROPTEXT, "text");
  PushDrop(SDL_DROPCOMPLETE, nullptr);
  PushDrop(SDL_DROPFILE, "/lone.sms");  // a back end without begin and complete
  platform_->ProcessMessages();
  EXPECT_FALSE(platform_->InputPending());
  // q still yields 81, as any letter does. The three files between one begin and complete arrive
  // as a single drop with the text skipped. A begin and complete with only text still give an
  // empty drop, and a file with no begin arrives alone.
  const std::vector<std::string> expected = {
      "down 38", "down 90",       "up 38", "down 81", "drop /a.sms /b.sms /c.sms",
      "drop",    "drop /lone.sms"};
  EXPECT_EQ(window_.log, expected);
}

TEST_F(SdlPlatformTest, PendingOnlyForInputOfInterest) {
  struct Case {
    Uint32 type;
    bool pending;
  };
  // Key releases, mouse buttons, drops and the close request count as input; a user event does
  // not.
  const Case cases[] = {{SDL_KEYUP, true},         {SDL_MOUSEBUTTONDOWN, true},
                        {SDL_MOUSEBUTTONUP, true}, {SDL_DROPBEGIN, true},
                        {SDL_QUIT, true},          {SDL_USEREVENT, false}};
  for (const Case& c : cases) {
    Push(c.type);
    EXPECT_EQ(platform_->InputPending(), c.pending) << "event type " << c.type;
    // Flushing between cases leaves exactly one pushed event in the queue for each check.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

TEST_F(SdlPlatformTest, CloseEndsTheProgramAndStopsDispatch) {
  // The key queued after the quit is never handed on, so the log holds only the unload, and
  // Recorder's Unload ends the program so EndRequested turns true.
  Push(SDL_QUIT);
  Push(SDL_KEYDOWN, SDLK_UP);
  platform_->ProcessMessages();
  EXPECT_TRUE(platform_->EndRequested());
  EXPECT_EQ(window_.log, std::vector<std::string>{"unload"});
  // Once the program is ending no box opens: the caller unwinds instead.
  EXPECT_THROW(platform_->MessageBox("Unknown opcode 0xED 119", std::nullopt, false), ProgramEnd);
}

TEST_F(SdlPlatformTest, IdleLoopDispatchesEventsAndTicksTheTimer) {
  const std::vector<uint32_t> black(256 * 193, 0);
  platform_->Present(black.data());
  Push(SDL_KEYDOWN, SDLK_x);
  const uint32_t start = SDL_GetTicks();
  // Recorder ends the program on the third tick, which is what lets RunEventLoop return 0 here.
  platform_->EnableMachineTimer();
  EXPECT_EQ(platform_->RunEventLoop(), 0);
  // The key pushed before the loop started is dispatched by the loop itself.
  EXPECT_EQ(window_.log, std::vector<std::string>{"down 88"});
  ASSERT_EQ(window_.ticks.size(), 3u);
  // Ticks come no sooner than every 30 ms (a busy machine may make them later, never earlier).
  EXPECT_GE(window_.ticks[0] - start, 30u);
  // The first and third ticks are two intervals apart, so at least 60 ms.
  EXPECT_GE(window_.ticks[2] - window_.ticks[0], 60u);
}

// With neither display variable set, each box becomes one line: "message: ", then the title and ":
// " when there is one, then the text. The error icon flag leaves no trace in the line.
TEST_F(SdlPlatformTest, MessageBoxWithoutDisplayGoesToStderr) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  platform_->MessageBox("Master System Color Palette File 'sms.pal' not found!", "Error", true);
  platform_->MessageBox("1234", std::nullopt, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "message: Error: Master System Color Palette File 'sms.pal' not found!\n"
            "message: 1234\n");
}

// A controller made by SDL's virtual joystick driver: every standard button and axis, in the
// order of SDL's game-controller names.
class VirtualPad {
 public:
  // The virtual joystick is typed as a game controller with as many axes and buttons as SDL's
  // controller enums, so those enum values serve directly as indices in Button and Axis.
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    // A negative index means attaching failed; joystick_ then stays null and ok() reports false.
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { Unplug(); }
  bool ok() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Axis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  }
  // Closes before detaching. The null check makes a second call do nothing, such as the
  // destructor's call after an explicit unplug.
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlPlatformTest, GameControllersArriveAsJoypadBitsWithHotPlug) {
  ASSERT_EQ(platform_->EnableGamepads(""), "") << SDL_GetError();
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  platform_->ProcessMessages();  // the pad plugged in: reported with nothing held
  // Both presses are processed in one round, so the first expected report is their combined byte
  // 17 rather than one report for each button.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  platform_->ProcessMessages();
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  platform_->ProcessMessages();
  pad.Button(SDL_CONTROLLER_BUTTON_B, false);
  pad.Button(SDL_CONTROLLER_BUTTON_START, false);
  // -30000 is past the press threshold, so the stick reads as Left (4).
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);  // the stick as a direction
  platform_->ProcessMessages();
  // At -14000 Left stays held, so releasing needs a smaller magnitude than pressing does.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -14000);  // between the thresholds: still held
  platform_->ProcessMessages();
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  // In this round X returns to centre and releases Left, while 14000 on Y from rest stays below
  // the press threshold, so the round reports 0; 20000 then presses Down (2).
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 14000);  // between them from rest: not yet
  platform_->ProcessMessages();
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);
  platform_->ProcessMessages();
  pad.Unplug();
  platform_->ProcessMessages();
  const std::vector<std::string> expected = {
      "pad 0 17",  // Up and button 1
      "pad 0 96",  // button 2 and Start
      "pad 0 4",   // Left
      "pad 0 0",   // released
      "pad 0 2",   // Down
  };
  std::vector<std::string> pads;
  for (const std::string& line : window_.log) {
    if (line.starts_with("pad")) pads.push_back(line);
  }
  // Unplugging adds at least one report after the five expected ones, so the list must be longer.
  ASSERT_GT(pads.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(pads.begin(), pads.begin() + 5), expected);
  // Unplugged with Down held: nothing held any more (SDL may first centre the stick).
  for (size_t i = expected.size(); i < pads.size(); ++i) EXPECT_EQ(pads[i], "pad 0 0");
}

// --gamepad-map's file: bad ones, a table of them, each told in our own words; none may block.
TEST_F(SdlPlatformTest, AMappingFileIsReadOrItsFaultTold) {
  TempFolder folder("sms-pads");
  // One mapping line in SDL's game-controller format. The first case wraps it in a comment line
  // with a CRLF ending and a blank line, and the file must still be taken.
  const std::string mapping =
      "03000000de280000ff11000001000000,Test Pad,a:b0,b:b1,dpdown:h0.4,dpleft:h0.8,"
      "dpright:h0.2,dpup:h0.1,leftx:a0,lefty:a1,start:b7,platform:Linux,\n";
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<uint8_t> garbage(5000);
  // 5000 bytes of a repeating arithmetic pattern, which the platform must refuse as holding no
  // mappings.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  struct Case {
    const char* name;
    std::string path;
    const char* says;  // part of the reason; "" when the file is taken
  };
  // Opening a FIFO for reading waits until a writer opens it, so this case would hang for good
  // without the watchdog below.
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  fs::create_directory(folder.Path("a folder"));
  const Case cases[] = {
      {"mappings", folder.Write("pads.txt", text("# comment\r\n\n" + mapping)), ""},
      {"FIFO", folder.Path("fifo"), "it is not an ordinary file"},
      {"folder", folder.Path("a folder"), "it is a folder, not a file"},
      {"missing", folder.Path("none.txt"), "No such file or directory"},
      {"device", "/dev/zero", "it is not an ordinary file"},
      {"garbage", folder.Write("garbage.txt", garbage), "it holds no game-controller mappings"},
      {"text", folder.Write("notes.txt", text("a,b,c\nplatform:Linux,\n")),
       "it holds no game-controller mappings"},
      {"empty", folder.Write("empty.txt", {}), "it holds no game-controller mappings"},
  };
  for (const Case& c : cases) {
    platform_.reset();
    platform_ = MakeSdlPlatform();
    ASSERT_TRUE(platform_->ShowWindow());
    // A reader that waits for a writer of the FIFO is set free after ten seconds, and fails.
    std::promise<void> done;
    // If done is not set within ten seconds, the watchdog records a failure and opens the FIFO for
    // writing without blocking. POSIX lets that open succeed only while a reader has the FIFO
    // open, and closing it hands that reader end of file.
    std::thread watchdog([&] {
      if (done.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
      ADD_FAILURE() << c.name << ": EnableGamepads blocked";
      const int fd = open(folder.Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    });
    const std::string error = platform_->EnableGamepads(c.path);
    // Setting done before the join lets the watchdog return at once when EnableGamepads finished
    // in time.
    done.set_value();
    watchdog.join();
    // A non-empty says must appear somewhere in the returned reason; an empty one means the file
    // was taken and the reason must be empty.
    if (*c.says) {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.name;
    }
  }
}

// The whole way: SDL's controller events through the window's handlers and the player's set
// to the console's joypad byte; a second pad drives joypad 2.
TEST(SdlGamepad, TheFirstPadDrivesJoypadOne) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto platform = MakeSdlPlatform();
  auto machine = Machine::Create();
  PlayerOptions options;
  options.gamepad = true;
  Player player(*platform, *machine, options);
  Form1 form(*platform, *machine);
  form.SetPlayer(&player);
  platform->SetHandlers(&form);
  ASSERT_TRUE(platform->ShowWindow());
  ASSERT_EQ(platform->EnableGamepads(""), "");
  VirtualPad first, second;
  ASSERT_TRUE(first.ok() && second.ok()) << SDL_GetError();
  platform->ProcessMessages();
  // The joypad bytes are active low: 0xFF is nothing held. 0xD7 is 0xFF with the bits 0x28
  // cleared, and 0xFD has only 0x02 cleared, the same value Down has in the platform's pad
  // reports.
  EXPECT_EQ(Inside(*machine).ports().JoypadPort, 0xFF);
  first.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  first.Button(SDL_CONTROLLER_BUTTON_B, true);
  second.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  platform->ProcessMessages();
  EXPECT_EQ(Inside(*machine).ports().JoypadPort, 0xD7) << "Right and button 2";
  EXPECT_EQ(Inside(*machine).ports().Joypad2, 0xFD) << "Down";
  // The keyboard's Right press and release leave the pad's Right in force, so the keyboard and the
  // pads are combined rather than one overriding the other.
  form.KeyDown(kVkRight);
  form.KeyUp(kVkRight);
  EXPECT_EQ(Inside(*machine).ports().JoypadPort, 0xD7)
      << "the keyboard's Right released, the pad's held";
  // The first pad unplugged: the second moves up and drives joypad 1.
  first.Unplug();
  // Once the first pad is gone, the second pad's Down moves to joypad 1, and joypad 2 reads all
  // released.
  platform->ProcessMessages();
  EXPECT_EQ(Inside(*machine).ports().JoypadPort, 0xFD);
  EXPECT_EQ(Inside(*machine).ports().Joypad2, 0xFF);
}

// ClassifyBoxEvent sorts each event by the box window's id and the picture's button. Return,
// keypad Enter, Space and Escape pressed on the box dismiss it, as do its close button and a
// left-button release on OK. An exposure means redraw. Anything for another window, and quit, is
// kOther, to be handed on.
TEST(SdlMessageBox, KeepsItsOwnEventsAndHandsOnTheRest) {
  const MessageBoxPicture picture = PaintMessageBox("Unknown opcode 0xED 119", false);
  // Two distinct ids: events naming main stand for another window than the box.
  const Uint32 box = 7, main = 1;
  auto key = [](Uint32 type, Uint32 window, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.keysym.sym = sym;
    return e;
  };
  auto windowEvent = [](Uint32 window, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    return e;
  };
  auto click = [&](Uint32 window, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  };
  auto drop = [](Uint32 type, Uint32 window) {
    SDL_Event e{};
    e.type = type;
    e.drop.windowID = window;
    return e;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // The click lands on the centre of the OK button as painted, so the test follows the button
  // wherever the picture puts it.
  const int buttonX = picture.buttonX + picture.buttonWidth / 2;
  const int buttonY = picture.buttonY + picture.buttonHeight / 2;
  struct Case {
    const char* what;
    SDL_Event event;
    BoxEvent use;
  };
  const Case cases[] = {
      {"Return on the box", key(SDL_KEYDOWN, box, SDLK_RETURN), BoxEvent::kDismiss},
      {"Enter on the box", key(SDL_KEYDOWN, box, SDLK_KP_ENTER), BoxEvent::kDismiss},
      {"Space on the box", key(SDL_KEYDOWN, box, SDLK_SPACE), BoxEvent::kDismiss},
      {"Escape on the box", key(SDL_KEYDOWN, box, SDLK_ESCAPE), BoxEvent::kDismiss},
      {"Up on the box", key(SDL_KEYDOWN, box, SDLK_UP), BoxEvent::kIgnore},
      {"a key let go on the box", key(SDL_KEYUP, box, SDLK_RETURN), BoxEvent::kIgnore},
      {"Up on the main window", key(SDL_KEYDOWN, main, SDLK_UP), BoxEvent::kOther},
      {"Return on the main window", key(SDL_KEYDOWN, main, SDLK_RETURN), BoxEvent::kOther},
      {"Up let go on the main window", key(SDL_KEYUP, main, SDLK_UP), BoxEvent::kOther},
      {"the box's close button", windowEvent(box, SDL_WINDOWEVENT_CLOSE), BoxEvent::kDismiss},
      {"the box uncovered", windowEvent(box, SDL_WINDOWEVENT_EXPOSED), BoxEvent::kRedraw},
      {"the box moved", windowEvent(box, SDL_WINDOWEVENT_MOVED), BoxEvent::kIgnore},
      {"the main window's close button", windowEvent(main, SDL_WINDOWEVENT_CLOSE),
       BoxEvent::kOther},
      {"the main window uncovered", windowEvent(main, SDL_WINDOWEVENT_EXPOSED), BoxEvent::kOther},
      {"quit (SIGTERM, SIGINT)", quit, BoxEvent::kOther},
      {"a click on OK", click(box, buttonX, buttonY), BoxEvent::kDismiss},
      {"a right click on OK", click(box, buttonX, buttonY, SDL_BUTTON_RIGHT), BoxEvent::kIgnore},
      {"a click beside OK", click(box, 2, 2), BoxEvent::kIgnore},
      {"a click on the main window", click(main, buttonX, buttonY), BoxEvent::kOther},
      {"a file dropped onto the box", drop(SDL_DROPFILE, box), BoxEvent::kIgnore},
      {"a drop onto the box ends", drop(SDL_DROPCOMPLETE, box), BoxEvent::kIgnore},
      {"a file dropped onto the main window", drop(SDL_DROPFILE, main), BoxEvent::kOther},
      {"a drop onto the main window begins", drop(SDL_DROPBEGIN, main), BoxEvent::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyBoxEvent(c.event, box, picture), c.use) << c.what;
  }
}

// The box's loop on the dummy driver, fed with events as a user would send them: the box's
// window is found by its caption, as a test on a real display finds it.
class SdlMessageBoxLoop : public ::testing::Test {
 protected:
  static constexpr const char* kCaption = "box under test";
  // Starts only SDL's video and events subsystems, with no platform, then empties whatever
  // creating the main window posted.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    main_ = SDL_CreateWindow("main", 0, 0, 256, 192, 0);
    ASSERT_NE(main_, nullptr) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    if (main_) SDL_DestroyWindow(main_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // The open box's window id, or 0.
  static Uint32 OpenBox() {
    // Scans window ids 1 to 99 for one whose title is kCaption.
    for (Uint32 id = 1; id < 100; ++id) {
      SDL_Window* window = SDL_GetWindowFromID(id);
      if (window && SDL_strcmp(SDL_GetWindowTitle(window), kCaption) == 0) return id;
    }
    return 0;
  }
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static SDL_Event Key(Uint32 window, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.keysym.sym = sym;
    return e;
  }

  SDL_Window* main_ = nullptr;
  MessageBoxPicture picture_ = PaintMessageBox("Unknown opcode 0xED 119", false);
};

TEST_F(SdlMessageBoxLoop, HandsOnTheMainWindowsEventsUntilTheBoxIsDismissed) {
  const Uint32 mainId = SDL_GetWindowID(main_);
  // The main window's Up is queued before the box starts, so the box's loop has to hand it on.
  Push(Key(mainId, SDLK_UP));
  std::vector<std::string> handedOn;
  Uint32 box = 0;
  const bool shown = RunMessageBox(kCaption, picture_, main_, [&](const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
      handedOn.push_back(SDL_GetKeyName(event.key.keysym.sym));
      box = OpenBox();
      EXPECT_NE(box, 0u) << "the box is open while the main window's key is handled";
      // 'a' on the box is ignored and Return dismisses it, and neither reaches the handler, so
      // handedOn ends with only Up.
      Push(Key(box, SDLK_a));  // the box's own: kept
      Push(Key(box, SDLK_RETURN));
    }
    // Returning true lets the loop go on; in the next test a false return on quit ends it.
    return true;
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(handedOn, std::vector<std::string>{"Up"});
  EXPECT_EQ(OpenBox(), 0u) << "the box's window is gone";
}

TEST_F(SdlMessageBoxLoop, EndsAtOnceWhenTheProgramEnds) {
  struct Case {
    const char* what;
    bool throws;
  };
  // Both ways out, a false return on quit and a ProgramEnd thrown from the handler, must end the
  // loop at the first quit and close the box's window, even while unwinding.
  for (const Case& c : {Case{"asked to stop", false}, Case{"a nested handler throws", true}}) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    int handed = 0;
    auto run = [&] {
      return RunMessageBox(kCaption, picture_, main_, [&](const SDL_Event& event) {
        if (event.type != SDL_QUIT) return true;  // the windows' own comings and goings
        ++handed;
        if (c.throws) throw ProgramEnd{};
        return false;
      });
    };
    if (c.throws) {
      EXPECT_THROW(run(), ProgramEnd) << c.what;
    } else {
      EXPECT_TRUE(run()) << c.what;
    }
    // Exactly one quit is handed on, so the loop stops right after it.
    EXPECT_EQ(handed, 1) << c.what;
    EXPECT_EQ(OpenBox(), 0u) << c.what << ": the box's window is gone";
  }
}

}  // namespace
}  // namespace sms

#endif  // SMS_WITH_SDL
