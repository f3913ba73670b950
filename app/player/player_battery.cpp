#include "app/player/player_battery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/player/player_files.h"
#include "core/crc32.h"

namespace sms {
namespace {

// How often the RAM is compared with what was seen before: often enough for the delays
// above, rarely enough that an unpaced run does not copy 16 KB every frame.
constexpr uint32_t kCheckEveryMs = 100;

constexpr size_t kMaxSaveBytes = 1 << 20;

// How many names a damaged save may be kept under (.bad, .bad2, ... .bad1000).
constexpr int kMaxAsideNames = 1000;

// The largest file a write makes: the hardware profile's two banks and the trailer.
constexpr uint64_t kMaxWrittenBytes = 2 * 16384 + kBatteryTrailerSize;

// Whether `name` is that of a temporary file of Platform::WriteFile for the save whose file
// name is `prefix` less its final dot: the prefix and mkostemp's six letters and digits. Six
// lower-case letters are more likely a word ("backup") than chance, and "bad" with digits is
// a damaged save kept aside: both stay.
bool IsLeftoverName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  const std::string suffix = name.substr(prefix.size());
  auto ascii = [](char c, char from, char to) { return c >= from && c <= to; };
  bool lowerOnly = true;
  for (char c : suffix) {
    const bool lower = ascii(c, 'a', 'z');
    if (!lower && !ascii(c, 'A', 'Z') && !ascii(c, '0', '9')) return false;
    lowerOnly = lowerOnly && lower;
  }
  const bool aside = suffix.compare(0, 3, "bad") == 0 &&
                     std::all_of(suffix.begin() + 3, suffix.end(),
                                 [&ascii](char c) { return ascii(c, '0', '9'); });
  return !lowerOnly && !aside;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(std::span<const uint8_t> in) {
  return in[0] | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

}  // namespace

std::vector<uint8_t> EncodeBatterySave(std::span<const uint8_t> ram) {
  std::vector<uint8_t> out(ram.begin(), ram.end());
  out.insert(out.end(), std::begin(kBatteryMagic), std::end(kBatteryMagic));
  PutU32(out, static_cast<uint32_t>(ram.size()));
  PutU32(out, Crc32(ram));
  return out;
}

std::optional<std::vector<uint8_t>> DecodeBatterySave(std::span<const uint8_t> file, size_t ramSize,
                                                      std::string& error) {
  if (file.size() == ramSize) return std::vector<uint8_t>(file.begin(), file.end());
  const bool trailed = file.size() >= kBatteryTrailerSize &&
                       std::memcmp(file.data() + file.size() - kBatteryTrailerSize, kBatteryMagic,
                                   sizeof kBatteryMagic) == 0 &&
                       GetU32(file.last(8)) == file.size() - kBatteryTrailerSize;
  if (!trailed) {
    error = file.size() == ramSize + kBatteryTrailerSize
                ? "its end is not that of a battery save"
                : "it has " + std::to_string(file.size()) + " bytes, not the " +
                      std::to_string(ramSize) + " of the cartridge RAM";
    return std::nullopt;
  }
  const auto saved = file.first(file.size() - kBatteryTrailerSize);
  if (GetU32(file.last(4)) != Crc32(saved)) {
    error = "it is damaged (its checksum does not match)";
    return std::nullopt;
  }
  // The console as specified has 16 KB of cartridge RAM, the hardware profile's mapper two
  // banks of it: a save of one fits the other as long as nothing is lost on the way.
  std::vector<uint8_t> ram(ramSize, 0);
  if (saved.size() > ramSize && std::any_of(saved.begin() + static_cast<std::ptrdiff_t>(ramSize),
                                            saved.end(), [](uint8_t b) { return b != 0; })) {
    error = "it holds " + std::to_string(saved.size()) + " bytes of RAM, more than the " +
            std::to_string(ramSize) + " this cartridge has here";
    return std::nullopt;
  }
  std::copy_n(saved.begin(), std::min(saved.size(), ramSize), ram.begin());
  return ram;
}

void BatterySave::RemoveLeftovers() {
  namespace fs = std::filesystem;
  const fs::path save(path_);
  const std::string prefix = save.filename().string() + ".";
  const fs::path folder = save.has_parent_path() ? save.parent_path() : fs::path(".");
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsLeftoverName(name, prefix)) continue;
    // An ordinary file of ours no larger than a save: not a link, a folder or a user's copy.
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || static_cast<uint64_t>(info.st_size) > kMaxWrittenBytes) {
      continue;
    }
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

void BatterySave::Load(Machine& machine) {
  RemoveLeftovers();
  const size_t size = machine.CartridgeRam().size();
  std::vector<uint8_t> ram(size, 0);
  FileData file = platform_.ReadFile(path_, kMaxSaveBytes);
  if (file.ok()) {
    std::string error;
    if (auto saved = DecodeBatterySave(file.bytes, size, error)) {
      ram = std::move(*saved);
      onDisk_ = ram;
    } else {
      MoveAside(error);
    }
  } else if (!file.missing) {
    // Something there that is not a save (a folder, a file that cannot be read) is moved
    // aside; a path that cannot even be looked at (a folder that cannot be searched, a
    // symbolic link loop, a name too long) has nothing to move.
    std::error_code error;
    const auto type = std::filesystem::symlink_status(path_, error).type();
    if (error || type == std::filesystem::file_type::not_found) {
      Unusable(file.error);
    } else {
      MoveAside(file.error);
    }
  }
  machine.SetCartridgeRam(ram);
  lastSeen_ = ram;
  firstChange_.reset();
  lastChange_.reset();
  checked_ = false;
}

void BatterySave::Unusable(const std::string& reason) {
  writable_ = false;
  platform_.MessageBox("The battery save \"" + path_ + "\" cannot be read: " + reason +
                           ".\nThis game's RAM will not be saved.",
                       std::nullopt, true);
}

void BatterySave::MoveAside(const std::string& reason) {
  // The first free name of .bad, .bad2, ...: a name whose state cannot be told (an error
  // other than "not there") ends the search, and so does a folder full of them.
  std::string aside = path_ + ".bad";
  std::error_code error;
  for (int n = 2;; ++n) {
    const auto type = std::filesystem::symlink_status(aside, error).type();
    if (type == std::filesystem::file_type::not_found) {
      error.clear();
      break;
    }
    if (error) break;
    if (n > kMaxAsideNames) {
      error = std::make_error_code(std::errc::file_exists);
      break;
    }
    aside = path_ + ".bad" + std::to_string(n);
  }
  if (!error) std::filesystem::rename(path_, aside, error);
  std::string text = "The battery save \"" + path_ + "\" cannot be used: " + reason + ".\n";
  if (error) {
    writable_ = false;
    text += "It cannot be moved aside (" + error.message() +
            "), so this game's RAM will not be saved over it.";
  } else {
    text += "It was kept as \"" + aside + "\"; the game starts with fresh RAM.";
  }
  platform_.MessageBox(text, std::nullopt, true);
}

void BatterySave::FrameEnd(Machine& machine, uint32_t nowMs) {
  if (!machine.CartridgeRamUsed()) return;
  if (!checked_ || nowMs - lastCheck_ >= kCheckEveryMs) {
    checked_ = true;
    lastCheck_ = nowMs;
    std::vector<uint8_t> ram = machine.CartridgeRam();
    if (ram != lastSeen_) {
      lastSeen_ = std::move(ram);
      lastChange_ = nowMs;
      if (!firstChange_) firstChange_ = nowMs;
    }
  }
  if (!firstChange_) return;
  if (nowMs - *lastChange_ >= kBatteryQuietMs || nowMs - *firstChange_ >= kBatteryLatestMs) {
    if (lastSeen_ == onDisk_ || Write(lastSeen_)) {
      firstChange_.reset();
      lastChange_.reset();
    } else {
      firstChange_ = nowMs;  // try again after another while, not every frame
    }
  }
}

bool BatterySave::Flush(Machine& machine) {
  if (!machine.CartridgeRamUsed()) return true;
  std::vector<uint8_t> ram = machine.CartridgeRam();
  bool saved = ram == onDisk_;
  if (!saved && Write(ram)) {
    lastSeen_ = std::move(ram);
    saved = true;
  }
  firstChange_.reset();
  lastChange_.reset();
  return saved;
}

bool BatterySave::Write(const std::vector<uint8_t>& ram) {
  if (!writable_) return false;
  std::string error = MakeFolder(std::filesystem::path(path_).parent_path().string());
  if (error.empty()) error = platform_.WriteFile(path_, EncodeBatterySave(ram));
  if (error.empty()) {
    onDisk_ = ram;
    failureShown_ = false;
    return true;
  }
  if (!failureShown_) {
    failureShown_ = true;
    platform_.MessageBox("The battery save \"" + path_ + "\" cannot be written: " + error +
                             ". The previous save, if any, is unchanged.",
                         std::nullopt, true);
  }
  return false;
}

}  // namespace sms
