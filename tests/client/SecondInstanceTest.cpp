#include <gtest/gtest.h>

#include "engine/platform/DataFolderLock.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

// A second game on a data folder that a running game holds refuses to start, says why, and touches
// nothing there.
TEST(SecondInstanceTest, ASecondGameOnTheSameDataFolderRefusesToStart) {
  const auto exe = BriskoTestSupport::BuiltProgram("src/client/brisko");
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  const auto data = dir.Path() / "data";
  std::string error;
  auto running = Engine::DataFolderLock::Acquire(data, &error);
  ASSERT_TRUE(running) << error;
  const auto run =
      BriskoTestSupport::RunProgram(exe, "--headless --manual-clock --data-dir " + data.string());
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("another Brisko is already running with the data folder " + data.string()),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(data / "brisko.log"));
  EXPECT_FALSE(std::filesystem::exists(data / "preferences.json"));
}

}  // namespace
