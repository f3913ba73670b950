// Inside the machine (internal: the core, tests, tools and the debugger include it; front
// ends hold a Machine and use core/machine.h alone).
//
// ConsoleCore holds the console's parts by value (memory and the cartridge's mapper, the
// video chip, the ports, the sound generator when there is one, the clock) and everything a
// machine does that does not depend on the CPU's profile. Console<Profile> (console_impl.h)
// adds the CPU; each profile is compiled in a file of its own.
//
// Time flows down: the console owns the Clock and hands it to the bus once; the run loop
// keeps it current and every port access carries its cycle from it.
//
// Usage:
//   auto machine = Machine::Create({.hardware = true});
//   ConsoleCore& inside = Inside(*machine);
//   inside.memory().SystemRam[0] = 0x12;
//   Z80State cpu = inside.CpuState();
//   inside.AddBreakpoint(0x0038);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bus/clock.h"
#include "bus/console_bus.h"
#include "bus/memory.h"
#include "bus/ports.h"
#include "core/console_host.h"
#include "core/machine.h"
#include "sound/fm_sound.h"
#include "sound/sound_generator.h"
#include "vdp/vdp.h"
#include "vdp/vdp_model.h"
#include "z80/cpu_state.h"

namespace sms {

class ConsoleCore : public Machine {
 public:
  // ---- The machine's front door (core/machine.h) ----------------------------------------
  const MachineConfig& Config() const override { return config_; }
  void SetHost(ConsoleHost* host) override { bus_.SetHost(host); }
  void SetPalette(const PaletteTable& palette) override { vdp_.SetPalette(palette); }
  void InsertCartridge(const std::vector<uint8_t>& file) override { memory_.InsertCartridge(file); }
  void Start(const std::vector<uint8_t>& file) override;
  void PowerCycle(const std::vector<uint8_t>& file) override;
  void Reset() override;
  FrameInfo RunFrame() override;
  void SetJoypads(uint8_t pad1, uint8_t pad2) override;
  void SetResetButton(bool held) override { ports_.ResetHeld = held; }
  std::vector<uint8_t> SaveState() const override;
  bool LoadState(std::span<const uint8_t> bytes, std::string& error) override;
  std::vector<uint8_t> CartridgeRam() const override;
  bool SetCartridgeRam(std::span<const uint8_t> ram) override;
  bool CartridgeRamUsed() const override;
  std::span<uint8_t> WorkRam() override { return memory_.SystemRam; }
  const std::vector<int16_t>& FrameSound() const override { return frameSound_; }
  const uint32_t* Pixels() const override { return vdp_.FrameBuffer(); }
  int PictureHeight() const override { return vdp_.ActiveHeight(); }
  PictureWindow VisibleWindow() const override { return vdp_.Window(); }
  double FramesPerSecond() const override;
  uint64_t TotalCycles() const override { return sms::TotalCycles(clock_.loop); }
  uint64_t Frames() const override { return clock_.loop.Frames; }

  // ---- The parts, for tests, tools and the debugger ------------------------------------
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Ports& ports() { return ports_; }
  const Ports& ports() const { return ports_; }
  Vdp& vdp() { return vdp_; }
  const Vdp& vdp() const { return vdp_; }
  const LoopState& loop() const { return clock_.loop; }
  // The generator itself, or null without sound.
  const SoundGenerator* Sound() const { return sound_ ? &*sound_ : nullptr; }
  // The FM unit, or null without it.
  const FmUnit* Fm() const { return fm_ ? &*fm_ : nullptr; }
  virtual Z80State CpuState() const = 0;
  virtual void SetCpuState(const Z80State& state) = 0;
  virtual void ResetCpu() = 0;
  void ResetVdp() { vdp_.ResetVdp(); }

  // Breakpoints: at the top of every iteration whose program counter is one of these, the
  // host is told (with the scanline) before the iteration goes on. With none set the CPU
  // runs each line without looking.
  void AddBreakpoint(uint32_t address) {
    breakpoints_.push_back(address);
    stepping_ = true;
  }
  void ClearBreakpoints() {
    breakpoints_.clear();
    stepping_ = false;
  }

 protected:
  explicit ConsoleCore(const MachineConfig& config);

  // Runs the frame through the profile's CPU; RunFrame does the frame's sound around it.
  virtual FrameInfo RunCpuFrame() = 0;

  void ReachedTop(uint32_t pc) {
    for (uint32_t address : breakpoints_) {
      if (pc == address && bus_.Host()) {
        bus_.Host()->BreakpointReached(pc, clock_.loop.CurrentLine);
      }
    }
  }

  MachineConfig config_;
  Memory memory_;
  Vdp vdp_;
  std::optional<SoundGenerator> sound_;
  std::optional<FmUnit> fm_;  // the hardware profile's FM unit, with config.fm
  Ports ports_{vdp_};
  Clock clock_;
  ConsoleBus bus_{memory_, ports_, vdp_, clock_};
  std::vector<uint32_t> breakpoints_;
  bool stepping_ = false;

 private:
  std::vector<int16_t> frameSound_;
};

// The inside of any machine Machine::Create made.
inline ConsoleCore& Inside(Machine& machine) { return static_cast<ConsoleCore&>(machine); }
inline const ConsoleCore& Inside(const Machine& machine) {
  return static_cast<const ConsoleCore&>(machine);
}

// The video chip's model a configuration gives.
inline VdpModel VideoModelOf(const MachineConfig& config) {
  return {config.hardware, config.TimingRegion(), config.hardware && config.IsGameGear()};
}

}  // namespace sms
