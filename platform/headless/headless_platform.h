// The platform of a run without a window: message boxes become one line on a stream
// (standard error by default), "message: <title>: <text>", or "message: <text>" for the
// default title, and return at once. Every other service keeps the quiet default; the file
// services are the shared ones.
//
//   HeadlessPlatform platform;              // lines on std::cerr
//   platform.MessageBox("text", std::nullopt, false);   // "message: text"
#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace sms {

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(std::ostream* messages = &std::cerr) : messages_(messages) {}

  void MessageBox(const std::string& text, const std::optional<std::string>& title,
                  bool errorIcon) override;

 private:
  std::ostream* messages_;
};

}  // namespace sms
