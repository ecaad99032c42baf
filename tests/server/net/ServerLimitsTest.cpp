// Connection limits: caps in all and per address, connections that never log in, floods that outrun
// the descriptor table. The flood tests run the real brisko-server in a child process with a lowered
// descriptor limit, so that the flood exhausts the child and not the test.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/WireBot.h"
#include "support/BuiltProgram.h"
#include "support/TempDir.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer::Testing {
namespace {

using namespace std::chrono_literals;

// A plain TCP connection from a chosen loopback address; closed with the object.
class RawConnection {
 public:
  RawConnection(const std::string& from, uint16_t port) {
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0) return;
    timeval timeout{20, 0};
    setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        connect(_fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
      close(_fd);
      _fd = -1;
    }
  }
  ~RawConnection() {
    if (_fd >= 0) close(_fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool Connected() const { return _fd >= 0; }
  // What the server has sent so far, at least a byte (waits up to the receive time-out).
  std::string ReadSome() {
    char buffer[4096];
    ssize_t n = recv(_fd, buffer, sizeof(buffer), 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  // Sends what the connection takes; false once the server has closed it.
  bool Send(const std::string& bytes) {
    return send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Whether the server closed this connection (waits up to the receive time-out).
  bool ClosedByServer() {
    char c;
    ssize_t n = recv(_fd, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }

 private:
  int _fd = -1;
};

template <typename F>
bool WaitUntil(F condition, std::chrono::milliseconds bound = 20s) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(ConnectionCaps, RefuseConnectionsOverTheCapsAtOnceAndCountThem) {
  ServerOptions options;
  options.maxConnections = 6;
  options.maxConnectionsPerAddress = 4;
  Server server(options);
  std::string error;
  uint16_t port = server.Start(error);
  ASSERT_NE(port, 0) << error;
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>("127.0.0.1", port));
  ASSERT_TRUE(WaitUntil([&] { return server.Connections().open == 4; }));

  RawConnection overAddress("127.0.0.1", port);
  EXPECT_TRUE(overAddress.ClosedByServer());
  EXPECT_EQ(server.Connections().refusedOverAddressCap, 1u);

  // A place given back is a place for the next connection.
  held.erase(held.begin());
  ASSERT_TRUE(WaitUntil([&] { return server.Connections().open == 3; }));
  RawConnection next("127.0.0.1", port);
  ASSERT_TRUE(WaitUntil([&] { return server.Connections().open == 4; }));
  EXPECT_EQ(server.Connections().refusedOverAddressCap, 1u);
  server.Stop();
}

// Only players hold their places for good: at the cap, a connection is refused when every one there
// has logged in.
TEST(ConnectionCaps, AServerFullOfPlayersRefusesTheNextConnection) {
  ServerOptions options;
  options.maxConnections = 2;
  ServerHarness harness(options);
  TestPlayer a(harness, "full1"), b(harness, "full2");
  ASSERT_NE(b.Uid(), 0u);
  RawConnection overTotal("127.0.0.3", harness.Port());
  EXPECT_TRUE(overTotal.ClosedByServer());
  EXPECT_EQ(harness.GetServer().Connections().refusedOverCap, 1u);
  EXPECT_EQ(harness.GetServer().Connections().evicted, 0u);
  a.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(a.Client().Wait<quarn::PBHeartbeatACK>());
}

// Idle connections from many addresses, each under the per-address cap, must not keep a player out:
// at the cap a new connection takes the place of the oldest that has not logged in (told 1013 when it
// was a WebSocket already), and the players keep theirs.
TEST(ConnectionCaps, AtTheCapANewConnectionTakesThePlaceOfTheOldestThatHasNotLoggedIn) {
  ServerOptions options;
  options.maxConnections = 4;
  ServerHarness harness(options);
  TestPlayer player(harness, "keeps");
  ASSERT_NE(player.Uid(), 0u);
  RawConnection upgraded("127.0.0.2", harness.Port());
  ASSERT_TRUE(
      upgraded.Send("GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"));
  ASSERT_EQ(upgraded.ReadSome().rfind("HTTP/1.1 101", 0), 0u);
  RawConnection idle3("127.0.0.3", harness.Port()), idle4("127.0.0.4", harness.Port());
  Server& server = harness.GetServer();
  ASSERT_TRUE(WaitUntil([&] { return server.Connections().open == 4; }));

  RawConnection newcomer("127.0.0.5", harness.Port());
  EXPECT_EQ(upgraded.ReadSome(), std::string("\x88\x0d\x03\xf5server full", 15));
  EXPECT_TRUE(upgraded.ClosedByServer());
  RawConnection another("127.0.0.6", harness.Port());
  EXPECT_TRUE(idle3.ClosedByServer());
  EXPECT_TRUE(WaitUntil([&] { return server.Connections().evicted == 2 && server.Connections().open == 4; }));
  EXPECT_EQ(server.Connections().refusedOverCap, 0u);

  // The newcomer can log in; the player who was there first plays on.
  ASSERT_TRUE(newcomer.Send("GET /brisko/privacy.html HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  EXPECT_EQ(newcomer.ReadSome().rfind("HTTP/1.1 ", 0), 0u);
  player.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(player.Client().Wait<quarn::PBHeartbeatACK>());
}

TEST(ConnectionCaps, AConnectionThatNeverLogsInIsClosedHeartbeatsOrNot) {
  GameOptions game;
  game.loginTimeoutSec = 15;
  ServerHarness harness(7, game);
  ProtocolClient lurker(harness.Loop());
  std::string error;
  ASSERT_TRUE(lurker.Connect("127.0.0.1", harness.Port(), error)) << error;
  TestPlayer player(harness, "player");
  ASSERT_NE(player.Uid(), 0u);
  for (int second = 0; second < 16; ++second) {
    lurker.Send(quarn::PBHeartbeatREQ(), 1);
    ASSERT_TRUE(lurker.Wait<quarn::PBHeartbeatACK>());
    harness.Advance(1000, 1000);
  }
  EXPECT_TRUE(lurker.WaitClosed(5000ms));
  player.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(player.Client().Wait<quarn::PBHeartbeatACK>());
  EXPECT_TRUE(player.Client().Connected());
}

// After an answer that ends the connection the server reads a moment longer, so that the peer gets the
// answer whole; a peer that keeps sending does not make that moment last.
TEST(ConnectionCaps, APeerThatKeepsSendingAfterTheLastAnswerIsClosedAllTheSame) {
  ServerHarness harness;
  RawConnection peer("127.0.0.1", harness.Port());
  ASSERT_TRUE(peer.Connected());
  ASSERT_TRUE(peer.Send("GET /brisko/privacy.html HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"));
  ASSERT_EQ(peer.ReadSome().rfind("HTTP/1.1 200", 0), 0u);
  // A byte every 100 ms, far more often than the server waits for the peer to finish.
  EXPECT_TRUE(WaitUntil([&] {
    peer.Send("x");
    std::this_thread::sleep_for(100ms);
    return harness.GetServer().Connections().open == 0;
  }));
}

// --- the real server in a child process ---

// brisko-server started afresh (no fork of this threaded process beyond the exec), its stderr
// collected line by line.
class ChildServer {
 public:
  ChildServer(rlim_t descriptorLimit, std::vector<std::string> extraArgs) {
    const std::filesystem::path program = BriskoTestSupport::BuiltProgram("src/server/brisko-server");
    std::string db = (_dir.Path() / "limits.db").string();
    std::vector<std::string> args = {program.string(), "--listen", "127.0.0.1:0", "--db", db};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    _pid = fork();
    if (_pid == 0) {
      // Only async-signal-safe calls until the exec.
      rlimit limit{descriptorLimit, descriptorLimit};
      setrlimit(RLIMIT_NOFILE, &limit);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    _out = out[0];
    _reader = std::thread([this, fd = err[0]] { Collect(fd); });
    ReadPort();
  }
  ~ChildServer() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      int status = 0;
      waitpid(_pid, &status, 0);
    }
    if (_reader.joinable()) _reader.join();
    if (_out >= 0) close(_out);
  }
  pid_t Pid() const { return _pid; }
  uint16_t Port() const { return _port; }
  // How many lines of the child's log contain text.
  size_t Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    size_t n = 0;
    for (size_t at = _log.find(text); at != std::string::npos; at = _log.find(text, at + 1)) ++n;
    return n;
  }
  bool WaitForLine(const std::string& text, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, bound, [&] { return _log.find(text) != std::string::npos; });
  }
  std::string Log() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _log;
  }

 private:
  void ReadPort() {
    std::string line;
    pollfd p{_out, POLLIN, 0};
    while (_port == 0 && poll(&p, 1, 20000) > 0) {
      char c;
      if (read(_out, &c, 1) != 1) return;
      if (c != '\n') {
        line.push_back(c);
        continue;
      }
      size_t colon = line.rfind(':');
      if (line.find("listening on") != std::string::npos && colon != std::string::npos)
        _port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
      line.clear();
    }
  }
  void Collect(int fd) {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof(buffer));
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(_mutex);
      _log.append(buffer, static_cast<size_t>(n));
      _changed.notify_all();
    }
    close(fd);
  }

  BriskoTestSupport::TempDir _dir;
  pid_t _pid = -1;
  int _out = -1;
  uint16_t _port = 0;
  std::thread _reader;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::string _log;
};

// A player that logs in from 127.0.0.1, enters the solo challenge and has picks accepted.
bool LogsInAndPlays(uint16_t port, std::chrono::seconds bound) {
  ClientLoop loop;
  BotStyle quick{100, 200, 0, 0};
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    WireBot player(loop, "real player", quick, 5);
    std::string error;
    if (!player.Connect("127.0.0.1", port, error)) {
      std::this_thread::sleep_for(200ms);  // refused at the cap: try again, as the game does
      continue;
    }
    player.Start(WireBotMode::kSolo);
    return WaitUntil(
        [&] { return player.LatenciesUs().size() >= 3; },
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  }
  return false;
}

TEST(ConnectionFlood, PastThePerAddressCapARealPlayerStillPlaysAndTheFloodIsLoggedOnce) {
  ChildServer server(128, {"--max-connections-per-address", "16", "--quiet"});
  ASSERT_NE(server.Port(), 0) << server.Log();
  // Four flooding addresses, sixty attempts each, all held open and never logged in.
  std::vector<std::unique_ptr<RawConnection>> flood;
  for (int i = 0; i < 240; ++i) {
    flood.push_back(std::make_unique<RawConnection>("127.0.0." + std::to_string(2 + i % 4), server.Port()));
  }
  ASSERT_TRUE(server.WaitForLine("per address", 20s)) << server.Log();
  EXPECT_TRUE(LogsInAndPlays(server.Port(), 60s)) << server.Log();
  EXPECT_EQ(server.Count("connections refused"), 1u) << server.Log();
}

// --allowed-origin takes a list, repeated or comma-separated; pages not on it are refused, programs
// (no Origin) are not.
TEST(AllowedOrigins, TheProgramLetsInTheListedPagesAndProgramsOnly) {
  ChildServer server(256, {"--allowed-origin", "https://a.example,https://b.example", "--allowed-origin",
                           "http://127.0.0.1:8000", "--quiet"});
  ASSERT_NE(server.Port(), 0) << server.Log();
  const std::string handshake =
      "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"Origin: https://a.example\r\n", "HTTP/1.1 101"},
      {"Origin: https://b.example\r\n", "HTTP/1.1 101"},
      {"Origin: http://127.0.0.1:8000\r\n", "HTTP/1.1 101"},
      {"Origin: https://c.example\r\n", "HTTP/1.1 403"},
      {"", "HTTP/1.1 101"},
  };
  for (const auto& [origin, status] : cases) {
    RawConnection peer("127.0.0.1", server.Port());
    ASSERT_TRUE(peer.Send(handshake + origin + "\r\n"));
    EXPECT_EQ(peer.ReadSome().rfind(status, 0), 0u) << origin;
  }
}

TEST(ConnectionFlood, RunningOutOfDescriptorsPausesAcceptingAndLogsOnce) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens a pipe to check memory before it reports on it; in a process that has
  // run out of descriptors it takes good memory for bad and stops the server.
  GTEST_SKIP() << "needs a server without sanitizers: their runtime needs descriptors of its own";
#endif
  ChildServer server(256, {"--max-connections-per-address", "0", "--login-timeout", "2", "--quiet"});
  ASSERT_NE(server.Port(), 0) << server.Log();
  // The descriptor limit falls under the cap while the server runs, as when its files take descriptors.
  size_t open = 0;
  for ([[maybe_unused]] const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(server.Pid()) + "/fd"))
    ++open;
  rlimit lower{open + 12, open + 12};
  ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, &lower, nullptr), 0) << strerror(errno);
  std::vector<std::unique_ptr<RawConnection>> flood;
  for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<RawConnection>("127.0.0.2", server.Port()));
  ASSERT_TRUE(server.WaitForLine("accepting connections paused", 20s)) << server.Log();
  // The flood gives up; what it left in the backlog drains as descriptors come back.
  flood.clear();
  EXPECT_TRUE(LogsInAndPlays(server.Port(), 60s)) << server.Log();
  EXPECT_EQ(server.Count("accepting connections paused"), 1u) << server.Log();
}

}  // namespace
}  // namespace BriskoServer::Testing
