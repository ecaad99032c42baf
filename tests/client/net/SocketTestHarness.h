#pragma once

// A headless client with only the socket and account systems booted, for the network tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol.pb.h"
#include "support/client/ClientWorld.h"

namespace BriskoTestSupport {

class SocketTestHarness : public ClientWorld {
 public:
  // On the system's clock unless a manual one is given.
  explicit SocketTestHarness(std::shared_ptr<Engine::ManualClock> manual = nullptr)
      : ClientWorld(NetworkOnly(std::move(manual))) {}

  struct ConnectResult {
    int code;
    std::string error;
  };
  // TryConnect and wait for its callback.
  std::optional<ConnectResult> Connect(const std::string& url) {
    std::optional<ConnectResult> result;
    socket->TryConnect(url, [&](int code, const std::string& error) { result = ConnectResult{code, error}; });
    Pump([&] { return result.has_value(); });
    return result;
  }

 private:
  static Options NetworkOnly(std::shared_ptr<Engine::ManualClock> manual) {
    Options options;
    options.boot = Boot::Network;
    options.manualClock = std::move(manual);
    options.wallClock = options.manualClock == nullptr;
    return options;
  }
};

// The bytes of a server frame: the envelope alone. No payload when payload is nullopt.
inline std::vector<uint8_t> ServerFrame(const std::string& name, std::optional<std::string> payload) {
  quarn::PBMessage envelope;
  envelope.set_proto(name);
  if (payload) envelope.set_payload(*payload);
  std::string bytes;
  envelope.SerializePartialToString(&bytes);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <typename T>
std::vector<uint8_t> ServerFrame(const T& message) {
  std::string payload;
  message.SerializePartialToString(&payload);
  return ServerFrame(T::descriptor()->name(), payload);
}

}  // namespace BriskoTestSupport
