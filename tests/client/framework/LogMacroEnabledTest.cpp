/*
 * Checks that, with VELMORA_LOG_ALL defined ahead of the GameContext include, the informational
 * macros write info-level lines and fill {0} and {1} by argument position.
 */
#ifndef VELMORA_LOG_ALL
#define VELMORA_LOG_ALL
#endif
#include <gtest/gtest.h>

#include "client/framework/GameContext.h"
#include "support/LogCapture.h"

namespace {

TEST(LogMacroEnabledTest, InformationalLinesAreWrittenWithPositionalArguments) {
  BriskoTestSupport::LogCapture log;
  VELMORA_LOG_FORMAT("[System] {0} Init {1}.", "UISystem", "Success");
  VELMORA_LOG("plain");
  EXPECT_EQ(log.Count(Engine::LogLevel::kInfo, "[System] UISystem Init Success."), 1u);
  EXPECT_EQ(log.Count(Engine::LogLevel::kInfo, "plain"), 1u);
}

}  // namespace
