// What a machine does whatever its CPU's profile; the profiles' own parts are in
// console_impl.h, compiled once each (console_specified.cpp, console_hardware.cpp).
#include <algorithm>

#include "bus/mapper_choice.h"
#include "core/console.h"

namespace sms {

std::unique_ptr<Machine> MakeSpecifiedConsole(const MachineConfig& config);
std::unique_ptr<Machine> MakeHardwareConsole(const MachineConfig& config);

std::unique_ptr<Machine> Machine::Create(const MachineConfig& requested) {
  const MachineConfig config = requested.Normalized();
  return config.hardware ? MakeHardwareConsole(config) : MakeSpecifiedConsole(config);
}

ConsoleCore::ConsoleCore(const MachineConfig& config) : config_(config) {
  vdp_.SetModel(VideoModelOf(config));
  if (config.hardware) {
    ports_.UseHardwareDecoder(config.region);
    if (config.IsGameGear()) ports_.UseGameGearPorts();
    ports_.AttachMemory(&memory_);
    memory_.SetMapper(MakeMapper(true, config.mapper, {}));
    memory_.InsertCartridge({});
  }
  if (config.sound) {
    sound_.emplace(config.SoundClock());
    ports_.AttachSound(&*sound_);
  }
  if (config.hardware && config.fm) {
    fm_.emplace(config.SoundClock(), config.sound);
    ports_.AttachFm(&*fm_);
  }
}

void ConsoleCore::Start(const std::vector<uint8_t>& file) {
  if (config_.hardware) {
    PowerCycle(file);
    return;
  }
  InsertCartridge(file);
  Reset();
  if (sound_) sound_->Reset();
}

void ConsoleCore::Reset() {
  ResetVdp();
  ResetCpu();
}

FrameInfo ConsoleCore::RunFrame() {
  clock_.StartFrame();
  const FrameInfo frame = RunCpuFrame();
  if (sound_) {
    frameSound_.clear();
    sound_->EndFrame(static_cast<uint32_t>(frame.cycles), frameSound_);
  }
  if (fm_) fm_->EndFrame(static_cast<uint32_t>(frame.cycles), frameSound_, frameSound_.size());
  return frame;
}

void ConsoleCore::PowerCycle(const std::vector<uint8_t>& file) {
  memory_.ForgetSlots();
  memory_.MemoryWindow.fill(0);
  memory_.SystemRam.fill(0);
  // The start-up program keeps the last value it wrote to port 0x3E at 0xC000, and a program
  // may look there to learn which slot it was started from; with no start-up program run,
  // the byte is the value it leaves for a cartridge (PortLatches::memoryControl), as export
  // consoles show it. What a Japanese console's start-up program leaves is not in our notes;
  // it gets the same byte, the one that switches on what a cartridge needs.
  if (config_.hardware) memory_.SystemRam[0] = PortLatches{}.memoryControl;
  memory_.SetMapper(MakeMapper(config_.hardware, config_.mapper, file));
  memory_.InsertCartridge(file);
  ports_.PowerOn();
  vdp_.SetModel(VideoModelOf(config_));
  if (sound_) sound_->Reset();
  if (fm_) fm_->Reset();
  ResetCpu();
  // The next RunFrame starts the loop afresh at line 0. What the CPU has already run of the
  // current line stays counted, so the cycle count never goes back.
  LoopState& loop = clock_.loop;
  if (loop.Started) {
    loop.Cycles += static_cast<uint64_t>(std::max(loop.CycleCounter + timing::CyclesPerLine, 0));
  }
  loop.CycleCounter = -timing::CyclesPerLine;
  loop.CurrentLine = 0;
  loop.Started = false;
}

void ConsoleCore::SetJoypads(uint8_t pad1, uint8_t pad2) {
  // The ports are active low; bits 6 and 7 belong to no button of the first pad's byte and
  // stay 1 (the real console's decoder shows the second pad there instead), except a Game
  // Gear's START in bit 7, which a save state then keeps with the rest of the pad.
  const uint8_t buttons = config_.IsGameGear() ? Buttons::kAll | Buttons::kStart : Buttons::kAll;
  ports_.JoypadPort = static_cast<uint8_t>(~(pad1 & buttons));
  ports_.Joypad2 = static_cast<uint8_t>(~(pad2 & Buttons::kAll));
}

std::vector<uint8_t> ConsoleCore::CartridgeRam() const { return memory_.mapper().Ram(memory_); }

bool ConsoleCore::SetCartridgeRam(std::span<const uint8_t> ram) {
  return memory_.mapper().SetRam(memory_, ram);
}

bool ConsoleCore::CartridgeRamUsed() const { return memory_.mapper().RamUsed(); }

double ConsoleCore::FramesPerSecond() const {
  if (!config_.hardware) return 1000.0 / 19.0;
  return static_cast<double>(CpuClockHz(config_.TimingRegion())) /
         (timing::CyclesPerLine * vdp_.LinesPerFrame());
}

}  // namespace sms
