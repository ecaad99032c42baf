#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

// Holds the player's data folder for one running game. A second game on the same folder would write
// the same preferences, log and cached platform account (and mint a second account secret), so it is
// refused instead. The lock is the operating system's (flock on "brisko.lock" in the folder): it ends
// with the process however the process ends, so a crash never leaves the folder locked.
class DataFolderLock {
 public:
  // Takes the folder (creating it when needed); nothing when another process holds it or the lock
  // cannot be taken, with a message for the player in error.
  static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string* error);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // The file whose lock is held.
  const std::filesystem::path& File() const { return _file; }

 private:
  DataFolderLock(std::filesystem::path file, int fd) : _file(std::move(file)), _fd(fd) {}
  std::filesystem::path _file;
  int _fd;
};

}  // namespace Engine
