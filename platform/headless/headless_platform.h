// The platform without a window, for tests, benchmarks and CI runs.
//
// Message boxes become one line on standard error ("message: <title>: <text>", or
// "message: <text>" for the default title) and return at once. Present keeps a copy of the
// frame and counts it; after `frameLimit` frames it ends the program. The clock is the real
// one, but Sleep returns at once: a headless run is never paced. RunEventLoop gives the
// Machine timer its first tick at once and returns when the program ends, or at once when no
// timer was ever enabled (without a window nothing else could happen).
//
// Scripted key holds stand in for the keyboard. Frames are numbered from 1 in the order they
// are presented. A hold over frames A..B presses its keys (KeyDown) before frame A is
// emulated, that is at the end of frame A-1 (before the first tick when A is 1), and releases
// them (KeyUp) at the end of frame B, before frame B is presented: frames A to B run with the
// keys held. At one frame end the releases come before the presses. The keys reach the
// handlers through InputPending and ProcessMessages, as real input would.
//
//   HeadlessOptions options;
//   options.frameLimit = 60;
//   options.holds.push_back({10, 20, {kVkUp}});
//   auto platform = MakeHeadlessPlatform(options);
#pragma once

#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sms {

struct KeyHold {
  uint64_t firstFrame = 1;  // 1 <= firstFrame <= lastFrame
  uint64_t lastFrame = 1;
  std::vector<int> keyCodes;  // virtual-key codes, as the window would pass them
};

struct HeadlessOptions {
  std::optional<uint64_t> frameLimit;  // none: run until the program is ended otherwise
  std::vector<KeyHold> holds;
  // When it becomes non-zero (from a signal handler), the next frame end closes the "window".
  const volatile std::sig_atomic_t* stopRequest = nullptr;
  std::ostream* messages = &std::cerr;
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options);

  bool ShowWindow() override { return true; }
  void MessageBox(const std::string& text, const std::optional<std::string>& title,
                  bool errorIcon) override;
  void Beep() override {}
  bool InputPending() override;
  void ProcessMessages() override;
  uint32_t Milliseconds() override;
  void Sleep(uint32_t) override {}
  void Present(const uint32_t* pixels) override;
  void EnableMachineTimer() override { timerEnabled_ = true; }
  int RunEventLoop() override;

  uint64_t FramesPresented() const { return framesPresented_; }
  // Rows 0-191 of the last presented frame; black before the first one.
  const std::vector<uint32_t>& LastFrame() const { return lastFrame_; }
  bool MachineTimerEnabled() const { return timerEnabled_; }

 private:
  bool StopRequested() const { return options_.stopRequest && *options_.stopRequest != 0; }
  bool KeysDueAt(uint64_t frameEnd) const;
  void DeliverKeys(uint64_t frameEnd);

  HeadlessOptions options_;
  std::vector<uint32_t> lastFrame_;
  uint64_t framesPresented_ = 0;
  // Frame ends whose scripted keys have gone out: 0 .. keysDeliveredThrough_ - 1.
  uint64_t keysDeliveredThrough_ = 0;
  bool timerEnabled_ = false;
};

std::unique_ptr<HeadlessPlatform> MakeHeadlessPlatform(HeadlessOptions options = {});

}  // namespace sms
