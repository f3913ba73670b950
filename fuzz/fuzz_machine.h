// Runs one fuzz input through the whole machine: the bytes become a cartridge that is loaded
// through the real cartridge reader, started as a drop starts it (Form1: read, insert,
// ResetVdp, ResetCpu) and run frame by frame through RunFrame for a few frames, with the
// window's handlers called at each frame end as the window would. Nothing touches the disk:
// FuzzPlatform serves the cartridges from memory and counts message boxes instead of showing
// them.
//
// Two input modes share the runner:
//   RunCartridgeInput  the whole input is one cartridge image.
//   RunEventsInput     a short header scripts what the window receives at each frame end
//                      (held keys, auto-repeat, drops of a second cartridge, of a missing
//                      path, of nothing, closing the window) and the rest holds two
//                      cartridges; see EventsHeader below.
// The libFuzzer entry points (fuzz/sms_fuzz_cartridge.cpp, fuzz/sms_fuzz_events.cpp) and the replay
// of minimized crash inputs in the normal test build call the same functions.
//
//   RunCartridgeInput(data, size);   // returns the frames presented; aborts only on a fault
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common/platform_host.h"
#include "app/window/form1.h"
#include "core/machine.h"
#include "core/session.h"
#include "platform/platform.h"

namespace sms::fuzz {

inline constexpr uint64_t kCartridgeFrames = 3;
inline constexpr uint64_t kMaxEventFrames = 4;
// Paths the scripted drops use. "/" exists on every machine and is a folder, so the loader's
// refusal of something that is not an ordinary file is reached without reading any file.
inline constexpr const char* kPathA = "fuzz-a.sms";
inline constexpr const char* kPathB = "fuzz-b.sms";
inline constexpr const char* kPathMissing = "fuzz-missing.sms";
inline constexpr const char* kPathFolder = "/";

// What the window receives at the end of one frame, before that frame is presented.
struct FrameEvents {
  uint8_t heldKeys = 0;     // bits 0-5: up, down, left, right, z, x held from now on
  bool repeatHeld = false;  // the held keys' auto-repeat sends KeyDown again
  int strayKey = 0;         // a key the joypad does not know (0: none)
  std::vector<std::string> drop;
  bool dropEmpty = false;  // a drop that carries no file at all
  bool close = false;      // the close box: Unload
  bool Any() const {
    return heldKeys != 0 || repeatHeld || strayKey != 0 || !drop.empty() || dropEmpty || close;
  }
};

// The desktop services a run needs: the cartridges served from memory, message boxes counted
// instead of shown. Frames are run by the runner below, not by a window loop.
class FuzzPlatform final : public Platform {
 public:
  void MessageBox(const std::string& text, const std::optional<std::string>&, bool) override {
    ++boxes;
    lastBox = text;
  }
  void Beep() override { ++beeps; }

  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  FileData ReadFile(const std::string& path, size_t maxBytes) override {
    auto it = files.find(path);
    if (it == files.end()) {
      FileData missing;
      missing.error = "No such file or directory";
      missing.missing = true;
      return missing;
    }
    // As the real file service: a file over the limit is refused without its bytes.
    if (it->second.size() > maxBytes) {
      FileData tooBig;
      tooBig.error = "it is larger than " + std::to_string(maxBytes) + " bytes";
      return tooBig;
    }
    FileData data;
    data.bytes = it->second;
    return data;
  }

  std::map<std::string, std::vector<uint8_t>> files;
  uint64_t boxes = 0;
  uint64_t beeps = 0;
  std::string lastBox;
};

// Hands one frame end's events to the window's handlers, as the window would deliver them.
class EventDelivery {
 public:
  void Deliver(WindowEvents& window, const FrameEvents& events) {
    static constexpr std::array<int, 6> kKeys = {kVkUp, kVkDown, kVkLeft, kVkRight, kVkZ, kVkX};
    for (size_t bit = 0; bit < kKeys.size(); ++bit) {
      const bool now = (events.heldKeys >> bit) & 1;
      const bool before = (held_ >> bit) & 1;
      if (now && (!before || events.repeatHeld)) window.KeyDown(kKeys[bit]);
      if (!now && before) window.KeyUp(kKeys[bit]);
    }
    held_ = events.heldKeys;
    if (events.strayKey != 0) {
      window.KeyDown(events.strayKey);
      window.KeyUp(events.strayKey);
    }
    if (events.dropEmpty) window.OLEDragDrop({});
    if (!events.drop.empty()) window.OLEDragDrop(events.drop);
    if (events.close) window.Unload();
  }

 private:
  uint8_t held_ = 0;
};

// A palette with 64 distinct colours; its values matter to nothing but the picture.
inline const PaletteTable& FuzzPalette() {
  static const PaletteTable palette = [] {
    PaletteTable p{};
    for (size_t i = 0; i < p.size(); ++i) {
      const uint32_t r = (i & 3) * 85, g = ((i >> 2) & 3) * 85, b = ((i >> 4) & 3) * 85;
      p[i] = r << 16 | g << 8 | b;
    }
    return p;
  }();
  return palette;
}

// Drops kPathA as the window would and runs the machine for up to `frameLimit` frames,
// handing each frame end's scripted events (if any) to the window's handlers before the frame
// would be presented. Returns the number of frames presented: a close at a frame end ends
// the run before that frame is shown.
inline uint64_t RunMachineOn(FuzzPlatform& platform, bool debugTrap, uint64_t frameLimit,
                             const std::array<FrameEvents, kMaxEventFrames>* script,
                             const MachineConfig& config = {}) {
  PlatformHost host(platform);
  Session session({config, FuzzPalette(), &host, debugTrap});
  Machine* machine = &session.machine();
  Form1 form(platform, *machine);
  platform.SetHandlers(&form);
  EventDelivery delivery;
  uint64_t presented = 0;
  if (form.StartCartridge(kPathA)) {
    while (presented < frameLimit) {
      const FrameInfo frame = machine->RunFrame();
      if (script && frame.number <= kMaxEventFrames) {
        delivery.Deliver(form, (*script)[frame.number - 1]);
      }
      if (platform.EndRequested()) break;
      ++presented;
    }
  }
  platform.SetHandlers(nullptr);
  return presented;
}

// The console as specified, and then as the real one behaves, with its sound: the hardware
// profile's ports, mappers and video chip take the same hostile program.
inline constexpr MachineConfig kHardwareWithSound{.hardware = true, .sound = true};

inline uint64_t RunCartridgeInput(const uint8_t* data, size_t size) {
  FuzzPlatform platform;
  platform.files[kPathA].assign(data, data + size);
  const uint64_t presented = RunMachineOn(platform, false, kCartridgeFrames, nullptr);
  FuzzPlatform hardware;
  hardware.files[kPathA].assign(data, data + size);
  RunMachineOn(hardware, false, kCartridgeFrames, nullptr, kHardwareWithSound);
  return presented;
}

// Events mode input layout:
//   byte 0      bits 0-1: frames to run - 1 (1 to 4); bit 2: debug trap armed; bit 3: the
//               hardware profile with sound
//   bytes 1-2   length of cartridge A, little endian (cut to what the input has)
//   bytes 3-10  two bytes for each of frame ends 1 to 4:
//                 keys: bits 0-5 held keys, bit 6 auto-repeat, bit 7 a stray key press
//                 action: bits 0-2 select none, drop B, drop A, drop the missing path,
//                 a drop without files, drop B then A (only B counts), drop a folder, close
//   then        cartridge A, then cartridge B (the rest)
inline constexpr size_t kEventsHeaderSize = 11;

inline FrameEvents DecodeFrameEvents(uint8_t keys, uint8_t action) {
  FrameEvents events;
  events.heldKeys = keys & 0x3F;
  events.repeatHeld = (keys & 0x40) != 0;
  if (keys & 0x80) events.strayKey = 16;  // Shift
  switch (action & 7) {
    case 1: events.drop = {kPathB}; break;
    case 2: events.drop = {kPathA}; break;
    case 3: events.drop = {kPathMissing}; break;
    case 4: events.dropEmpty = true; break;
    case 5: events.drop = {kPathB, kPathA}; break;
    case 6: events.drop = {kPathFolder}; break;
    case 7: events.close = true; break;
    default: break;
  }
  return events;
}

struct EventsScript {
  uint64_t frameLimit = 1;
  bool debugTrap = false;
  bool hardware = false;
  size_t lengthA = 0;  // of the bytes after the header; cartridge B is the rest
  std::array<FrameEvents, kMaxEventFrames> frameEnds;
  // The frames a run presents: all of them, unless the close box comes first.
  uint64_t FramesPresented() const {
    for (uint64_t frame = 1; frame <= frameLimit; ++frame) {
      if (frameEnds[frame - 1].close) return frame - 1;
    }
    return frameLimit;
  }
};

inline EventsScript ParseEventsHeader(const uint8_t* data, size_t size) {
  std::array<uint8_t, kEventsHeaderSize> header{};
  std::copy(data, data + std::min(size, header.size()), header.begin());
  EventsScript script;
  script.frameLimit = (header[0] & 3) + 1;
  script.debugTrap = (header[0] & 4) != 0;
  script.hardware = (header[0] & 8) != 0;
  script.lengthA =
      std::min<size_t>(header[1] | size_t{header[2]} << 8, size - std::min(size, header.size()));
  for (size_t frame = 0; frame < kMaxEventFrames; ++frame) {
    script.frameEnds[frame] = DecodeFrameEvents(header[3 + 2 * frame], header[4 + 2 * frame]);
  }
  return script;
}

inline uint64_t RunEventsInput(const uint8_t* data, size_t size) {
  const EventsScript script = ParseEventsHeader(data, size);
  const uint8_t* rest = data + std::min(size, kEventsHeaderSize);
  const size_t restSize = size - std::min(size, kEventsHeaderSize);

  FuzzPlatform platform;
  platform.files[kPathA].assign(rest, rest + script.lengthA);
  platform.files[kPathB].assign(rest + script.lengthA, rest + restSize);
  return RunMachineOn(platform, script.debugTrap, script.frameLimit, &script.frameEnds,
                      script.hardware ? kHardwareWithSound : MachineConfig{});
}

}  // namespace sms::fuzz
