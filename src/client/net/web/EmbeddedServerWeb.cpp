#include <emscripten/emscripten.h>

#include <memory>

#include "client/common/Constant.h"
#include "client/net/EmbeddedServer.h"
#include "engine/core/Clock.h"
#include "log/Log.h"

// A page cannot run a server: the game it plays is the one of the server that served it. "embedded"
// (the shipped address) therefore names the page's own host and port, over wss:// when the page came
// over https://, and the notice pages come from the same origin.
// No server is linked into the page: an empty one completes the member that stays null here.
namespace BriskoServer {
class Server {};
}  // namespace BriskoServer

namespace Brisko {

namespace {
EmbeddedServer*& CurrentSlot() {
  static EmbeddedServer* current = nullptr;
  return current;
}

// The value of a script run in the page (Emscripten keeps the text until the next call).
std::string PageText(const char* script) {
  const char* value = emscripten_run_script_string(script);
  return value ? std::string(value) : std::string();
}
}  // namespace

EmbeddedServer::EmbeddedServer(std::shared_ptr<Engine::Clock> clock) : _clock(std::move(clock)) {
  CurrentSlot() = this;
}

EmbeddedServer::~EmbeddedServer() {
  if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

EmbeddedServer* EmbeddedServer::Current() {
  return CurrentSlot();
}

std::string EmbeddedServer::WebHost() const {
  return PageText("location.origin");
}

std::string EmbeddedServer::Start(std::string* error) {
  const std::string host = PageText("location.host");
  if (host.empty()) {
    _failure = "the page has no host to play on (opened from a file?)";
    Engine::Log::Error("[Server] " + _failure);
    if (error) *error = _failure;
    return "";
  }
  const bool secure = PageText("location.protocol") == "https:";
  Constant::SetWebHost(WebHost());
  return (secure ? "wss://" : "ws://") + host + "/";
}

void EmbeddedServer::Stop() {}

}  // namespace Brisko
