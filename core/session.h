// One set-up of a machine for every front end (the window, the headless runner, the libretro
// core, the fuzz harness, tests): the machine made from its configuration, its host and
// palette in place, the debug trap armed when asked for. A front end keeps what is its own
// (pacing, input, the player's set) around it.
//
// Usage:
//   Session session({.config = config, .palette = palette, .host = &host});
//   session.machine().Start(file);
//   session.machine().RunFrame();
#pragma once

#include <cstdint>
#include <memory>

#include "core/config.h"
#include "core/machine.h"

namespace sms {

class ConsoleHost;

// The debug trap: a breakpoint at this address reports the scanline it is reached on.
inline constexpr uint32_t kDebugTrapAddress = 0x0522;

struct SessionSetup {
  MachineConfig config;
  PaletteTable palette{};
  ConsoleHost* host = nullptr;  // messages and breakpoint reports; none drops them
  bool debugTrap = false;
};

class Session {
 public:
  explicit Session(const SessionSetup& setup);

  Machine& machine() { return *machine_; }
  const Machine& machine() const { return *machine_; }

 private:
  std::unique_ptr<Machine> machine_;
};

}  // namespace sms
