// TestWebSocketServer: the acceptor, its I/O thread and TLS context, and the public methods. The
// connections (Session<Secure> over Beast) live in TestWebSocketSession.h, instantiated once per stream
// type in TestWebSocketPlainSession.cpp and TestWebSocketTlsSession.cpp.

#include "support/net/TestWebSocketServer.h"

#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>
#include <fstream>
#include <thread>

#include "support/net/SelfSignedCertificate.h"
#include "support/net/TestWebSocketSessionBase.h"

namespace BriskoTestSupport {

using namespace TestWebSocketDetail;

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// The process id keeps test processes that run side by side apart, and the counter does the same
// for servers within one process.
std::filesystem::path TempPemPath() {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("brisko-test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pem");
}

}  // namespace

// Owns the io_context and the one thread that runs it. Once that thread has started, the acceptor
// and the sessions are used from its handlers; other threads reach a session through Post and read
// the counters and frames under state.mutex.
class TestWebSocketServer::Impl {
 public:
  explicit Impl(Options options) : _options(std::move(options)), _acceptor(_io) {
    // The TLS context has to exist before the first accept, because the accept handler
    // dereferences _tls for every connection.
    if (_options.tls) SetUpTls();
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    _acceptor.open(endpoint.protocol());
    _acceptor.set_option(asio::socket_base::reuse_address(true));
    _acceptor.bind(endpoint);
    _acceptor.listen();
    port = _acceptor.local_endpoint().port();
    // Queued before the thread starts: run() returns as soon as it has no work, so the pending
    // accept is what keeps the I/O thread alive.
    DoAccept();
    _thread = std::thread([this] { _io.run(); });
  }

  ~Impl() {
    asio::post(_io, [this] {
      boost::system::error_code ignored;
      _acceptor.close(ignored);
      for (auto& session : _sessions) session->Cut();
    });
    // Give the cut sockets' handlers a moment, then stop whatever is left.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    _io.stop();
    // Only after the join is it certain that no handler is using _sessions, so the vector is
    // cleared from this thread afterwards.
    _thread.join();
    _sessions.clear();
    std::error_code ignored;
    // caFile is empty without TLS. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    if (!caFile.empty()) std::filesystem::remove(caFile, ignored);
  }

  void Post(std::function<void(SessionBase&)> action) {
    // A client sees its handshake answered before the accept handler here has marked the session open;
    // an action posted in between would find no session and vanish.
    {
      std::unique_lock lock(state.mutex);
      // Accept sets a session's _open before it raises state.open, so once this wait succeeds the
      // flag checked below has been set. After a timeout the action is posted all the same, and
      // does nothing if no session is open by then.
      state.changed.wait_for(lock, std::chrono::seconds(20), [&] { return state.open > 0; });
    }
    asio::post(_io, [this, action = std::move(action)] {
      // Sessions are appended in accept order and closed ones stay in the vector, so the walk
      // starts at the back: with three connections of which the third has closed, the second gets
      // the action.
      for (auto it = _sessions.rbegin(); it != _sessions.rend(); ++it) {
        if ((*it)->IsOpen()) return action(**it);
      }
    });
  }

  uint16_t port = 0;
  std::filesystem::path caFile;
  // Sessions hold a reference to this. Declared before _io, it is destroyed after the context and
  // any handlers still queued there.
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
    // The certificate signs itself, so the same PEM serves as the server's chain and as the
    // client's CA file. The temporary stream closes at the end of this statement, so the file is
    // written out before a client can ask for its path.
    std::ofstream(caFile) << cert.certificatePem;
  }

  // Takes one connection and then queues the next accept. An error ends the chain, which is how
  // closing the acceptor in the destructor stops it.
  void DoAccept() {
    _acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      std::shared_ptr<SessionBase> session;
      if (_options.tls)
        session = MakeTlsSession(std::move(socket), *_tls, state, _options.echoWithoutPrefix);
      else
        session = MakePlainSession(std::move(socket), state, _options.echoWithoutPrefix);
      _sessions.push_back(session);
      session->Start();
      DoAccept();
    });
  }

  Options _options;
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
  // Needs no lock: the port is set before the I/O thread starts and does not change afterwards.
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

// Frames are never removed, so count is a total since the server started; to wait for one more,
// pass an earlier FrameCount() plus one.
bool TestWebSocketServer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_impl->state.mutex);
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
  // pred is tried before the deadline, so a condition that already holds succeeds even with a zero
  // timeout.
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(_impl->state.mutex);
    _impl->state.changed.wait_for(lock, std::chrono::milliseconds(5));
  }
  return true;
}

void TestWebSocketServer::SendBinary(Frame bytes) {
  // Mutable so that the captured bytes can be moved out; Post runs the action at most once.
  _impl->Post([bytes = std::move(bytes)](SessionBase& session) mutable { session.Send(std::move(bytes)); });
}

// Returns before the close has finished; OpenConnections drops when the session's pending read
// ends.
void TestWebSocketServer::CloseConnection() {
  _impl->Post([](SessionBase& session) { session.Close(); });
}

}  // namespace BriskoTestSupport
