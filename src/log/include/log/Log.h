#pragma once

#include <memory>
#include <string_view>

namespace Engine {

enum class LogLevel { kInfo = 0, kWarning = 1, kError = 2 };

// Where log lines end up: the platform log. Implementations must accept lines from any thread.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// The platform log. Lines below the minimum level are dropped; the default sink writes to stderr.
class Log {
 public:
  static void Write(LogLevel level, std::string_view line);
  static void Info(std::string_view line) { Write(LogLevel::kInfo, line); }
  static void Warning(std::string_view line) { Write(LogLevel::kWarning, line); }
  static void Error(std::string_view line) { Write(LogLevel::kError, line); }

  // Replaces the sink and returns the previous one (nullptr restores the stderr sink).
  static std::shared_ptr<LogSink> SetSink(std::shared_ptr<LogSink> sink);
  static void SetMinimumLevel(LogLevel level);
  static LogLevel MinimumLevel();
};

}  // namespace Engine
