#pragma once

#include <cstdint>
#include <string>

#include "server/core/Log.h"

namespace BriskoServer {

// One log line for a condition that may repeat thousands of times a second (a flood of connections,
// a full descriptor table): the first occurrence is logged at once, later ones are counted and
// reported together at most once per interval, so a flood costs one line, not one per attempt.
class RepeatedLog {
 public:
  RepeatedLog(LogLevel level, int64_t intervalMs) : _level(level), _intervalMs(intervalMs) {}

  // Records one occurrence at nowMs (any monotonic milliseconds); returns whether it was logged.
  bool Note(int64_t nowMs, const std::string& line);
  // Occurrences since the start, logged or not.
  uint64_t Total() const { return _total; }

 private:
  LogLevel _level;
  int64_t _intervalMs;
  int64_t _lastLineMs = 0;
  bool _logged = false;
  uint64_t _total = 0;
  uint64_t _unreported = 0;
};

}  // namespace BriskoServer
