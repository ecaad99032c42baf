#include <gtest/gtest.h>

#include "server/core/Log.h"
#include "support/LogCapture.h"

namespace {

using namespace BriskoServer;

// The server logs through the one core, marked as the server's, and its own level filters first.
TEST(ServerLogTest, LinesReachTheCoreMarkedAndFilteredByTheServerLevel) {
  BriskoTestSupport::LogCapture capture;
  SetLogLevel(LogLevel::kWarning);
  LogInfo("dropped by the server level");
  LogWarning("slow reader 7 dropped");
  LogError("database is locked");
  SetLogLevel(LogLevel::kSilent);
  LogError("silenced");
  SetLogLevel(LogLevel::kInfo);

  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, Engine::LogLevel::kWarning);
  EXPECT_EQ(lines[0].text, "[brisko-server] slow reader 7 dropped");
  EXPECT_EQ(lines[1].level, Engine::LogLevel::kError);
  EXPECT_EQ(lines[1].text, "[brisko-server] database is locked");
}

}  // namespace
