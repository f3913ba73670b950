#include "platform/headless/headless_platform.h"

namespace sms {

void HeadlessPlatform::MessageBox(const std::string& text, const std::optional<std::string>& title,
                                  bool /*errorIcon*/) {
  if (!messages_) return;
  *messages_ << "message: ";
  if (title) *messages_ << *title << ": ";
  *messages_ << text << '\n' << std::flush;
}

}  // namespace sms
