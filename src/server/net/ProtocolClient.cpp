/*
 * A client for the server's WebSocket protocol that ordinary threads can use with blocking calls.
 * A ClientLoop runs one io_context on its own thread, and the clients made on it do their socket
 * work there. Incoming frames pass from Read to Deliver, which calls the handler or, without one,
 * queues them for Next and WaitFor. Outgoing frames are posted to the loop and written one after
 * another. Connect has to succeed before anything is sent, because Write drops frames while the
 * connection is not open.
 */
#include "server/ProtocolClient.h"

#include <google/protobuf/message.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

// Sections: the loop, one client's connection, the public calls.

namespace BriskoServer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// --- the loop ---

struct ClientLoop::Impl {
  asio::io_context ioc{1};
  // Keeps run() from returning while no client has work pending.
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(ioc);
  std::thread thread;
};

ClientLoop::ClientLoop() : impl(std::make_unique<Impl>()) {
  impl->thread = std::thread([this] { impl->ioc.run(); });
}

// Must run on a thread other than the loop's, since a thread cannot join itself. The stop is
// posted, so a handler already running finishes first; handlers still queued behind it are
// dropped.
ClientLoop::~ClientLoop() {
  asio::post(impl->ioc, [this] {
    impl->guard.reset();
    impl->ioc.stop();
  });
  impl->thread.join();
}

// The timer is held by its own handler. Otherwise it would be destroyed when this function
// returns, which would cancel the wait.
void ClientLoop::After(int32_t delayMs, std::function<void()> fn) {
  auto timer = std::make_shared<asio::steady_timer>(impl->ioc, std::chrono::milliseconds(delayMs));
  timer->async_wait([timer, fn = std::move(fn)](beast::error_code ec) {
    if (!ec) fn();
  });
}

// --- one connection ---

struct ProtocolClient::Impl : std::enable_shared_from_this<ProtocolClient::Impl> {
  explicit Impl(asio::io_context& io) : ioc(io), ws(io) {}

  // The next read starts after the current frame has been delivered, so frames arrive in order and
  // a slow handler delays the ones behind it. The captured pointer keeps the Impl alive while a
  // read is pending.
  void Read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->SetClosed();
        return;
      }
      std::string frame = beast::buffers_to_string(self->buffer.data());
      // async_read appends to the buffer, so a frame left in it would run together with the next
      // one.
      self->buffer.consume(self->buffer.size());
      std::optional<Envelope> e = DecodeServerFrame(frame);
      // A frame that does not decode is skipped and the connection goes on.
      if (e) self->Deliver(std::move(*e));
      self->Read();
    });
  }

  void Deliver(Envelope e) {
    std::function<void(const Envelope&)> h;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (keeping) kept.push_back(e);
      // The handler is copied and then called without the lock, so it may itself call methods that
      // take the mutex, such as SetHandler.
      h = handler;
      if (!h) {
        queue.push_back(std::move(e));
        cv.notify_all();
        return;
      }
    }
    h(e);
  }

  void Write(std::string bytes) {
    asio::post(ioc, [self = shared_from_this(), bytes = std::move(bytes)]() mutable {
      if (!self->open) return;
      self->out.push_back(std::move(bytes));
      // Starts a write when none is running, as the stream allows one async_write at a time. With
      // three frames queued, the first starts the chain and WriteNext sends the other two.
      if (self->out.size() == 1) self->WriteNext();
    });
  }

  void WriteNext() {
    ws.async_write(asio::buffer(out.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->out.clear();
        self->SetClosed();
        return;
      }
      // The frame stays in the deque until its write has ended, because the write reads straight
      // from that string.
      self->out.pop_front();
      if (!self->out.empty()) self->WriteNext();
    });
  }

  // Wakes the calls blocked in Next, WaitFor and WaitClosed. The queue is kept, so frames received
  // before the end can still be taken.
  void SetClosed() {
    std::lock_guard<std::mutex> lock(mutex);
    open = false;
    closed = true;
    cv.notify_all();
  }

  asio::io_context& ioc;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> out;
  bool open = false;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Envelope> queue;
  std::function<void(const Envelope&)> handler;
  bool keeping = false;
  std::vector<Envelope> kept;
  // Set when a read or write fails and never reset, so Connected stays false from then on.
  bool closed = false;
};

// --- public calls ---

ProtocolClient::ProtocolClient(ClientLoop& loop) : _impl(std::make_shared<Impl>(loop.impl->ioc)) {}

ProtocolClient::~ProtocolClient() {
  Close();
}

// Blocks the caller while the loop thread resolves, connects and shakes hands, which also holds up
// the loop's other clients. Called on the loop thread, it would wait for itself forever.
bool ProtocolClient::Connect(const std::string& host, uint16_t port, std::string& error) {
  std::promise<std::string> done;
  auto impl = _impl;
  asio::post(impl->ioc, [impl, host, port, &done] {
    beast::error_code ec;
    tcp::resolver resolver(impl->ioc);
    auto results = resolver.resolve(host, std::to_string(port), ec);
    if (!ec) beast::get_lowest_layer(impl->ws).connect(results, ec);
    if (!ec) {
      beast::get_lowest_layer(impl->ws).socket().set_option(tcp::no_delay(true), ec);
      impl->ws.binary(true);
      impl->ws.handshake(host + ":" + std::to_string(port), "/", ec);
    }
    if (ec) {
      done.set_value(ec.message());
      return;
    }
    // Set before the promise is fulfilled, so a Send right after Connect returns is not dropped.
    impl->open = true;
    impl->Read();
    done.set_value("");
  });
  error = done.get_future().get();
  return error.empty();
}

void ProtocolClient::Send(const google::protobuf::Message& message, uint32_t roomId) {
  _impl->Write(EncodeClientFrame(message, roomId));
}

void ProtocolClient::SendRaw(std::string bytes) {
  _impl->Write(std::move(bytes));
}

// Starts a fresh record; frames still reach the handler or the queue as well.
void ProtocolClient::KeepReceived() {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  _impl->keeping = true;
  _impl->kept.clear();
}

std::vector<Envelope> ProtocolClient::Received() const {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  return _impl->kept;
}

// The handler must be callable, as the waiting frames are passed to it unchecked. From here on
// frames bypass the queue.
void ProtocolClient::SetHandler(std::function<void(const Envelope&)> handler) {
  std::deque<Envelope> pending;
  {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->handler = handler;
    pending.swap(_impl->queue);
  }
  // Whatever arrived before the handler was set is handed over in order, on the loop thread.
  asio::post(_impl->ioc, [handler, pending = std::move(pending)] {
    for (const Envelope& e : pending) handler(e);
  });
}

std::optional<Envelope> ProtocolClient::Next(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(_impl->mutex);
  if (!_impl->cv.wait_for(lock, timeout, [&] { return !_impl->queue.empty() || _impl->closed; }))
    return std::nullopt;
  // Frames left in a closed connection are still handed out; nothing comes back once the queue is
  // empty.
  if (_impl->queue.empty()) return std::nullopt;
  Envelope e = std::move(_impl->queue.front());
  _impl->queue.pop_front();
  return e;
}

// Takes the first frame whose proto matches and leaves the others queued in order. The deadline is
// fixed once, so unrelated frames that wake the wait do not extend it.
std::optional<Envelope> ProtocolClient::WaitFor(const std::string& proto, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(_impl->mutex);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (auto it = _impl->queue.begin(); it != _impl->queue.end(); ++it) {
      if (it->proto == proto) {
        Envelope e = std::move(*it);
        _impl->queue.erase(it);
        return e;
      }
    }
    if (_impl->closed) return std::nullopt;
    if (_impl->cv.wait_until(lock, deadline) == std::cv_status::timeout) {
      // A match may have arrived just as the time ran out, so the queue is searched once more.
      for (auto it = _impl->queue.begin(); it != _impl->queue.end(); ++it) {
        if (it->proto == proto) {
          Envelope e = std::move(*it);
          _impl->queue.erase(it);
          return e;
        }
      }
      return std::nullopt;
    }
  }
}

// Empties the queue but not the record that KeepReceived started.
void ProtocolClient::Clear() {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  _impl->queue.clear();
}

bool ProtocolClient::Connected() const {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  return !_impl->closed && _impl->open;
}

bool ProtocolClient::WaitClosed(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(_impl->mutex);
  return _impl->cv.wait_for(lock, timeout, [&] { return _impl->closed; });
}

void ProtocolClient::Close() {
  auto impl = _impl;
  auto shut = [impl] {
    if (impl->open) {
      beast::error_code ignored;
      // Ends the TCP connection directly, without a WebSocket close frame. A second Close finds
      // open false and leaves the socket alone.
      beast::get_lowest_layer(impl->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(impl->ws).socket().close(ignored);
    }
    impl->open = false;
  };
  if (impl->ioc.stopped() || impl->ioc.get_executor().running_in_this_thread()) {
    // The last owner may let go inside a handler, or while a stopped loop drops its handlers: close
    // right here, without waiting for the loop.
    shut();
  } else {
    // The socket belongs to the loop thread, so the closing is posted there and waited for. The
    // promise may live on this stack because of that wait.
    std::promise<void> done;
    asio::post(impl->ioc, [&] {
      shut();
      done.set_value();
    });
    done.get_future().wait();
  }
  std::lock_guard<std::mutex> lock(impl->mutex);
  // Lets go of whatever the handler captured, under the lock because Deliver copies it from the
  // loop thread.
  impl->handler = nullptr;
}

}  // namespace BriskoServer
