// STAND-IN: the console and its run loop are being written; this header fixes only the
// interface the window (Form1) and main build against.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "vdp/vdp.h"

namespace sms {

class Machine {
 public:
  Machine(Platform& platform, const PaletteTable& palette)
      : platform_(platform), palette_(palette) {}

  // Reads a cartridge file into the machine (a drop's step 2). False, with the machine
  // unchanged, when the file is missing or refused (a refusal also shows a message box).
  bool LoadCartridge(const std::string& path) { (void)path; return false; }
  void ResetVdp() {}
  void ResetCpu() {}

  // The run loop. Returns only when the platform has been asked to end the program; a
  // second call while one runs returns at once.
  void RunMachine() {}
  bool Running() const { return false; }

  // The joypad byte, active low; the key handlers clear and set bits 0-5.
  uint8_t& JoypadPort() { return joypad_; }

  void SetDebugTrap(bool armed) { debugTrap_ = armed; }

  // Figures for the headless runner's summary line.
  uint64_t TotalCycles() const { return 0; }
  uint64_t Frames() const { return 0; }

 private:
  Platform& platform_;
  const PaletteTable& palette_;
  bool debugTrap_ = false;
  uint8_t joypad_ = 0xFF;
};

}  // namespace sms
