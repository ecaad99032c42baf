/*
 * Swaps a collecting sink into the engine log on construction and puts the earlier one back on
 * destruction. Writers and readers meet at the sink's mutex, and the searches run on a copied
 * snapshot. Nested captures must end in reverse order, since each restores the sink it found.
 */
#include "support/net/CapturedLog.h"

namespace BriskoTestSupport {

class CapturedLog::Sink : public Engine::LogSink {
 public:
  void Write(Engine::LogLevel level, std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.push_back(Line{level, std::string(line)});
  }
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

CapturedLog::CapturedLog() : _sink(std::make_shared<Sink>()) {
  _previous = Engine::Log::SetSink(_sink);
}

CapturedLog::~CapturedLog() {
  Engine::Log::SetSink(_previous);
}

std::vector<CapturedLog::Line> CapturedLog::Lines() const {
  // Held only while the vector is copied, so callers loop over their snapshot without blocking
  // threads that log.
  std::lock_guard lock(_sink->mutex);
  return _sink->lines;
}

std::vector<std::string> CapturedLog::Texts(Engine::LogLevel level) const {
  std::vector<std::string> out;
  for (const Line& line : Lines())
    if (line.level == level) out.push_back(line.text);
  return out;
}

bool CapturedLog::Contains(Engine::LogLevel level, std::string_view text) const {
  for (const Line& line : Lines())
    if (line.level == level && line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace BriskoTestSupport
