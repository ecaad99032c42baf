#pragma once

// The web root's files as they go out: each read once, gzip-compressed once where that makes it smaller,
// and given a strong ETag per representation, so a browser's second visit costs a 304 and the server reads
// and compresses nothing again. A file that changes on disk (size or modification time) is read afresh.
// Safe to use from every I/O thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace BriskoServer {

class WebFileCache {
 public:
  // One way of sending a file's bytes: as they are, or gzip-compressed.
  struct Representation {
    std::shared_ptr<const std::string> Body;
    std::string ETag;  // quoted, as it goes on the wire
  };
  struct Entry {
    Representation Identity;
    std::optional<Representation> Gzip;  // only where it is smaller than the file
  };

  // The largest file served, and the most bytes (files and their compressed forms) kept at once.
  static constexpr uintmax_t kMaxFileBytes = 64u << 20;
  static constexpr size_t kDefaultMaxCachedBytes = 256u << 20;

  explicit WebFileCache(size_t maxCachedBytes = kDefaultMaxCachedBytes);

  // The file (a path ResolveWebPath gave), read and compressed on its first request or after it changed;
  // nothing when it cannot be read or is larger than kMaxFileBytes.
  std::shared_ptr<const Entry> Get(const std::filesystem::path& file);

  // How many times a file was read from disk so far.
  size_t Reads() const;

 private:
  struct Slot {
    std::filesystem::file_time_type modified;
    uintmax_t size = 0;
    std::shared_ptr<const Entry> entry;
    size_t bytes = 0;
  };
  static std::shared_ptr<const Entry> Load(const std::filesystem::path& file, size_t* bytes);

  const size_t _maxCachedBytes;
  mutable std::mutex _mutex;
  std::map<std::filesystem::path, Slot> _slots;
  size_t _cachedBytes = 0;
  size_t _reads = 0;
};

}  // namespace BriskoServer
