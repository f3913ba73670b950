// The SDL platform on SDL's display-less "dummy" video driver: key codes, the events the window
// hands on (keys, one drop with all its files, the close box), the pending-input test, the
// Machine timer, and message boxes that fall back to stderr without a display. The real window
// on an X server is checked by the `window` test.
#if SMS_WITH_SDL

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace sms {
namespace {

TEST(SdlKeys, MapToVirtualKeyCodes) {
  struct Case {
    int32_t sdl;
    int vk;
  };
  const Case cases[] = {
      {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
      {SDLK_z, 90},    {SDLK_x, 88},  {SDLK_a, 65},     {SDLK_0, 48},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
  // Keys of no joypad meaning get codes that cannot be mistaken for one; punctuation must not
  // fall on 37-40 by its character ('%', '&', '(' and ')').
  for (int32_t sdl : {SDLK_PERCENT, SDLK_AMPERSAND, SDLK_LEFTPAREN, SDLK_RIGHTPAREN, SDLK_SPACE,
                      SDLK_LSHIFT, SDLK_LCTRL, SDLK_RETURN, SDLK_F1, SDLK_KP_8, SDLK_PAGEUP}) {
    EXPECT_GE(VirtualKeyFromSdl(sdl), 256) << SDL_GetKeyName(sdl);
  }
}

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
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_ = MakeSdlPlatform();
    window_.platform = platform_.get();
    platform_->SetHandlers(&window_);
    ASSERT_TRUE(platform_->ShowWindow());
    platform_->ProcessMessages();  // whatever the window's creation queued
    window_.log.clear();
  }
  static void Push(Uint32 type, SDL_Keycode key = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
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
  const Case cases[] = {{SDL_KEYUP, true},         {SDL_MOUSEBUTTONDOWN, true},
                        {SDL_MOUSEBUTTONUP, true}, {SDL_DROPBEGIN, true},
                        {SDL_QUIT, true},          {SDL_USEREVENT, false}};
  for (const Case& c : cases) {
    Push(c.type);
    EXPECT_EQ(platform_->InputPending(), c.pending) << "event type " << c.type;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

TEST_F(SdlPlatformTest, CloseEndsTheProgramAndStopsDispatch) {
  Push(SDL_QUIT);
  Push(SDL_KEYDOWN, SDLK_UP);
  platform_->ProcessMessages();
  EXPECT_TRUE(platform_->EndRequested());
  EXPECT_EQ(window_.log, std::vector<std::string>{"unload"});
}

TEST_F(SdlPlatformTest, IdleLoopDispatchesEventsAndTicksTheTimer) {
  const std::vector<uint32_t> black(256 * 193, 0);
  platform_->Present(black.data());
  Push(SDL_KEYDOWN, SDLK_x);
  const uint32_t start = SDL_GetTicks();
  platform_->EnableMachineTimer();
  EXPECT_EQ(platform_->RunEventLoop(), 0);
  EXPECT_EQ(window_.log, std::vector<std::string>{"down 88"});
  ASSERT_EQ(window_.ticks.size(), 3u);
  // Ticks come no sooner than every 30 ms (a busy machine may make them later, never earlier).
  EXPECT_GE(window_.ticks[0] - start, 30u);
  EXPECT_GE(window_.ticks[2] - window_.ticks[0], 60u);
}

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

}  // namespace
}  // namespace sms

#endif  // SMS_WITH_SDL
