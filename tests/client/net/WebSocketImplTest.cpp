/*
 * Checks the game's WebSocket client against small local servers. What arrives from the network
 * waits in a queue, which PendingEvents counts, and reaches the callbacks when the test calls
 * Update, so a test decides when its handlers run. The server's WaitUntil polls a condition while
 * the other side catches up, with Update inside it where events should flow and left out where
 * they should pile up. Framing is checked separately, without a connection.
 */
#include <gtest/gtest.h>

#include "client/net/SocketTestHarness.h"
#include "client/net/WebSocketImpl.h"
#include "support/net/CapturedLog.h"
#include "support/net/TestWebSocketServer.h"

namespace {

using Brisko::WebSocketImpl;
using BriskoTestSupport::TestWebSocketServer;

// The prefix counts the envelope without itself: 300 is 0x012C, so the bytes are 0x01 and 0x2C and
// the frame is 302 long. 0xFFFF is the most two bytes can hold.
TEST(WebSocketImplTest, FramePutsTheLengthInFrontAsTwoBigEndianBytes) {
  const struct {
    size_t length;
    size_t frameSize;
    uint8_t high, low;
  } cases[] = {
      {0, 2, 0x00, 0x00}, {20, 22, 0x00, 0x14}, {300, 302, 0x01, 0x2C}, {0xFFFF, 0x10001, 0xFF, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string envelope(c.length, '\x5A');
    const std::vector<uint8_t> frame = WebSocketImpl::Frame(envelope);
    ASSERT_EQ(frame.size(), c.frameSize);
    EXPECT_EQ(frame[0], c.high);
    EXPECT_EQ(frame[1], c.low);
    EXPECT_TRUE(std::all_of(frame.begin() + 2, frame.end(), [](uint8_t b) { return b == 0x5A; }));
  }
  // One byte past the limit yields an empty frame, not a length wrapped to 0.
  EXPECT_TRUE(WebSocketImpl::Frame(std::string(0x10000, 'x')).empty()) << "a length the prefix cannot hold";
}

TEST(WebSocketImplTest, BeforeTheFirstConnectNothingHappens) {
  WebSocketImpl impl;
  int frames = 0;
  impl.OnMessageHandler = [&](std::span<const uint8_t>) { ++frames; };
  impl.Update();
  impl.Close();
  EXPECT_FALSE(impl.IsConnected());
  EXPECT_FALSE(impl.HasConnection());
  EXPECT_FALSE(impl.Send(quarn::PBMessage()));
  EXPECT_EQ(frames, 0);
}

TEST(WebSocketImplTest, FramesReceivedBetweenTwoUpdatesArriveTogetherInOrder) {
  TestWebSocketServer server;
  WebSocketImpl impl;
  std::vector<std::vector<uint8_t>> received;
  impl.OnMessageHandler = [&](std::span<const uint8_t> bytes) {
    received.emplace_back(bytes.begin(), bytes.end());
  };
  bool open = false;
  impl.Connect(
      server.Url(), [&] { open = true; }, [](const std::string&) {}, [](uint16_t) {});
  // The open notice takes a place in the queue like a frame does; it must be drained first or the
  // count of 3 below would be off.
  ASSERT_TRUE(server.WaitUntil([&] { return impl.PendingEvents() == 1; }));
  impl.Update();
  ASSERT_TRUE(open);

  for (uint8_t i = 1; i <= 3; ++i) server.SendBinary({i, i});
  ASSERT_TRUE(server.WaitUntil([&] { return impl.PendingEvents() == 3; }));
  EXPECT_TRUE(received.empty());
  impl.Update();
  EXPECT_EQ(received, (std::vector<std::vector<uint8_t>>{{1, 1}, {2, 2}, {3, 3}}));
  // A second Update finds the queue drained, so no frame is handed over twice.
  impl.Update();
  EXPECT_EQ(received.size(), 3u);
}

TEST(WebSocketImplTest, ANewConnectSilencesAndClosesTheReplacedClient) {
  TestWebSocketServer first;
  TestWebSocketServer second;
  WebSocketImpl impl;
  std::vector<std::string> events;
  impl.Connect(
      first.Url(), [&] { events.push_back("first open"); }, [](const std::string&) {},
      [&](uint16_t) { events.push_back("first close"); });
  // Update is not called here, so the first client's open is never handed over before the second
  // Connect replaces it.
  ASSERT_TRUE(first.WaitUntil([&] { return first.Accepted() == 1; }));
  impl.Connect(
      second.Url(), [&] { events.push_back("second open"); }, [](const std::string&) {}, [](uint16_t) {});
  ASSERT_TRUE(first.WaitUntil([&] {
    impl.Update();
    return first.OpenConnections() == 0 && impl.IsConnected();
  }));
  EXPECT_EQ(events, std::vector<std::string>{"second open"});
}

TEST(WebSocketImplTest, AFrameLargerThanTheGameTakesEndsTheConnectionWhateverTheOptionsSay) {
  // The bound is the game's own: options asking for the engine's generous default do not lift it.
  constexpr size_t kLimit = 128 * 1024;
  Engine::WebSocketOptions generous;
  generous.maxMessageBytes = 16 * 1024 * 1024;
  TestWebSocketServer server;
  WebSocketImpl impl(generous);
  std::vector<size_t> received;
  impl.OnMessageHandler = [&](std::span<const uint8_t> bytes) { received.push_back(bytes.size()); };
  // No uint16_t close code can be -1, so it stands for "not closed yet".
  int closeCode = -1;
  impl.Connect(
      server.Url(), [] {}, [](const std::string&) {}, [&](uint16_t code) { closeCode = code; });
  BriskoTestSupport::CapturedLog log;
  server.SendBinary(TestWebSocketServer::Frame(kLimit, 0x11));
  server.SendBinary(TestWebSocketServer::Frame(kLimit + 1, 0x22));
  ASSERT_TRUE(server.WaitUntil([&] {
    impl.Update();
    return closeCode != -1;
  }));
  EXPECT_EQ(received, std::vector<size_t>{kLimit});
  // 1009 is the WebSocket protocol's close code for a message too big; the frame of exactly 131072
  // bytes still got through.
  EXPECT_EQ(closeCode, 1009);
  EXPECT_FALSE(impl.IsConnected());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::kError, "larger than 131072 bytes"));
}

}  // namespace
