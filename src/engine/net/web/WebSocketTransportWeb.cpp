// WebSocketClient over the browser's own WebSocket (emscripten/websocket.h), for the browser build.
//
// Implements: binary messages; open, error and close notifications with the close codes; messages sent
// before the connection opens wait for it; the message size limit (close 1009); the per-drain budget;
// an address without a scheme and host goes back to the page's own host and port.
//
// Differences from the desktop client, all forced by the browser: there is no I/O thread (the browser
// calls back on the main thread between frames, and the callbacks only queue); TLS and its trust are the
// browser's (trustedCaFile does not apply); and a page cannot stop a WebSocket from reading, so a full
// queue keeps taking messages (ReadingPaused says it is over its bounds) up to kFloodFactor times them,
// where the connection is closed as a flood rather than let the page's memory grow without end.

#include <emscripten/websocket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

#include "engine/net/PageAddress.h"
#include "engine/net/WebSocketClient.h"
#include "log/Log.h"

namespace Engine {

namespace {

constexpr uint16_t kNormalClosure = 1000;
constexpr uint16_t kPolicyViolation = 1008;
constexpr size_t kFloodFactor = 8;

struct Notification {
  enum class Kind { kOpen, kError, kClose, kMessage };
  Kind kind = Kind::kOpen;
  std::string text;
  uint16_t code = 0;
  std::vector<uint8_t> bytes;
};

void Deliver(WebSocketClient& client, const Notification& n) {
  switch (n.kind) {
    case Notification::Kind::kOpen:
      if (WebSocketClient::OpenHandler handler = client.OnOpen) handler();
      break;
    case Notification::Kind::kError:
      if (WebSocketClient::ErrorHandler handler = client.OnError) handler(n.text);
      break;
    case Notification::Kind::kClose:
      if (WebSocketClient::CloseHandler handler = client.OnClose) handler(n.code);
      break;
    case Notification::Kind::kMessage:
      if (WebSocketClient::MessageHandler handler = client.OnMessage) handler(n.bytes);
      break;
  }
}

}  // namespace

class WebSocketClient::Impl {
 public:
  Impl(std::string url, WebSocketOptions options)
      : url(std::move(url)),
        options(std::move(options)),
        _maxMessages(std::max<size_t>(1, this->options.queueMessages)),
        _maxBytes(std::max<size_t>(1, this->options.queueBytes)) {}

  ~Impl() {
    if (_socket <= 0) return;
    // The browser's events come later, from its event loop: the handlers are gone by then, so nothing of
    // this object runs once it is gone.
    if (!_ended) emscripten_websocket_close(_socket, kNormalClosure, "");
    emscripten_websocket_delete(_socket);
  }

  void Connect() {
    if (_started) return;
    _started = true;
    state = WebSocketState::Connecting;
    const std::string address = PageAddress::WebSocketUrl(url);
    if (address.rfind("ws://", 0) != 0 && address.rfind("wss://", 0) != 0)
      return Refuse("not a WebSocket address: " + url);
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = address.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    // The browser refuses some addresses at once (a bad port, a malformed host).
    if (socket <= 0) return Refuse("the browser refused the address " + address);
    _socket = socket;
    emscripten_websocket_set_onopen_callback(_socket, this, &Impl::OnOpen);
    emscripten_websocket_set_onerror_callback(_socket, this, &Impl::OnError);
    emscripten_websocket_set_onclose_callback(_socket, this, &Impl::OnClose);
    emscripten_websocket_set_onmessage_callback(_socket, this, &Impl::OnMessage);
  }

  void Send(std::vector<uint8_t> bytes) {
    if (!_started) {
      Log::Warning("[WebSocket] message dropped: not connected");
      return;
    }
    if (_closeRequested || _ended) {
      Log::Warning("[WebSocket] message dropped: the connection is closing or closed");
      return;
    }
    // A browser WebSocket throws on a send while it connects: those wait here for the open.
    if (state == WebSocketState::Connecting) {
      _waiting.push_back(std::move(bytes));
      return;
    }
    Write(bytes);
  }

  void Close() {
    if (!_started || _ended || _closeRequested) return;
    _closeRequested = true;
    if (state == WebSocketState::Connecting) {
      // The attempt is given up: what the browser says about it afterwards is not reported.
      _waiting.clear();
      if (_socket > 0) emscripten_websocket_close(_socket, kNormalClosure, "");
      End(Notification{Notification::Kind::kClose, {}, kNormalClosure, {}});
      return;
    }
    state = WebSocketState::Closing;
    // The browser sends what is buffered first, then the close frame.
    emscripten_websocket_close(_socket, kNormalClosure, "");
  }

  std::optional<Notification> Pop() {
    if (_queue.empty()) return std::nullopt;
    Notification n = std::move(_queue.front());
    _queue.pop_front();
    if (n.kind == Notification::Kind::kMessage) {
      --_messages;
      _bytes -= n.bytes.size();
    }
    return n;
  }

  bool OverBounds() const { return _messages >= _maxMessages || _bytes >= _maxBytes; }
  size_t Pending() const { return _queue.size(); }

  const std::string url;
  const WebSocketOptions options;
  WebSocketState state = WebSocketState::Closed;

 private:
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (self->_ended) return EM_TRUE;
    self->_opened = true;
    self->state = self->_closeRequested ? WebSocketState::Closing : WebSocketState::Open;
    self->_queue.push_back(Notification{Notification::Kind::kOpen, {}, 0, {}});
    std::deque<std::vector<uint8_t>> waiting;
    waiting.swap(self->_waiting);
    for (const std::vector<uint8_t>& bytes : waiting) self->Write(bytes);
    return EM_TRUE;
  }

  // The browser tells nothing about why (on purpose: pages must not probe networks); the close that
  // follows carries the code. Before the open, the error is the attempt's outcome.
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (self->_ended || self->_opened) return EM_TRUE;
    self->End(
        Notification{Notification::Kind::kError, "connect: the browser could not open " + self->url, 0, {}});
    return EM_TRUE;
  }

  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (self->_ended) return EM_TRUE;
    if (!self->_opened) {
      self->End(Notification{Notification::Kind::kError,
                             "connect: the connection to " + self->url + " closed before it opened (code " +
                                 std::to_string(event->code) + ")",
                             0,
                             {}});
      return EM_TRUE;
    }
    self->End(Notification{Notification::Kind::kClose, {}, event->code, {}});
    return EM_TRUE;
  }

  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (self->_ended) return EM_TRUE;
    if (event->isText) {
      Log::Warning("[WebSocket] a text message from " + self->url + " was ignored: the game speaks binary");
      return EM_TRUE;
    }
    if (event->numBytes > self->options.maxMessageBytes) {
      Log::Error("[WebSocket] refused a message from " + self->url + ": it is larger than " +
                 std::to_string(self->options.maxMessageBytes) + " bytes; the connection is closed");
      self->Cut(kWebSocketMessageTooBig);
      return EM_TRUE;
    }
    if (self->_messages >= self->_maxMessages * kFloodFactor ||
        self->_bytes >= self->_maxBytes * kFloodFactor) {
      Log::Error("[WebSocket] " + self->url + " sent more than the page could take in time (" +
                 std::to_string(self->_messages) + " messages waiting); the connection is closed");
      self->Cut(kPolicyViolation);
      return EM_TRUE;
    }
    ++self->_messages;
    self->_bytes += event->numBytes;
    self->_queue.push_back(Notification{Notification::Kind::kMessage,
                                        {},
                                        0,
                                        std::vector<uint8_t>(event->data, event->data + event->numBytes)});
    return EM_TRUE;
  }

  void Write(const std::vector<uint8_t>& bytes) {
    // The browser copies the bytes before it returns.
    const EMSCRIPTEN_RESULT result = emscripten_websocket_send_binary(
        _socket, const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    if (result != EMSCRIPTEN_RESULT_SUCCESS)
      Log::Warning("[WebSocket] send failed: the browser refused it (" + std::to_string(result) + ")");
  }

  // Ends the connection from this side and reports code. A page may send only 1000 and the 3000s and
  // 4000s (anything else throws in the browser), so the peer gets 1000 and the reason in words.
  void Cut(uint16_t code) {
    emscripten_websocket_close(_socket, kNormalClosure,
                               code == kWebSocketMessageTooBig ? "message too big" : "flood");
    End(Notification{Notification::Kind::kClose, {}, code, {}});
  }

  void Refuse(std::string error) { End(Notification{Notification::Kind::kError, std::move(error), 0, {}}); }

  // Reports the end of the connection exactly once.
  void End(Notification n) {
    if (_ended) return;
    _ended = true;
    _waiting.clear();
    state = WebSocketState::Closed;
    _queue.push_back(std::move(n));
  }

  const size_t _maxMessages;
  const size_t _maxBytes;
  EMSCRIPTEN_WEBSOCKET_T _socket = 0;
  std::deque<Notification> _queue;
  std::deque<std::vector<uint8_t>> _waiting;
  size_t _messages = 0;
  size_t _bytes = 0;
  bool _started = false;
  bool _opened = false;
  bool _closeRequested = false;
  bool _ended = false;
};

WebSocketClient::WebSocketClient(std::string url, WebSocketOptions options)
    : _impl(std::make_unique<Impl>(std::move(url), std::move(options))) {}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::Connect() {
  _impl->Connect();
}

void WebSocketClient::Send(std::vector<uint8_t> bytes) {
  _impl->Send(std::move(bytes));
}

void WebSocketClient::Close() {
  _impl->Close();
}

WebSocketState WebSocketClient::State() const {
  return _impl->state;
}

const std::string& WebSocketClient::Url() const {
  return _impl->url;
}

size_t WebSocketClient::PendingEvents() const {
  return _impl->Pending();
}

bool WebSocketClient::ReadingPaused() const {
  return _impl->OverBounds();
}

size_t WebSocketClient::DispatchMessageQueue() {
  // As on the desktop: a handler may replace this client's handlers or retire the client, so each is read
  // afresh, and a handler that throws does not stop the notifications behind it.
  const WebSocketOptions& options = _impl->options;
  const auto start = std::chrono::steady_clock::now();
  size_t delivered = 0;
  while (delivered < options.messagesPerDispatch) {
    if (delivered >= options.messagesBeforeBudget &&
        std::chrono::steady_clock::now() - start >= options.dispatchBudget)
      break;
    std::optional<Notification> n = _impl->Pop();
    if (!n) break;
    ++delivered;
    try {
      Deliver(*this, *n);
    } catch (const std::exception& ex) {
      Log::Error(std::string("[WebSocket] a handler failed: ") + ex.what());
    } catch (...) {
      Log::Error("[WebSocket] a handler failed");
    }
  }
  return delivered;
}

}  // namespace Engine
