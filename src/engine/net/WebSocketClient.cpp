// WebSocketClient: the owner's side (thread, io_context, lifetime) and the public methods. The
// connection itself (Session<Stream> over Beast) lives in WebSocketSession.h, instantiated once per
// stream type in WebSocketPlainSession.cpp and WebSocketTlsSession.cpp.
//
// Threads: the main thread only posts work to the io_context and drains the notification queue. The
// session and everything in it is touched on the I/O thread only.

#include "engine/net/WebSocketClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "net/WebSocketConnection.h"

namespace Engine {

using namespace WebSocketDetail;

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;

// Runs the owner's handler for one notification.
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

namespace WebSocketDetail {

// --- address parsing ---

std::optional<Address> ParseAddress(const std::string& url) {
  Address address;
  std::string rest;
  if (url.rfind("ws://", 0) == 0) {
    rest = url.substr(5);
  } else if (url.rfind("wss://", 0) == 0) {
    address.secure = true;
    rest = url.substr(6);
  } else {
    return std::nullopt;
  }
  const size_t slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  address.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (address.target.front() == '?') address.target.insert(0, "/");
  address.port = address.secure ? "443" : "80";
  if (!authority.empty() && authority.front() == '[') {  // [IPv6]:port
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    address.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      address.port = authority.substr(close + 2);
    }
  } else {
    const size_t colon = authority.rfind(':');
    address.host = authority.substr(0, colon);
    if (colon != std::string::npos) address.port = authority.substr(colon + 1);
  }
  if (address.host.empty() || address.port.empty()) return std::nullopt;
  if (address.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return address;
}

}  // namespace WebSocketDetail

// --- the owner's side: thread, io_context and lifetime ---

class WebSocketClient::Impl {
 public:
  Impl(std::string url, WebSocketOptions options)
      : url(std::move(url)), options(std::move(options)), _guard(asio::make_work_guard(_io)) {}

  ~Impl() {
    if (!_thread.joinable()) return;
    // An ended connection has nothing left to say; a stream may still hold an idle timer, so stop at once.
    if (shared->state == WebSocketState::Closed) _io.stop();
    asio::post(_io, [this] {
      if (_connection) _connection->Close();
      _guard.reset();  // on the I/O thread: run() returns once the close has finished
    });
    {
      std::unique_lock lock(_doneMutex);
      if (!_doneCv.wait_for(lock, options.shutdownGrace, [this] { return _done; })) _io.stop();
    }
    _thread.join();
    _connection.reset();
  }

  void Connect() {
    if (_thread.joinable()) return;
    shared->state = WebSocketState::Connecting;
    asio::post(_io, [this] { Open(); });
    _thread = std::thread([this] {
      _io.run();
      std::lock_guard lock(_doneMutex);
      _done = true;
      _doneCv.notify_all();
    });
  }

  void Send(std::vector<uint8_t> bytes) {
    if (!_thread.joinable()) {
      Log::Warning("[WebSocket] message dropped: not connected");
      return;
    }
    asio::post(_io, [this, bytes = std::move(bytes)]() mutable {
      if (_connection)
        _connection->Write(std::move(bytes));
      else
        Log::Warning("[WebSocket] message dropped: the connection is closed");
    });
  }

  void Close() {
    if (!_thread.joinable()) return;
    // Seen at once by the owner; the I/O thread settles the final state.
    WebSocketState open = WebSocketState::Open;
    shared->state.compare_exchange_strong(open, WebSocketState::Closing);
    asio::post(_io, [this] {
      if (_connection) _connection->Close();
    });
  }

  const std::string url;
  const WebSocketOptions options;
  const std::shared_ptr<Shared> shared = std::make_shared<Shared>();

 private:
  void Open() {
    std::optional<Address> address = ParseAddress(url);
    if (!address) return Refuse("not a WebSocket address: " + url);
    std::unique_ptr<ssl::context> tls;
    if (address->secure) {
      tls = std::make_unique<ssl::context>(ssl::context::tls_client);
      boost::system::error_code ec;
      tls->set_default_verify_paths(ec);
      if (ec) Log::Warning("[WebSocket] system trust store unavailable: " + ec.message());
      if (!options.trustedCaFile.empty()) {
        tls->load_verify_file(options.trustedCaFile, ec);
        if (ec) return Refuse("cannot load trusted CA file " + options.trustedCaFile + ": " + ec.message());
      }
    }
    if (address->secure)
      _connection = MakeTlsConnection(_io, shared, std::move(*address), std::move(tls));
    else
      _connection = MakePlainConnection(_io, shared, std::move(*address));
    _connection->Start();
  }

  void Refuse(std::string error) {
    shared->state = WebSocketState::Closed;
    shared->Push(Notification{Notification::Kind::kError, std::move(error), 0, {}});
  }

  asio::io_context _io{1};
  asio::executor_work_guard<asio::io_context::executor_type> _guard;
  std::shared_ptr<WebSocketConnection> _connection;  // I/O thread only (and the destructor after the join)
  std::thread _thread;
  std::mutex _doneMutex;
  std::condition_variable _doneCv;
  bool _done = false;
};

// --- public methods ---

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
  return _impl->shared->state;
}

const std::string& WebSocketClient::Url() const {
  return _impl->url;
}

size_t WebSocketClient::PendingEvents() const {
  return _impl->shared->Size();
}

void WebSocketClient::DispatchMessageQueue() {
  // A handler may replace this client's handlers (or retire the client): each is copied before its call
  // and read afresh for the next notification. The batch is already off the queue, so a handler that
  // throws is logged and the notifications behind it still run.
  for (Notification& n : _impl->shared->TakeAll()) {
    try {
      Deliver(*this, n);
    } catch (const std::exception& ex) {
      Log::Error(std::string("[WebSocket] a handler failed: ") + ex.what());
    } catch (...) {
      Log::Error("[WebSocket] a handler failed");
    }
  }
}

}  // namespace Engine
