#pragma once

// A headless client with only the socket and account systems booted, for the network tests.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/RegisterGame.h"
#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/framework/update_loop/NetworkUpdateLoop.h"
#include "client/net/SocketSystem.h"
#include "engine/core/Application.h"
#include "protocol.pb.h"

namespace BriskoTestSupport {

class SocketTestHarness {
 public:
  explicit SocketTestHarness(std::shared_ptr<Engine::Clock> clock = std::make_shared<Engine::SystemClock>())
      : app(std::move(clock)) {
    using namespace Velmora::Core;
    Brisko::RegisterGame();
    context =
        GameContext::Boot({SystemType::Of<Brisko::SocketSystem>(), SystemType::Of<Brisko::AccountSystem>()});
    socket = Brisko::SocketSystem::Instance();
    account = Brisko::AccountSystem::Instance();
  }
  ~SocketTestHarness() { Velmora::Core::GameContext::Destroy(); }

  // Runs frames, with a short real pause between them, until pred holds; false after the timeout.
  bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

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

  Engine::Application app;
  Velmora::Core::GameContext* context = nullptr;
  Brisko::SocketSystem* socket = nullptr;
  Brisko::AccountSystem* account = nullptr;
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
