// Started where there is no display (a server, a container, an SSH session), the game does not run in
// a window nobody can see: it says so and goes on headless, still playable through its driver.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/ChildProcess.h"
#include "support/TempDir.h"
#include "support/ui/AutomationClient.h"
#include "support/ui/GameProcess.h"

namespace {

using BriskoTestSupport::GameProcess;
using nlohmann::json;

// Starts the program as a plain child process, because the test needs its environment, its first
// output line and its error file, then talks to it through an automation client of its own.
TEST(HeadlessFallbackTest, WithNoDisplayTheGameWarnsAndRunsHeadless) {
  if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  BriskoE2e::ChildProcess::Options options;
  options.Args = {GameProcess::Program().string(),
                  "--automation",
                  "0",
                  "--manual-clock",
                  "--window",
                  "270x480",
                  "--data-dir",
                  (dir.Path() / "data").string()};
  options.ErrorFile = dir.Path() / "stderr";
  // SDL_VIDEODRIVER goes too: left set, it would choose a video driver itself, and the missing
  // display would not be what is tested.
  options.UnsetVariables = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  BriskoE2e::ChildProcess game(options);
  ASSERT_TRUE(game.Started());
  const std::string line = game.ReadLine();
  // The port is whatever follows the last colon, so a line ending in ":45123" gives 45123 and
  // earlier colons do no harm.
  const size_t colon = line.rfind(':');
  ASSERT_NE(colon, std::string::npos) << line;
  {
    BriskoTestSupport::AutomationClient driver(static_cast<uint16_t>(std::stoi(line.substr(colon + 1))));
    ASSERT_TRUE(driver.Connected());
    bool login = false;
    // At most 600 looks with 5 frames between them, about 3000 frames, so a login screen that
    // never comes fails the test instead of hanging it.
    for (int i = 0; i < 600 && !login; ++i) {
      const json found = driver.RequestBlocking({{"op", "find"}, {"name", "LoginButton"}}, 20000);
      ASSERT_TRUE(found.is_object());
      login = !found.value("paths", json::array()).empty();
      if (!login) driver.RequestBlocking({{"op", "frames"}, {"n", 5}}, 20000);
    }
    EXPECT_TRUE(login) << "the login screen comes up as usual";
    const std::string shot = (dir.Path() / "login.png").string();
    EXPECT_EQ(driver.RequestBlocking({{"op", "screenshot"}, {"file", shot}}, 20000).value("ok", false), true);
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
    EXPECT_EQ(driver.RequestBlocking({{"op", "quit"}}, 20000).value("ok", false), true);
  }
  // Waiting for the exit comes before reading the error file, so the file holds all that the game
  // wrote.
  EXPECT_EQ(game.Wait(), 0);
  std::ifstream in(dir.Path() / "stderr");
  std::stringstream err;
  err << in.rdbuf();
  EXPECT_NE(err.str().find("running headless instead: nothing is shown"), std::string::npos) << err.str();
}

}  // namespace
