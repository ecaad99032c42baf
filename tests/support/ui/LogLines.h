/*
 * Swaps in a log sink that stores each line under a mutex, and the queries take the same mutex, so
 * lines may arrive from other threads meanwhile. Objects that overlap must end in reverse order of
 * creation, because each puts back the sink it found.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/Log.h"

namespace BriskoTestSupport {

// Keeps the log lines written while it lives, then restores the previous sink.
class LogLines {
 public:
  LogLines() : _sink(std::make_shared<Sink>()) { _previous = Engine::Log::SetSink(_sink); }
  ~LogLines() { Engine::Log::SetSink(_previous); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Counts lines, not occurrences: a line that holds the text twice adds one, and an empty text
  // matches every line.
  size_t Count(const std::string& text) const {
    std::lock_guard lock(_sink->mutex);
    return static_cast<size_t>(
        std::count_if(_sink->lines.begin(), _sink->lines.end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  bool Contains(const std::string& text) const { return Count(text) > 0; }
  std::vector<std::string> All() const {
    std::lock_guard lock(_sink->mutex);
    return _sink->lines;
  }

 private:
  struct Sink final : Engine::LogSink {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    void Write(Engine::LogLevel, std::string_view line) override {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    }
  };
  std::shared_ptr<Sink> _sink;
  std::shared_ptr<Engine::LogSink> _previous;
};

}  // namespace BriskoTestSupport
