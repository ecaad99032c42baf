#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/Log.h"

namespace BriskoTestSupport {

// Collects platform log lines for the life of the object (from any thread), then restores the old sink.
class CapturedLog {
 public:
  struct Line {
    Engine::LogLevel level;
    std::string text;
  };

  CapturedLog();
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<Line> Lines() const;
  // The lines of one level, in order.
  std::vector<std::string> Texts(Engine::LogLevel level) const;
  // Whether a line of this level contains the text.
  bool Contains(Engine::LogLevel level, std::string_view text) const;

 private:
  class Sink;
  std::shared_ptr<Sink> _sink;
  std::shared_ptr<Engine::LogSink> _previous;
};

}  // namespace BriskoTestSupport
