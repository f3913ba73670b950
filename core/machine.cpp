#include "core/machine.h"

#include "z80/cpu.h"

namespace sms {
namespace {

// The machine with its CPU built for one profile.
template <class Profile>
class Console final : public Machine {
 public:
  explicit Console(const MachineConfig& config) : Machine(config) {}

  void ResetCpu() override { cpu_.ResetCpu(); }
  // TODO: raise the CPU's NMI in the hardware profile once the core has one.
  void PressPause() override {}

  FrameInfo RunFrame() override {
    return RunFrameOf(
        cpu_, vdp_, loop_, [this] { ReachedTop(cpu_.RegPC); }, stepping_);
  }

  Z80State CpuState() const override { return cpu_.State(); }
  void SetCpuState(const Z80State& state) override { cpu_.SetState(state); }

 private:
  Cpu<ConsoleBus, Profile> cpu_{bus_};
};

}  // namespace

std::unique_ptr<Machine> Machine::Create(const MachineConfig& config) {
  if (config.hardware) return std::make_unique<Console<HardwareZ80>>(config);
  return std::make_unique<Console<SpecifiedZ80>>(config);
}

}  // namespace sms
