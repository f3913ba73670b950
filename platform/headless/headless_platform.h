// The platform of a run without a window: message boxes become one line on a stream
// (standard error by default), "message: <title>: <text>", or "message: <text>" for the
// default title, and return at once. Every other service keeps the quiet default; the file
// services are the shared ones.
//
// A cartridge that sits in a loop on a reported instruction reports it thousands of times a
// frame, so repeats are folded: once the same line has been written kShownRepeats times in a
// row, further copies are only counted, and one line "message: last message repeated N more
// times" takes their place when a different line comes or FlushMessages is called (at the
// end of the run). The count is exact.
//
// A loop of several different reports never repeats one line twice in a row, so each line is
// also bounded by itself: after kShownSeries series of a line (a series being one line or a
// folded run of it), its further copies are only counted, and FlushMessages ends with one line
// for each, "message: "TEXT" repeated N more times, not shown", N exact. Past kMaxTexts
// different lines, further new ones are counted together.
//
// With a stop flag (set by the SIGINT/SIGTERM/SIGHUP handler), the runner stops at the next frame
// end. A cartridge whose reports cost no cycles may keep that end out of reach (a frame of a
// hundred million reports), so once the flag is set the platform lets messages through for
// kGraceAfterStop more (a frame that ends soon ends normally, its figures whole) and then
// throws ProgramEnd out of MessageBox, which cuts the frame where it stands. The clock is only
// read once the flag is set.
//
//   HeadlessPlatform platform;              // lines on std::cerr
//   platform.MessageBox("text", std::nullopt, false);   // "message: text"
//   platform.FlushMessages();               // the count of the last series, if one is folded
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace sms {

class HeadlessPlatform final : public Platform {
 public:
  static constexpr uint64_t kShownRepeats = 3;
  static constexpr uint64_t kShownSeries = 3;
  static constexpr size_t kMaxTexts = 4096;
  static constexpr std::chrono::milliseconds kGraceAfterStop{100};

  explicit HeadlessPlatform(std::ostream* messages = &std::cerr,
                            const volatile std::sig_atomic_t* stop = nullptr)
      : messages_(messages), stop_(stop) {}
  ~HeadlessPlatform() override { FlushMessages(); }
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  void MessageBox(const std::string& text, const std::optional<std::string>& title,
                  bool errorIcon) override;
  void FlushMessages() override;

 private:
  std::ostream* messages_;
  const volatile std::sig_atomic_t* stop_;
  void FlushSeries();

  std::string lastLine_;
  uint64_t copies_ = 0;  // of lastLine_ in a row, written or not
  // Each line's series so far and its copies not shown since it used them up, in the order
  // of the lines' first copies; then copies of lines past kMaxTexts, not shown.
  struct Seen {
    uint64_t series = 0;
    uint64_t hidden = 0;
  };
  std::unordered_map<std::string, Seen> seen_;
  std::vector<std::string> seenOrder_;
  uint64_t otherHidden_ = 0;
  std::optional<std::chrono::steady_clock::time_point> stopSeen_;
};

}  // namespace sms
