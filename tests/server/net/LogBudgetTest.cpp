#include <gtest/gtest.h>

#include <algorithm>

#include "server/net/LogBudget.h"
#include "support/net/CapturedLog.h"

namespace BriskoServer {
namespace {

using BriskoTestSupport::CapturedLog;

size_t Count(const CapturedLog& log, const std::string& text) {
  std::vector<std::string> lines = log.Texts(Engine::LogLevel::kWarning);
  return static_cast<size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

boost::asio::ip::address At(const char* text) {
  return boost::asio::ip::make_address(text);
}

class LogBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLogLevel(LogLevel::kInfo); }
  void TearDown() override { SetLogLevel(LogLevel::kInfo); }
  CapturedLog log;
  LogBudget budget{LogBudget::Limits{3, 6, 5, 60}};
};

// One connection spends its own few lines; its neighbours on the same address share what the address
// has left; another address is not touched. When the connection writes again, its count comes first.
TEST_F(LogBudgetTest, AFloodCostsAFewLinesAndOneCountOfTheRest) {
  budget.Open(1, At("10.0.0.1"), 0);
  budget.Open(2, At("10.0.0.1"), 0);
  budget.Open(3, At("10.0.0.2"), 0);
  for (int i = 0; i < 100; ++i) budget.Write(1, LogLevel::kWarning, "bad frame", 0);
  for (int i = 0; i < 100; ++i) budget.Write(2, LogLevel::kWarning, "bad frame", 0);
  budget.Write(3, LogLevel::kWarning, "bad frame", 0);
  EXPECT_EQ(Count(log, "session 1: bad frame"), 3u);
  EXPECT_EQ(Count(log, "session 2: bad frame"), 2u);  // the address's five are spent
  EXPECT_EQ(Count(log, "session 3: bad frame"), 1u);

  // Six lines a minute: ten seconds later, one more line, after the count of what was held back.
  budget.Write(1, LogLevel::kWarning, "bad frame", 10'000);
  EXPECT_EQ(Count(log, "session 1: \u2026 97 more lines suppressed"), 1u);
  EXPECT_EQ(Count(log, "session 1: bad frame"), 4u);

  // Lines the log level drops cost nothing.
  SetLogLevel(LogLevel::kWarning);
  for (int i = 0; i < 100; ++i) budget.Write(3, LogLevel::kInfo, "hello", 0);
  budget.Write(3, LogLevel::kWarning, "still heard", 0);
  EXPECT_EQ(Count(log, "session 3: still heard"), 1u);
}

// What an ended connection held back is told when it ends, or, with its address's budget spent, in one
// line for the address later.
TEST_F(LogBudgetTest, WhatWasHeldBackIsToldWhenTheConnectionEndsOrLaterForItsAddress) {
  budget.Open(1, At("10.0.0.1"), 0);
  for (int i = 0; i < 10; ++i) budget.Write(1, LogLevel::kWarning, "bad frame", 0);
  budget.Close(1, 0);
  EXPECT_EQ(Count(log, "session 1: \u2026 7 more lines suppressed"), 1u);

  // Many short connections from one address, as a flood that reconnects.
  for (SessionId id = 10; id < 40; ++id) {
    budget.Open(id, At("10.0.0.1"), 1);
    for (int i = 0; i < 4; ++i) budget.Write(id, LogLevel::kWarning, "bad frame", 1);
    budget.Close(id, 1);
  }
  // Lines about a connection that has ended, which the game was still reading, count the same.
  for (int i = 0; i < 50; ++i) budget.Write(39, LogLevel::kWarning, "bad frame", 1);
  EXPECT_LE(log.Texts(Engine::LogLevel::kWarning).size(), 5u + 1u);
  budget.Flush(5'000);
  // The first of them took the address's last line; the rest, 3 + 29 * 4 + 50, are told in one.
  EXPECT_EQ(Count(log, "connections from 10.0.0.1: \u2026 169 more lines suppressed"), 1u)
      << ::testing::PrintToString(log.Texts(Engine::LogLevel::kWarning));
}

}  // namespace
}  // namespace BriskoServer
