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

  FrameInfo RunCpuFrame() override {
    return RunFrameOf(
        cpu_, vdp_, loop_, [this] { ReachedTop(cpu_.RegPC); }, stepping_);
  }

  Z80State CpuState() const override { return cpu_.State(); }
  void SetCpuState(const Z80State& state) override { cpu_.SetState(state); }

 private:
  Cpu<ConsoleBus, Profile> cpu_{bus_};
};

}  // namespace

Machine::Machine(const MachineConfig& config) : config_(config) {
  vdp_.SetModel(config.Video());
  if (config.sound) {
    sound_ = std::make_unique<SoundGenerator>(config.SoundClock());
    ports_.AttachSound(this);
  }
}

FrameInfo Machine::RunFrame() {
  frameStartCycles_ = TotalCycles();
  const FrameInfo frame = RunCpuFrame();
  if (sound_) {
    frameSound_.clear();
    sound_->EndFrame(static_cast<uint32_t>(frame.cycles), frameSound_);
  }
  return frame;
}

double Machine::FramesPerSecond() const {
  if (!config_.hardware) return 1000.0 / 19.0;
  return static_cast<double>(CpuClockHz(config_.region)) /
         (timing::CyclesPerLine * vdp_.LinesPerFrame());
}

void Machine::SoundWrite(uint8_t value) {
  // The CPU keeps the loop's counter current up to the instruction that writes.
  sound_->Write(static_cast<uint32_t>(TotalCycles() - frameStartCycles_), value);
}

std::unique_ptr<Machine> Machine::Create(const MachineConfig& config) {
  if (config.hardware) return std::make_unique<Console<HardwareZ80>>(config);
  return std::make_unique<Console<SpecifiedZ80>>(config);
}

}  // namespace sms
