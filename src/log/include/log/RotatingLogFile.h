#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "log/Log.h"

namespace Engine {

// A log sink writing to a file that a player can attach to a bug report. When the file grows past its
// limit it becomes NAME.1.EXT (the older ones move up to NAME.<keep>.EXT, the oldest is dropped) and a
// fresh file starts, so the folder never holds more than keep + 1 files of about the limit each.
// Lines are stamped with the wall-clock time; a file that cannot be written is reported once on stderr
// and the lines go nowhere, the game runs on.
class RotatingLogFile final : public LogSink {
 public:
  struct Options {
    uintmax_t maxBytes = 1024 * 1024;
    int keep = 3;
  };

  RotatingLogFile(std::filesystem::path file, Options options);
  explicit RotatingLogFile(std::filesystem::path file) : RotatingLogFile(std::move(file), Options{}) {}
  void Write(LogLevel level, std::string_view line) override;

  // The file that rotation number n is kept in (0: the current one).
  std::filesystem::path Rotated(int n) const;
  const std::filesystem::path& File() const { return _file; }

 private:
  void Open();
  void Rotate();

  std::mutex _mutex;
  std::filesystem::path _file;
  Options _options;
  std::ofstream _out;
  uintmax_t _size = 0;
  bool _failed = false;
};

}  // namespace Engine
