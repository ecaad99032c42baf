#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ClientLoop.h"
#include "server/core/Wire.h"

namespace google::protobuf {
class Message;
}

namespace BriskoServer {

// A WebSocket client speaking the game's framing: frames it sends carry the 2-byte length prefix,
// frames it receives are bare envelopes. Received envelopes are queued, or handed to a handler on the
// loop thread when one is set.
class ProtocolClient {
 public:
  explicit ProtocolClient(ClientLoop& loop);
  ~ProtocolClient();
  ProtocolClient(const ProtocolClient&) = delete;
  ProtocolClient& operator=(const ProtocolClient&) = delete;

  // Opens ws://host:port/ and waits for the handshake; false with the reason on failure.
  bool Connect(const std::string& host, uint16_t port, std::string& error);
  // Sends one request with the room id in the envelope.
  void Send(const google::protobuf::Message& message, uint32_t roomId);
  // Sends raw bytes as one binary message (for tests of bad input).
  void SendRaw(std::string bytes);
  // From now on, a copy of every envelope received is kept, in the order it arrived, whoever takes it.
  void KeepReceived();
  // What was kept since KeepReceived.
  std::vector<Envelope> Received() const;
  // From now on, envelopes go to handler (on the loop thread) instead of the queue.
  void SetHandler(std::function<void(const Envelope&)> handler);
  // The next queued envelope, waiting up to timeout.
  std::optional<Envelope> Next(std::chrono::milliseconds timeout);
  // The first queued envelope of this type (others stay queued), waiting up to timeout.
  std::optional<Envelope> WaitFor(const std::string& proto, std::chrono::milliseconds timeout);
  // The same, parsed.
  template <typename T>
  std::optional<T> Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    std::optional<Envelope> e = WaitFor(T::descriptor()->name(), timeout);
    if (!e) return std::nullopt;
    T message;
    if (!message.ParsePartialFromString(e->payload)) return std::nullopt;
    return message;
  }
  // Drops everything queued.
  void Clear();
  // False once the server closed the connection or it failed.
  bool Connected() const;
  // Waits up to timeout for the connection to end.
  bool WaitClosed(std::chrono::milliseconds timeout);
  void Close();

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace BriskoServer
