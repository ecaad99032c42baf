// Compiled as a build without the informational switch, whatever the project default is.
#undef VELMORA_LOG_ALL
#include <gtest/gtest.h>

#include "client/framework/GameContext.h"
#include "support/LogCapture.h"

namespace {

int Touch(int* counter) {
  return ++*counter;
}

TEST(LogMacroDisabledTest, InformationalCallVanishesWithItsArguments) {
  BriskoTestSupport::LogCapture log;
  int evaluated = 0;
  VELMORA_LOG(std::to_string(Touch(&evaluated)));
  VELMORA_LOG_FORMAT("{0}", Touch(&evaluated));
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(log.Lines().empty());
  Velmora::Core::GameContext::LogWarningFormat("kept {0}", Touch(&evaluated));
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(log.Count(Engine::LogLevel::kWarning, "kept 1"), 1u);
}

}  // namespace
