// WebSocketClient over Boost.Beast.
//
// Sections: address parsing; the notification queue shared by both threads; Session<Stream> (one
// connection, lives on the I/O thread only); WebSocketClient::Impl (thread, io_context, lifetime);
// the public methods.
//
// Threads: the main thread only posts work to the io_context and drains the notification queue. The
// session and everything in it is touched on the I/O thread only.

#include "engine/net/WebSocketClient.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/EngineConfig.h"
#include "log/Log.h"

namespace Engine {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr std::chrono::seconds kConnectTimeout{10};
constexpr uint16_t kNormalClosure = 1000;

// --- address parsing ---

struct Address {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;
};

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

bool IsIpAddress(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// --- notifications, handed from the I/O thread to the owner's thread ---

struct Notification {
  enum class Kind { kOpen, kError, kClose, kMessage };
  Kind kind = Kind::kOpen;
  std::string text;
  uint16_t code = 0;
  std::vector<uint8_t> bytes;
};

// Received messages count against the queue's bounds; open, error and close do not (there is at most
// one of each per connection).
class Shared {
 public:
  explicit Shared(const WebSocketOptions& options)
      : _maxMessages(std::max<size_t>(1, options.queueMessages)),
        _maxBytes(std::max<size_t>(1, options.queueBytes)) {}

  std::atomic<WebSocketState> state{WebSocketState::Closed};

  void Push(Notification n) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(n));
    _size.store(_queue.size(), std::memory_order_release);
  }
  // The end of the connection: its state and its close notice become visible together, so a frame that
  // reads the state finds the notice queued, and one that takes the notice finds the state.
  void PushEnd(WebSocketState ended, Notification n) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(n));
    _size.store(_queue.size(), std::memory_order_release);
    state = ended;
  }
  // Queues a received message. True when the queue is full: the reader must stop until resumed.
  bool PushMessage(Notification n) {
    std::lock_guard lock(_mutex);
    ++_messages;
    _bytes += n.bytes.size();
    _queue.push_back(std::move(n));
    _size.store(_queue.size(), std::memory_order_release);
    if (_messages < _maxMessages && _bytes < _maxBytes) return false;
    _readerPaused = true;
    return true;
  }
  // The oldest notification, if any. Sets resume when a paused reader may read again: the queue is
  // down to half of its bounds, so the reader does not stop and start at every message.
  std::optional<Notification> Pop(bool& resume) {
    // The owner asks every frame, mostly to find nothing: that needs no lock, so a frame loop
    // polling an idle connection never makes the I/O thread wait for the queue.
    if (_size.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard lock(_mutex);
    if (_queue.empty()) return std::nullopt;
    Notification n = std::move(_queue.front());
    _queue.pop_front();
    _size.store(_queue.size(), std::memory_order_release);
    if (n.kind == Notification::Kind::kMessage) {
      --_messages;
      _bytes -= n.bytes.size();
    }
    if (_readerPaused && _messages <= _maxMessages / 2 && _bytes <= _maxBytes / 2) {
      _readerPaused = false;
      resume = true;
    }
    return n;
  }
  size_t Size() const { return _size.load(std::memory_order_acquire); }
  bool ReaderPaused() const {
    std::lock_guard lock(_mutex);
    return _readerPaused;
  }

 private:
  const size_t _maxMessages;
  const size_t _maxBytes;
  mutable std::mutex _mutex;
  std::deque<Notification> _queue;
  std::atomic<size_t> _size{0};  // _queue.size(), written under the lock, read without it
  size_t _messages = 0;
  size_t _bytes = 0;
  bool _readerPaused = false;
};

// --- one connection, on the I/O thread only ---

class Connection {
 public:
  virtual ~Connection() = default;
  virtual void Start() = 0;
  virtual void Write(std::vector<uint8_t> bytes) = 0;
  virtual void Close() = 0;
  // Reads again after the queue made the reader stop.
  virtual void ResumeReading() = 0;
};

template <bool Secure>
class Session : public Connection, public std::enable_shared_from_this<Session<Secure>> {
 public:
  using NextLayer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

  Session(asio::io_context& io, std::shared_ptr<Shared> shared, Address address,
          std::unique_ptr<ssl::context> tls, size_t maxMessageBytes)
      : _shared(std::move(shared)),
        _address(std::move(address)),
        _tls(std::move(tls)),
        _resolver(io.get_executor()),
        _ws(MakeStream(_resolver.get_executor(), _tls.get())),
        _maxMessageBytes(maxMessageBytes) {
    _ws.read_message_max(maxMessageBytes);
  }

  void Start() override {
    _resolver.async_resolve(_address.host, _address.port,
                            beast::bind_front_handler(&Session::OnResolve, this->shared_from_this()));
  }

  void Write(std::vector<uint8_t> bytes) override {
    if (_closeRequested || _ended) {
      Log::Warning("[WebSocket] message dropped: the connection is closing or closed");
      return;
    }
    _writes.push_back(std::move(bytes));
    if (_opened && !_writing) DoWrite();
  }

  void Close() override {
    if (_ended || _closeRequested) return;
    _closeRequested = true;
    if (!_opened) {
      // Still connecting: abort the attempt; the pending handlers end with operation_aborted.
      _resolver.cancel();
      CutSocket();
      End(WebSocketState::Closed, Notification{Notification::Kind::kClose, {}, kNormalClosure, {}});
      return;
    }
    _shared->state = WebSocketState::Closing;
    if (!_writing && _writes.empty()) StartClose();
  }

  void ResumeReading() override {
    // The close handshake reads (and discards) by itself; a connection that ended reads nothing.
    if (!_readPaused || _ended || _closing) return;
    _readPaused = false;
    DoRead();
  }

 private:
  static websocket::stream<NextLayer> MakeStream(const asio::any_io_executor& executor, ssl::context* tls) {
    if constexpr (Secure)
      return websocket::stream<NextLayer>(executor, *tls);
    else
      return websocket::stream<NextLayer>(executor);
  }

  // Each step first checks _ended: a completion may already be queued when Close aborts the attempt.
  void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (_ended) return;
    if (ec) return Fail("resolve", ec);
    beast::get_lowest_layer(_ws).expires_after(kConnectTimeout);
    beast::get_lowest_layer(_ws).async_connect(
        results, beast::bind_front_handler(&Session::OnConnect, this->shared_from_this()));
  }

  void OnConnect(beast::error_code ec, tcp::endpoint endpoint) {
    if (_ended) return;
    if (ec) return Fail("connect", ec);
    // An IPv6 literal goes back into brackets, or its colons would run into the port.
    const bool ipv6Literal = _address.host.find(':') != std::string::npos;
    _hostHeader =
        (ipv6Literal ? '[' + _address.host + ']' : _address.host) + ':' + std::to_string(endpoint.port());
    if constexpr (Secure) {
      // Names are sent for virtual hosting; addresses may not be (RFC 6066).
      if (!IsIpAddress(_address.host) &&
          !SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), _address.host.c_str())) {
        return Fail("tls",
                    beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
      }
      _ws.next_layer().set_verify_mode(ssl::verify_peer);
      _ws.next_layer().set_verify_callback(ssl::host_name_verification(_address.host));
      beast::get_lowest_layer(_ws).expires_after(kConnectTimeout);
      _ws.next_layer().async_handshake(
          ssl::stream_base::client,
          beast::bind_front_handler(&Session::OnTlsHandshake, this->shared_from_this()));
    } else {
      StartHandshake();
    }
  }

  void OnTlsHandshake(beast::error_code ec) {
    if (_ended) return;
    if (ec) return Fail("tls handshake", ec);
    StartHandshake();
  }

  void StartHandshake() {
    // From here the websocket stream's own timeouts apply.
    beast::get_lowest_layer(_ws).expires_never();
    _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    _ws.set_option(websocket::stream_base::decorator(
        [agent = EngineConfig::Current().ProductName](websocket::request_type& req) {
          req.set(beast::http::field::user_agent, agent);
        }));
    _ws.async_handshake(_hostHeader, _address.target,
                        beast::bind_front_handler(&Session::OnHandshake, this->shared_from_this()));
  }

  void OnHandshake(beast::error_code ec) {
    if (_ended) return;
    if (ec) return Fail("handshake", ec);
    _opened = true;
    _ws.binary(true);
    _shared->state = _closeRequested ? WebSocketState::Closing : WebSocketState::Open;
    _shared->Push(Notification{Notification::Kind::kOpen, {}, 0, {}});
    DoRead();
    if (!_writes.empty())
      DoWrite();
    else if (_closeRequested)
      StartClose();
  }

  void DoRead() {
    _ws.async_read(_buffer, beast::bind_front_handler(&Session::OnRead, this->shared_from_this()));
  }

  void OnRead(beast::error_code ec, size_t) {
    if (_ended) return;
    if (ec == websocket::error::closed) {
      End(WebSocketState::Closed, Notification{Notification::Kind::kClose, {}, _ws.reason().code, {}});
      return;
    }
    // Our own close handshake ends the read with operation_aborted; the close handler reports.
    if (ec && _closing) return;
    if (ec == websocket::error::message_too_big) {
      // Beast has answered with a close of code 1009 and torn the stream down.
      Log::Error("[WebSocket] refused a message from " + _address.host + ": it is larger than " +
                 std::to_string(_maxMessageBytes) + " bytes; the connection is closed");
      CutSocket();
      End(WebSocketState::Closed, Notification{Notification::Kind::kClose, {}, kWebSocketMessageTooBig, {}});
      return;
    }
    if (ec) {
      Log::Warning("[WebSocket] connection lost: " + ec.message());
      CutSocket();
      End(WebSocketState::Closed,
          Notification{Notification::Kind::kClose, {}, kWebSocketAbnormalClosure, {}});
      return;
    }
    const auto data = _buffer.cdata();
    const auto* begin = static_cast<const uint8_t*>(data.data());
    const bool full = _shared->PushMessage(
        Notification{Notification::Kind::kMessage, {}, 0, std::vector<uint8_t>(begin, begin + data.size())});
    _buffer.consume(_buffer.size());
    // A full queue stops the reading: the peer's further messages wait in TCP, not in our memory.
    if (full)
      _readPaused = true;
    else
      DoRead();
  }

  void DoWrite() {
    _writing = true;
    _ws.async_write(asio::buffer(_writes.front()),
                    beast::bind_front_handler(&Session::OnWrite, this->shared_from_this()));
  }

  void OnWrite(beast::error_code ec, size_t) {
    _writing = false;
    if (_ended) {
      _writes.clear();  // only now: the write that just finished was still reading its front buffer
      return;
    }
    if (ec) {
      // The read side notices the broken connection and reports it.
      Log::Warning("[WebSocket] send failed: " + ec.message());
      _writes.clear();
      return;
    }
    _writes.pop_front();
    if (!_writes.empty())
      DoWrite();
    else if (_closeRequested)
      StartClose();
  }

  void StartClose() {
    if (_closing || _ended) return;
    _closing = true;
    _shared->state = WebSocketState::Closing;
    _ws.async_close(websocket::close_code::normal,
                    beast::bind_front_handler(&Session::OnClosed, this->shared_from_this()));
  }

  void OnClosed(beast::error_code ec) {
    if (ec) CutSocket();
    End(WebSocketState::Closed,
        Notification{Notification::Kind::kClose, {}, ec ? kWebSocketAbnormalClosure : kNormalClosure, {}});
  }

  void Fail(const char* stage, beast::error_code ec) {
    if (_ended) return;
    CutSocket();
    End(WebSocketState::Closed,
        Notification{Notification::Kind::kError, std::string(stage) + ": " + ec.message(), 0, {}});
  }

  // Closes the socket and cancels the stream's timers, so no work of this connection stays behind.
  void CutSocket() { beast::get_lowest_layer(_ws).close(); }

  // Reports the end of the connection exactly once.
  void End(WebSocketState state, Notification n) {
    if (_ended) return;
    _ended = true;
    if (!_writing) _writes.clear();
    _shared->PushEnd(state, std::move(n));
  }

  std::shared_ptr<Shared> _shared;
  Address _address;
  std::unique_ptr<ssl::context> _tls;  // outlives the stream that refers to it
  tcp::resolver _resolver;
  websocket::stream<NextLayer> _ws;
  beast::flat_buffer _buffer;
  std::deque<std::vector<uint8_t>> _writes;
  std::string _hostHeader;
  const size_t _maxMessageBytes;
  bool _readPaused = false;
  bool _opened = false;
  bool _writing = false;
  bool _closeRequested = false;
  bool _closing = false;
  bool _ended = false;
};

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

// --- the owner's side: thread, io_context and lifetime ---

class WebSocketClient::Impl {
 public:
  Impl(std::string url, WebSocketOptions options)
      : url(std::move(url)),
        options(std::move(options)),
        shared(std::make_shared<Shared>(this->options)),
        _guard(asio::make_work_guard(_io)) {}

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
  const std::shared_ptr<Shared> shared;

  // From the owner's thread: a paused reader may read again.
  void ResumeReading() {
    asio::post(_io, [this] {
      if (_connection) _connection->ResumeReading();
    });
  }

 private:
  void Open() {
    std::optional<Address> address = ParseAddress(url);
    if (!address) return Refuse("not a WebSocket address: " + url);
    std::unique_ptr<ssl::context> tls;
    if (address->secure) {
      tls = std::make_unique<ssl::context>(ssl::context::tls_client);
      beast::error_code ec;
      tls->set_default_verify_paths(ec);
      if (ec) Log::Warning("[WebSocket] system trust store unavailable: " + ec.message());
      if (!options.trustedCaFile.empty()) {
        tls->load_verify_file(options.trustedCaFile, ec);
        if (ec) return Refuse("cannot load trusted CA file " + options.trustedCaFile + ": " + ec.message());
      }
    }
    if (address->secure)
      _connection = std::make_shared<Session<true>>(_io, shared, std::move(*address), std::move(tls),
                                                    options.maxMessageBytes);
    else
      _connection = std::make_shared<Session<false>>(_io, shared, std::move(*address), nullptr,
                                                     options.maxMessageBytes);
    _connection->Start();
  }

  void Refuse(std::string error) {
    shared->state = WebSocketState::Closed;
    shared->Push(Notification{Notification::Kind::kError, std::move(error), 0, {}});
  }

  asio::io_context _io{1};
  asio::executor_work_guard<asio::io_context::executor_type> _guard;
  std::shared_ptr<Connection> _connection;  // I/O thread only (and the destructor after the join)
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

bool WebSocketClient::ReadingPaused() const {
  return _impl->shared->ReaderPaused();
}

size_t WebSocketClient::DispatchMessageQueue() {
  // A handler may replace this client's handlers (or retire the client): each is copied before its call
  // and read afresh for the next notification. Each notification is off the queue before its handler
  // runs, so a handler that throws is logged and the notifications behind it still run.
  const WebSocketOptions& options = _impl->options;
  // The budget runs from the first notification: a frame that finds none reads no clock.
  std::chrono::steady_clock::time_point start;
  size_t delivered = 0;
  bool resume = false;
  while (delivered < options.messagesPerDispatch) {
    if (delivered >= options.messagesBeforeBudget &&
        std::chrono::steady_clock::now() - start >= options.dispatchBudget)
      break;
    std::optional<Notification> n = _impl->shared->Pop(resume);
    if (!n) break;
    if (delivered == 0) start = std::chrono::steady_clock::now();
    ++delivered;
    try {
      Deliver(*this, *n);
    } catch (const std::exception& ex) {
      Log::Error(std::string("[WebSocket] a handler failed: ") + ex.what());
    } catch (...) {
      Log::Error("[WebSocket] a handler failed");
    }
  }
  if (resume) _impl->ResumeReading();
  return delivered;
}

}  // namespace Engine
