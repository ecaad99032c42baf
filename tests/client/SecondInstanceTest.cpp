#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/platform/DataFolderLock.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/ui/GameProcess.h"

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

// Started with a window (from a desktop menu, say, where no console shows), the second game says the
// same in a window of its own, which stays until the player presses OK; the run still ends refused.
TEST(SecondInstanceTest, StartedWithAWindowTheRefusalIsShownThereUntilThePlayerPressesOK) {
  if (!std::filesystem::exists(BriskoTestSupport::GameProcess::Program()))
    GTEST_SKIP() << "brisko is not built";
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP()
        << "no display to open a window on: DISPLAY is not set (scripts/test.sh runs the suite under "
           "xvfb-run, which starts a virtual one)";
  BriskoTestSupport::TempDir dir;
  const auto data = dir.Path() / "data";
  std::string error;
  auto running = Engine::DataFolderLock::Acquire(data, &error);
  ASSERT_TRUE(running) << error;
  BriskoTestSupport::GameProcess game(data, {}, "540x960", true);
  ASSERT_TRUE(game.Running()) << "the refusal window serves the driver";
  const std::vector<std::string> texts = game.VisibleTexts();
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [&](const std::string& t) {
                           return t.find("another Brisko is already running with the data folder " +
                                         data.string()) != std::string::npos;
                         }),
            texts.end())
      << ::testing::PrintToString(texts);
  const std::filesystem::path shots = std::filesystem::path(BRISKO_DATA_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(game.Ask({{"op", "screenshot"}, {"file", (shots / "second_instance_refusal.png").string()}})
                  .value("ok", false));
  EXPECT_TRUE(game.Tap("BtnOK"));
  EXPECT_EQ(game.Wait(), 1);
  EXPECT_FALSE(std::filesystem::exists(data / "brisko.log"));
  EXPECT_FALSE(std::filesystem::exists(data / "preferences.json"));
}

}  // namespace
