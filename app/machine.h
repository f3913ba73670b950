// The whole console: memory and paging, the port decoder with the joypad byte, the VDP, the
// Z80 on the console's bus, and the run loop that drives them. Nothing is global: each Machine
// is a fresh console, so a test builds one in a line.
//
// The window (Form1) starts a cartridge with LoadCartridge, ResetVdp, ResetCpu, then enters
// RunMachine from its timer; a drop during the run does the same three calls from inside the
// loop's message processing and the same loop carries on with the new cartridge.
//
// Usage:
//   Machine machine(platform, palette);
//   if (machine.LoadCartridge("game.sms")) { machine.ResetVdp(); machine.ResetCpu(); }
//   machine.RunMachine();  // until platform.EndProgram()
#pragma once

#include <cstdint>
#include <string>

#include "app/machine_loop.h"
#include "bus/console_bus.h"
#include "bus/memory.h"
#include "bus/ports.h"
#include "platform/platform.h"
#include "vdp/vdp.h"
#include "z80/cpu.h"

namespace sms {

class Machine {
 public:
  Machine(Platform& platform, const PaletteTable& palette);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Reads a cartridge file into the machine (a drop's step 2). False, with the machine
  // unchanged, when the file is missing or refused (a refusal also shows a message box).
  bool LoadCartridge(const std::string& path);
  void ResetVdp() { vdp_.ResetVdp(); }
  void ResetCpu() { cpu_.ResetCpu(); }

  // The run loop. Returns only when the platform has been asked to end the program; a
  // second call while one runs returns at once.
  void RunMachine();
  bool Running() const { return loop_.Running; }

  // The joypad byte, active low; the key handlers clear and set bits 0-5.
  uint8_t& JoypadPort() { return ports_.JoypadPort; }

  // Arms the breakpoint at PC 0x0522 (a box showing the scanline, then a beep). Off by
  // default: it is a debugging aid, not part of the console.
  void SetDebugTrap(bool armed) { debugTrap_ = armed; }

  // Figures for the headless runner's summary line.
  uint64_t TotalCycles() const { return loop_.Cycles; }
  uint64_t Frames() const { return loop_.Frames; }

  // The parts, for tests, benchmarks and tools.
  Memory& memory() { return memory_; }
  Ports& ports() { return ports_; }
  Vdp& vdp() { return vdp_; }
  Cpu<ConsoleBus>& cpu() { return cpu_; }
  const LoopState& loop() const { return loop_; }

 private:
  static constexpr uint32_t kDebugTrapAddress = 0x0522;

  Platform& platform_;
  Memory memory_;
  Vdp vdp_;
  Ports ports_{vdp_};
  LoopState loop_;
  ConsoleBus bus_;
  Cpu<ConsoleBus> cpu_{bus_};
  bool debugTrap_ = false;
};

}  // namespace sms
