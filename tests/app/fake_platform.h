// A platform double for the machine, loader and run-loop tests: a clock the test sets, sleeps
// that advance it, message boxes and presents that are recorded, and a hook that stands in for
// the window's handlers while the loop processes messages. It ends the program after
// `frameLimit` presents.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sms::machine_test {

struct ShownBox {
  std::string text;
  std::optional<std::string> title;
  bool errorIcon;
};

class FakePlatform : public Platform {
 public:
  bool ShowWindow() override { return true; }
  void MessageBox(const std::string& text, const std::optional<std::string>& title,
                  bool errorIcon) override {
    boxes.push_back({text, title, errorIcon});
    events.push_back("box");
  }
  void Beep() override { events.push_back("beep"); }
  bool InputPending() override { return inputPending; }
  void ProcessMessages() override {
    events.push_back("messages");
    if (onMessages) onMessages();
  }
  // Each read may move the clock on by the next scripted step (the time a frame took).
  uint32_t Milliseconds() override {
    clockReads.push_back(clock);
    uint32_t now = clock;
    if (!clockSteps.empty()) {
      clock += clockSteps.front();
      clockSteps.erase(clockSteps.begin());
    }
    return now;
  }
  void Sleep(uint32_t ms) override {
    sleeps.push_back(ms);
    clock += ms;
  }
  void Present(const uint32_t* pixels) override {
    lastPresented = pixels;
    ++presents;
    events.push_back("present");
    if (onPresent) onPresent();
    if (frameLimit && presents >= *frameLimit) EndProgram();
  }
  void PresentRows(const uint32_t* pixels, int height) override {
    presentedRows = height;
    Platform::PresentRows(pixels, height);
  }
  void PresentPart(const uint32_t* frame, int left, int top, int width, int height) override {
    presentedPart = {left, top, width, height};
    Platform::PresentPart(frame, left, top, width, height);
  }
  void EnableMachineTimer() override {}
  int RunEventLoop() override { return 0; }

  // Files the loader may ask for; paths not listed do not exist. With realFiles the real file
  // services answer instead (they refuse a file over maxBytes themselves).
  std::map<std::string, FileData> files;
  bool realFiles = false;
  bool FileExists(const std::string& path) override {
    return realFiles ? Platform::FileExists(path) : files.count(path) != 0;
  }
  FileData ReadFile(const std::string& path, size_t maxBytes) override {
    if (realFiles) return Platform::ReadFile(path, maxBytes);
    auto it = files.find(path);
    if (it == files.end()) return {{}, "No such file or directory"};
    // The whole file whatever maxBytes says, so the loader's own size check shows.
    (void)maxBytes;
    return it->second;
  }

  std::optional<uint64_t> frameLimit = 1;
  bool inputPending = false;
  std::function<void()> onMessages;
  std::function<void()> onPresent;

  uint32_t clock = 1000;
  std::vector<uint32_t> clockSteps;
  std::vector<uint32_t> clockReads;
  std::vector<uint32_t> sleeps;
  std::vector<ShownBox> boxes;
  std::vector<std::string> events;
  const uint32_t* lastPresented = nullptr;
  int presentedRows = 0;
  std::array<int, 4> presentedPart{};  // left, top, width, height
  uint64_t presents = 0;
};

}  // namespace sms::machine_test
