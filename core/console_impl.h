// The machine with its CPU built for one profile. Included only by the one file per profile
// that instantiates it (console_specified.cpp, console_hardware.cpp): the console's CPU is
// compiled once per profile and nowhere else.
#pragma once

#include <memory>

#include "core/console.h"
#include "core/frame_loop.h"
#include "z80/cpu.h"

namespace sms {

template <class Profile>
class Console final : public ConsoleCore {
 public:
  explicit Console(const MachineConfig& config) : ConsoleCore(config) {}

  void ResetCpu() override { cpu_.ResetCpu(); }
  // The pause button drives the CPU's NMI input; the specified console has no NMI.
  void PressPause() override {
    if constexpr (Profile::kHardware) cpu_.RaiseNmi();
  }

  // The CPU brings the clock's line counter up to date before every port access, so the
  // ports know where in its line an instruction runs (the H counter latch, sound writes)
  // while whole lines run in the CPU's own loop.
  FrameInfo RunCpuFrame() override {
    return RunFrameOf(
        cpu_, vdp_, clock_.loop, [this] { ReachedTop(cpu_.RegPC); }, stepping_);
  }

  Z80State CpuState() const override { return cpu_.State(); }
  void SetCpuState(const Z80State& state) override { cpu_.SetState(state); }

 private:
  Cpu<ConsoleBus, Profile> cpu_{bus_};
};

}  // namespace sms
