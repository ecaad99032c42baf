#include "server/core/Log.h"

#include <atomic>

#include "log/Log.h"

namespace BriskoServer {

namespace {
std::atomic<int> g_level{static_cast<int>(LogLevel::kInfo)};
std::atomic<uint64_t> g_errors{0};

// The server's lines go through the one logging core, marked as the server's, after the server's own
// level: a client that embeds the server keeps its own lines when a test silences the server.
void Write(LogLevel level, Engine::LogLevel coreLevel, const std::string& line) {
  if (static_cast<int>(level) < g_level.load()) return;
  Engine::Log::Write(coreLevel, "[brisko-server] " + line);
}
}  // namespace

void SetLogLevel(LogLevel level) {
  g_level.store(static_cast<int>(level));
}
bool LogEnabled(LogLevel level) {
  return static_cast<int>(level) >= g_level.load();
}
void LogInfo(const std::string& line) {
  Write(LogLevel::kInfo, Engine::LogLevel::kInfo, line);
}
void LogWarning(const std::string& line) {
  Write(LogLevel::kWarning, Engine::LogLevel::kWarning, line);
}
void LogError(const std::string& line) {
  g_errors.fetch_add(1, std::memory_order_relaxed);
  Write(LogLevel::kError, Engine::LogLevel::kError, line);
}

uint64_t ErrorsLogged() {
  return g_errors.load(std::memory_order_relaxed);
}

}  // namespace BriskoServer
