// The server's own WebSocket transport seen from the wire: the opening handshake, control frames, the
// close handshake, gathered writes, and a reader that stops reading.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <thread>

#include "server/core/Wire.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer::Testing {
namespace {

using namespace std::chrono_literals;

// A WebSocket client written against the bytes, so that a test can send what a library would not
// (or stop reading when a library would not).
class RawWebSocket {
 public:
  explicit RawWebSocket(uint16_t port, int receiveBuffer = 0) {
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{10, 0};
    setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (receiveBuffer > 0) setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
      close(_fd);
      _fd = -1;
    }
  }
  ~RawWebSocket() {
    if (_fd >= 0) close(_fd);
  }
  RawWebSocket(const RawWebSocket&) = delete;
  RawWebSocket& operator=(const RawWebSocket&) = delete;

  // Sends an upgrade request and returns the answer's head (up to the blank line).
  std::string Handshake(const std::string& version = "13",
                        const std::string& key = "dGhlIHNhbXBsZSBub25jZQ==") {
    return HandshakeWith(
        "Host: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Version: " +
        version + "\r\nSec-WebSocket-Key: " + key + "\r\n");
  }
  // The same with these header lines (each ending in CRLF).
  std::string HandshakeWith(const std::string& fields) {
    SendRaw("GET / HTTP/1.1\r\n" + fields + "\r\n");
    while (_in.find("\r\n\r\n") == std::string::npos) {
      if (!Receive()) return _in;
    }
    size_t end = _in.find("\r\n\r\n") + 4;
    std::string head = _in.substr(0, end);
    _in.erase(0, end);
    return head;
  }
  // Sends what the connection takes; false once the server has closed it.
  bool TrySend(const std::string& bytes) {
    return send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // One masked frame.
  void SendFrame(uint8_t first, const std::string& payload) { SendRaw(Frame(first, payload)); }
  static std::string Frame(uint8_t first, const std::string& payload) {
    std::string f(1, static_cast<char>(first));
    if (payload.size() < 126) {
      f.push_back(static_cast<char>(0x80 | payload.size()));
    } else {
      f.push_back(static_cast<char>(0x80 | 126));
      f.push_back(static_cast<char>(payload.size() >> 8));
      f.push_back(static_cast<char>(payload.size() & 0xFF));
    }
    const char key[4] = {0x5a, 0x01, 0x7f, 0x33};
    f.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i) f.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
    return f;
  }
  template <typename T>
  void Send(const T& message, uint32_t room = 1) {
    SendFrame(0x82, EncodeClientFrame(message, room));
  }
  // The next server frame: first byte and payload; nothing once the connection ended.
  std::optional<std::pair<uint8_t, std::string>> ReadFrame() {
    for (;;) {
      if (_in.size() >= 2) {
        size_t length = static_cast<uint8_t>(_in[1]) & 0x7F;
        size_t header = 2;
        if (length == 126 && _in.size() >= 4) {
          length = (static_cast<uint8_t>(_in[2]) << 8) | static_cast<uint8_t>(_in[3]);
          header = 4;
        }
        if ((static_cast<uint8_t>(_in[1]) & 0x7F) != 126 || header == 4) {
          if (_in.size() >= header + length) {
            auto frame = std::make_pair(static_cast<uint8_t>(_in[0]), _in.substr(header, length));
            _in.erase(0, header + length);
            return frame;
          }
        }
      }
      if (!Receive()) return std::nullopt;
    }
  }
  // The next envelope of this type, skipping others.
  std::optional<Envelope> WaitFor(const std::string& proto) {
    while (auto frame = ReadFrame()) {
      std::optional<Envelope> e = DecodeServerFrame(frame->second);
      if (e && e->proto == proto) return e;
    }
    return std::nullopt;
  }
  // The close frame the server ended with, other frames skipped: its code and reason; nothing when the
  // connection ended without one.
  std::optional<std::pair<uint16_t, std::string>> ReadClose() {
    while (auto frame = ReadFrame()) {
      if (frame->first != 0x88) continue;
      if (frame->second.size() < 2) return std::make_pair(uint16_t{0}, std::string());
      auto code = static_cast<uint16_t>(static_cast<uint8_t>(frame->second[0]) << 8 |
                                        static_cast<uint8_t>(frame->second[1]));
      return std::make_pair(code, frame->second.substr(2));
    }
    return std::nullopt;
  }
  // Reads and drops everything until the server closes the connection.
  bool ReadUntilClosed() {
    while (Receive()) _in.clear();
    return _closed;
  }

 private:
  bool Receive() {
    char buffer[4096];
    ssize_t n = recv(_fd, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      _closed = n == 0 || errno == ECONNRESET;
      return false;
    }
    _in.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int _fd = -1;
  std::string _in;
  bool _closed = false;
};

template <typename F>
bool WaitFor(F condition) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

quarn::PBLoginREQ Login(const std::string& name) {
  quarn::PBLoginREQ login;
  login.set_user_name(name);
  login.set_sdk_user_name("");
  return login;
}

TEST(WebSocketTransport, TheHandshakeIsAnsweredAndBadOnesRefused) {
  ServerHarness harness;
  RawWebSocket good(harness.Port());
  std::string head = good.Handshake();
  EXPECT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head;
  EXPECT_NE(head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << head;
  RawWebSocket oldVersion(harness.Port());
  head = oldVersion.Handshake("8");
  EXPECT_EQ(head.rfind("HTTP/1.1 426", 0), 0u) << head;
  EXPECT_NE(head.find("Sec-WebSocket-Version: 13"), std::string::npos) << head;
  RawWebSocket badKey(harness.Port());
  EXPECT_EQ(badKey.Handshake("13", "nonsense").rfind("HTTP/1.1 400", 0), 0u);
  // What RFC 6455 requires of the request is checked on the wire too (the cases: WebSocketHandshake).
  const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n";
  const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  RawWebSocket noHost(harness.Port());
  EXPECT_EQ(noHost.HandshakeWith(upgrade + key).rfind("HTTP/1.1 400", 0), 0u);
  RawWebSocket twoKeys(harness.Port());
  EXPECT_EQ(twoKeys.HandshakeWith("Host: localhost\r\n" + upgrade + key + key).rfind("HTTP/1.1 400", 0), 0u);
}

// A page in the player's browser could otherwise reach a server on loopback: a server that lists the
// pages it lets in refuses the others, and still lets in clients that send no Origin.
TEST(WebSocketTransport, AServerWithAnOriginListRefusesOtherPagesButNotPrograms) {
  ServerOptions options;
  options.origins.anyOrigin = false;
  options.origins.allowed = {"http://127.0.0.1:8000"};
  ServerHarness harness(options);
  const std::string fields =
      "Host: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  RawWebSocket page(harness.Port());
  EXPECT_EQ(page.HandshakeWith(fields + "Origin: https://evil.example\r\n").rfind("HTTP/1.1 403", 0), 0u);
  RawWebSocket own(harness.Port());
  EXPECT_EQ(own.HandshakeWith(fields + "Origin: http://127.0.0.1:8000\r\n").rfind("HTTP/1.1 101", 0), 0u);
  TestPlayer program(harness, "program");
  EXPECT_NE(program.Uid(), 0u);
}

// Every way the server ends a connection sends a close frame that says why, then closes once the peer
// answers it; a peer that does not answer is closed all the same.
TEST(WebSocketTransport, EveryCloseOfTheServerTellsThePeerWhy) {
  struct Case {
    const char* what;
    std::function<void(ServerHarness&, RawWebSocket&)> provoke;
    uint16_t code;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"malformed frames",
       [](ServerHarness&, RawWebSocket& ws) {
         for (int i = 0; i < 5; ++i) ws.SendFrame(0x82, "xx");
       },
       1007, "malformed frames"},
      {"a flood of requests",
       [](ServerHarness&, RawWebSocket& ws) {
         for (int i = 0; i < 120; ++i) ws.Send(quarn::PBGetUserInfoREQ());
       },
       1008, "too many requests"},
      {"a flood of pings",
       [](ServerHarness&, RawWebSocket& ws) {
         std::string pings;
         for (int i = 0; i < 200; ++i) pings += RawWebSocket::Frame(0x89, "p");
         ws.SendRaw(pings);
       },
       1008, "too many pings"},
      {"the login time-out", [](ServerHarness& h, RawWebSocket&) { h.Advance(16'000, 1000); }, 4000,
       "not logged in in time"},
      {"silence",
       [](ServerHarness& h, RawWebSocket& ws) {
         ws.Send(Login("silent"));
         ASSERT_TRUE(ws.WaitFor("PBLoginACK"));
         h.Advance(31'000, 1000);
       },
       4002, "silent too long"},
      {"an unmasked frame", [](ServerHarness&, RawWebSocket& ws) { ws.SendRaw(std::string("\x82\x00", 2)); },
       1002, "protocol error"},
      {"text that is not UTF-8", [](ServerHarness&, RawWebSocket& ws) { ws.SendFrame(0x81, "\xff\xfe"); },
       1007, "protocol error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerHarness harness(7, GameOptions{}, true);
    RawWebSocket ws(harness.Port());
    ASSERT_EQ(ws.Handshake().rfind("HTTP/1.1 101", 0), 0u);
    c.provoke(harness, ws);
    auto close = ws.ReadClose();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->first, c.code);
    EXPECT_EQ(close->second, c.reason);
    ws.SendFrame(0x88, std::string("\x03\xe8", 2));
    EXPECT_TRUE(ws.ReadUntilClosed());
  }
}

// Pings beyond the rate go unanswered; only a run of 50 of them closes the connection, so a peer that is
// over the rate now and then stays.
TEST(WebSocketTransport, OnlyARunOfUnansweredPingsClosesTheConnection) {
  ServerHarness harness;
  RawWebSocket ws(harness.Port());
  ASSERT_EQ(ws.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  auto burst = [&](int pings) {
    std::string frames;
    for (int i = 0; i < pings; ++i) frames += RawWebSocket::Frame(0x89, "p");
    ws.SendRaw(frames);
  };
  burst(10 + 49);
  ws.Send(quarn::PBHeartbeatREQ());
  ASSERT_TRUE(ws.WaitFor("PBHeartbeatACK"));
  // Two pings a second are answered: the next one is, once half a second has passed.
  std::this_thread::sleep_for(600ms);
  ws.SendFrame(0x89, "again");
  std::optional<std::pair<uint8_t, std::string>> pong;
  while ((pong = ws.ReadFrame()) && pong->second != "again") {
  }
  ASSERT_TRUE(pong);
  burst(49);
  ws.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(ws.WaitFor("PBHeartbeatACK"));
}

TEST(WebSocketTransport, ALoginElsewhereClosesTheOldConnectionWithItsOwnCode) {
  ServerHarness harness;
  RawWebSocket first(harness.Port()), second(harness.Port());
  for (RawWebSocket* ws : {&first, &second}) ASSERT_EQ(ws->Handshake().rfind("HTTP/1.1 101", 0), 0u);
  first.Send(Login("twice"));
  ASSERT_TRUE(first.WaitFor("PBLoginACK"));
  second.Send(Login("twice"));
  ASSERT_TRUE(second.WaitFor("PBLoginACK"));
  auto close = first.ReadClose();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->first, 4001);
  EXPECT_EQ(close->second, "logged in elsewhere");
  // This peer never answers the close: the server does not wait for it for long.
  EXPECT_TRUE(first.ReadUntilClosed());
}

// A stopping server says it is going away; Stop does not wait long for peers that do not answer.
TEST(WebSocketTransport, StoppingTheServerSaysItIsGoingAway) {
  ServerHarness harness;
  RawWebSocket silent(harness.Port());
  ASSERT_EQ(silent.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  TestPlayer player(harness, "stopping");
  ASSERT_TRUE(WaitFor([&] { return harness.GetServer().Connections().open == 2; }));
  harness.GetServer().Stop();
  auto close = silent.ReadClose();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->first, 1001);
  EXPECT_EQ(close->second, "server shutting down");
  EXPECT_TRUE(silent.ReadUntilClosed());
  EXPECT_TRUE(player.Client().WaitClosed(5000ms));
}

// Whatever a connection is doing when the server stops, its peer hears of the end before Stop returns,
// not when the server object goes.
TEST(WebSocketTransport, StoppingTheServerClosesEveryConnectionWhateverItIsDoing) {
  Server server{ServerOptions{}};
  std::string error;
  uint16_t port = server.Start(error);
  ASSERT_NE(port, 0) << error;
  RawWebSocket silent(port), halfRequest(port), upgraded(port), player(port);
  halfRequest.SendRaw("GET /brisko/privacy.html HTTP/1.1\r\nHost: loc");
  ASSERT_EQ(upgraded.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  ASSERT_EQ(player.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  player.Send(Login("stops"));
  ASSERT_TRUE(player.WaitFor("PBLoginACK"));
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (server.Connections().open != 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(server.Connections().open, 4u);
  server.Stop();
  for (RawWebSocket* peer : {&silent, &halfRequest, &upgraded, &player}) EXPECT_TRUE(peer->ReadUntilClosed());
}

TEST(WebSocketTransport, PingsArePongedAndACloseIsEchoedBeforeTheEnd) {
  ServerHarness harness;
  RawWebSocket ws(harness.Port());
  ASSERT_EQ(ws.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  ws.SendFrame(0x89, "are you there");
  auto pong = ws.ReadFrame();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->first, 0x8A);
  EXPECT_EQ(pong->second, "are you there");
  ws.SendFrame(0x88, std::string("\x0f\xa0", 2));  // 4000
  auto close = ws.ReadFrame();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->first, 0x88);
  EXPECT_EQ(close->second, std::string("\x0f\xa0", 2));
  EXPECT_TRUE(ws.ReadUntilClosed());
}

TEST(WebSocketTransport, AMessageOverTheLimitClosesWithItsCode) {
  ServerHarness harness;
  RawWebSocket ws(harness.Port());
  ASSERT_EQ(ws.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  // A header announcing 100,000 bytes is enough: the server does not wait for them.
  ws.SendRaw(std::string("\x82\xff\x00\x00\x00\x00\x00\x01\x86\xa0\x01\x02\x03\x04", 14));
  auto close = ws.ReadFrame();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->first, 0x88);
  EXPECT_EQ(close->second.substr(0, 2), std::string("\x03\xf1", 2));  // 1009
  EXPECT_TRUE(ws.ReadUntilClosed());
}

// Entering the solo challenge makes a profile, the room notice, the pile and the states in one turn of
// the game: they leave in one write, and the client's reader finds them all.
TEST(WebSocketTransport, WhatOneTurnQueuesLeavesInOneWrite) {
  ServerHarness harness;
  TestPlayer p(harness, "solo");
  ASSERT_NE(p.Uid(), 0u);
  ConnectionStats before = harness.GetServer().Connections();
  p.Send(quarn::PBSoloRoomREQ());
  ASSERT_TRUE(p.Client().Wait<quarn::PBRoomStartNotify>());
  ConnectionStats after = harness.GetServer().Connections();
  EXPECT_EQ(after.writes - before.writes, 1u);
  EXPECT_GE(after.framesWritten - before.framesWritten, 4u);
}

// Pongs count like any other frame waiting for a reader: pinging without reading them gets nowhere.
TEST(WebSocketTransport, APeerThatPingsAndNeverReadsIsDropped) {
  ServerOptions options;
  options.maxQueuedFrames = 32;
  options.sendBufferBytes = 1;
  ServerHarness harness(options);
  RawWebSocket ws(harness.Port(), 2048);
  ASSERT_EQ(ws.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  std::string pings;
  for (int i = 0; i < 100; ++i) pings += RawWebSocket::Frame(0x89, std::string(125, 'p'));
  bool refused = false;
  for (int i = 0; i < 2000 && !refused; ++i) refused = !ws.TrySend(pings);
  EXPECT_TRUE(ws.ReadUntilClosed());
  // Its place is given back once the connection's last handler has let go of it.
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (harness.GetServer().Connections().open != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(harness.GetServer().Connections().open, 0u);
}

// The reader's kernel buffers are kept small so that its backlog builds up within one match.
TEST(WebSocketTransport, AReaderThatStopsReadingIsDroppedWithoutStallingItsRoom) {
  ServerOptions options;
  options.maxQueuedFrames = 32;
  options.sendBufferBytes = 1;  // the kernel makes that its smallest buffer
  ServerHarness harness(options);
  TestPlayer a(harness, "reads1"), b(harness, "reads2");
  a.Send(quarn::PBCreateRoomREQ());
  auto created = a.Client().Wait<quarn::PBCreateRoomACK>();
  ASSERT_TRUE(created);
  uint32_t room = created->room_id();
  RawWebSocket stalled(harness.Port(), 2048);
  ASSERT_EQ(stalled.Handshake().rfind("HTTP/1.1 101", 0), 0u);
  stalled.Send(Login("stalls"));
  auto login = stalled.WaitFor("PBLoginACK");
  ASSERT_TRUE(login);
  quarn::PBJoinRoomREQ join;
  join.set_room_id(room);
  // Each connection is read on its own: unless the stalled player is known to be in the room before
  // the others are ready, the round may start without it.
  stalled.Send(join);
  auto joined = stalled.WaitFor("PBJoinRoomACK");
  ASSERT_TRUE(joined);
  quarn::PBJoinRoomACK joinAnswer;
  ASSERT_TRUE(joinAnswer.ParseFromString(joined->payload));
  ASSERT_EQ(joinAnswer.ret(), 0);
  b.Send(join);
  ASSERT_EQ(b.Client().Wait<quarn::PBJoinRoomACK>()->ret(), 0);
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(room);
  ready.set_state(2);
  stalled.Send(ready, room);
  for (TestPlayer* p : {&a, &b}) {
    p->SetRoomId(room);
    p->Send(ready);
  }
  ASSERT_TRUE(stalled.WaitFor("PBRoomStartNotify"));
  // From here on the stalled player reads nothing; the others chat and play the match out.
  quarn::PBSendMsgREQ chat;
  std::string line;
  for (int i = 0; i < 60; ++i) line += "好";
  chat.set_msg(line);
  // Paced by the answers, so that only the stalled reader's backlog builds up.
  for (int i = 0; i < 30; ++i) {
    for (TestPlayer* p : {&a, &b}) {
      p->Send(chat);
      ASSERT_TRUE(p->Client().Wait<quarn::PBSendMsgACK>());
    }
  }
  ASSERT_TRUE(PlayToEnd(harness, {&a, &b}));
  EXPECT_TRUE(stalled.ReadUntilClosed());
  bool stalledLeft = false;
  for (const auto& line : a.EndNotice().info()) stalledLeft = stalledLeft || line.name() == "stalls";
  EXPECT_TRUE(stalledLeft);  // it started the match, and was put out of it when dropped
  EXPECT_EQ(harness.GetServer().Stats().sessions, 2u);
}

}  // namespace
}  // namespace BriskoServer::Testing
