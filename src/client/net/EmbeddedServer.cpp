#include "client/net/EmbeddedServer.h"

#include "client/common/Constant.h"
#include "client/framework/GameContext.h"
#include "engine/core/Clock.h"
#include "engine/platform/Paths.h"
#include "server/Server.h"
#include "server/core/Clock.h"

namespace Brisko {

namespace {
EmbeddedServer*& CurrentSlot() {
  static EmbeddedServer* current = nullptr;
  return current;
}

// The server's view of the client's clock. The manual clock may be read from the server's thread.
class FollowedClock final : public BriskoServer::Clock {
 public:
  explicit FollowedClock(std::shared_ptr<Engine::Clock> clock) : _clock(std::move(clock)) {}
  int64_t UnixSeconds() const override { return _clock->UnixSeconds(); }
  // Whole milliseconds, rounded down: 1999 microseconds give 1.
  int64_t MonotonicMs() const override { return _clock->MonotonicMicros() / 1000; }

 private:
  std::shared_ptr<Engine::Clock> _clock;
};
}  // namespace

EmbeddedServer::EmbeddedServer(std::shared_ptr<Engine::Clock> clock) : _clock(std::move(clock)) {
  CurrentSlot() = this;
}

EmbeddedServer::~EmbeddedServer() {
  Stop();
  // A newer instance may have taken the slot since; its registration must survive this one's end.
  if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

EmbeddedServer* EmbeddedServer::Current() {
  return CurrentSlot();
}

std::string EmbeddedServer::WebHost() const {
  return _port ? "http://127.0.0.1:" + std::to_string(_port) : std::string();
}

std::string EmbeddedServer::Start(std::string* error) {
  if (_port) return "ws://127.0.0.1:" + std::to_string(_port) + "/";
  if (!_failure.empty()) {
    if (error) *error = _failure;
    return "";
  }
  BriskoServer::ServerOptions options;
  options.address = "127.0.0.1";
  options.port = 0;
  options.dbPath = (Engine::Paths::PersistentDataPath() / kDatabaseFile).string();
  options.webRoot = (Engine::Paths::AssetsRoot() / "web").string();
  // Any page in the player's browser could otherwise reach the player's own server on loopback.
  // One player and a few bots: two threads and every room in the lobby, not a thread per core.
  options.ioThreads = 2;
  options.roomStrands = -1;
  options.origins.anyOrigin = false;
  options.origins.allowed = _allowedOrigins;
  if (_clock) {
    options.clock = std::make_shared<FollowedClock>(_clock);
    options.seed = kManualClockSeed;
  }
  _server = std::make_unique<BriskoServer::Server>(options);
  std::string why;
  const uint16_t port = _server->Start(why);
  if (!port) {
    _server.reset();
    _failure = "the embedded server did not start: " + why;
    Velmora::Core::GameContext::LogError("[Server] " + _failure);
    if (error) *error = _failure;
    return "";
  }
  _port = port;
  Constant::SetWebHost(WebHost());
  VELMORA_LOG_FORMAT("[Server] embedded server on 127.0.0.1:{0}, database {1}", _port, options.dbPath);
  return "ws://127.0.0.1:" + std::to_string(_port) + "/";
}

void EmbeddedServer::Stop() {
  if (!_server) return;
  _server->Stop();
  _server.reset();
  // Must come before _port is cleared, because WebHost() is built from it. A host set by other
  // code in the meantime is kept.
  if (_port && Constant::WebHost() == WebHost()) Constant::SetWebHost("");
  _port = 0;
}

}  // namespace Brisko
