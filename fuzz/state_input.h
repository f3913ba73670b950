// Runs one fuzz input through the save-state loader: a machine runs a fixed cartridge of its
// own for a few frames (display on, line and frame interrupts, cartridge RAM mapped and
// written, pages switched), then the input is loaded as a state. A state the loader takes
// must run on without a fault; one it refuses must leave the machine exactly as it was.
//
// The first input byte picks how the rest is read:
//   even  the rest is a whole state file, header and all;
//   odd   the rest is a state's body: the runner puts a valid header with the right
//         cartridge, sizes and checksum in front, so the fuzzer reaches the sections.
// The seeds (fuzz/sms_fuzz_state_seeds.cpp) are states of the fixed cartridge in both forms.
//
//   RunStateInput(data, size);   // aborts only on a fault
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/machine.h"
#include "core/save_state.h"

namespace sms::fuzz {

// ORG 0: jp start; ORG 0x38: the interrupt handler; start at 0x80.
inline std::vector<uint8_t> StateCartridge() {
  std::vector<uint8_t> rom(3 * 0x4000, 0);
  auto put = [&rom](size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) rom[at++] = b;
  };
  put(0x0000, {0xC3, 0x80, 0x00});  // jp 0x0080
  // Interrupt: read the status (acknowledges), count in cartridge RAM, switch slot 1's page.
  put(0x0038, {0xF5, 0xDB, 0xBF, 0x21, 0x00, 0x80, 0x34, 0x7E, 0xE6, 0x01, 0x32, 0xFE, 0xFF, 0xF1,
               0xFB, 0xED, 0x4D});
  put(0x0080, {
                  0xF3, 0xED, 0x56, 0x31, 0xF0, 0xDF,              // di; im 1; ld sp, 0xDFF0
                  0x3E, 0x08, 0x32, 0xFC, 0xFF,                    // cartridge RAM into slot 2
                  0x3E, 0x10, 0xD3, 0xBF, 0x3E, 0x80, 0xD3, 0xBF,  // reg 0: line interrupts
                  0x3E, 0x05, 0xD3, 0xBF, 0x3E, 0x8A, 0xD3, 0xBF,  // reg 10: every 6 lines
                  0x3E, 0x60, 0xD3, 0xBF, 0x3E, 0x81, 0xD3, 0xBF,  // reg 1: display, frame irq
                  0xFB,                                            // ei
                  0x3A, 0x00, 0x80, 0xD3, 0xBE, 0x18, 0xF9,        // loop: data port <- count
              });
  for (size_t i = 0x4000; i < rom.size(); ++i) rom[i] = static_cast<uint8_t>(i >> 8);
  return rom;
}

inline constexpr int kStateWarmUpFrames = 3;
inline constexpr int kStateRunFrames = 2;

// A machine on the fixed cartridge after `frames` frames: the console as specified, or the
// hardware profile with sound, whose states carry more sections.
inline std::unique_ptr<Machine> StateMachine(int frames, bool hardware = false) {
  auto machine = Machine::Create({.hardware = hardware, .sound = hardware});
  machine->Start(StateCartridge());
  for (int i = 0; i < frames; ++i) machine->RunFrame();
  return machine;
}

// The fixed cartridge's state after the warm-up, made once for each profile.
inline const std::vector<uint8_t>& WarmState(bool hardware = false) {
  static const std::vector<uint8_t> specified = StateMachine(kStateWarmUpFrames)->SaveState();
  static const std::vector<uint8_t> real = StateMachine(kStateWarmUpFrames, true)->SaveState();
  return hardware ? real : specified;
}

// A valid header for `body` on the fixed cartridge.
inline std::vector<uint8_t> WithHeader(std::span<const uint8_t> body, bool hardware = false) {
  const std::vector<uint8_t>& reference = WarmState(hardware);
  std::vector<uint8_t> state(reference.begin(), reference.begin() + kStateHeaderSize);
  auto put32 = [&state](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) state[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(20, static_cast<uint32_t>(body.size()));
  put32(24, Crc32(body));
  state.insert(state.end(), body.begin(), body.end());
  return state;
}

inline void RunStateInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  // Byte 0: bit 0 puts a valid header before the rest, bit 1 loads into the hardware profile.
  const bool hardware = (data[0] & 2) != 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const std::vector<uint8_t> state =
      (data[0] & 1) ? WithHeader(rest, hardware) : std::vector<uint8_t>(rest.begin(), rest.end());

  // The warmed-up machine, restored from its own state rather than run again.
  auto machine = StateMachine(0, hardware);
  std::string error;
  const std::vector<uint8_t>& before = WarmState(hardware);
  if (!machine->LoadState(before, error)) std::abort();
  if (machine->LoadState(state, error)) {
    for (int i = 0; i < kStateRunFrames; ++i) machine->RunFrame();
    (void)machine->Pixels();
    return;
  }
  // Refused: not a byte of the machine may have changed.
  if (error.empty() || machine->SaveState() != before) std::abort();
}

}  // namespace sms::fuzz
