/*
 * Logs a recurring line at most once per interval, counting the calls held back and appending that
 * count to the next line that gets through.
 */
#include "server/core/RepeatedLog.h"

namespace BriskoServer {

bool RepeatedLog::Note(int64_t nowMs, const std::string& line) {
  ++_total;
  // _logged lets the first call through whatever the clock reads.
  if (_logged && nowMs - _lastLineMs < _intervalMs) {
    ++_unreported;
    return false;
  }
  std::string text = line;
  if (_unreported > 0) text += " (" + std::to_string(_unreported) + " more since the last report)";
  _unreported = 0;
  _logged = true;
  _lastLineMs = nowMs;
  switch (_level) {
    case LogLevel::kInfo:
      LogInfo(text);
      break;
    case LogLevel::kWarning:
      LogWarning(text);
      break;
    default:
      LogError(text);
      break;
  }
  return true;
}

}  // namespace BriskoServer
