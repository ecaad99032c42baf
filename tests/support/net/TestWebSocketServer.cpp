// TestWebSocketServer over Boost.Beast.
//
// Sections: shared state (read by the test thread); Session<Secure> (one accepted connection, I/O thread
// only); Impl (acceptor, thread, TLS context); public methods.

#include "support/net/TestWebSocketServer.h"

#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "support/net/SelfSignedCertificate.h"

namespace BriskoTestSupport {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// What the I/O thread reports to the test threads. Every access takes the mutex; frames only
// grows, while open falls again when a session's read fails.
struct State {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<TestWebSocketServer::Frame> frames;
  int accepted = 0;
  int open = 0;

  // Runs f under the lock and notifies after releasing it, so a woken waiter does not run straight
  // into a mutex that is still held.
  template <typename F>
  void Update(F&& f) {
    {
      std::lock_guard lock(mutex);
      f();
    }
    changed.notify_all();
  }
};

// Lets the server keep plain and TLS sessions in one list. The _open flag has no lock because it
// is read and written on the I/O thread only.
class SessionBase {
 public:
  virtual ~SessionBase() = default;
  virtual void Start() = 0;
  virtual void Send(TestWebSocketServer::Frame bytes) = 0;
  virtual void Close() = 0;
  virtual void Cut() = 0;
  bool IsOpen() const { return _open; }

 protected:
  bool _open = false;
};

// One connection as a chain of handlers: TLS handshake if Secure, WebSocket accept, then one read
// after another until a read fails. Each pending operation captures a shared_ptr to the session,
// so the stream and buffers outlive the operation that uses them.
template <bool Secure>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Secure>> {
 public:
  using NextLayer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

  Session(tcp::socket socket, ssl::context* tls, State& state, bool echo)
      : _ws(MakeStream(std::move(socket), tls)), _state(state), _echo(echo) {}

  void Start() override {
    if constexpr (Secure) {
      _ws.next_layer().async_handshake(ssl::stream_base::server,
                                       [self = this->shared_from_this()](beast::error_code ec) {
                                         // After a failed handshake no further step is started, so
                                         // the connection is never counted as accepted or open.
                                         if (!ec) self->Accept();
                                       });
    } else {
      Accept();
    }
  }

  void Send(TestWebSocketServer::Frame bytes) override {
    // Beast allows one write at a time and does not copy the bytes. They wait in the deque, whose
    // push_back leaves the front element in place while it is being written.
    _writes.push_back(std::move(bytes));
    if (!_writing) DoWrite();
  }

  void Close() override {
    if (!_open) return;
    // Only starts the closing handshake. The session still counts as open until its pending read
    // ends with an error in OnRead.
    _ws.async_close(websocket::close_code::normal, [self = this->shared_from_this()](beast::error_code) {});
  }

  // Drops the TCP socket without a close frame, which makes the outstanding operations finish with
  // an error. Closing an already closed socket is harmless.
  void Cut() override {
    beast::error_code ignored;
    beast::get_lowest_layer(_ws).socket().close(ignored);
  }

 private:
  static websocket::stream<NextLayer> MakeStream(tcp::socket socket, ssl::context* tls) {
    if constexpr (Secure)
      return websocket::stream<NextLayer>(std::move(socket), *tls);
    else
      return websocket::stream<NextLayer>(std::move(socket));
  }

  void Accept() {
    // Set before the accept so that the handshake is under the timeout too.
    _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    _ws.async_accept([self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // Posted actions run on this same thread, so one queued by a waiter that the update below
      // wakes runs after this handler and finds the flag set.
      self->_open = true;
      self->_ws.binary(true);
      self->_state.Update([&] {
        ++self->_state.accepted;
        ++self->_state.open;
      });
      self->DoRead();
    });
  }

  void DoRead() {
    // Completes once a whole message is in the buffer, however many fragments it came in.
    _ws.async_read(_buffer,
                   [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    // A client's normal close arrives here as an error as well. Reads begin only after a
    // successful accept and stop at the first error, so each session lowers open exactly once.
    if (ec) {
      _open = false;
      _state.Update([&] { --_state.open; });
      return;
    }
    const auto data = _buffer.cdata();
    const auto* begin = static_cast<const uint8_t*>(data.data());
    TestWebSocketServer::Frame frame(begin, begin + data.size());
    // async_read appends to the buffer, so without this the next frame would begin with the bytes
    // of this one.
    _buffer.consume(_buffer.size());
    // Must come before the frame is moved into the record below. A 5-byte frame echoes its last 3
    // bytes and a 2-byte frame echoes an empty one; a shorter frame is recorded but not echoed.
    if (_echo && frame.size() >= 2) Send(TestWebSocketServer::Frame(frame.begin() + 2, frame.end()));
    _state.Update([&] { _state.frames.push_back(std::move(frame)); });
    DoRead();
  }

  void DoWrite() {
    _writing = true;
    _ws.async_write(asio::buffer(_writes.front()),
                    [self = this->shared_from_this()](beast::error_code ec, size_t) {
                      self->_writing = false;
                      if (ec) {
                        // Discards everything still queued, so no later frame goes out after a
                        // gap.
                        self->_writes.clear();
                        return;
                      }
                      // Popped only now, because the write was reading from the front element.
                      self->_writes.pop_front();
                      if (!self->_writes.empty()) self->DoWrite();
                    });
  }

  websocket::stream<NextLayer> _ws;
  State& _state;
  bool _echo;
  beast::flat_buffer _buffer;
  std::deque<TestWebSocketServer::Frame> _writes;
  bool _writing = false;
};

// The process id separates test processes running at once, and the counter separates servers
// within one process, as in brisko-test-ca-4242-0.pem and brisko-test-ca-4242-1.pem.
std::filesystem::path TempPemPath() {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("brisko-test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pem");
}

}  // namespace

// Owns the listener, the sessions and the one thread that runs all their handlers. TLS and the
// acceptor are set up before that thread starts; afterwards other threads reach the sessions only
// through work posted to _io.
class TestWebSocketServer::Impl {
 public:
  explicit Impl(Options options) : _options(std::move(options)), _acceptor(_io) {
    if (_options.tls) SetUpTls();
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    _acceptor.open(endpoint.protocol());
    _acceptor.set_option(asio::socket_base::reuse_address(true));
    _acceptor.bind(endpoint);
    _acceptor.listen();
    // Binding to port 0 lets the system choose, so the real port is known only after the bind.
    port = _acceptor.local_endpoint().port();
    // The first accept has to be pending before the thread starts, or run() would find no work and
    // return at once.
    DoAccept();
    _thread = std::thread([this] { _io.run(); });
  }

  ~Impl() {
    // The acceptor and sessions belong to the I/O thread, so they are closed there and not from
    // the destructor's thread.
    asio::post(_io, [this] {
      beast::error_code ignored;
      _acceptor.close(ignored);
      for (auto& session : _sessions) session->Cut();
    });
    // Give the cut sockets' handlers a moment, then stop whatever is left.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    _io.stop();
    // The thread has to be gone before _sessions is cleared, since its handlers use that list
    // without a lock.
    _thread.join();
    _sessions.clear();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!caFile.empty()) std::filesystem::remove(caFile, ignored);
  }

  void Post(std::function<void(SessionBase&)> action) {
    // A client sees its handshake answered before the accept handler here has marked the session open;
    // an action posted in between would find no session and vanish.
    {
      std::unique_lock lock(state.mutex);
      state.changed.wait_for(lock, std::chrono::seconds(20), [&] { return state.open > 0; });
    }
    asio::post(_io, [this, action = std::move(action)] {
      // Searches from the newest session back. If the wait timed out, or the connection closed in
      // the meantime, no session may be open and the action is dropped.
      for (auto it = _sessions.rbegin(); it != _sessions.rend(); ++it) {
        if ((*it)->IsOpen()) return action(**it);
      }
    });
  }

  uint16_t port = 0;
  std::filesystem::path caFile;
  // Sessions hold a reference to this. It is declared before _io and so destroyed after it,
  // together with any handlers that still keep a session alive.
  State state;
  const Options& options() const { return _options; }

 private:
  void SetUpTls() {
    const SelfSignedCertificate cert =
        SelfSignedCertificate::Make(_options.certificateDnsNames, _options.certificateIps);
    _tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    _tls->use_certificate_chain(asio::buffer(cert.certificatePem));
    _tls->use_private_key(asio::buffer(cert.privateKeyPem), ssl::context::pem);
    caFile = TempPemPath();
    // Only the certificate goes to disk, for clients to trust; the key stays in memory. The
    // temporary stream closes at the end of the statement, so the file is written out before the
    // server listens.
    std::ofstream(caFile) << cert.certificatePem;
  }

  void DoAccept() {
    _acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      // Closing the acceptor ends up here too, which is what stops the chain of accepts.
      if (ec) return;
      std::shared_ptr<SessionBase> session;
      if (_options.tls)
        session =
            std::make_shared<Session<true>>(std::move(socket), _tls.get(), state, _options.echoWithoutPrefix);
      else
        session =
            std::make_shared<Session<false>>(std::move(socket), nullptr, state, _options.echoWithoutPrefix);
      // Sessions stay in the list after they close, and Post skips them by their IsOpen flag.
      _sessions.push_back(session);
      session->Start();
      DoAccept();
    });
  }

  Options _options;
  // The hint of 1 tells Asio that a single thread runs this context.
  asio::io_context _io{1};
  std::unique_ptr<ssl::context> _tls;
  tcp::acceptor _acceptor;
  std::vector<std::shared_ptr<SessionBase>> _sessions;  // I/O thread only
  std::thread _thread;
};

TestWebSocketServer::TestWebSocketServer() : TestWebSocketServer(Options{}) {}

TestWebSocketServer::TestWebSocketServer(Options options)
    : _impl(std::make_unique<Impl>(std::move(options))) {}

TestWebSocketServer::~TestWebSocketServer() = default;

uint16_t TestWebSocketServer::Port() const {
  return _impl->port;
}

std::string TestWebSocketServer::Url() const {
  return std::string(_impl->options().tls ? "wss://" : "ws://") + "127.0.0.1:" + std::to_string(_impl->port) +
         "/";
}

std::filesystem::path TestWebSocketServer::CaFile() const {
  return _impl->caFile;
}

std::vector<TestWebSocketServer::Frame> TestWebSocketServer::Frames() const {
  std::lock_guard lock(_impl->state.mutex);
  return _impl->state.frames;
}

size_t TestWebSocketServer::FrameCount() const {
  std::lock_guard lock(_impl->state.mutex);
  return _impl->state.frames.size();
}

bool TestWebSocketServer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_impl->state.mutex);
  // The predicate is checked before waiting, so frames that have already arrived return at once.
  return _impl->state.changed.wait_for(lock, timeout, [&] { return _impl->state.frames.size() >= count; });
}

int TestWebSocketServer::Accepted() const {
  std::lock_guard lock(_impl->state.mutex);
  return _impl->state.accepted;
}

int TestWebSocketServer::OpenConnections() const {
  std::lock_guard lock(_impl->state.mutex);
  return _impl->state.open;
}

bool TestWebSocketServer::WaitUntil(const std::function<bool()>& pred,
                                    std::chrono::milliseconds timeout) const {
  // pred may call the accessors above, so it runs without the lock; a short poll bounds a missed wake-up.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    // Checked after pred, so even a zero timeout tests the condition once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(_impl->state.mutex);
    _impl->state.changed.wait_for(lock, std::chrono::milliseconds(5));
  }
  return true;
}

void TestWebSocketServer::SendBinary(Frame bytes) {
  // The lambda is mutable so that the bytes can be moved out of it; Post calls it at most once.
  _impl->Post([bytes = std::move(bytes)](SessionBase& session) mutable { session.Send(std::move(bytes)); });
}

void TestWebSocketServer::CloseConnection() {
  _impl->Post([](SessionBase& session) { session.Close(); });
}

}  // namespace BriskoTestSupport
