#include "app/common/cartridge.h"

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

std::optional<std::vector<uint8_t>> ReadCartridge(Platform& platform, const std::string& path) {
  if (!platform.FileExists(path)) {
    if (SomethingElseThere(path)) {
      // The platform refuses it without reading (a FIFO or device could block or never end)
      // and says why.
      FileData probe = platform.ReadFile(path, kMaxCartridgeBytes);
      Refuse(platform, path, probe.ok() ? "it is not an ordinary file" : probe.error);
    }
    return std::nullopt;
  }
  FileData file = platform.ReadFile(path, kMaxCartridgeBytes);
  if (!file.ok()) {
    Refuse(platform, path, file.error);
    return std::nullopt;
  }
  if (file.bytes.size() > kMaxCartridgeBytes) {
    Refuse(platform, path,
           "it is larger than " + std::to_string(kMaxCartridgeBytes) +
               " bytes, the most the paging registers can reach");
    return std::nullopt;
  }
  return std::move(file.bytes);
}

bool LoadCartridge(Platform& platform, Memory& memory, const std::string& path) {
  std::optional<std::vector<uint8_t>> file = ReadCartridge(platform, path);
  if (!file) return false;
  memory.InsertCartridge(*file);
  return true;
}

}  // namespace sms
