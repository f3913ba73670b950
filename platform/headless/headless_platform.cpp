/*
 * Writes message-box texts to a stream as "message: " lines and folds repeats so that a looping
 * program cannot flood the output. A run of one line prints its first kShownRepeats copies, and
 * FlushSeries reports the rest. Each text may start kShownSeries runs, and only kMaxTexts texts
 * are tracked; FlushMessages reports what was hidden and resets.
 */
#include "platform/headless/headless_platform.h"

namespace sms {

void HeadlessPlatform::MessageBox(const std::string& text, const std::optional<std::string>& title,
                                  bool /*errorIcon*/) {
  // Once *stop_ is set, calls keep returning for kGraceAfterStop from the first one that saw it,
  // then throw ProgramEnd.
  if (stop_ && *stop_) {
    const auto now = std::chrono::steady_clock::now();
    if (!stopSeen_) stopSeen_ = now;
    if (now - *stopSeen_ > kGraceAfterStop) throw ProgramEnd{};
  }
  if (!messages_) return;
  std::string line = "message: ";
  if (title) line += *title + ": ";
  line += text;
  // copies_ is 1 once a line is shown, so copies up to kShownRepeats still print.
  if (copies_ > 0 && line == lastLine_) {
    if (++copies_ > kShownRepeats) return;
  } else {
    FlushSeries();
    // A new series of this line, unless it has had its share.
    auto found = seen_.find(line);
    if (found == seen_.end()) {
      // Unseen texts beyond kMaxTexts are only counted, which bounds seen_.
      if (seen_.size() >= kMaxTexts) {
        ++otherHidden_;
        return;
      }
      found = seen_.emplace(line, Seen{}).first;
      seenOrder_.push_back(line);
    }
    if (found->second.series >= kShownSeries) {
      ++found->second.hidden;
      return;
    }
    ++found->second.series;
    lastLine_ = std::move(line);
    copies_ = 1;
  }
  *messages_ << lastLine_ << '\n' << std::flush;
}

void HeadlessPlatform::FlushSeries() {
  if (messages_ && copies_ > kShownRepeats) {
    // Example: kShownRepeats + 2 copies report "2 more times".
    const uint64_t folded = copies_ - kShownRepeats;
    *messages_ << "message: last message repeated " << folded
               << (folded == 1 ? " more time\n" : " more times\n") << std::flush;
  }
  copies_ = 0;
  lastLine_.clear();
}

void HeadlessPlatform::FlushMessages() {
  FlushSeries();
  if (messages_) {
    auto times = [](uint64_t n) {
      return n == 1 ? " more time, not shown\n" : " more times, not shown\n";
    };
    for (const std::string& line : seenOrder_) {
      const uint64_t hidden = seen_[line].hidden;
      if (hidden == 0) continue;
      // The line without its "message: ", quoted.
      *messages_ << "message: \"" << line.substr(9) << "\" repeated " << hidden << times(hidden);
    }
    if (otherHidden_ > 0) {
      *messages_ << "message: " << otherHidden_ << " more messages of other texts, not shown\n";
    }
    *messages_ << std::flush;
  }
  seen_.clear();
  seenOrder_.clear();
  otherHidden_ = 0;
}

}  // namespace sms
