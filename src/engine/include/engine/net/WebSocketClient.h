#pragma once

// A WebSocket client for binary messages over ws:// (TCP) and wss:// (TLS). The connection runs on
// an I/O thread of its own; everything it reports (open, error, close, message) waits in a queue
// until the owner drains it with DispatchMessageQueue on its own thread, once per frame.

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
};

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
  // Runs the handlers of every notification queued so far, in arrival order.
  void DispatchMessageQueue();

 private:
  class Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
