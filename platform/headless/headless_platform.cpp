#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace sms {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)),
      lastFrame_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {}

std::unique_ptr<HeadlessPlatform> MakeHeadlessPlatform(HeadlessOptions options) {
  return std::make_unique<HeadlessPlatform>(std::move(options));
}

void HeadlessPlatform::MessageBox(const std::string& text, const std::optional<std::string>& title,
                                  bool /*errorIcon*/) {
  if (!options_.messages) return;
  *options_.messages << "message: ";
  if (title) *options_.messages << *title << ": ";
  *options_.messages << text << '\n' << std::flush;
}

bool HeadlessPlatform::KeysDueAt(uint64_t frameEnd) const {
  return std::any_of(options_.holds.begin(), options_.holds.end(), [&](const KeyHold& hold) {
    return hold.lastFrame == frameEnd || hold.firstFrame == frameEnd + 1;
  });
}

void HeadlessPlatform::DeliverKeys(uint64_t frameEnd) {
  if (frameEnd < keysDeliveredThrough_) return;  // already delivered at this frame end
  keysDeliveredThrough_ = frameEnd + 1;
  if (!handlers_) return;
  for (const KeyHold& hold : options_.holds) {
    if (hold.lastFrame != frameEnd) continue;
    for (int key : hold.keyCodes) handlers_->KeyUp(key);
  }
  for (const KeyHold& hold : options_.holds) {
    if (hold.firstFrame != frameEnd + 1) continue;
    for (int key : hold.keyCodes) handlers_->KeyDown(key);
  }
}

// The run loop asks before presenting, so the frame that is ending is the next to be presented.
bool HeadlessPlatform::InputPending() {
  const uint64_t frameEnd = framesPresented_ + 1;
  return StopRequested() || (frameEnd >= keysDeliveredThrough_ && KeysDueAt(frameEnd));
}

void HeadlessPlatform::ProcessMessages() {
  DeliverKeys(framesPresented_ + 1);
  if (StopRequested() && handlers_ && !EndRequested()) handlers_->Unload();
}

uint32_t HeadlessPlatform::Milliseconds() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void HeadlessPlatform::Present(const uint32_t* pixels) {
  std::copy(pixels, pixels + lastFrame_.size(), lastFrame_.begin());
  ++framesPresented_;
  if (options_.frameLimit && framesPresented_ >= *options_.frameLimit) EndProgram();
}

int HeadlessPlatform::RunEventLoop() {
  DeliverKeys(0);  // holds from frame 1 on are pressed before the first tick
  while (!EndRequested()) {
    if (StopRequested()) {
      if (handlers_) handlers_->Unload();
      EndProgram();
      break;
    }
    if (!timerEnabled_ || !handlers_) break;
    handlers_->MachineTimer();
    // Only a run loop that did not start (or a stand-in) comes back before the end; the timer
    // then ticks again 30 ms later, as a window's timer would.
    if (!EndRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return 0;
}

}  // namespace sms
