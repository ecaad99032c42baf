/*
 * Starts the built game as a child process and judges it by what it prints, what it answers and
 * how it exits. One test reads the automation port from the first line of output, drives the boot
 * through that port, asks the game to quit and then reads its log. The other starts the game with
 * arguments it must refuse and checks the exit code and the reason given. Both skip when the
 * executable isn't built, and both give the game a data folder inside a temporary one where a run
 * needs it.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/BuiltProgram.h"
#include "support/TempDir.h"
#include "support/ui/AutomationClient.h"

namespace {

namespace fs = std::filesystem;

// The real executable, headless with the manual clock, driven from outside through its port.
TEST(BriskoProcessTest, HeadlessGameAnswersTheDriverAndQuitsCleanly) {
  const fs::path exe = BriskoTestSupport::BuiltProgram("src/client/brisko");
  if (!fs::exists(exe)) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir dir;
  const fs::path data = dir.Path() / "data";
  const std::string cmd = exe.string() +
                          " --headless --manual-clock --automation 0 --window 270x480 --data-dir " +
                          data.string() + " 2>/dev/null";
  // Only stdout comes through the pipe, so the first line read is the one with the port and not a
  // log message on stderr.
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, out), nullptr);
  const std::string text = line;
  // The port is what follows the last colon, so an address or label with colons ahead of it does
  // no harm; stoi stops at the line's end.
  const size_t colon = text.rfind(':');
  ASSERT_NE(colon, std::string::npos) << text;
  const int port = std::stoi(text.substr(colon + 1));

  {
    // The client lives in an inner scope so that it is gone before pclose waits for the game to
    // end.
    BriskoTestSupport::AutomationClient client(static_cast<uint16_t>(port));
    ASSERT_TRUE(client.Connected());
    // The boot waits for the asset catalogue; frames keep running under the manual clock.
    nlohmann::json state;
    // At most 100 rounds of five frames each, so a boot that hangs fails the test instead of
    // blocking it. An answer that is no object ends the loop too.
    for (int i = 0; i < 100; ++i) {
      state = client.RequestBlocking({{"op", "state"}});
      if (!state.is_object() || state["boot_index"].get<int>() >= 3) break;
      client.RequestBlocking({{"op", "frames"}, {"n", 5}});
    }
    EXPECT_EQ(state["ok"], true) << state.dump();
    EXPECT_GE(state["boot_index"].get<int>(), 3);  // the UI system is up
    EXPECT_EQ(client.RequestBlocking({{"op", "tree"}})["tree"]["name"], "UIRoot");
    EXPECT_EQ(client.RequestBlocking({{"op", "advance"}, {"seconds", 0.1}})["ok"], true);
    // An unknown operation must be answered with a refusal, and the connection must survive it,
    // since quit is sent over it next.
    EXPECT_EQ(client.RequestBlocking({{"op", "bogus"}})["ok"], false);
    EXPECT_EQ(client.RequestBlocking({{"op", "quit"}})["ok"], true);
  }
  // pclose waits for the process, so the log below is read only after the game has finished
  // writing it. WIFEXITED tells a normal exit from a death by signal, and only then does the exit
  // status mean anything.
  const int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The run's log is kept in the data folder for a bug report, and by default it says what ran where.
  ASSERT_TRUE(fs::exists(data / "brisko.log"));
  std::ifstream in(data / "brisko.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("[info] [Session] Brisko 1.1.0 ("), std::string::npos) << log;
  EXPECT_NE(log.find("data folder " + data.string()), std::string::npos) << log;
  EXPECT_NE(log.find("[info] [Session] screens: UIMainModel > UILoginModel"), std::string::npos) << log;
}

// A start that cannot go ahead says why on stderr and ends with its own code, tearing down cleanly.
TEST(BriskoProcessTest, ARefusedStartEndsWithAReasonAndItsCode) {
  const fs::path exe = BriskoTestSupport::BuiltProgram("src/client/brisko");
  if (!fs::exists(exe)) GTEST_SKIP() << "brisko is not built";
  // A port that is already taken.
  const int busy = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(busy, 0);
  // The port stays zero, so the system picks a free one at bind and getsockname reads back which.
  // Listening on it keeps it occupied until the close at the end, after every case has run.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len);
  BriskoTestSupport::TempDir dir;
  const fs::path data = dir.Path() / "data";

  // Code 2 goes with arguments that can't be understood, code 1 with a start that fails later, on
  // the occupied port.
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {"--window 10x10", 2, "--window: needs WIDTHxHEIGHT"},
      {"--data-dir --headless", 2, "--data-dir: needs a value, not the option --headless"},
      {"--headless --manual-clock --data-dir " + data.string() + " --automation " +
           std::to_string(ntohs(addr.sin_port)),
       1, "automation driver: cannot bind"},
  };
  for (const Case& c : cases) {
    // popen reads only stdout, so stderr is joined to it to catch the reason.
    const std::string cmd = exe.string() + " " + c.args + " 2>&1";
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[512];
    while (fgets(buf, sizeof buf, out)) text += buf;
    const int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << c.args << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args << "\n" << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
  close(busy);
}

}  // namespace
