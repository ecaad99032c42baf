#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/DataFolderLock.h"
#include "support/ProgramRun.h"
#include "support/server/ServerHarness.h"

namespace {

using BriskoTestSupport::BuiltProgram;
using BriskoTestSupport::RunProgram;
using BriskoTestSupport::TempDir;

// The program as a person runs it, with its own embedded server and the build's tables.
TEST(BriskoPlayProgramTest, RefusalsAndTheManualModeEndWithTheRightCode) {
  const auto play = BuiltProgram("src/tools/brisko-play");
  TempDir dir;
  const std::string data = " --data-dir " + dir.Path().string();

  const auto hell = RunProgram(play, "--mode hell" + data);
  EXPECT_EQ(hell.exitCode, 1) << hell.out << hell.err;
  EXPECT_NE(hell.err.find("hell mode was refused: "), std::string::npos) << hell.err;
  EXPECT_NE(hell.err.find(" (1009)"), std::string::npos) << "the ErrorMsg text names it: " << hell.err;

  const auto join = RunProgram(play, "--mode join" + data);
  EXPECT_EQ(join.exitCode, 2);
  EXPECT_NE(join.err.find("--mode join needs --room ID"), std::string::npos) << join.err;

  const auto manual = RunProgram(play, "--mode tutorial --manual" + data, "hand\nquit\n");
  EXPECT_EQ(manual.exitCode, 0) << manual.out << manual.err;
  EXPECT_NE(manual.out.find("commands: free, hand, pick INDEX"), std::string::npos) << manual.out;
}

// The server is named as it prints itself or as the game's --server names it; the refusal of hell mode
// (no gold medal) shows that the login went through.
TEST(BriskoPlayProgramTest, TheServerIsNamedAsHostAndPortOrAsTheGamesAddress) {
  const auto play = BuiltProgram("src/tools/brisko-play");
  BriskoServer::Testing::ServerHarness harness;
  const std::string port = std::to_string(harness.Port());
  TempDir dir;
  const std::string data = " --data-dir " + dir.Path().string();
  for (const std::string& server :
       {"127.0.0.1:" + port, "ws://127.0.0.1:" + port + "/", "ws://127.0.0.1:" + port}) {
    const auto run = RunProgram(play, "--server " + server + " --mode hell" + data);
    EXPECT_EQ(run.exitCode, 1) << server << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("logged in as terminal"), std::string::npos) << server << "\n" << run.out;
    EXPECT_NE(run.err.find(" (1009)"), std::string::npos) << server << "\n" << run.err;
  }
  const std::pair<std::string, std::string> refused[] = {
      {"wss://127.0.0.1:" + port + "/", "brisko-play speaks plain ws:// only"},
      {"ws://127.0.0.1:0/", "has no port from 1 to 65535"},
      {"http://127.0.0.1:" + port + "/", "is not a game server address"},
  };
  for (const auto& [server, why] : refused) {
    const auto run = RunProgram(play, "--server " + server + data);
    EXPECT_EQ(run.exitCode, 2) << server;
    EXPECT_NE(run.err.find("'" + server + "' "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
  }
}

// Every login brings the device secret kept in the data folder, as the game's does: the account made
// from one folder opens again from it, but neither for a login without a secret (a stranger taking
// the name) nor from another folder (another device).
TEST(BriskoPlayProgramTest, TheAccountsItMakesOpenOnlyWithItsDeviceSecret) {
  const auto play = BuiltProgram("src/tools/brisko-play");
  BriskoServer::Testing::ServerHarness harness;
  TempDir dir;
  auto run = [&](const std::string& folder) {
    return RunProgram(play, "--server 127.0.0.1:" + std::to_string(harness.Port()) +
                                " --name ann --mode hell --data-dir " + (dir.Path() / folder).string());
  };
  for (int time = 0; time < 2; ++time) {
    const auto mine = run("mine");
    EXPECT_NE(mine.out.find("logged in as ann"), std::string::npos) << time << mine.out << mine.err;
  }
  const auto kept = dir.Path() / "mine" / "platform_account.json";
  ASSERT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(std::filesystem::status(kept).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const auto other = run("other");
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_EQ(other.out.find("logged in as"), std::string::npos) << other.out;
  EXPECT_NE(other.err.find("cannot log in on 127.0.0.1:"), std::string::npos) << other.err;
  EXPECT_EQ(BriskoServer::Testing::TestPlayer(harness, "ann").Uid(), 0u) << "a login without the secret";
}

// A folder that a running game holds is not written to: the run says so instead of logging in.
TEST(BriskoPlayProgramTest, AFolderARunningGameHoldsIsRefused) {
  TempDir dir;
  std::string error;
  const auto game = Engine::DataFolderLock::Acquire(dir.Path(), &error);
  ASSERT_TRUE(game) << error;
  const auto run = RunProgram(BuiltProgram("src/tools/brisko-play"), "--data-dir " + dir.Path().string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("brisko-play: no device secret: another Brisko is already running with the data "
                         "folder " +
                         dir.Path().string()),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "platform_account.json"));
}

}  // namespace
