#include "server/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace BriskoServer {

namespace {
std::atomic<int> g_level{static_cast<int>(LogLevel::kInfo)};
std::mutex g_mutex;

void Write(LogLevel level, const char* tag, const std::string& line) {
  if (static_cast<int>(level) < g_level.load()) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::fprintf(stderr, "[brisko-server] %s %s\n", tag, line.c_str());
}
}  // namespace

void SetLogLevel(LogLevel level) {
  g_level.store(static_cast<int>(level));
}
void LogInfo(const std::string& line) {
  Write(LogLevel::kInfo, "info", line);
}
void LogWarning(const std::string& line) {
  Write(LogLevel::kWarning, "warning", line);
}
void LogError(const std::string& line) {
  Write(LogLevel::kError, "error", line);
}

}  // namespace BriskoServer
