#pragma once

#include <string>

namespace BriskoServer {

enum class LogLevel { kInfo = 0, kWarning = 1, kError = 2, kSilent = 3 };

// Lines below this level are dropped (process-wide).
void SetLogLevel(LogLevel level);
// Whether lines of this level are written at all.
bool LogEnabled(LogLevel level);
// Writes one line through the logging core (marked "[brisko-server]"); never given secrets.
void LogInfo(const std::string& line);
void LogWarning(const std::string& line);
void LogError(const std::string& line);
// Error lines since the start, written or dropped by the level (for the operators' metrics).
uint64_t ErrorsLogged();

}  // namespace BriskoServer
