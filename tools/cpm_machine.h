// A minimal CP/M machine around the Z80 core: 64 KB of flat RAM, the program at 0x0100, and
// the two BDOS console calls the Z80 exercisers use. It runs them on the same Cpu template
// the console uses, in either profile, only over a plain array.
//
// Entry points: CpmMachine<Profile>::Load(bytes) -> false when the program does not fit;
// Run(maxCycles, sink, countInstructions) -> a CpmResult (cycles, instructions, finished);
// the text the program prints goes to sink(char) as it is printed.
//
//   sms::CpmMachine<> m;                 // or CpmMachine<sms::HardwareZ80>
//   m.Load(bytes);
//   auto result = m.Run(UINT64_MAX, [](char c) { std::putchar(c); });
//
// Memory at start: 0x0000 is where a program ends (the warm boot), 0x0005 is the BDOS entry,
// and 0x0006 holds 0xF000, which programs read as the top of their stack. The host is
// reached through two OUT instructions placed there, so the CPU runs at full speed with no
// test of PC: OUT (1),A at 0x0000 ends the run, and OUT (0),A at 0x0005 (its port byte is
// the low byte of 0xF000) serves the call and returns as the RET of a real BDOS would.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "z80/cpu.h"

namespace sms {

// Makes no promise about its interrupt request (IrqChangesOnlyAtPortsAndLineEnds, cpu.h),
// although it never raises it: the exercisers then check the loop's plain path, the one
// every bus without the promise takes, and the console's shortcuts are tested against
// stepping on their own.
struct CpmBus {
  // A memory cell. Not a character type, so the compiler knows a store to RAM cannot change
  // the CPU's registers and keeps them (and this bus's address) in host registers across it.
  enum class Cell : uint8_t {};

  // Twice 64 KB: the upper half is never written and stays 0, which is what a read above
  // 0xFFFF gives, so a read is one masked index. The core keeps every address it reads below
  // 0x20000 (a program running off the end folds PC back), so the mask never aliases.
  std::array<Cell, 0x20000> ram{};
  std::vector<std::string> reports;
  // Where OUT instructions go: the machine's host calls.
  void (*portOut)(void* host, uint8_t port) = nullptr;
  void* host = nullptr;

  uint8_t ReadByte(uint32_t address) { return static_cast<uint8_t>(ram[address & 0x1FFFF]); }
  void WriteByte(uint32_t address, uint8_t value) { ram[address & 0xFFFF] = Cell{value}; }
  uint8_t Peek(uint32_t address) const { return static_cast<uint8_t>(ram[address & 0xFFFF]); }
  void Poke(uint32_t address, uint8_t value) { ram[address & 0xFFFF] = Cell{value}; }
  uint8_t PortIn(uint8_t) { return 0xFF; }
  void PortOut(uint8_t port, uint8_t) {
    if (portOut) portOut(host, port);
  }
  bool IrqLine() { return false; }
  void Report(const std::string& text) { reports.push_back(text); }
};

struct CpmResult {
  uint64_t cycles = 0;
  uint64_t instructions = 0;  // counted only when asked
  bool finished = false;      // reached the warm boot at 0x0000
};

template <class Profile = SpecifiedZ80>
class CpmMachine {
 public:
  static constexpr uint16_t kLoadAddress = 0x0100;
  static constexpr uint16_t kWarmBoot = 0x0000;
  static constexpr uint16_t kBdos = 0x0005;
  static constexpr uint16_t kStackTop = 0xF000;
  static constexpr uint8_t kBdosPort = kStackTop & 0xFF;
  static constexpr uint8_t kWarmBootPort = 0x01;
  static_assert(kBdosPort != kWarmBootPort);

  CpmMachine() : cpu_(bus_) {
    bus_.host = this;
    bus_.portOut = [](void* host, uint8_t port) { static_cast<CpmMachine*>(host)->HostCall(port); };
  }
  CpmMachine(const CpmMachine&) = delete;
  CpmMachine& operator=(const CpmMachine&) = delete;

  bool Load(const std::vector<uint8_t>& program) {
    if (program.empty() || program.size() > kStackTop - kLoadAddress) return false;
    bus_.ram.fill(CpmBus::Cell{0});
    for (size_t i = 0; i < program.size(); ++i) {
      bus_.Poke(static_cast<uint32_t>(kLoadAddress + i), program[i]);
    }
    constexpr uint8_t kOutA = 0xD3;  // OUT (n),A
    bus_.Poke(kWarmBoot, kOutA);
    bus_.Poke(kWarmBoot + 1, kWarmBootPort);
    bus_.Poke(kBdos, kOutA);
    bus_.Poke(kBdos + 1, kStackTop & 0xFF);
    bus_.Poke(kBdos + 2, kStackTop >> 8);
    cpu_.ResetCpu();
    cpu_.RegPC = kLoadAddress;
    // A RET from the program's top level ends it at the warm boot, as under CP/M.
    cpu_.RegSP = kStackTop - 2;
    finished_ = false;
    return true;
  }

  // Runs until the program reaches the warm boot or at least maxCycles have passed (the run
  // stops at the first instruction boundary at or past it). The cycles of a finished run are
  // those up to its jump to the warm boot, without the host's own instruction there.
  template <class Sink>
  CpmResult Run(uint64_t maxCycles, Sink&& sink, bool countInstructions = false) {
    sink_ = [&sink](char c) { sink(c); };
    CpmResult result;
    while (!finished_ && result.cycles < maxCycles) {
      const uint64_t left = maxCycles - result.cycles;
      sliceStart_ = -static_cast<int32_t>(left < kSlice ? left : kSlice);
      counter_ = sliceStart_;
      if (countInstructions) {
        cpu_.RunLine(counter_, result.instructions);
      } else {
        cpu_.RunLine(counter_);
      }
      result.cycles += static_cast<uint64_t>((finished_ ? finishedAt_ : counter_) - sliceStart_);
    }
    if (finished_ && countInstructions) result.instructions -= 1;  // the host's OUT
    result.finished = finished_;
    sink_ = nullptr;
    return result;
  }

  Cpu<CpmBus, Profile>& cpu() { return cpu_; }
  CpmBus& bus() { return bus_; }

 private:
  static constexpr uint64_t kSlice = uint64_t{1} << 30;

  // Called from inside the OUT, with RegPC past it and counter_ holding the cycles up to its
  // start; the core reads both back afterwards.
  void HostCall(uint8_t port) {
    if (port == kBdosPort) {
      Bdos();
      cpu_.HostReturn();
      counter_ -= 1;  // the OUT costs 11 cycles, the RET it stands for 10
    } else if (port == kWarmBootPort) {
      finished_ = true;
      finishedAt_ = counter_;
      counter_ = 0;  // ends the slice after this instruction
    }
  }

  void Bdos() {
    switch (cpu_.RegC) {
      case 2: sink_(static_cast<char>(cpu_.GetE())); break;
      case 9:
        for (uint32_t a = cpu_.RegDE; a <= 0xFFFF && bus_.Peek(a) != '$'; ++a) {
          sink_(static_cast<char>(bus_.Peek(a)));
        }
        break;
      default: break;
    }
  }

  CpmBus bus_;
  Cpu<CpmBus, Profile> cpu_;
  std::function<void(char)> sink_;
  int32_t counter_ = 0;
  int32_t sliceStart_ = 0;
  int32_t finishedAt_ = 0;
  bool finished_ = false;
};

// The core on this bus is compiled once, in cpm_machine.cpp (the run loop is large).
extern template class Cpu<CpmBus, SpecifiedZ80>;
extern template class Cpu<CpmBus, HardwareZ80>;

}  // namespace sms
