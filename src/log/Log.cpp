/*
 * Passes log lines at or above a minimum level to one replaceable sink, which is standard error
 * until another is set. The sink pointer is guarded by a mutex and the level is atomic, so both
 * can be changed while other threads log.
 */
#include "log/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Engine {

namespace {

class StderrSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override {
    static constexpr const char* kPrefix[] = {"[info] ", "[warning] ", "[error] "};
    // The level's value is the index, so the prefixes must stay in LogLevel's order.
    std::string text = kPrefix[static_cast<int>(level)];
    text.append(line);
    text.push_back('\n');
    // The whole line goes out in a single call, newline included, so that lines from several
    // threads do not mix.
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

struct LogState {
  std::mutex mutex;
  std::shared_ptr<LogSink> sink = std::make_shared<StderrSink>();
  std::atomic<int> minimum{static_cast<int>(LogLevel::kInfo)};
};

// Never destroyed, so that objects torn down at process exit can still log.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  LogState& state = State();
  if (static_cast<int>(level) < state.minimum.load(std::memory_order_relaxed)) return;
  std::shared_ptr<LogSink> sink;
  {
    std::lock_guard lock(state.mutex);
    sink = state.sink;
  }
  // Called outside the lock: a sink may log or replace the sink itself without a deadlock, and the
  // local pointer keeps it alive meanwhile.
  sink->Write(level, line);
}

std::shared_ptr<LogSink> Log::SetSink(std::shared_ptr<LogSink> sink) {
  LogState& state = State();
  // Null restores the standard error sink, so Write always has one to call.
  if (!sink) sink = std::make_shared<StderrSink>();
  std::lock_guard lock(state.mutex);
  std::swap(state.sink, sink);
  // After the swap this is the previous sink, which the caller can put back later.
  return sink;
}

void Log::SetMinimumLevel(LogLevel level) {
  State().minimum.store(static_cast<int>(level));
}

LogLevel Log::MinimumLevel() {
  return static_cast<LogLevel>(State().minimum.load());
}

}  // namespace Engine
