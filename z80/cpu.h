// STAND-IN: the Z80 core is being written; this header fixes only the interface the run loop
// and the tests build against. It executes nothing.
//
// A Bus offers:
//   uint8_t ReadByte(uint32_t address);              // addresses above 0xFFFF read 0
//   void WriteByte(uint32_t address, uint8_t value); // 0..0xFFFF
//   uint8_t PortIn(uint8_t port);
//   void PortOut(uint8_t port, uint8_t value);
//   bool IrqLine();                                  // the interrupt request, read before each instruction
//   void Report(const std::string& text);            // modal message with the default title
//   void DebugTrap();                                // the PC == 0x0522 trap (only when armed)
#pragma once

#include <cstdint>
#include <string>

namespace sms {

template <class Bus>
class Cpu {
 public:
  explicit Cpu(Bus& bus) : bus_(bus) {}

  void ResetCpu() {}

  // One run-loop iteration from the fetch on: fetch, execute; returns the cycles it took.
  int Step() { return 4; }

  // The top of a run-loop iteration: the debug trap (when armed) and, while the bus's
  // IrqLine is up, interrupt acceptance; adds what it costs to cycleCounter.
  void IterationTop(int32_t& cycleCounter, bool trapArmed) {
    (void)cycleCounter;
    (void)trapArmed;
  }

  // Executes one instruction (adding its cycles to cycleCounter), then repeats
  // { IterationTop; if cycleCounter >= 0 return; execute one instruction }.
  // On return the top of the iteration that closes the scanline has already run.
  void RunLine(int32_t& cycleCounter, bool trapArmed) {
    do {
      cycleCounter += Step();
      IterationTop(cycleCounter, trapArmed);
    } while (cycleCounter < 0);
  }

  uint32_t RegPC = 0;
  uint16_t RegSP = 0xDFF0;
  bool Halted = false;

 private:
  Bus& bus_;
};

}  // namespace sms
