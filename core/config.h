// The settings a machine is made from, as plain values: what a front end chooses (the CPU
// profile, the region, the cartridge hardware, sound) and the host colours it shows. The
// console's units take their own parts of it; nothing here knows how a console is built.
//
//   MachineConfig config{.hardware = true, .region = Region::kPal, .sound = true};
//   uint32_t hz = CpuClockHz(config.region);   // 3,546,893
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sms {

// Where the console was sold, which fixes its video timing and its clocks. The video chip
// takes the frame length from it, the sound chip and the frame pacing the clock, and the
// I/O ports the Japanese behaviour of the region read-back. A Japanese console has NTSC
// timing; it differs from an export NTSC one only at its ports.
enum class Region : uint8_t { kNtsc, kPal, kJapan };

constexpr bool HasPalTiming(Region region) { return region == Region::kPal; }

// Scanlines of 228 CPU cycles in one frame.
constexpr int LinesPerFrame(Region region) { return HasPalTiming(region) ? 313 : 262; }

// The CPU and sound chip clock: the board's crystal divided by 15.
constexpr uint32_t CpuClockHz(Region region) {
  return HasPalTiming(region) ? 3'546'893u : 3'579'545u;
}

// The sound a machine makes: 16-bit samples at this rate.
inline constexpr int kSoundSampleRate = 48000;  // Hz

// The largest cartridge file a loader accepts: the paging registers take a byte, so they
// reach at most 256 pages of 16 KB.
inline constexpr size_t kMaxCartridgeBytes = size_t{256} * 0x4000;

// The specified console's frame: lines 0..312 of 228 cycles each.
inline constexpr uint32_t kCyclesPerFrame = 228 * 313;

// The cartridge hardware a file gets in the hardware profile: detected from the program, or
// the one named (bus/mapper_choice.h).
enum class MapperChoice : uint8_t { kDetect, kSega, kCodemasters };

// The console of the family a cartridge is for. The Game Gear is the same machine as the
// second Master System with its own colour RAM, a 160 x 144 window on the picture and a few
// ports of its own; it always runs as the hardware profile, since there is no specified one.
enum class System : uint8_t { kSms, kGameGear };

// The console a cartridge file is for, by its name: a Game Gear's for ".gg" (in any case),
// a Master System's for every other name.
constexpr System SystemOfFileName(std::string_view name) {
  constexpr std::string_view kGameGear = ".gg";
  if (name.size() < kGameGear.size()) return System::kSms;
  const std::string_view end = name.substr(name.size() - kGameGear.size());
  for (size_t i = 0; i < end.size(); ++i) {
    const char lower = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] + 32) : end[i];
    if (lower != kGameGear[i]) return System::kSms;
  }
  return System::kGameGear;
}
static_assert(SystemOfFileName("a.GG") == System::kGameGear &&
              SystemOfFileName("a.sms") == System::kSms && SystemOfFileName("gg") == System::kSms);

// The host colours (0x00RRGGBB) of the console's 64 colour values.
using PaletteTable = std::array<uint32_t, 64>;

// The part of the video chip's 256-pixel-wide frame a screen shows, in frame pixels: all of
// its rows for the Master System, the middle 160 x 144 for the Game Gear.
struct PictureWindow {
  int left = 0;
  int top = 0;
  int width = 256;
  int height = 192;
  bool operator==(const PictureWindow&) const = default;
};

struct MachineConfig {
  // The console as the silicon behaves (the Z80, the video chip, the ports and cartridges of
  // the second hardware revision) instead of the specified one.
  bool hardware = false;
  // The console the cartridge runs in. kGameGear implies the hardware profile (Machine::Create
  // and Normalized() see to it).
  System system = System::kSms;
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
  // The hardware profile's FM sound unit (a YM2413 on ports 0xF0-0xF2, as the Japanese
  // console has built in): found by the programs that look for it, and heard with sound on.
  // Without it those ports are the I/O chip's, as on an export console.
  bool fm = false;

  bool IsGameGear() const { return system == System::kGameGear; }
  // The configuration as the machine runs it: a Game Gear is always the hardware profile.
  MachineConfig Normalized() const {
    MachineConfig c = *this;
    if (c.IsGameGear()) c.hardware = true;
    return c;
  }

  // The region the video chip and the clocks follow: the specified console is NTSC.
  // The Game Gear has NTSC timing whatever its region (its LCD is not a television); its
  // region shows only in port 0x00.
  Region TimingRegion() const {
    if (!hardware || (IsGameGear() && region == Region::kPal)) return Region::kNtsc;
    return region;
  }
  uint32_t SoundClock() const {
    return soundClockHz != 0 ? soundClockHz : CpuClockHz(TimingRegion());
  }
};

}  // namespace sms
