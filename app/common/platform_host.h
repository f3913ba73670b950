// The console's host on a desktop platform: the CPU's reports become message boxes with the
// default title, a breakpoint shows the scanline it was reached on and then beeps (the
// console's debug trap). Once the program has been asked to end, nothing more is shown: a
// program sitting on an unknown opcode or a breakpoint must not keep opening boxes until the
// loop notices. A close that comes while a box is open throws ProgramEnd out of the box, and
// so out of the CPU's report, up to the window's outermost loop.
//
//   PlatformHost host(platform);
//   machine->SetHost(&host);
#pragma once

#include <optional>
#include <string>

#include "core/console_host.h"
#include "platform/platform.h"

namespace sms {

class PlatformHost final : public ConsoleHost {
 public:
  explicit PlatformHost(Platform& platform) : platform_(platform) {}

  void Report(const std::string& text) override {
    if (!platform_.EndRequested()) platform_.MessageBox(text, std::nullopt, false);
  }

  void BreakpointReached(uint32_t /*address*/, int32_t line) override {
    if (platform_.EndRequested()) return;
    platform_.MessageBox(std::to_string(line), std::nullopt, false);
    platform_.Beep();
  }

 private:
  Platform& platform_;
};

}  // namespace sms
