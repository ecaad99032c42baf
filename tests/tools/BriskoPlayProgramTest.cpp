#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/server/ServerHarness.h"

namespace {

using BriskoTestSupport::BuiltProgram;
using BriskoTestSupport::RunProgram;

// The program as a person runs it, with its own embedded server and the build's tables.
TEST(BriskoPlayProgramTest, RefusalsAndTheManualModeEndWithTheRightCode) {
  const auto play = BuiltProgram("src/tools/brisko-play");

  const auto hell = RunProgram(play, "--mode hell");
  EXPECT_EQ(hell.exitCode, 1) << hell.out << hell.err;
  EXPECT_NE(hell.err.find("hell mode was refused: "), std::string::npos) << hell.err;
  EXPECT_NE(hell.err.find(" (1009)"), std::string::npos) << "the ErrorMsg text names it: " << hell.err;

  const auto join = RunProgram(play, "--mode join");
  EXPECT_EQ(join.exitCode, 2);
  EXPECT_NE(join.err.find("--mode join needs --room ID"), std::string::npos) << join.err;

  const auto manual = RunProgram(play, "--mode tutorial --manual", "hand\nquit\n");
  EXPECT_EQ(manual.exitCode, 0) << manual.out << manual.err;
  EXPECT_NE(manual.out.find("commands: free, hand, pick INDEX"), std::string::npos) << manual.out;
}

// The server is named as it prints itself or as the game's --server names it; the refusal of hell mode
// (no gold medal) shows that the login went through.
TEST(BriskoPlayProgramTest, TheServerIsNamedAsHostAndPortOrAsTheGamesAddress) {
  const auto play = BuiltProgram("src/tools/brisko-play");
  BriskoServer::Testing::ServerHarness harness;
  const std::string port = std::to_string(harness.Port());
  for (const std::string& server :
       {"127.0.0.1:" + port, "ws://127.0.0.1:" + port + "/", "ws://127.0.0.1:" + port}) {
    const auto run = RunProgram(play, "--server " + server + " --mode hell");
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
    const auto run = RunProgram(play, "--server " + server);
    EXPECT_EQ(run.exitCode, 2) << server;
    EXPECT_NE(run.err.find("'" + server + "' "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
  }
}

}  // namespace
