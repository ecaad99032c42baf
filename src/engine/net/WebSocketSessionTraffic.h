#pragma once

// Session<Secure>: the frames written and read on an open connection, and its close handshake.

#include "net/WebSocketSession.h"

namespace Engine::WebSocketDetail {

template <bool Secure>
void Session<Secure>::Write(std::vector<uint8_t> bytes) {
  if (_closeRequested || _ended) {
    Log::Warning("[WebSocket] message dropped: the connection is closing or closed");
    return;
  }
  _writes.push_back(std::move(bytes));
  if (_opened && !_writing) DoWrite();
}

template <bool Secure>
void Session<Secure>::DoRead() {
  _ws.async_read(_buffer, beast::bind_front_handler(&Session::OnRead, this->shared_from_this()));
}

template <bool Secure>
void Session<Secure>::OnRead(beast::error_code ec, size_t) {
  if (_ended) return;
  if (ec == websocket::error::closed) {
    End(WebSocketState::Closed, Notification{Notification::Kind::kClose, {}, _ws.reason().code, {}});
    return;
  }
  // Our own close handshake ends the read with operation_aborted; the close handler reports.
  if (ec && _closing) return;
  if (ec) {
    Log::Warning("[WebSocket] connection lost: " + ec.message());
    CutSocket();
    End(WebSocketState::Closed,
        Notification{Notification::Kind::kClose, {}, kWebSocketAbnormalClosure, {}});
    return;
  }
  const auto data = _buffer.cdata();
  const auto* begin = static_cast<const uint8_t*>(data.data());
  _shared->Push(
      Notification{Notification::Kind::kMessage, {}, 0, std::vector<uint8_t>(begin, begin + data.size())});
  _buffer.consume(_buffer.size());
  DoRead();
}

template <bool Secure>
void Session<Secure>::DoWrite() {
  _writing = true;
  _ws.async_write(asio::buffer(_writes.front()),
                  beast::bind_front_handler(&Session::OnWrite, this->shared_from_this()));
}

template <bool Secure>
void Session<Secure>::OnWrite(beast::error_code ec, size_t) {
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

template <bool Secure>
void Session<Secure>::StartClose() {
  if (_closing || _ended) return;
  _closing = true;
  _shared->state = WebSocketState::Closing;
  _ws.async_close(websocket::close_code::normal,
                  beast::bind_front_handler(&Session::OnClosed, this->shared_from_this()));
}

template <bool Secure>
void Session<Secure>::OnClosed(beast::error_code ec) {
  if (ec) CutSocket();
  End(WebSocketState::Closed,
      Notification{Notification::Kind::kClose, {}, ec ? kWebSocketAbnormalClosure : kNormalClosure, {}});
}

}  // namespace Engine::WebSocketDetail
