#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace BriskoFuzz {

// A folder of this run's own, made on first use and removed when the program exits (a fuzzing run
// ends with exit(), which runs this destructor); the folder of a run that crashed stays, beside the
// input that crashed it. Made by mkdtemp: a name from the process id would be taken again by a later
// run with the same id, files and all.
inline const std::filesystem::path& ScratchFolder(const std::string& name) {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& name) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / ("brisko-fuzz-" + name + "-XXXXXX")).string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder(name);
  return folder.path;
}

}  // namespace BriskoFuzz
