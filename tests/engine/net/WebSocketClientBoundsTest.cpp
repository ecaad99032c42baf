// What a peer can make the client hold: the queue's bounds and the reading that stops at them, the
// share of one drain, and the largest message taken.

#include <gtest/gtest.h>

#include <chrono>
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

// A client open to the server, with the received messages (first byte and size) recorded in order.
struct OpenClient {
  OpenClient(const TestWebSocketServer& server, WebSocketOptions options) : client(server.Url(), options) {
    client.OnMessage = [this](const std::vector<uint8_t>& bytes) { received.push_back(bytes); };
    client.OnOpen = [this] { opened = true; };
    client.OnClose = [this](uint16_t code) { closeCode = code; };
    client.Connect();
  }
  bool Drain(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (client.DispatchMessageQueue() == 0) std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  WebSocketClient client;
  std::vector<std::vector<uint8_t>> received;
  bool opened = false;
  int closeCode = -1;
};

// Message i of a flood: i in the first two bytes, padded to size.
TestWebSocketServer::Frame Numbered(int i, size_t size) {
  TestWebSocketServer::Frame frame(std::max<size_t>(size, 2), 0xEE);
  frame[0] = static_cast<uint8_t>(i >> 8);
  frame[1] = static_cast<uint8_t>(i & 0xFF);
  return frame;
}

int NumberOf(const std::vector<uint8_t>& frame) {
  return frame.size() < 2 ? -1 : frame[0] << 8 | frame[1];
}

TEST(WebSocketClientBoundsTest, AFullQueueStopsTheReadingAndEveryMessageStillArrivesInOrder) {
  const struct {
    const char* bound;
    size_t queueMessages, queueBytes, messageSize, queuedWhenStopped;
  } cases[] = {
      {"messages", 8, 1 << 20, 10, 8},
      {"bytes", 1000, 4000, 1000, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    TestWebSocketServer server;
    WebSocketOptions options;
    options.queueMessages = c.queueMessages;
    options.queueBytes = c.queueBytes;
    OpenClient open(server, options);
    ASSERT_TRUE(open.Drain([&] { return open.opened; }));

    constexpr int kSent = 60;
    for (int i = 0; i < kSent; ++i) server.SendBinary(Numbered(i, c.messageSize));
    ASSERT_TRUE(server.WaitUntil([&] { return open.client.ReadingPaused(); }));
    // With the reading stopped nothing more can come in: the rest waits in the peer and in TCP.
    EXPECT_EQ(open.client.PendingEvents(), c.queuedWhenStopped);

    ASSERT_TRUE(open.Drain([&] { return open.received.size() == kSent; }));
    for (int i = 0; i < kSent; ++i) EXPECT_EQ(NumberOf(open.received[i]), i);
    EXPECT_FALSE(open.client.ReadingPaused());
    EXPECT_EQ(open.client.State(), WebSocketState::Open) << "a full queue is no reason to close";
  }
}

TEST(WebSocketClientBoundsTest, OneDrainHandsOverItsShareAndLeavesTheRestQueued) {
  const struct {
    const char* bound;
    size_t perDispatch, beforeBudget;
    std::chrono::microseconds budget;
    std::vector<size_t> handedOver;
  } cases[] = {
      {"count", 5, 32, std::chrono::hours(1), {5, 5, 2}},
      {"time, after the first few", 100, 3, 0us, {3, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    TestWebSocketServer server;
    WebSocketOptions options;
    options.messagesPerDispatch = c.perDispatch;
    options.messagesBeforeBudget = c.beforeBudget;
    options.dispatchBudget = c.budget;
    OpenClient open(server, options);
    ASSERT_TRUE(open.Drain([&] { return open.opened; }));

    constexpr int kSent = 12;
    for (int i = 0; i < kSent; ++i) server.SendBinary(Numbered(i, 4));
    ASSERT_TRUE(server.WaitUntil([&] { return open.client.PendingEvents() == kSent; }));
    std::vector<size_t> handedOver;
    size_t total = 0;
    while (handedOver.size() < c.handedOver.size()) {
      handedOver.push_back(open.client.DispatchMessageQueue());
      total += handedOver.back();
      EXPECT_EQ(open.received.size(), total) << "what a drain reports is what it handed over";
    }
    EXPECT_EQ(handedOver, c.handedOver);
    for (size_t i = 0; i < open.received.size(); ++i) EXPECT_EQ(NumberOf(open.received[i]), static_cast<int>(i));
  }
}

TEST(WebSocketClientBoundsTest, AMessageOverTheLimitClosesTheConnectionWithALineThatSaysWhy) {
  TestWebSocketServer server;
  WebSocketOptions options;
  options.maxMessageBytes = 1000;
  OpenClient open(server, options);
  ASSERT_TRUE(open.Drain([&] { return open.opened; }));

  BriskoTestSupport::CapturedLog log;
  server.SendBinary(Numbered(1, 1000));
  ASSERT_TRUE(open.Drain([&] { return open.received.size() == 1; })) << "the limit itself is taken";
  server.SendBinary(Numbered(2, 1001));
  server.SendBinary(Numbered(3, 10));
  ASSERT_TRUE(open.Drain([&] { return open.closeCode != -1; }));
  EXPECT_EQ(open.closeCode, Engine::kWebSocketMessageTooBig);
  EXPECT_EQ(open.client.State(), WebSocketState::Closed);
  EXPECT_EQ(open.received.size(), 1u) << "nothing of or after the refused message is handed over";
  EXPECT_TRUE(log.Contains(Engine::LogLevel::kError, "larger than 1000 bytes; the connection is closed"));
  EXPECT_TRUE(server.WaitUntil([&] { return server.OpenConnections() == 0; }));
}

}  // namespace
