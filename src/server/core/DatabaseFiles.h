#pragma once

// Whether the files of a database in WAL mode can still be written. SQLite maps the journal's index
// (the -shm file) into memory and writes it even to read; once that file has become read-only (made
// immutable, on a file system remounted read-only) or was cut short, the next touch of the mapping
// kills the process with SIGBUS. The store asks here before it lets SQLite touch the files.

#include <sys/types.h>

#include <optional>
#include <string>

namespace BriskoServer {

class DatabaseFiles {
 public:
  // Notes which file path is now, so that a file put in its place later is told apart.
  explicit DatabaseFiles(std::string path);

  // Why the files cannot be written now (read-only, vanished, replaced, an index cut short), or
  // nothing when they can.
  std::optional<std::string> Problem() const;

 private:
  std::string _path;
  dev_t _device = 0;
  ino_t _inode = 0;
};

}  // namespace BriskoServer
