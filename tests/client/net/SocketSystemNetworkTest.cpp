// The socket system against a real WebSocket peer on 127.0.0.1.

#include <gtest/gtest.h>

#include <thread>

#include "client/net/SocketTestHarness.h"
#include "support/net/CapturedLog.h"
#include "support/net/TestWebSocketServer.h"

namespace {

using Brisko::SocketSystem;
using BriskoTestSupport::CapturedLog;
using BriskoTestSupport::ServerFrame;
using BriskoTestSupport::SocketTestHarness;
using BriskoTestSupport::TestWebSocketServer;
using Engine::LogLevel;
using namespace std::chrono_literals;

// Runs the socket system against a WebSocket server on loopback to check what really goes over the
// wire and how connections open, change and end. The two directions differ: a client frame starts
// with a two-byte big-endian length before the envelope, while a server frame is the envelope
// alone. Most tests call ConnectToServer first, then send or receive, and wait by pumping client
// frames or by polling the server, since the peer works on its own time. The server is declared
// before the harness, so the client is torn down first.
class SocketSystemNetworkTest : public ::testing::Test {
 protected:
  void ConnectToServer() {
    auto result = harness.Connect(server.Url());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->code, 0) << result->error;
    ASSERT_TRUE(harness.socket->IsConnected());
    // The client may see the handshake answered before the server has counted the connection.
    ASSERT_TRUE(server.WaitUntil([&] { return server.OpenConnections() == 1; }));
  }
  // The envelope inside a client frame, after checking its prefix.
  static quarn::PBMessage Unframe(const TestWebSocketServer::Frame& frame) {
    EXPECT_GE(frame.size(), 2u);
    // The high byte comes first: 0x01 0x2C gives 1 * 256 + 44 = 300, which must equal the frame
    // size less the two prefix bytes. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(size_t(frame[0]) << 8 | frame[1], frame.size() - 2) << "the prefix counts the envelope bytes";
    quarn::PBMessage envelope;
    EXPECT_TRUE(envelope.ParsePartialFromArray(frame.data() + 2, int(frame.size() - 2)));
    return envelope;
  }
  // A chat request whose envelope (with room id 7) is exactly envelopeBytes long.
  static quarn::PBSendMsgREQ ChatWithEnvelopeOf(size_t envelopeBytes) {
    quarn::PBSendMsgREQ chat;
    // The envelope adds at most a few dozen bytes of name and lengths around the text.
    for (size_t length = envelopeBytes > 40 ? envelopeBytes - 40 : 0; length <= envelopeBytes; ++length) {
      chat.set_msg(std::string(length, 'x'));
      quarn::PBMessage envelope;
      envelope.set_proto("PBSendMsgREQ");
      envelope.set_server_id(7);
      envelope.set_payload(chat.SerializePartialAsString());
      if (envelope.ByteSizeLong() == envelopeBytes) return chat;
    }
    // Some sizes cannot be met: when a length needs one more byte to encode, the total jumps by
    // more than one. Failing here keeps a test from going on unnoticed with the wrong size.
    ADD_FAILURE() << "no chat has an envelope of " << envelopeBytes << " bytes";
    return chat;
  }

  TestWebSocketServer server;
  SocketTestHarness harness;
};

TEST_F(SocketSystemNetworkTest, ClientFramesCarryTheBigEndianLengthOfTheEnvelope) {
  ConnectToServer();
  harness.socket->Send(quarn::PBHeartbeatREQ(), 1);
  // The id must be the 7 that ChatWithEnvelopeOf measured with, since it is part of the envelope
  // and counts towards its size.
  harness.socket->Send(ChatWithEnvelopeOf(300), 7);
  harness.socket->Send(quarn::PBLoginREQ(), 1);  // its required fields are unset: sent all the same
  harness.socket->Send(ChatWithEnvelopeOf(0xFFFF), 7);
  ASSERT_TRUE(server.WaitForFrames(4));
  const auto frames = server.Frames();

  // The prefix 0x0014 is 20: two bytes of tag and length, 14 of name, two for server id 1 and two
  // for an empty payload that is still written. The explicit lengths are needed because both
  // pieces contain zero bytes, which would otherwise end the strings early.
  const std::string heartbeat =
      std::string("\x00\x14\x0A\x0E", 4) + "PBHeartbeatREQ" + std::string("\x10\x01\x1A\x00", 4);
  EXPECT_EQ(frames[0], TestWebSocketServer::Frame(heartbeat.begin(), heartbeat.end()));

  ASSERT_EQ(frames[1].size(), 302u);
  EXPECT_EQ(frames[1][0], 0x01);
  EXPECT_EQ(frames[1][1], 0x2C);
  quarn::PBMessage chat = Unframe(frames[1]);
  EXPECT_EQ(chat.proto(), "PBSendMsgREQ");
  EXPECT_EQ(chat.server_id(), 7u);

  quarn::PBMessage login = Unframe(frames[2]);
  EXPECT_EQ(login.proto(), "PBLoginREQ");
  EXPECT_TRUE(login.has_payload());
  EXPECT_TRUE(login.payload().empty());

  // 65535 is the largest envelope that two bytes can describe, so this is the upper edge that must
  // still be sent.
  ASSERT_EQ(frames[3].size(), 0xFFFFu + 2);
  EXPECT_EQ(frames[3][0], 0xFF);
  EXPECT_EQ(frames[3][1], 0xFF);
}

TEST_F(SocketSystemNetworkTest, AnEnvelopeTooLongForThePrefixIsRefusedAndTheStreamStaysIntact) {
  ConnectToServer();
  CapturedLog log;
  // One byte past the limit: 65536 cut down to two bytes would read as 0, and the peer would lose
  // track of the stream.
  harness.socket->Send(ChatWithEnvelopeOf(0x10000), 7);
  harness.socket->Send(quarn::PBHeartbeatREQ(), 1);
  harness.socket->Send(quarn::PBHeartbeatREQ(), 1);
  // Frames arrive in order: had the long one gone out, it would be among the first two.
  ASSERT_TRUE(server.WaitForFrames(2));
  const auto frames = server.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(Unframe(frames[0]).proto(), "PBHeartbeatREQ");
  EXPECT_EQ(Unframe(frames[1]).proto(), "PBHeartbeatREQ");
  EXPECT_TRUE(
      log.Contains(LogLevel::kError, "PBSendMsgREQ not sent: its envelope is 65536 bytes, more than 65535"));
  EXPECT_TRUE(harness.socket->IsConnected());
}

TEST_F(SocketSystemNetworkTest, ServerFramesAreBareEnvelopesDeliveredOnTheMainThread) {
  ConnectToServer();
  std::vector<std::string> seen;
  const auto mainThread = std::this_thread::get_id();
  harness.socket->AddListener(SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable(
      [&](int code, const quarn::PBUserMsgNotify* m) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        seen.push_back(std::to_string(code) + ":" + m->name() + ":" + m->msg());
      }));
  quarn::PBUserMsgNotify chat;
  chat.set_name("ann");
  chat.set_msg("hello");
  server.SendBinary(ServerFrame(chat));
  // Received frames are handed to listeners while the client runs its frames, so the test has to
  // pump; waiting alone would deliver nothing.
  ASSERT_TRUE(harness.Pump([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"0:ann:hello"});
  EXPECT_GT(harness.account->lastAckTime, 0);
}

TEST_F(SocketSystemNetworkTest, TryConnectToTheOpenAddressAnswersAtOnce) {
  ConnectToServer();
  std::optional<int> code;
  harness.socket->TryConnect(server.Url(), [&](int c, const std::string&) { code = c; });
  EXPECT_EQ(code, 0) << "answered before TryConnect returned";
  // Gives a second connection, if one had been started, some frames to show up in the counts
  // below.
  harness.app->RunFrames(5);
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_EQ(server.OpenConnections(), 1);
}

TEST_F(SocketSystemNetworkTest, TryConnectToAnotherAddressClosesTheOldConnection) {
  ConnectToServer();
  TestWebSocketServer other;
  auto result = harness.Connect(other.Url());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, 0);
  EXPECT_TRUE(server.WaitUntil([&] { return server.OpenConnections() == 0; }));
  EXPECT_TRUE(other.WaitUntil([&] { return other.OpenConnections() == 1; }));
  EXPECT_EQ(harness.socket->Url(), other.Url());
  harness.socket->Send(quarn::PBHeartbeatREQ(), 1);
  EXPECT_TRUE(other.WaitForFrames(1));
  // The request went to the new address alone; the first server saw no frame at any time.
  EXPECT_EQ(server.FrameCount(), 0u);
}

TEST_F(SocketSystemNetworkTest, AFailedConnectionLogsTheAddressAndTheErrorAndReportsMinusOne) {
  uint16_t freePort;
  {
    // The server lives just long enough to have a port assigned. Once it is gone nothing listens
    // there, so the connection attempt is refused.
    TestWebSocketServer gone;
    freePort = gone.Port();
  }
  const std::string url = "ws://127.0.0.1:" + std::to_string(freePort) + "/";
  CapturedLog log;
  auto result = harness.Connect(url);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, -1);
  EXPECT_FALSE(result->error.empty());
  EXPECT_EQ(log.Texts(LogLevel::kError), std::vector<std::string>{url + " Connect Err: " + result->error});
}

TEST_F(SocketSystemNetworkTest, MalformedFramesAreLoggedAndLaterFramesStillArrive) {
  ConnectToServer();
  std::vector<std::string> seen;
  harness.socket->AddListener(SocketSystem::Handler<quarn::PBUserMsgNotify>::FromCallable(
      [&](int, const quarn::PBUserMsgNotify* m) { seen.push_back(m->msg()); }));
  CapturedLog log;
  server.SendBinary({0xFF, 0xFF, 0xFF});
  server.SendBinary(ServerFrame("PBNoSuchMessage", std::string()));
  // The payload announces a 9-byte field and holds only "cut". The literal is split because 'c'
  // would otherwise be taken as a further hex digit.
  server.SendBinary(ServerFrame("PBUserMsgNotify", std::string("\x12\x09"
                                                               "cut",
                                                               5)));
  quarn::PBUserMsgNotify fine;
  fine.set_msg("still here");
  server.SendBinary(ServerFrame(fine));
  // Frames arrive in order, so once the good one is seen the three before it have been handled and
  // their errors are in the log.
  ASSERT_TRUE(harness.Pump([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"still here"});
  const auto errors = log.Texts(LogLevel::kError);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("not an envelope"), std::string::npos);
  EXPECT_NE(errors[1].find("no parser"), std::string::npos);
  EXPECT_NE(errors[2].find("does not parse"), std::string::npos);
  EXPECT_TRUE(harness.socket->IsConnected());
}

TEST_F(SocketSystemNetworkTest, SendAfterThePeerClosedDropsTheRequestAndStartsOneReloginPerCall) {
  ConnectToServer();
  server.CloseConnection();
  // The close is noticed only as frames run, and Send decides by this state, so the loop below
  // must not start earlier.
  ASSERT_TRUE(harness.Pump([&] { return !harness.socket->IsConnected(); }));
  ASSERT_EQ(harness.account->PostLoginCount(), 0) << "a closed connection alone is not reported";
  CapturedLog log;
  for (int i = 1; i <= 3; ++i) {
    harness.socket->Send(quarn::PBHeartbeatREQ(), 1);
    // The count rises by one with each call: calls are not merged, and none starts more than one
    // login.
    EXPECT_EQ(harness.account->PostLoginCount(), i);
  }
  // Dropped before the transport: nothing was handed to the connection that could still arrive.
  EXPECT_EQ(log.Texts(LogLevel::kWarning).size(), 3u);
  EXPECT_TRUE(
      log.Contains(LogLevel::kWarning, "PBHeartbeatREQ dropped: the connection is closed; logging in again"));
  harness.app->RunFrames(5);
  EXPECT_EQ(server.FrameCount(), 0u);
}

TEST_F(SocketSystemNetworkTest, DestroyingTheContextClosesTheConnection) {
  ConnectToServer();
  // The harness destructor calls Destroy again at the end of the test, and its socket and account
  // pointers must not be used after this line.
  Velmora::Core::GameContext::Destroy();
  EXPECT_TRUE(server.WaitUntil([&] { return server.OpenConnections() == 0; }));
}

TEST(SocketSystemTlsTest, WssNeedsTheConfiguredCaForASelfSignedPeer) {
  TestWebSocketServer::Options options;
  options.tls = true;
  TestWebSocketServer server(options);
  for (bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "CA configured" : "system store only");
    // The setting is static, so it is made before the harness exists and is in place for the
    // connection attempt.
    SocketSystem::SetTrustedCaFile(trusted ? server.CaFile().string() : "");
    SocketTestHarness harness;
    CapturedLog log;
    auto result = harness.Connect(server.Url());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, trusted ? 0 : -1) << result->error;
    if (!trusted) {
      EXPECT_TRUE(log.Contains(LogLevel::kError, " Connect Err: tls handshake: certificate verify failed"));
    }
  }
  // Puts the setting back to the first round's value, since it outlives the harness and would
  // carry over into later tests.
  SocketSystem::SetTrustedCaFile("");
}

}  // namespace
