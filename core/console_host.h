// What the console needs from whoever runs it: somewhere to show the messages the CPU reports
// (instructions it does not implement) and to tell that a breakpoint was reached. Both have
// quiet defaults, so a host overrides only what it shows, and a new service added here does
// not touch every host.
//
//   class WindowHost final : public ConsoleHost {
//     void Report(const std::string& text) override { ShowBox(text); }
//   };
//   machine->SetHost(&host);
#pragma once

#include <cstdint>
#include <string>

namespace sms {

class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // A message from the CPU, shown modally in the window. The run goes on once it returns.
  virtual void Report(const std::string& text) { (void)text; }

  // The program counter reached one of the machine's breakpoints at the top of an iteration,
  // on scanline `line`; the iteration goes on once this returns.
  virtual void BreakpointReached(uint32_t address, int32_t line) {
    (void)address;
    (void)line;
  }
};

}  // namespace sms
