#include "core/DatabaseFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace BriskoServer {

namespace {
// SQLite grows the index in regions of 32 KiB and maps whole regions.
constexpr off_t kIndexRegionBytes = 32 * 1024;
}  // namespace

DatabaseFiles::DatabaseFiles(std::string path) : _path(std::move(path)) {
  struct stat st {};
  if (::stat(_path.c_str(), &st) == 0) {
    _device = st.st_dev;
    _inode = st.st_ino;
  }
}

std::optional<std::string> DatabaseFiles::Problem() const {
  struct stat st {};
  if (::stat(_path.c_str(), &st) != 0) return _path + " vanished (" + std::strerror(errno) + ")";
  if (st.st_dev != _device || st.st_ino != _inode) return _path + " was replaced by another file";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string file = _path + suffix;
    struct stat fs {};
    // The journal and its index come and go with the connections; only those there must be writable.
    if (::stat(file.c_str(), &fs) != 0) continue;
    if (::access(file.c_str(), W_OK) != 0) return file + " is read-only (" + std::strerror(errno) + ")";
    if (std::string(suffix) == "-shm" && fs.st_size < kIndexRegionBytes)
      return file + " was cut short to " + std::to_string(fs.st_size) + " bytes";
  }
  return std::nullopt;
}

}  // namespace BriskoServer
