#include "app/cartridge.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace sms {
namespace {

void Refuse(Platform& platform, const std::string& path, const std::string& reason) {
  platform.MessageBox("Cannot load \"" + path + "\": " + reason + ".", std::nullopt, true);
}

// Something other than an ordinary file under the path (a folder, a FIFO, a device)?
bool SomethingElseThere(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status);
}

}  // namespace

void InstallCartridge(Memory& memory, const std::vector<uint8_t>& file) {
  memory.RomImage.assign(file.size() + 1, 0);
  std::copy(file.begin(), file.end(), memory.RomImage.begin());
  memory.BankCount = BankCountFor(file.size());
  // Slots 0-2 get pages 0-2 as far as the file reaches; the rest of the window keeps what an
  // earlier cartridge left there, as the console's mapping at power-on would show it.
  const size_t shown = std::min<size_t>(file.size(), kWindowSize);
  if (shown > 0) std::memcpy(memory.MemoryWindow.data(), file.data(), shown);
}

bool LoadCartridge(Platform& platform, Memory& memory, const std::string& path) {
  if (!platform.FileExists(path)) {
    if (SomethingElseThere(path)) {
      // The platform refuses it without reading (a FIFO or device could block or never end)
      // and says why.
      FileData probe = platform.ReadFile(path, kMaxCartridgeBytes);
      Refuse(platform, path, probe.ok() ? "it is not an ordinary file" : probe.error);
    }
    return false;
  }
  FileData file = platform.ReadFile(path, kMaxCartridgeBytes);
  if (!file.ok()) {
    Refuse(platform, path, file.error);
    return false;
  }
  if (file.bytes.size() > kMaxCartridgeBytes) {
    Refuse(platform, path,
           "it is larger than " + std::to_string(kMaxCartridgeBytes) +
               " bytes, the most the paging registers can reach");
    return false;
  }
  InstallCartridge(memory, file.bytes);
  return true;
}

}  // namespace sms
