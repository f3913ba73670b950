// The bus the Z80 core runs on inside the console: memory accesses go to Memory, port
// accesses to Ports (and through them to the VDP and the joypad byte), the interrupt request
// comes from the VDP, and the CPU's messages go to the platform's message box.
//
// Every call is inline and non-virtual, so Cpu<ConsoleBus> compiles each memory access down
// to the range test and array access of Memory.
//
// Usage:
//   ConsoleBus bus(memory, ports, vdp, platform, currentLine);
//   Cpu<ConsoleBus> cpu(bus);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bus/memory.h"
#include "bus/ports.h"
#include "platform/platform.h"
#include "vdp/vdp.h"

namespace sms {

class ConsoleBus {
 public:
  // currentLine is the run loop's line number, shown by the debug trap.
  ConsoleBus(Memory& memory, Ports& ports, Vdp& vdp, Platform& platform, const int32_t& currentLine)
      : memory_(memory), ports_(ports), vdp_(vdp), platform_(platform), currentLine_(currentLine) {}

  uint8_t ReadByte(uint32_t address) { return memory_.ReadByte(address); }
  void WriteByte(uint32_t address, uint8_t value) { memory_.WriteByte(address, value); }
  uint8_t PortIn(uint8_t port) { return ports_.PortIn(port); }
  void PortOut(uint8_t port, uint8_t value) { ports_.PortOut(port, value); }
  bool IrqLine() { return vdp_.VdpIrq(); }

  // Once the window has been closed the program is on its way out: no further boxes.
  void Report(const std::string& text) {
    if (!platform_.EndRequested()) platform_.MessageBox(text, std::nullopt, false);
  }

  // The breakpoint at PC 0x0522: tells which scanline the program reached it on.
  void DebugTrap() {
    if (platform_.EndRequested()) return;
    platform_.MessageBox(std::to_string(currentLine_), std::nullopt, false);
    platform_.Beep();
  }

 private:
  Memory& memory_;
  Ports& ports_;
  Vdp& vdp_;
  Platform& platform_;
  const int32_t& currentLine_;
};

}  // namespace sms
