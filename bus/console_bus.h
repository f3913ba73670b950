// The bus the Z80 core runs on inside the console: memory accesses go to Memory, port
// accesses to Ports (and through them to the VDP, the sound generator and the joypads),
// stamped with the cycle the console's clock gives; the interrupt request comes from the VDP,
// and the CPU's messages go to the host.
//
// Every call is inline and non-virtual (but the host's), so Cpu<ConsoleBus> compiles each
// memory access down to the range test and array access of Memory.
//
// Usage:
//   ConsoleBus bus(memory, ports, vdp, clock);
//   bus.SetHost(&host);                   // none: reports go nowhere
//   Cpu<ConsoleBus> cpu(bus);
#pragma once

#include <cstdint>
#include <string>

#include "bus/clock.h"
#include "bus/memory.h"
#include "bus/ports.h"
#include "core/console_host.h"
#include "vdp/vdp.h"

namespace sms {

class ConsoleBus {
 public:
  ConsoleBus(Memory& memory, Ports& ports, Vdp& vdp, const Clock& clock)
      : memory_(memory), ports_(ports), vdp_(vdp), clock_(clock) {}

  // The request is the VDP's, and the VDP moves it in three places only: when told that a
  // scanline ended (VdpScanline, which the frame loop calls after RunLine returns), when a
  // register is written through its control port (enabling an interrupt whose flag is set
  // raises it, disabling one can drop it) and when its status port is read (which clears
  // it). The last two happen inside PortOut and PortIn, which the CPU's top checks after;
  // memory accesses reach only Memory and the cartridge mapper. Drops, resets and state loads
  // come between frames. So, within one RunLine, the request changes only at a port access.
  // The memory behind the bus is Memory alone: a read is an array access, and nothing but
  // the CPU's writes changes it within a RunLine (the video RAM is reached through ports).
  static constexpr bool kIrqChangesOnlyAtPortsAndLineEnds = true;

  void SetHost(ConsoleHost* host) { host_ = host; }
  ConsoleHost* Host() const { return host_; }

  uint8_t ReadByte(uint32_t address) { return memory_.ReadByte(address); }
  void WriteByte(uint32_t address, uint8_t value) { memory_.WriteByte(address, value); }
  uint8_t PortIn(uint8_t port) { return ports_.PortIn(port); }
  void PortOut(uint8_t port, uint8_t value) { ports_.PortOut(port, value, clock_.Now()); }
  bool IrqLine() { return vdp_.VdpIrq(); }
  void Report(const std::string& text) {
    if (host_) host_->Report(text);
  }

 private:
  Memory& memory_;
  Ports& ports_;
  Vdp& vdp_;
  const Clock& clock_;
  ConsoleHost* host_ = nullptr;
};

}  // namespace sms
