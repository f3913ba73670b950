#include "core/machine.h"

#include <algorithm>

#include "z80/cpu.h"

namespace sms {
namespace {

// The machine with its CPU built for one profile.
template <class Profile>
class Console final : public Machine {
 public:
  explicit Console(const MachineConfig& config) : Machine(config) {}

  void ResetCpu() override { cpu_.ResetCpu(); }
  // The pause button drives the CPU's NMI input; the specified console has no NMI.
  void PressPause() override {
    if constexpr (Profile::kHardware) cpu_.RaiseNmi();
  }

  // The CPU brings the loop's counter up to date before every port access, so the ports
  // know where in its line an instruction runs (the H counter latch, sound writes) while
  // whole lines run in the CPU's own loop.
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
  if (config.hardware) {
    ports_.UseHardwareDecoder(config.region, this);
    memory_.SetMapper(MakeMapper(true, config.mapper, {}));
    memory_.InsertCartridge({});
  }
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

void Machine::PowerCycle(const std::vector<uint8_t>& file) {
  memory_.MemoryWindow.fill(0);
  memory_.SystemRam.fill(0);
  memory_.SetMapper(MakeMapper(config_.hardware, config_.mapper, file));
  memory_.InsertCartridge(file);
  ports_.PowerOn();
  vdp_.SetModel(config_.Video());
  if (sound_) sound_->Reset();
  ResetCpu();
  // The next RunFrame starts the loop afresh at line 0. What the CPU has already run of the
  // current line stays counted, so the cycle count never goes back.
  if (loop_.Started) {
    loop_.Cycles += static_cast<uint64_t>(std::max(loop_.CycleCounter + timing::CyclesPerLine, 0));
  }
  loop_.CycleCounter = -timing::CyclesPerLine;
  loop_.CurrentLine = 0;
  loop_.Started = false;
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
