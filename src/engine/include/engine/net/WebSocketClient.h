#pragma once

// A WebSocket client for binary messages over ws:// (TCP) and wss:// (TLS). The connection runs on
// an I/O thread of its own; everything it reports (open, error, close, message) waits in a queue
// until the owner drains it with DispatchMessageQueue on its own thread, once per frame.
//
// What a peer can make the owner hold is bounded: a message larger than maxMessageBytes ends the
// connection, and a full queue stops the reading from the socket (nothing is dropped: the peer's
// sends wait in TCP) until the owner has taken half of it. Each drain hands over a bounded share, so
// a flood costs the owner's frame a bounded time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// The life of one connection, in the order it goes through.
enum class WebSocketState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

struct WebSocketOptions {
  // A PEM file of certificate authorities trusted in addition to the system store (private
  // deployments with their own CA). Empty: the system store only.
  std::string trustedCaFile;
  // How long the destructor lets a close handshake run before it cuts the connection.
  std::chrono::milliseconds shutdownGrace{500};
  // The largest message taken from the peer; a larger one closes the connection (code 1009).
  size_t maxMessageBytes = 1024 * 1024;
  // Received messages, and their bytes, that may wait for the owner before reading pauses.
  size_t queueMessages = 1024;
  size_t queueBytes = 4 * 1024 * 1024;
  // One DispatchMessageQueue hands over at most this many notifications, and stops early once
  // dispatchBudget has passed (after the first messagesBeforeBudget, so a busy machine still moves).
  size_t messagesPerDispatch = 256;
  size_t messagesBeforeBudget = 4;
  std::chrono::microseconds dispatchBudget{4000};
};

// A close code that travels on the wire: the message was larger than the receiver takes.
inline constexpr uint16_t kWebSocketMessageTooBig = 1009;

// A close code that never travels on the wire: the connection ended without a close handshake.
inline constexpr uint16_t kWebSocketAbnormalClosure = 1006;

class WebSocketClient {
 public:
  using OpenHandler = std::function<void()>;
  using ErrorHandler = std::function<void(const std::string& error)>;
  using CloseHandler = std::function<void(uint16_t code)>;
  using MessageHandler = std::function<void(const std::vector<uint8_t>& bytes)>;

  // Makes a client for one address; nothing happens until Connect.
  explicit WebSocketClient(std::string url, WebSocketOptions options = {});
  // Ends the connection (a close handshake is given a short grace period) and joins the I/O thread.
  // No handler runs after this.
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Handlers run only inside DispatchMessageQueue, on the thread that calls it.
  OpenHandler OnOpen;
  ErrorHandler OnError;
  CloseHandler OnClose;
  MessageHandler OnMessage;

  // Starts the connection attempt and returns at once. A failed attempt reports OnError; a connection
  // that was open and ends reports OnClose. Only the first call does anything.
  void Connect();
  // Queues one binary message; sent in order once open. Dropped (with a warning) when closing or closed.
  void Send(std::vector<uint8_t> bytes);
  // Starts the close handshake after the queued messages and returns at once; aborts an attempt still
  // connecting. OnClose reports the end.
  void Close();

  // The state as the I/O thread last set it.
  WebSocketState State() const;
  const std::string& Url() const;
  // Notifications waiting for DispatchMessageQueue.
  size_t PendingEvents() const;
  // True while the I/O thread has stopped reading because the queue is full.
  bool ReadingPaused() const;
  // Runs the handlers of the notifications queued so far, in arrival order, within the options'
  // bounds; the rest stay queued for the next call. Returns how many it handed over.
  size_t DispatchMessageQueue();

 private:
  class Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
