#include "platform/headless/headless_platform.h"

namespace sms {

void HeadlessPlatform::MessageBox(const std::string& text, const std::optional<std::string>& title,
                                  bool /*errorIcon*/) {
  if (stop_ && *stop_) {
    const auto now = std::chrono::steady_clock::now();
    if (!stopSeen_) stopSeen_ = now;
    if (now - *stopSeen_ > kGraceAfterStop) throw ProgramEnd{};
  }
  if (!messages_) return;
  std::string line = "message: ";
  if (title) line += *title + ": ";
  line += text;
  if (copies_ > 0 && line == lastLine_) {
    if (++copies_ > kShownRepeats) return;
  } else {
    FlushMessages();
    lastLine_ = std::move(line);
    copies_ = 1;
  }
  *messages_ << lastLine_ << '\n' << std::flush;
}

void HeadlessPlatform::FlushMessages() {
  if (messages_ && copies_ > kShownRepeats) {
    const uint64_t folded = copies_ - kShownRepeats;
    *messages_ << "message: last message repeated " << folded
               << (folded == 1 ? " more time\n" : " more times\n") << std::flush;
  }
  copies_ = 0;
  lastLine_.clear();
}

}  // namespace sms
