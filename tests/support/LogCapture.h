/*
 * Swaps a recording sink into the engine's log for the length of a scope, so that a test can
 * afterwards ask what was logged. Writers and readers meet only at the sink's mutex, so lines may
 * arrive from other threads while the test looks.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/Log.h"

namespace BriskoTestSupport {

// Captures every log line while it lives, then puts the previous sink back.
class LogCapture {
 public:
  struct Line {
    Engine::LogLevel level;
    std::string text;
  };

  LogCapture() : _sink(std::make_shared<Sink>()) { _previous = Engine::Log::SetSink(_sink); }
  // Nested captures must end in reverse order: the inner one's previous sink is the outer one's,
  // and restoring it late would put an ended capture back.
  ~LogCapture() { Engine::Log::SetSink(_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy made under the lock, so the caller can walk it while logging goes on.
  std::vector<Line> Lines() const {
    std::lock_guard lock(_sink->mutex);
    return _sink->lines;
  }
  // How many lines at this level contain the text.
  size_t Count(Engine::LogLevel level, const std::string& text) const {
    std::lock_guard lock(_sink->mutex);
    return std::count_if(_sink->lines.begin(), _sink->lines.end(), [&](const Line& line) {
      return line.level == level && line.text.find(text) != std::string::npos;
    });
  }
  bool Contains(const std::string& text) const {
    std::lock_guard lock(_sink->mutex);
    return std::any_of(_sink->lines.begin(), _sink->lines.end(),
                       [&](const Line& line) { return line.text.find(text) != std::string::npos; });
  }
  void Clear() {
    std::lock_guard lock(_sink->mutex);
    _sink->lines.clear();
  }

 private:
  struct Sink final : Engine::LogSink {
    mutable std::mutex mutex;
    std::vector<Line> lines;
    void Write(Engine::LogLevel level, std::string_view line) override {
      std::lock_guard lock(mutex);
      // The view is copied into a string, as its characters need not outlive the call.
      lines.push_back({level, std::string(line)});
    }
  };
  std::shared_ptr<Sink> _sink;
  std::shared_ptr<Engine::LogSink> _previous;
};

}  // namespace BriskoTestSupport
