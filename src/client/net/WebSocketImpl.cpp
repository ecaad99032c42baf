/*
 * Keeps one current Engine::WebSocketClient and replaces it on each Connect, so its owner can hold
 * the same object across reconnects. Send puts a two-byte length before the serialized envelope,
 * while received bytes go to OnMessageHandler unchanged. Update has to be called regularly: it
 * dispatches the client's queue and frees replaced clients once they have closed.
 */
#include "client/net/WebSocketImpl.h"

#include <algorithm>

#include "client/framework/GameContext.h"
#include "protocol.pb.h"

namespace Brisko {

WebSocketImpl::WebSocketImpl(Engine::WebSocketOptions options) {
  SetOptions(std::move(options));
}

void WebSocketImpl::SetOptions(Engine::WebSocketOptions options) {
  _options = std::move(options);
  // Callers can lower the receive limit but not raise it above kMaxReceivedBytes.
  _options.maxMessageBytes = std::min(_options.maxMessageBytes, kMaxReceivedBytes);
}

WebSocketImpl::~WebSocketImpl() = default;

bool WebSocketImpl::IsConnected() const {
  return _websocket && _websocket->State() == Engine::WebSocketState::Open;
}

// Having no client also reads as Closed; SocketSystem asks HasConnection first to tell the two
// apart.
Engine::WebSocketState WebSocketImpl::State() const {
  return _websocket ? _websocket->State() : Engine::WebSocketState::Closed;
}

void WebSocketImpl::Connect(const std::string& url, std::function<void()> onOpen,
                            std::function<void(const std::string&)> onErr,
                            std::function<void(uint16_t)> onClose) {
  if (_websocket) {
    // Nothing can reach the old object any more: silence it and let it close in the background.
    _websocket->OnOpen = nullptr;
    _websocket->OnError = nullptr;
    _websocket->OnClose = nullptr;
    _websocket->OnMessage = nullptr;
    _websocket->Close();
    _retired.push_back(std::move(_websocket));
  }
  _websocket = std::make_unique<Engine::WebSocketClient>(url, _options);
  _websocket->OnOpen = std::move(onOpen);
  _websocket->OnError = std::move(onErr);
  _websocket->OnClose = std::move(onClose);
  _websocket->OnMessage = [this](const std::vector<uint8_t>& bytes) {
    if (OnMessageHandler) OnMessageHandler(std::span<const uint8_t>(bytes.data(), bytes.size()));
  };
  _websocket->Connect();
}

void WebSocketImpl::Update() {
  std::erase_if(_retired,
                [](const auto& client) { return client->State() == Engine::WebSocketState::Closed; });
  if (_websocket) _websocket->DispatchMessageQueue();
}

// The length goes first, high byte before low: an envelope of 300 bytes (0x012C) starts with 1 and
// 44 and makes a frame of 302 bytes. One that is too large gives an empty vector.
std::vector<uint8_t> WebSocketImpl::Frame(const std::string& envelope) {
  const size_t n = envelope.size();
  if (n > kMaxEnvelopeBytes) return {};
  std::vector<uint8_t> frame(n + 2);
  frame[0] = static_cast<uint8_t>(n >> 8);
  frame[1] = static_cast<uint8_t>(n & 0xFF);
  std::copy(envelope.begin(), envelope.end(), frame.begin() + 2);
  return frame;
}

bool WebSocketImpl::Send(const quarn::PBMessage& message) {
  if (!_websocket) return false;
  // This call also caches the sizes that SerializeWithCachedSizesToArray relies on below, so the
  // message must not change in between.
  const size_t n = message.ByteSizeLong();
  if (n > kMaxEnvelopeBytes) {
    // A prefix of the low 16 bits would make the server read the wrong number of bytes.
    Velmora::Core::GameContext::LogErrorFormat(
        "[Socket] {0} not sent: its envelope is {1} bytes, more than {2}", message.proto(), n,
        kMaxEnvelopeBytes);
    return false;
  }
  // Written straight behind its prefix: the same bytes as Frame gives, without the envelope's own copy.
  std::vector<uint8_t> frame(n + 2);
  frame[0] = static_cast<uint8_t>(n >> 8);
  frame[1] = static_cast<uint8_t>(n & 0xFF);
  message.SerializeWithCachedSizesToArray(frame.data() + 2);
  _websocket->Send(std::move(frame));
  // True means the frame was handed to the client, not that it has arrived.
  return true;
}

void WebSocketImpl::Close() {
  if (_websocket) _websocket->Close();
}

}  // namespace Brisko
