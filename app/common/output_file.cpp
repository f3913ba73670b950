#include "app/common/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace sms {

std::string OutputRefusal(const std::string& path, const std::vector<std::string>& inputs) {
  if (path.empty()) return "no file name given";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    // Nothing there yet; the folder it goes into must be, or the run would be for nothing.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    struct stat folderInfo {};
    if (stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0 ||
        !S_ISDIR(folderInfo.st_mode)) {
      return "there is no folder '" + folder.string() + "'";
    }
    return {};
  }
  if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
  // A FIFO without a reader would block the write for ever; a device would swallow it.
  if (!S_ISREG(info.st_mode)) return "it is not an ordinary file";
  for (const std::string& input : inputs) {
    struct stat inputInfo {};
    if (stat(input.c_str(), &inputInfo) == 0 && inputInfo.st_dev == info.st_dev &&
        inputInfo.st_ino == info.st_ino) {
      return "it is '" + input + "', which this run reads";
    }
  }
  return {};
}

namespace {

// The path with its links resolved as far as it exists, "." and ".." taken out, absolute.
std::filesystem::path Resolved(const std::string& path) {
  std::error_code error;
  // Absolute first: of a relative path none of whose parts exists, weakly_canonical would
  // keep the spelling ("x" and "./x" would differ).
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  // Not even the folders can be looked at: compare the spelling, made absolute and tidied.
  return (error ? absolute : resolved).lexically_normal();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error) && !error) return true;
  return Resolved(a) == Resolved(b);
}

bool NamedAfter(const std::string& path, const std::string& file) {
  const std::filesystem::path p = Resolved(path), f = Resolved(file);
  return p.parent_path() == f.parent_path() &&
         p.filename().string().starts_with(f.filename().string() + ".");
}

bool WriteOutput(Platform& platform, const std::string& what, const std::string& path,
                 std::span<const uint8_t> bytes) {
  const std::string error = platform.WriteFile(path, bytes);
  if (error.empty()) return true;
  std::cerr << "smsemu: cannot write the " << what << " '" << path << "': " << error << '\n';
  return false;
}

}  // namespace sms
