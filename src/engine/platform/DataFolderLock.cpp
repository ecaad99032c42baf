#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "engine/core/EngineConfig.h"

namespace Engine {

namespace {

// The process id the holder wrote, for the message; empty when there is none.
std::string HolderOf(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  std::string_view text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  for (char c : text)
    if (c < '0' || c > '9') return {};
  return std::string(text);
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path file = folder / (EngineConfig::Current().ProductId + ".lock");
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    if (error) {
      if (reason == EWOULDBLOCK) {
        const std::string holder = HolderOf(fd);
        *error = "another " + EngineConfig::Current().ProductName +
                 " is already running with the data folder " + folder.string() +
                 (holder.empty() ? "" : " (process " + holder + ")") +
                 "; close it first, or start this one with another --data-dir";
      } else {
        *error = "cannot lock " + file.string() + ": " + std::strerror(reason);
      }
    }
    ::close(fd);
    return nullptr;
  }
  // Only the holder writes its id, so a reader never sees a half-written one from a live holder.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // The id only serves the message a second game shows; the lock is held whether or not it is written.
  const bool idWritten =
      ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
  static_cast<void>(idWritten);
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(std::move(file), fd));
}

DataFolderLock::~DataFolderLock() {
  ::close(_fd);
}

}  // namespace Engine
