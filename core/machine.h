// The console as a core: a value that runs one frame at a time and can be saved and restored
// whole. Every front end (the window, the headless runner, the libretro core, benchmarks,
// fuzz targets, tests) is a thin loop around RunFrame, usually set up by core/session.h.
//
// This is the machine's front door: what is pressed goes in (SetJoypads, PressPause), a
// picture and a frame's sound come out, and the whole console saves and loads as one state.
// Its parts (memory, the video chip, the CPU's registers, breakpoints) are the business of
// core/console.h, which tests, tools and the debugger include.
//
// The CPU is built for one profile, chosen when the machine is made, and so are the video
// chip, the port decoder and the cartridge hardware. A drop differs too: the specified
// console only inserts the cartridge and resets the CPU and video chip, while the hardware
// profile switches the console off and on with it (fresh RAM, the cartridge's own mapper, a
// frame from its top).
//
// Usage:
//   auto machine = Machine::Create({});            // the specified console
//   machine->SetHost(&host);                      // messages and breakpoints
//   machine->SetPalette(palette);
//   machine->Start(fileBytes);                    // a drop: insert, reset VDP and CPU
//   for (;;) {
//     machine->SetJoypads(Buttons::kUp | Buttons::kButton1, 0);
//     machine->RunFrame();
//     const PictureWindow w = machine->VisibleWindow();
//     Show(machine->Pixels() + w.top * Machine::kPictureWidth + w.left, w.width, w.height,
//          Machine::kPictureWidth);                                       // row stride
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/frame_info.h"

namespace sms {

class ConsoleHost;

// A joypad's buttons as held (1 = pressed); the machine alone turns them into port bits.
namespace Buttons {
inline constexpr uint8_t kUp = 0x01;
inline constexpr uint8_t kDown = 0x02;
inline constexpr uint8_t kLeft = 0x04;
inline constexpr uint8_t kRight = 0x08;
inline constexpr uint8_t kButton1 = 0x10;
inline constexpr uint8_t kButton2 = 0x20;
inline constexpr uint8_t kAll = 0x3F;
// The Game Gear's START button (first joypad only); a Master System has none.
inline constexpr uint8_t kStart = 0x80;
}  // namespace Buttons

class Machine {
 public:
  static std::unique_ptr<Machine> Create(const MachineConfig& config = {});
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  virtual const MachineConfig& Config() const = 0;

  // Where messages and breakpoint reports go; none (the default) drops them.
  virtual void SetHost(ConsoleHost* host) = 0;
  // The host colours of the console's 64 colour values.
  virtual void SetPalette(const PaletteTable& palette) = 0;

  // A cartridge's file goes into the slot (the console's mapping at power-on shows at once).
  // Files over kMaxCartridgeBytes are the loader's to refuse.
  virtual void InsertCartridge(const std::vector<uint8_t>& file) = 0;
  // What a drop does. The specified console: insert, then reset the VDP and the CPU; work
  // RAM, cartridge RAM and the loop's counters carry on. The hardware profile: a power cycle
  // with the cartridge (PowerCycle). With sound, the generator falls silent too: a new game
  // does not inherit the notes of the one before.
  virtual void Start(const std::vector<uint8_t>& file) = 0;
  // The console switched off and on with this cartridge in it: work RAM clear, the mapper the
  // configuration gives the cartridge with its RAM clear (a battery save goes back in through
  // SetCartridgeRam afterwards), the ports, the video chip, the sound generator and the CPU
  // as at power-on, and the loop at the top of a frame. The frame and cycle counts carry on.
  virtual void PowerCycle(const std::vector<uint8_t>& file) = 0;
  // The CPU and the video chip reset, as the specified console's drop does: RAM, the
  // cartridge and the loop carry on.
  virtual void Reset() = 0;

  // Runs the console up to the end of its next frame (the close of its last line: 312 in the
  // specified console) and returns.
  virtual FrameInfo RunFrame() = 0;

  // The buttons held on each joypad (Buttons::, 1 = held). The second joypad and the RESET
  // button reach only the hardware profile's ports, START only a Game Gear's.
  virtual void SetJoypads(uint8_t pad1, uint8_t pad2) = 0;
  virtual void SetResetButton(bool held) = 0;
  // The console's pause button: one NMI per press in the hardware profile, nothing in the
  // specified one, which has no NMI.
  virtual void PressPause() = 0;

  // Save states (core/save_state.h has the format). SaveState writes the whole console;
  // LoadState replaces it, or returns false with `error` set and the machine exactly as it
  // was.
  virtual std::vector<uint8_t> SaveState() const = 0;
  virtual bool LoadState(std::span<const uint8_t> bytes, std::string& error) = 0;

  // The cartridge's RAM as the program sees it now: what a battery on the cartridge keeps.
  // SetCartridgeRam puts a battery save back; false, with nothing changed, when the size is
  // not the RAM's. CartridgeRamUsed: the program has mapped its RAM since the cartridge went
  // in, so there is something a battery save should keep.
  virtual std::vector<uint8_t> CartridgeRam() const = 0;
  virtual bool SetCartridgeRam(std::span<const uint8_t> ram) = 0;
  virtual bool CartridgeRamUsed() const = 0;
  // The console's work RAM, for front ends that show or watch it (achievements).
  virtual std::span<uint8_t> WorkRam() = 0;

  // The sound of the latest frame: 48 kHz, 16-bit mono, as many samples as the frame's cycles
  // last at the sound clock. Empty without sound.
  virtual const std::vector<int16_t>& FrameSound() const = 0;
  bool HasSound() const { return Config().sound; }

  // The picture in host pixels, kPictureWidth pixels a row, top row first; PictureHeight()
  // rows of it are the picture (192, or 224 in the real chip's 224-line mode).
  virtual const uint32_t* Pixels() const = 0;
  static constexpr int kPictureWidth = 256;
  virtual int PictureHeight() const = 0;
  // The part of those rows a screen shows: {0, 0, 256, PictureHeight()} for the Master
  // System, the middle 160 x 144 for the Game Gear. Pixel (x, y) of what is shown is
  // Pixels()[(window.top + y) * kPictureWidth + window.left + x].
  virtual PictureWindow VisibleWindow() const = 0;
  // Frames a second the console makes: the specified one's 19 ms pacing, or the real
  // console's lines at its clock (59.92 NTSC, 49.70 PAL).
  virtual double FramesPerSecond() const = 0;

  // Figures.
  virtual uint64_t TotalCycles() const = 0;
  virtual uint64_t Frames() const = 0;

 protected:
  Machine() = default;
};

}  // namespace sms
