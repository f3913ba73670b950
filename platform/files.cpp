// File services shared by both platforms.
//
// Every file is opened non-blocking and checked with fstat before a byte is read: opening a
// FIFO for reading would otherwise wait for a writer, and reading a device could never end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace sms {
namespace {

enum class OverLimit { kRefuse, kTruncate };

FileData Failure(const std::string& reason, bool missing = false) {
  FileData data;
  data.error = reason;
  data.missing = missing;
  return data;
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileData ReadRegularFile(const std::string& path, size_t limit, OverLimit overLimit) {
  if (path.empty()) return Failure("no file name given", true);
  FileHandle file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    int err = errno;
    return Failure(std::strerror(err), err == ENOENT || err == ENOTDIR);
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return Failure(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Failure("it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) return Failure("it is not an ordinary file");
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (overLimit == OverLimit::kRefuse && size > limit) {
    return Failure("it is larger than " + std::to_string(limit) + " bytes");
  }

  // The size is only a hint: the file may change under us, so read until the end or one byte
  // past the limit, whichever comes first.
  FileData data;
  const size_t want =
      overLimit == OverLimit::kRefuse && limit < static_cast<size_t>(-1) ? limit + 1 : limit;
  data.bytes.resize(static_cast<size_t>(size < want ? size : want));
  size_t have = 0;
  for (;;) {
    if (have == data.bytes.size()) {
      if (have >= want) break;
      data.bytes.resize(have + 4096 < want ? have + 4096 : want);
    }
    ssize_t n = read(file.get(), data.bytes.data() + have, data.bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(std::strerror(errno));
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  data.bytes.resize(have);
  if (overLimit == OverLimit::kRefuse && have > limit) {
    return Failure("it is larger than " + std::to_string(limit) + " bytes");
  }
  return data;
}

}  // namespace

std::string Platform::ExecutableFolder() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return ".";
  path.resize(static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool Platform::FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileData Platform::ReadFile(const std::string& path, size_t maxBytes) {
  return ReadRegularFile(path, maxBytes, OverLimit::kRefuse);
}

FileData Platform::ReadFilePrefix(const std::string& path, size_t count) {
  return ReadRegularFile(path, count, OverLimit::kTruncate);
}

std::string Platform::WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.empty()) return "no file name given";
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    // A FIFO or a device would block or swallow the bytes; only files are replaced.
    if (!S_ISREG(info.st_mode)) return "it is not an ordinary file";
  }
  // Written beside the target under a temporary name and renamed over it once complete, so
  // a full disk or a crash never leaves half a file where the old one was.
  std::string temporary = path + ".XXXXXX";
  FileHandle file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return std::strerror(errno);
  auto fail = [&temporary](int err) {
    unlink(temporary.c_str());
    return std::string(std::strerror(err));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (fchmod(file.get(), 0644) != 0 || fsync(file.get()) != 0) return fail(errno);
  if (rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  return {};
}

}  // namespace sms
