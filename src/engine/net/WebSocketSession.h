#pragma once

// Session<Secure>: one WebSocket connection over Beast, on the I/O thread only. Included only by the
// two files that instantiate it, one stream type each.

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "net/WebSocketConnection.h"

namespace Engine::WebSocketDetail {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

inline constexpr std::chrono::seconds kConnectTimeout{10};

inline bool IsIpAddress(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

template <bool Secure>
class Session : public WebSocketConnection, public std::enable_shared_from_this<Session<Secure>> {
 public:
  using NextLayer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

  Session(asio::io_context& io, std::shared_ptr<Shared> shared, Address address,
          std::unique_ptr<ssl::context> tls)
      : _shared(std::move(shared)),
        _address(std::move(address)),
        _tls(std::move(tls)),
        _resolver(io.get_executor()),
        _ws(MakeStream(_resolver.get_executor(), _tls.get())) {}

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
        [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "Brisko"); }));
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
    _shared->state = state;
    _shared->Push(std::move(n));
  }

  std::shared_ptr<Shared> _shared;
  Address _address;
  std::unique_ptr<ssl::context> _tls;  // outlives the stream that refers to it
  tcp::resolver _resolver;
  websocket::stream<NextLayer> _ws;
  beast::flat_buffer _buffer;
  std::deque<std::vector<uint8_t>> _writes;
  std::string _hostHeader;
  bool _opened = false;
  bool _writing = false;
  bool _closeRequested = false;
  bool _closing = false;
  bool _ended = false;
};

}  // namespace Engine::WebSocketDetail
