// Battery saves: the cartridge RAM of a game that uses it, kept in a file so that it survives
// the program (the battery on a real cartridge). The file is read when the cartridge starts
// (the temporary files of writes that a crash or a kill cut short removed first: NAME.sav, a
// dot and six letters and digits, ordinary files of ours beside it, nothing else) and written
// a little after the RAM last changed (so a crash loses at most a few seconds), when another
// cartridge is dropped, and at the end. Writes are atomic (Platform::WriteFile:
// a temporary file, flushed, renamed), so a crash or a full disk never leaves half a save nor
// destroys the previous one.
//
// The file is the 16 KB of RAM followed by a 16-byte trailer: "SMSSRAM1", the RAM's size and
// its CRC-32 (little-endian), so damage is found. A file of the bare 16 KB (from elsewhere) is
// taken as it is. A file that cannot be read, has another size or a wrong checksum is named
// in a message and renamed aside (NAME.sav.bad, .bad2, ...) and the game starts with fresh
// RAM; if it cannot be moved aside nothing is written over it. A path that cannot be looked
// at (a folder that cannot be searched, a symbolic link loop, a name too long) is named in a
// message too, and nothing is written there.
//
//   BatterySave battery(platform, "/saves/game.sav");
//   battery.Load(machine);                      // after machine.Start(file)
//   battery.FrameEnd(machine, milliseconds);    // every frame: writes when due
//   if (!battery.Flush(machine)) ...;           // a drop of another cartridge, the end
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "platform/platform.h"

namespace sms {

inline constexpr char kBatteryMagic[8] = {'S', 'M', 'S', 'S', 'R', 'A', 'M', '1'};
inline constexpr size_t kBatteryTrailerSize = 16;
// Changed RAM is written once it has been still this long, and at the latest this long after
// the first change that is not on disk yet (a game that writes its RAM every frame).
inline constexpr uint32_t kBatteryQuietMs = 1000;
inline constexpr uint32_t kBatteryLatestMs = 4000;

// The file's bytes for the RAM, trailer included.
std::vector<uint8_t> EncodeBatterySave(std::span<const uint8_t> ram);
// The RAM in a save file's bytes, or nullopt with `error` telling what is wrong.
std::optional<std::vector<uint8_t>> DecodeBatterySave(std::span<const uint8_t> file, size_t ramSize,
                                                      std::string& error);

class BatterySave {
 public:
  BatterySave(Platform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Puts the saved RAM into the machine's cartridge, or fresh (zero) RAM when there is no
  // save or it is bad (with a message, the bad file moved aside).
  void Load(Machine& machine);
  // Writes when the RAM changed and the change is due (see the constants above).
  void FrameEnd(Machine& machine, uint32_t nowMs);
  // Writes now if the RAM holds anything not yet on disk. False when it does and could not
  // be written (the message has been shown).
  bool Flush(Machine& machine);

 private:
  bool Write(const std::vector<uint8_t>& ram);
  void MoveAside(const std::string& reason);
  // The save's path cannot be looked at: said once, and nothing is written there.
  void Unusable(const std::string& reason);
  // Removes the temporary files (NAME.sav.XXXXXX) of writes a crash or a kill cut short.
  void RemoveLeftovers();

  Platform& platform_;
  std::string path_;
  std::optional<std::vector<uint8_t>> onDisk_;  // what the file holds, when it is ours
  std::vector<uint8_t> lastSeen_;
  std::optional<uint32_t> firstChange_, lastChange_;
  uint32_t lastCheck_ = 0;
  bool checked_ = false;
  bool writable_ = true;       // false when a bad file could not be moved aside
  bool failureShown_ = false;  // one message per run of failures, not one per attempt
};

}  // namespace sms
