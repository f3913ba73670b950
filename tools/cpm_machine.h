// A minimal CP/M machine around the Z80 core: 64 KB of flat RAM, the program at 0x0100, and
// the two BDOS console calls the Z80 exercisers use. It runs them on the same Cpu template
// the console uses, only over a plain array.
//
// Entry points: CpmMachine::Load(bytes) -> false when the program does not fit;
// Run(maxCycles, sink) -> a CpmResult (cycles, instructions, finished); the text the program
// prints goes to sink(char) as it is printed.
//
//   sms::CpmMachine m;
//   m.Load(bytes);
//   auto result = m.Run(UINT64_MAX, [](char c) { std::putchar(c); });
//
// Memory at start: 0x0000 is where a program ends (a jump to the warm boot), 0x0005 holds a
// RET (the BDOS entry: the host serves the call, then the RET returns to the caller), and
// 0x0006 holds 0xF000, which programs read as the top of their stack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "z80/cpu.h"

namespace sms {

struct CpmBus {
  // A memory cell. Not a character type, so the compiler knows a store to RAM cannot change
  // the CPU's registers and keeps them (and this bus's address) in host registers across it.
  enum class Cell : uint8_t {};

  // Twice 64 KB: the upper half is never written and stays 0, which is what a read above
  // 0xFFFF gives, so a read is one masked index. The core keeps every address it reads below
  // 0x20000 (a program running off the end folds PC back), so the mask never aliases.
  std::array<Cell, 0x20000> ram{};
  std::vector<std::string> reports;

  uint8_t ReadByte(uint32_t address) { return static_cast<uint8_t>(ram[address & 0x1FFFF]); }
  void WriteByte(uint32_t address, uint8_t value) { ram[address & 0xFFFF] = Cell{value}; }
  uint8_t Peek(uint32_t address) const { return static_cast<uint8_t>(ram[address & 0xFFFF]); }
  void Poke(uint32_t address, uint8_t value) { ram[address & 0xFFFF] = Cell{value}; }
  uint8_t PortIn(uint8_t) { return 0xFF; }
  void PortOut(uint8_t, uint8_t) {}
  bool IrqLine() { return false; }
  void Report(const std::string& text) { reports.push_back(text); }
};

struct CpmResult {
  uint64_t cycles = 0;
  uint64_t instructions = 0;
  bool finished = false;  // reached the warm boot at 0x0000
};

class CpmMachine {
 public:
  static constexpr uint16_t kLoadAddress = 0x0100;
  static constexpr uint16_t kBdos = 0x0005;
  static constexpr uint16_t kStackTop = 0xF000;

  CpmMachine() : cpu_(bus_) {}

  bool Load(const std::vector<uint8_t>& program) {
    if (program.empty() || program.size() > kStackTop - kLoadAddress) return false;
    bus_.ram.fill(CpmBus::Cell{0});
    for (size_t i = 0; i < program.size(); ++i) {
      bus_.Poke(static_cast<uint32_t>(kLoadAddress + i), program[i]);
    }
    bus_.Poke(kBdos, 0xC9);  // RET
    bus_.Poke(kBdos + 1, kStackTop & 0xFF);
    bus_.Poke(kBdos + 2, kStackTop >> 8);
    cpu_.ResetCpu();
    cpu_.RegPC = kLoadAddress;
    // A RET from the program's top level ends it at the warm boot, as under CP/M.
    cpu_.RegSP = kStackTop - 2;
    return true;
  }

  template <class Sink>
  CpmResult Run(uint64_t maxCycles, Sink&& sink) {
    CpmResult result;
    while (result.cycles < maxCycles) {
      const uint64_t left = maxCycles - result.cycles;
      int64_t budget = -static_cast<int64_t>(left < kSlice ? left : kSlice);
      const int64_t start = budget;
      result.instructions += cpu_.RunUntil(budget, kBdos);
      result.cycles += static_cast<uint64_t>(budget - start);
      if (budget >= 0) continue;  // the slice is spent, not a watch
      if (cpu_.RegPC == 0) {
        result.finished = true;
        break;
      }
      if (cpu_.RegPC == kBdos) Bdos(sink);
      // Steps over the watched address (the RET at the BDOS entry, or whatever a program put
      // below it), which would otherwise stop the run again at once.
      result.cycles += static_cast<uint64_t>(cpu_.Step());
      ++result.instructions;
    }
    return result;
  }

  Cpu<CpmBus>& cpu() { return cpu_; }
  CpmBus& bus() { return bus_; }

 private:
  static constexpr uint64_t kSlice = uint64_t{1} << 40;

  template <class Sink>
  void Bdos(Sink& sink) {
    switch (cpu_.RegC) {
      case 2: sink(static_cast<char>(cpu_.GetE())); break;
      case 9:
        for (uint32_t a = cpu_.RegDE; a <= 0xFFFF && bus_.Peek(a) != '$'; ++a) {
          sink(static_cast<char>(bus_.Peek(a)));
        }
        break;
      default: break;
    }
  }

  CpmBus bus_;
  Cpu<CpmBus> cpu_;
};

}  // namespace sms
