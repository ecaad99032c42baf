/*
 * Appends time-stamped lines to one file and shifts it aside through numbered names once the next
 * line would pass the size limit. The constructor goes through Open, which hands over to Rotate
 * when the file it finds is already full; Write decides by the running byte count in _size and
 * does not ask the file system again. The mutex guards the stream and that count, so Open and
 * Rotate expect their caller to hold it.
 */
#include "log/RotatingLogFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Engine {

namespace {

std::string Stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // strftime returns the length without the terminator, so the milliseconds start on top of it: 7
  // ms appends .007.
  std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(ms));
  return text;
}

}  // namespace

RotatingLogFile::RotatingLogFile(std::filesystem::path file, Options options)
    : _file(std::move(file)), _options(options) {
  if (_options.keep < 0) _options.keep = 0;
  std::lock_guard lock(_mutex);
  Open();
}

std::filesystem::path RotatingLogFile::Rotated(int n) const {
  if (n == 0) return _file;
  std::string name = _file.stem().string();
  name.push_back('.');
  name.append(std::to_string(n));
  name.append(_file.extension().string());
  return _file.parent_path() / name;
}

void RotatingLogFile::Open() {
  std::error_code ec;
  if (!_file.parent_path().empty()) std::filesystem::create_directories(_file.parent_path(), ec);
  const uintmax_t existing = std::filesystem::file_size(_file, ec);
  // A file that does not exist yet sets ec and counts as empty.
  _size = ec ? 0 : existing;
  if (_size >= _options.maxBytes) {
    Rotate();
    return;
  }
  _out.open(_file, std::ios::app | std::ios::binary);
  if (!_out && !_failed) {
    _failed = true;
    std::fprintf(stderr, "[warning] cannot write the log file %s\n", _file.c_str());
  }
}

void RotatingLogFile::Rotate() {
  _out.close();
  std::error_code ec;
  if (_options.keep == 0) {
    std::filesystem::remove(_file, ec);
  } else {
    std::filesystem::remove(Rotated(_options.keep), ec);
    // Highest number first, so each file moves into a name just vacated: with keep 3, 2 becomes 3,
    // 1 becomes 2 and the current file becomes 1. A gap in the numbers only sets ec.
    for (int n = _options.keep - 1; n >= 0; --n) std::filesystem::rename(Rotated(n), Rotated(n + 1), ec);
  }
  _size = 0;
  _out.open(_file, std::ios::trunc | std::ios::binary);
  if (!_out && !_failed) {
    _failed = true;
    std::fprintf(stderr, "[warning] cannot write the log file %s\n", _file.c_str());
  }
}

void RotatingLogFile::Write(LogLevel level, std::string_view line) {
  static constexpr const char* kLevel[] = {"info", "warning", "error"};
  std::string text = Stamp();
  text += " [";
  // Relies on LogLevel running from 0 to 2 in the order of kLevel.
  text += kLevel[static_cast<int>(level)];
  text += "] ";
  text.append(line);
  text.push_back('\n');
  std::lock_guard lock(_mutex);
  // A line is never split across two files: the file rotates before the line that would overflow it.
  if (_size > 0 && _size + text.size() > _options.maxBytes) Rotate();
  if (!_out) return;
  _out.write(text.data(), static_cast<std::streamsize>(text.size()));
  _out.flush();
  _size += text.size();
}

}  // namespace Engine
