#include <utility>

#include "engine/net/WebSocketClient.h"
#include "log/Log.h"

// Stands in for the browser's WebSocket transport until it is built: a connection attempt fails at the
// next dispatch and says why, so the game shows its usual "cannot connect" path.
namespace Engine {

class WebSocketClient::Impl {
 public:
  explicit Impl(std::string url) : url(std::move(url)) {}
  std::string url;
  WebSocketState state = WebSocketState::Connecting;
  bool attempted = false;
  bool failurePending = false;
};

WebSocketClient::WebSocketClient(std::string url, WebSocketOptions /*options*/)
    : _impl(std::make_unique<Impl>(std::move(url))) {}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::Connect() {
  if (_impl->attempted) return;
  _impl->attempted = true;
  _impl->failurePending = true;
}

void WebSocketClient::Send(std::vector<uint8_t> /*bytes*/) {
  Log::Warning("[WebSocket] message dropped: the connection is not open");
}

void WebSocketClient::Close() {
  _impl->state = WebSocketState::Closed;
}

WebSocketState WebSocketClient::State() const {
  return _impl->state;
}

const std::string& WebSocketClient::Url() const {
  return _impl->url;
}

size_t WebSocketClient::PendingEvents() const {
  return _impl->failurePending ? 1 : 0;
}

bool WebSocketClient::ReadingPaused() const {
  return false;
}

size_t WebSocketClient::DispatchMessageQueue() {
  if (!_impl->failurePending) return 0;
  _impl->failurePending = false;
  _impl->state = WebSocketState::Closed;
  if (OnError) OnError(_impl->url + ": WebSocket is not available in the browser yet");
  return 1;
}

}  // namespace Engine
