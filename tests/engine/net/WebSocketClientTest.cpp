/*
 * Drives Engine::WebSocketClient against real loopback sockets, to pin down its states, its
 * notifications, its shutdown and its TLS checks. The client works in the background and queues
 * what it has to report; handlers run when a test calls DispatchMessageQueue, mostly through Pump,
 * which drains until a condition holds. Recorder collects the outcome in order.
 * TestWebSocketServer plays a working peer, while SilentListener, RefusingPort and RequestRecorder
 * stand in for peers that stall, refuse, or hang up after the request. DestroyWithin puts a bound
 * on the destructor.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "engine/net/WebSocketClient.h"
#include "support/net/CapturedLog.h"
#include "support/net/TestWebSocketServer.h"

namespace {

using BriskoTestSupport::TestWebSocketServer;
using Engine::WebSocketClient;
using Engine::WebSocketOptions;
using Engine::WebSocketState;
using namespace std::chrono_literals;

// Records what a client reports, and on which thread.
struct Recorder {
  // Grows in step with threads, so threads[i] is the thread that reported events[i]. The bytes of
  // a message go to messages instead, and events gets a plain "message" for it.
  std::vector<std::string> events;
  std::vector<std::vector<uint8_t>> messages;
  std::vector<std::thread::id> threads;

  // The handlers capture this recorder by pointer, so it must stay where it is and outlive each
  // later drain of the client. A test that needs its own handler assigns it after this call,
  // because Attach overwrites all four.
  void Attach(WebSocketClient& client) {
    client.OnOpen = [this] { Note("open"); };
    client.OnError = [this](const std::string& error) { Note("error:" + error); };
    client.OnClose = [this](uint16_t code) { Note("close:" + std::to_string(code)); };
    client.OnMessage = [this](const std::vector<uint8_t>& bytes) {
      Note("message");
      messages.push_back(bytes);
    };
  }
  // Takes no lock: the handlers are expected on the draining thread, which is also the thread that
  // reads the vectors.
  void Note(std::string event) {
    events.push_back(std::move(event));
    threads.push_back(std::this_thread::get_id());
  }
};

// Drains the client on this thread until pred holds.
bool Pump(WebSocketClient& client, const std::function<bool()>& pred,
          std::chrono::milliseconds timeout = 20s) {
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    client.DispatchMessageQueue();
    // Tested after the drain and before the deadline, so a condition that becomes true in the last
    // pass still counts as success.
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
}

// A TCP port that completes the TCP handshake (the backlog accepts) but never answers.
class SilentListener {
 public:
  SilentListener() {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which asks the kernel for a free one. The number
    // it picked is known only after bind, hence the getsockname below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(_fd, 4);
    socklen_t len = sizeof(addr);
    ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(_fd); }
  // Waits until a connection sits in the backlog (the client's TCP connect has completed).
  bool WaitForConnection() const {
    // A listening socket polls as readable while a connection waits to be accepted. Nothing here
    // accepts it, so the client stays connected and unanswered. poll gives 1 when the socket is
    // ready, 0 after the 20 seconds and -1 on an error, so both of the latter count as failure.
    pollfd p{_fd, POLLIN, 0};
    return ::poll(&p, 1, 20000) == 1;
  }
  uint16_t port = 0;

 private:
  int _fd = -1;
};

// A loopback port bound but not listening, held for the test's life: a connection to it is refused, and no
// other program can start listening on it meanwhile.
class RefusingPort {
 public:
  // Leaves out the listen call on purpose: binding reserves the number, and without a listener the
  // kernel turns connections away.
  RefusingPort() {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~RefusingPort() { ::close(_fd); }
  uint16_t port = 0;

 private:
  int _fd = -1;
};

// Destroys the client on another thread and waits for that with a generous bound: true when the
// destructor returned, false when it hung (a grace set far longer than the bound shows it was not used).
bool DestroyWithin(std::unique_ptr<WebSocketClient> client, std::chrono::seconds bound) {
  // Shared with the thread, because after a timeout this function returns while the thread may
  // still be running and will need the promise later.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // Detached, so that a destructor that hangs fails the test instead of hanging it.
  std::thread([c = std::move(client), done]() mutable {
    // The destructor has to return before the promise is set; otherwise the wait would end without
    // proving anything about it.
    c.reset();
    done->set_value();
  }).detach();
  return finished.wait_for(bound) == std::future_status::ready;
}

// Accepts one TCP connection on a loopback address, records the request head it receives, then hangs up.
class RequestRecorder {
 public:
  explicit RequestRecorder(bool ipv6) {
    _fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    // Large enough and suitably aligned for either address family; len then tells bind how much of
    // it is in use.
    sockaddr_storage storage{};
    socklen_t len = 0;
    if (ipv6) {
      auto* addr = reinterpret_cast<sockaddr_in6*>(&storage);
      addr->sin6_family = AF_INET6;
      addr->sin6_addr = in6addr_loopback;
      len = sizeof(sockaddr_in6);
    } else {
      auto* addr = reinterpret_cast<sockaddr_in*>(&storage);
      addr->sin_family = AF_INET;
      addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof(sockaddr_in);
    }
    ::bind(_fd, reinterpret_cast<sockaddr*>(&storage), len);
    ::listen(_fd, 1);
    ::getsockname(_fd, reinterpret_cast<sockaddr*>(&storage), &len);
    port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // Accepting runs on its own thread, since the test thread must go on to start the client. The
    // descriptor is copied into the task, so the task does not touch the object.
    _head = std::async(std::launch::async, [fd = _fd] {
      const int peer = ::accept(fd, nullptr, nullptr);
      std::string head;
      char buffer[512];
      // The head can arrive in several pieces, so the search covers everything received so far and
      // also finds a blank line split between two reads. If accept failed, peer is negative, the
      // loop is skipped and the result is empty.
      while (peer >= 0 && head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
        // Zero means the client hung up and a negative value an error; what arrived until then is
        // returned as it is.
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      if (peer >= 0) ::close(peer);
      return head;
    });
  }
  // The future comes from std::async, so its destructor waits for the task. When no client ever
  // connected, the task still sits in accept, and on Linux the shutdown wakes it; without that the
  // test would hang here.
  ~RequestRecorder() {
    ::shutdown(_fd, SHUT_RDWR);
    ::close(_fd);
  }
  // The request head, once the client has sent it (empty after a timeout).
  std::string Head() { return _head.wait_for(2s) == std::future_status::ready ? _head.get() : std::string(); }
  uint16_t port = 0;

 private:
  int _fd = -1;
  // Head takes the result out with get, which leaves the future empty, so call Head once per
  // recorder.
  std::future<std::string> _head;
};

// Walks one connection through its whole life. Expected events are open, message and close, in
// that order.
TEST(WebSocketClientTest, GoesThroughItsStatesAndReportsOnlyWhenDrained) {
  TestWebSocketServer server;
  WebSocketClient client(server.Url());
  Recorder recorder;
  recorder.Attach(client);
  EXPECT_EQ(client.State(), WebSocketState::Closed);

  client.Connect();
  // Connect changes the state before it returns, without a drain.
  EXPECT_EQ(client.State(), WebSocketState::Connecting);
  ASSERT_TRUE(server.WaitUntil([&] { return server.Accepted() == 1; }));
  // Waits without dispatching: the open notification has to be in the queue, and still unseen by
  // the recorder, for the next check to mean something.
  ASSERT_TRUE(server.WaitUntil([&] { return client.PendingEvents() == 1; }));
  EXPECT_TRUE(recorder.events.empty()) << "nothing runs before the owner drains the queue";
  client.DispatchMessageQueue();
  ASSERT_EQ(recorder.events, std::vector<std::string>{"open"});
  EXPECT_EQ(client.State(), WebSocketState::Open);

  client.Send({1, 2, 3});
  client.Send({4});
  ASSERT_TRUE(server.WaitForFrames(2));
  EXPECT_EQ(server.Frames(), (std::vector<TestWebSocketServer::Frame>{{1, 2, 3}, {4}}));

  server.SendBinary({9, 8});
  ASSERT_TRUE(Pump(client, [&] { return recorder.messages.size() == 1; }));
  EXPECT_EQ(recorder.messages[0], (std::vector<uint8_t>{9, 8}));

  client.Close();
  // No longer Open the moment Close returns; on loopback the handshake may even have finished already.
  EXPECT_NE(client.State(), WebSocketState::Open);
  EXPECT_NE(client.State(), WebSocketState::Connecting);
  // The third event is the close, after the open and the message; 1000 is the WebSocket code for a
  // normal closure.
  ASSERT_TRUE(Pump(client, [&] { return recorder.events.size() == 3; }));
  EXPECT_EQ(recorder.events.back(), "close:1000");
  EXPECT_EQ(client.State(), WebSocketState::Closed);
  EXPECT_TRUE(server.WaitUntil([&] { return server.OpenConnections() == 0; }));
  // Handlers must run on the thread that drains, not on the one that does the network work.
  for (auto id : recorder.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Sends 1 and 2 before the connection is open, then 3 to 49 right before Close. All 49 must arrive
// in sending order, so the frame at index i holds the byte i + 1.
TEST(WebSocketClientTest, MessagesQueuedWhileConnectingGoOutOnceOpenAndCloseWaitsForQueuedOnes) {
  TestWebSocketServer server;
  WebSocketClient client(server.Url());
  client.Connect();
  client.Send({1});
  client.Send({2});
  ASSERT_TRUE(Pump(client, [&] { return client.State() == WebSocketState::Open; }));
  for (uint8_t i = 3; i < 50; ++i) client.Send({i});
  client.Close();
  ASSERT_TRUE(Pump(client, [&] { return client.State() == WebSocketState::Closed; }));
  ASSERT_TRUE(server.WaitForFrames(49));
  const auto frames = server.Frames();
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], TestWebSocketServer::Frame{uint8_t(i + 1)});
}

TEST(WebSocketClientTest, AThrowingHandlerCostsNoneOfTheNotificationsQueuedBehindIt) {
  TestWebSocketServer server;
  WebSocketClient client(server.Url());
  Recorder recorder;
  recorder.Attach(client);
  // Replaces the handler set by Attach. It notes the event before it throws, so the record shows
  // that it ran.
  client.OnOpen = [&] {
    recorder.Note("open");
    throw std::runtime_error("open handler failed");
  };
  client.Connect();
  ASSERT_TRUE(server.WaitUntil([&] { return client.PendingEvents() == 1; }));
  server.SendBinary({5});
  // Both notifications must be queued before the single drain below; otherwise the message could
  // arrive in a later drain and the test would not show that the throw spared it.
  ASSERT_TRUE(server.WaitUntil([&] { return client.PendingEvents() == 2; }));

  BriskoTestSupport::CapturedLog log;
  client.DispatchMessageQueue();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "message"}));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::kError, "open handler failed"));
}

TEST(WebSocketClientTest, PeerCloseIsReportedWithItsCodeAndLaterSendsAreDropped) {
  TestWebSocketServer server;
  WebSocketClient client(server.Url());
  Recorder recorder;
  recorder.Attach(client);
  client.Connect();
  ASSERT_TRUE(Pump(client, [&] { return client.State() == WebSocketState::Open; }));
  server.CloseConnection();
  // Waits for the state and for both events, so the comparison below does not depend on which of
  // them changes first.
  ASSERT_TRUE(
      Pump(client, [&] { return client.State() == WebSocketState::Closed && recorder.events.size() == 2; }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close:1000"}));

  BriskoTestSupport::CapturedLog log;
  client.Send({1});
  // The I/O thread drops it and says so; wait for that line rather than for a fixed time.
  EXPECT_TRUE(server.WaitUntil([&] { return log.Contains(Engine::LogLevel::kWarning, "message dropped"); }));
  EXPECT_EQ(server.FrameCount(), 0u);
}

// Queues 200 messages of 64 KiB, 13,107,200 bytes in all, so that the peer's close is likely to
// meet writes still under way. The test asks for no particular number of delivered frames, just
// that the client reaches Closed.
TEST(WebSocketClientTest, ThePeerClosingInTheMiddleOfAStreamOfSendsEndsCleanly) {
  TestWebSocketServer server;
  WebSocketClient client(server.Url());
  client.Connect();
  ASSERT_TRUE(Pump(client, [&] { return client.State() == WebSocketState::Open; }));
  for (int i = 0; i < 200; ++i) client.Send(std::vector<uint8_t>(64 * 1024, uint8_t(i)));
  server.CloseConnection();
  ASSERT_TRUE(Pump(client, [&] { return client.State() == WebSocketState::Closed; }));
  client.Send({1});  // dropped, not written into a finished stream
}

TEST(WebSocketClientTest, TheHostHeaderNamesTheAddressAndPortInTheirUriForm) {
  for (bool ipv6 : {false, true}) {
    SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
    RequestRecorder recorder(ipv6);
    // An IPv6 address needs its brackets here, since its own colons could not be told from the one
    // before the port.
    const std::string authority = (ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(recorder.port);
    WebSocketClient client("ws://" + authority + "/play");
    client.Connect();
    const std::string head = recorder.Head();
    // rfind with position 0 can match at the very start only, so this is a test for the prefix.
    EXPECT_EQ(head.rfind("GET /play HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nHost: " + authority + "\r\n"), std::string::npos) << head;
  }
}

struct FailureCase {
  const char* name;
  std::string url;
  // Must follow "error:" directly in the recorded event.
  const char* errorContains;
};

TEST(WebSocketClientTest, FailedAttemptsReportOneErrorAndEndClosed) {
  // Lives outside the loop, so its port stays reserved while the first case connects to it.
  RefusingPort refusing;
  const std::vector<FailureCase> cases = {
      {"refused", "ws://127.0.0.1:" + std::to_string(refusing.port) + "/", "connect: "},
      {"not a WebSocket address", "http://127.0.0.1/", "not a WebSocket address"},
      {"port is not a number", "ws://127.0.0.1:http/", "not a WebSocket address"},
      {"no host", "ws:///path", "not a WebSocket address"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketClient client(c.url);
    Recorder recorder;
    recorder.Attach(client);
    client.Connect();
    // The attempt is over once it has reported and its state is Closed; nothing may follow.
    ASSERT_TRUE(
        Pump(client, [&] { return !recorder.events.empty() && client.State() == WebSocketState::Closed; }));
    // One more drain would bring out a late second notification, such as a close following the
    // error; the count of 1 below rules that out.
    client.DispatchMessageQueue();
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_NE(recorder.events[0].find(std::string("error:") + c.errorContains), std::string::npos)
        << recorder.events[0];
    EXPECT_EQ(client.State(), WebSocketState::Closed);
  }
}

TEST(WebSocketClientTest, CloseDuringTheHandshakeAbortsTheAttemptWithoutAnError) {
  SilentListener silent;
  WebSocketOptions options;
  // Ten minutes against the 60 second bound at the end: a destructor that sat out its grace would
  // clearly miss the bound.
  options.shutdownGrace = std::chrono::minutes(10);
  auto client =
      std::make_unique<WebSocketClient>("ws://127.0.0.1:" + std::to_string(silent.port) + "/", options);
  Recorder recorder;
  recorder.Attach(*client);
  client->Connect();
  ASSERT_TRUE(silent.WaitForConnection());  // TCP is up; the WebSocket handshake waits for an answer
  client->Close();
  ASSERT_TRUE(Pump(*client, [&] { return client->State() == WebSocketState::Closed; }));
  client->DispatchMessageQueue();
  // Neither an open nor an error: an attempt given up by its owner reports just a close with the
  // normal code.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"close:1000"});
  EXPECT_TRUE(DestroyWithin(std::move(client), 60s))
      << "an aborted attempt must not wait out the close grace";
}

TEST(WebSocketClientTest, DestroyingAnOpenClientClosesItPromptly) {
  TestWebSocketServer server;
  WebSocketOptions options;
  // The grace is again far above the bound, so returning in time shows that the close handshake
  // ended the wait.
  options.shutdownGrace = std::chrono::minutes(10);
  auto client = std::make_unique<WebSocketClient>(server.Url(), options);
  client->Connect();
  ASSERT_TRUE(Pump(*client, [&] { return client->State() == WebSocketState::Open; }));
  // The close handshake completes: the destructor does not need its grace.
  EXPECT_TRUE(DestroyWithin(std::move(client), 60s));
  EXPECT_TRUE(server.WaitUntil([&] { return server.OpenConnections() == 0; }));
}

// --- TLS ---

struct TlsCase {
  const char* name;
  std::vector<std::string> certificateDnsNames;
  std::vector<std::string> certificateIps;
  bool trustCa;
  bool opens;
  // Empty for a case that opens, where it is not looked at.
  const char* errorContains;
};

// The first two cases present the same certificate names and differ in trust alone; the third
// trusts the CA but carries a foreign name. So each refusal can be put down to one check, the
// chain or the host name.
TEST(WebSocketClientTest, TlsVerifiesTheChainAndTheHostName) {
  const std::vector<TlsCase> cases = {
      {"self-signed, CA not trusted",
       {"localhost"},
       {"127.0.0.1"},
       false,
       false,
       "certificate verify failed"},
      {"self-signed, CA trusted", {"localhost"}, {"127.0.0.1"}, true, true, ""},
      {"CA trusted, certificate for another host",
       {"other.example"},
       {},
       true,
       false,
       "certificate verify failed"},
  };
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWebSocketServer::Options options;
    options.tls = true;
    options.certificateDnsNames = c.certificateDnsNames;
    options.certificateIps = c.certificateIps;
    TestWebSocketServer server(options);
    Engine::WebSocketOptions clientOptions;
    // When the CA is not to be trusted the option keeps its default, and the chain has to fail.
    if (c.trustCa) clientOptions.trustedCaFile = server.CaFile().string();
    WebSocketClient client(server.Url(), clientOptions);
    Recorder recorder;
    recorder.Attach(client);
    client.Connect();
    ASSERT_TRUE(Pump(client, [&] { return !recorder.events.empty(); }));
    if (c.opens) {
      EXPECT_EQ(recorder.events[0], "open");
      client.Send({7, 7});
      EXPECT_TRUE(server.WaitForFrames(1));
    } else {
      EXPECT_NE(recorder.events[0].find(c.errorContains), std::string::npos) << recorder.events[0];
      // The client has to give up during TLS, before the server counts a WebSocket connection.
      EXPECT_EQ(server.Accepted(), 0);
    }
  }
}

TEST(WebSocketClientTest, AMissingTrustedCaFileFailsTheAttempt) {
  // The braces fill the first field of WebSocketOptions by position, and the expected error shows
  // that this is the CA file. Putting another field ahead of it would change what this line sets.
  WebSocketClient client("wss://127.0.0.1:1/", Engine::WebSocketOptions{"/nonexistent/ca.pem"});
  Recorder recorder;
  recorder.Attach(client);
  client.Connect();
  ASSERT_TRUE(Pump(client, [&] { return !recorder.events.empty(); }));
  EXPECT_NE(recorder.events[0].find("cannot load trusted CA file /nonexistent/ca.pem"), std::string::npos);
}

}  // namespace
