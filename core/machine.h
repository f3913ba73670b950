// The console as a core: a value that runs one frame at a time and can be saved and restored
// whole. Every front end (the window, the headless runner, benchmarks, fuzz targets, tests)
// is a thin loop around RunFrame.
//
// What it holds: memory and the cartridge's mapper (bus/), the port decoder with the joypad
// byte, the video chip, the Z80 on the console's bus, and the run loop's own state
// (core/frame_loop.h). Nothing host-side is console state: the palette only turns the
// chip's colour values into host pixels, the host only shows messages.
//
// The CPU is built for one profile (z80/profile.h), chosen when the machine is made, and so
// are the video chip, the port decoder and the cartridge hardware; front ends hold a Machine
// and never see the profile. A drop differs too: the specified console only inserts the
// cartridge and resets the CPU and video chip, while the hardware profile switches the
// console off and on with it (fresh RAM, the cartridge's own mapper, a frame from its top).
//
// Usage:
//   auto machine = Machine::Create({});            // the specified console
//   machine->SetHost(&host);                      // messages and breakpoints
//   machine->SetPalette(palette);
//   machine->Start(fileBytes);                    // a drop: insert, reset VDP and CPU
//   for (;;) { machine->RunFrame(); Show(machine->FrameBuffer()); }
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bus/console_bus.h"
#include "bus/console_host.h"
#include "bus/mapper_choice.h"
#include "bus/memory.h"
#include "bus/ports.h"
#include "core/frame_loop.h"
#include "sound/sound_generator.h"
#include "vdp/region.h"
#include "vdp/vdp.h"
#include "vdp/vdp_model.h"
#include "z80/cpu_state.h"

namespace sms {

struct MachineConfig {
  // The console as the silicon behaves (the Z80, the video chip, the ports and cartridges of
  // the second hardware revision) instead of the specified one.
  bool hardware = false;
  // The hardware profile's television standard and port behaviour; the specified console
  // has none of its own.
  Region region = Region::kNtsc;
  // The hardware profile's cartridge hardware: detected from each cartridge, or the one
  // named. The specified console has its one mapper.
  MapperChoice mapper = MapperChoice::kDetect;
  // The sound generator on its ports; without it their writes vanish and no sound is made.
  bool sound = false;
  // The clock the generator counts the console's cycles against. 0: the console's own (the
  // NTSC clock, or the region's in the hardware profile), so a WAV holds the sound as the
  // console makes it; a front end that shows the frames at another pace gives that pace, so
  // sound and pictures keep together.
  uint32_t soundClockHz = 0;

  VdpModel Video() const { return {hardware, hardware ? region : Region::kNtsc}; }
  uint32_t SoundClock() const {
    if (soundClockHz != 0) return soundClockHz;
    return hardware ? CpuClockHz(region) : kNtscCpuClock;
  }
};

class Machine : private SoundPortSink, private LineClock {
 public:
  static std::unique_ptr<Machine> Create(const MachineConfig& config = {});
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& Config() const { return config_; }

  // Where messages and breakpoint reports go; none (the default) drops them.
  void SetHost(ConsoleHost* host) { bus_.SetHost(host); }
  // The host colours of the console's 64 colour values.
  void SetPalette(const PaletteTable& palette) { vdp_.SetPalette(palette); }

  // A cartridge's file goes into the slot (the console's mapping at power-on shows at once).
  // Files over kMaxCartridgeBytes are the loader's to refuse.
  void InsertCartridge(const std::vector<uint8_t>& file) { memory_.InsertCartridge(file); }
  void ResetVdp() { vdp_.ResetVdp(); }
  virtual void ResetCpu() = 0;
  // What a drop does. The specified console: insert, then reset the VDP and the CPU; work
  // RAM, cartridge RAM and the loop's counters carry on. The hardware profile: a power cycle
  // with the cartridge (PowerCycle). With sound, the generator falls silent too: a new game
  // does not inherit the notes of the one before.
  void Start(const std::vector<uint8_t>& file) {
    if (config_.hardware) {
      PowerCycle(file);
      return;
    }
    InsertCartridge(file);
    ResetVdp();
    ResetCpu();
    if (sound_) sound_->Reset();
  }
  // The console switched off and on with this cartridge in it: work RAM clear, the mapper the
  // configuration gives the cartridge with its RAM clear (a battery save goes back in through
  // the mapper's SetRam afterwards), the ports, the video chip, the sound generator and the
  // CPU as at power-on, and the loop at the top of a frame. The machine's frame and cycle
  // counts carry on.
  void PowerCycle(const std::vector<uint8_t>& file);

  // Runs the console up to the end of its next frame (the close of its last line: 312 in the
  // specified console) and returns.
  FrameInfo RunFrame();

  // The joypad byte, active low; the key handlers clear and set bits 0-5.
  uint8_t& JoypadPort() { return ports_.JoypadPort; }
  // The second joypad, the same layout; only the hardware profile's ports carry it.
  uint8_t& Joypad2() { return ports_.Joypad2; }
  // The RESET button, held; only the hardware profile's ports show it (port 0xDD bit 4).
  bool& ResetHeld() { return ports_.ResetHeld; }

  // The console's pause button: one NMI per press in the hardware profile, nothing in the
  // specified one, which has no NMI.
  virtual void PressPause() = 0;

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

  // Save states (core/save_state.h has the format). SaveState writes the whole console;
  // LoadState replaces it, or returns false with `error` set and the machine exactly as it
  // was.
  std::vector<uint8_t> SaveState() const;
  bool LoadState(std::span<const uint8_t> bytes, std::string& error);

  // The sound of the latest frame: 48 kHz, 16-bit mono, as many samples as the frame's cycles
  // last at the sound clock. Empty without sound.
  const std::vector<int16_t>& FrameSound() const { return frameSound_; }
  // The generator itself, or null without sound.
  const SoundGenerator* Sound() const { return sound_.get(); }

  // The picture in host pixels, 256 pixels a row, top row first; PictureHeight() rows of it
  // are the picture (192, or 224 in the real chip's 224-line mode).
  const uint32_t* FrameBuffer() const { return vdp_.FrameBuffer(); }
  static constexpr int kPictureWidth = 256;
  int PictureHeight() const { return vdp_.ActiveHeight(); }
  // Frames a second the console makes: the specified one's 19 ms pacing, or the real
  // console's lines at its clock (59.92 NTSC, 49.70 PAL).
  double FramesPerSecond() const;

  // Figures.
  uint64_t TotalCycles() const { return sms::TotalCycles(loop_); }
  uint64_t Frames() const { return loop_.Frames; }
  const LoopState& loop() const { return loop_; }

  // The parts, for tests, tools and front ends that show memory.
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  Ports& ports() { return ports_; }
  Vdp& vdp() { return vdp_; }
  const Vdp& vdp() const { return vdp_; }
  virtual Z80State CpuState() const = 0;
  virtual void SetCpuState(const Z80State& state) = 0;

 protected:
  explicit Machine(const MachineConfig& config);

  // Runs the frame through the profile's CPU; the machine does the frame's sound around it.
  virtual FrameInfo RunCpuFrame() = 0;

  void ReachedTop(uint32_t pc) {
    for (uint32_t address : breakpoints_) {
      if (pc == address && bus_.Host()) bus_.Host()->BreakpointReached(pc, loop_.CurrentLine);
    }
  }

  MachineConfig config_;
  Memory memory_;
  Vdp vdp_;
  Ports ports_{vdp_};
  ConsoleBus bus_{memory_, ports_, vdp_};
  LoopState loop_;
  std::vector<uint32_t> breakpoints_;
  bool stepping_ = false;

 private:
  // A write to the sound generator's ports, stamped with its cycle in the frame.
  void SoundWrite(uint8_t value) override;
  // For the hardware profile's H counter.
  int CycleInLine() const override { return loop_.CycleCounter + timing::CyclesPerLine; }

  std::unique_ptr<SoundGenerator> sound_;
  std::vector<int16_t> frameSound_;
  uint64_t frameStartCycles_ = 0;  // TotalCycles() when the current frame began
};

}  // namespace sms
