// scripts/cluster.sh as a newcomer or another script uses it: up brings PostgreSQL, Redis, HAProxy and
// the server processes up and says where they are, players log in through HAProxy or to a process
// directly and meet the same accounts, and down leaves nothing running.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <regex>

#include "protocol.pb.h"
#include "server/ClientLoop.h"
#include "server/ProtocolClient.h"
#include "support/ProgramRun.h"
#include "support/Watchdog.h"
#include "support/server/HttpExchange.h"

namespace BriskoServer {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Gone for good, or a zombie waiting for init to reap it.
bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// The uid a login by name gets from the server at port, or 0 with the refusal in failure.
uint32_t LoginUid(ClientLoop& loop, uint16_t port, const std::string& name, std::string& failure) {
  ProtocolClient client(loop);
  if (!client.Connect("127.0.0.1", port, failure)) return 0;
  quarn::PBLoginREQ login;
  login.set_user_name(name);
  login.set_version("1.1.0");
  client.Send(login, 1);
  std::optional<quarn::PBLoginACK> ack = client.Wait<quarn::PBLoginACK>(20s);
  if (!ack) failure = "no answer to the login";
  if (ack && !ack->error_msg().empty()) failure = ack->error_msg();
  return ack ? ack->info().uid() : 0;
}

TEST(ClusterScriptTest, UpServesOneStoreThroughHAProxyAndToEachProcessAndDownLeavesNothingRunning) {
  BriskoTestSupport::TempDir dir;
  // The cluster's PostgreSQL runs as the postgres user, who must be able to pass through to its folder.
  fs::permissions(dir.Path(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
  const fs::path cluster = dir.Path() / "cluster";
  const std::string script = std::string(BRISKO_SOURCE_DIR) + "/scripts/cluster.sh";
  // Whatever becomes of this test, the cluster goes down with it.
  BriskoTestSupport::Watchdog guard(script + " down --dir '" + cluster.string() +
                                    "' >/dev/null 2>&1; rm -rf '" + dir.Path().string() + "'");
  BriskoTestSupport::ProgramRun up = BriskoTestSupport::RunProgram(
      script, "up --processes 2 --dir '" + cluster.string() + "' --server '" +
                  BriskoTestSupport::BuiltProgram("src/server/brisko-server").string() + "'");
  ASSERT_EQ(up.exitCode, 0) << up.out << up.err;

  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(up.out, m, std::regex("^players: 127\\.0\\.0\\.1:(\\d+)$", std::regex::multiline)))
      << up.out;
  const uint16_t players = static_cast<uint16_t>(std::stoi(m[1]));
  std::vector<uint16_t> ports;
  std::vector<pid_t> servers;
  std::regex process("^process (\\d+): 127\\.0\\.0\\.1:(\\d+) pid (\\d+)$", std::regex::multiline);
  for (std::sregex_iterator it(up.out.begin(), up.out.end(), process), end; it != end; ++it) {
    EXPECT_EQ(std::stoi((*it)[1]), static_cast<int>(ports.size()) + 1);
    ports.push_back(static_cast<uint16_t>(std::stoi((*it)[2])));
    servers.push_back(static_cast<pid_t>(std::stoi((*it)[3])));
  }
  ASSERT_EQ(ports.size(), 2u) << up.out;
  std::vector<pid_t> started;  // Redis, the servers and HAProxy
  {
    std::ifstream kept(cluster / "pids");
    for (pid_t pid; kept >> pid;) started.push_back(pid);
  }
  EXPECT_EQ(started.size(), 4u);
  for (pid_t pid : started) EXPECT_FALSE(Gone(pid)) << pid;

  EXPECT_EQ(BriskoTestSupport::HttpGet(players, "/healthz").rfind("HTTP/1.1 200", 0), 0u);
  ClientLoop loop;
  std::string failure;
  uint32_t throughHaproxy = LoginUid(loop, players, "新来的", failure);
  ASSERT_NE(throughHaproxy, 0u) << failure;
  // The account made through HAProxy, on whichever process, is the same account on every process.
  for (uint16_t port : ports) EXPECT_EQ(LoginUid(loop, port, "新来的", failure), throughHaproxy) << failure;
  uint32_t onSecond = LoginUid(loop, ports[1], "第二位", failure);
  ASSERT_NE(onSecond, 0u) << failure;
  EXPECT_NE(onSecond, throughHaproxy);
  EXPECT_EQ(LoginUid(loop, ports[0], "第二位", failure), onSecond);

  BriskoTestSupport::ProgramRun down =
      BriskoTestSupport::RunProgram(script, "down --dir '" + cluster.string() + "'");
  EXPECT_EQ(down.exitCode, 0) << down.err;
  for (pid_t pid : started) EXPECT_TRUE(Gone(pid)) << "still running: " << pid;
  EXPECT_FALSE(fs::exists(cluster / "postgres" / "data" / "postmaster.pid")) << "PostgreSQL still running";
}

}  // namespace
}  // namespace BriskoServer
