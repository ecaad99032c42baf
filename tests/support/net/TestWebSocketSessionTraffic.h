/*
 * Keeps one read pending on an open connection, stores each message in the shared state and can
 * echo it. Outgoing frames pass through a queue that is written one at a time, and a failed read
 * is what marks the connection closed.
 */
#pragma once

// Session<Secure>: the frames read and written on an open connection, and its close.

#include "support/net/TestWebSocketSession.h"

namespace BriskoTestSupport::TestWebSocketDetail {

template <bool Secure>
void Session<Secure>::Send(TestWebSocketServer::Frame bytes) {
  _writes.push_back(std::move(bytes));
  if (!_writing) DoWrite();
}

template <bool Secure>
void Session<Secure>::Close() {
  if (!_open) return;
  _ws.async_close(websocket::close_code::normal, [self = this->shared_from_this()](beast::error_code) {});
}

template <bool Secure>
void Session<Secure>::DoRead() {
  _ws.async_read(_buffer, [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
}

template <bool Secure>
void Session<Secure>::OnRead(beast::error_code ec) {
  if (ec) {
    _open = false;
    _state.Update([&] { --_state.open; });
    return;
  }
  const auto data = _buffer.cdata();
  const auto* begin = static_cast<const uint8_t*>(data.data());
  TestWebSocketServer::Frame frame(begin, begin + data.size());
  _buffer.consume(_buffer.size());
  // Copied before the frame is moved into the state below; a five-byte frame comes back as its
  // last three bytes.
  if (_echo && frame.size() >= 2) Send(TestWebSocketServer::Frame(frame.begin() + 2, frame.end()));
  _state.Update([&] { _state.frames.push_back(std::move(frame)); });
  DoRead();
}

template <bool Secure>
void Session<Secure>::DoWrite() {
  _writing = true;
  // The buffer points into the front element, which must stay until the write completes; push_back
  // on a deque leaves it in place.
  _ws.async_write(asio::buffer(_writes.front()), [self = this->shared_from_this()](beast::error_code ec, size_t) {
    self->_writing = false;
    if (ec) {
      self->_writes.clear();
      return;
    }
    self->_writes.pop_front();
    if (!self->_writes.empty()) self->DoWrite();
  });
}

}  // namespace BriskoTestSupport::TestWebSocketDetail
