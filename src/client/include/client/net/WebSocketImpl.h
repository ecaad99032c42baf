#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/net/WebSocketClient.h"

namespace quarn {
class PBMessage;
}

namespace Brisko {

// The transport under SocketSystem: one client object per connection attempt, the 2-byte length
// prefix on every outgoing envelope, and received frames handed over on the main thread in Update.
class WebSocketImpl {
 public:
  // The largest envelope the 16-bit length prefix can describe.
  static constexpr size_t kMaxEnvelopeBytes = 0xFFFF;
  // The largest frame taken from the server: twice what the server takes from a client, which leaves
  // room for the largest start notice a server deals. A larger one ends the connection.
  static constexpr size_t kMaxReceivedBytes = 128 * 1024;

  explicit WebSocketImpl(Engine::WebSocketOptions options = {});
  ~WebSocketImpl();
  WebSocketImpl(const WebSocketImpl&) = delete;
  WebSocketImpl& operator=(const WebSocketImpl&) = delete;

  // Receives each frame, in arrival order, inside Update.
  std::function<void(std::span<const uint8_t> bytes)> OnMessageHandler;

  // True when a client object exists and its connection is open.
  bool IsConnected() const;
  // The current client object's state; Closed before the first Connect.
  Engine::WebSocketState State() const;
  // Options for the client objects of later Connect calls; the received-frame bound is always ours.
  void SetOptions(Engine::WebSocketOptions options);
  // Notifications of the current client object waiting for Update.
  size_t PendingEvents() const { return _websocket ? _websocket->PendingEvents() : 0; }
  // True once a client object exists (after the first Connect).
  bool HasConnection() const { return static_cast<bool>(_websocket); }

  // Starts a new attempt and returns at once. A previous client object stops reporting and is closed.
  void Connect(const std::string& url, std::function<void()> onOpen,
               std::function<void(const std::string&)> onErr, std::function<void(uint16_t)> onClose);
  // Delivers what arrived since the last call, on the calling thread; nothing before the first Connect.
  void Update();
  // Sends the envelope as one binary frame behind its length; refuses (with an error line) an envelope
  // the prefix cannot describe. Returns whether the frame was handed to the client.
  bool Send(const quarn::PBMessage& message);
  // Starts closing the current client object, if any, and returns at once.
  void Close();

  // The frame for an envelope: its length as 2 big-endian bytes, then the bytes. Empty when too long.
  static std::vector<uint8_t> Frame(const std::string& envelope);

 private:
  Engine::WebSocketOptions _options;
  std::unique_ptr<Engine::WebSocketClient> _websocket;
  // Replaced client objects, kept until their close has finished so that nothing waits on the main thread.
  std::vector<std::unique_ptr<Engine::WebSocketClient>> _retired;
};

}  // namespace Brisko
