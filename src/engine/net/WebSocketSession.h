#pragma once

// Session<Secure>: one WebSocket connection over Beast, on the I/O thread only. Its members are defined
// in two groups, WebSocketSessionConnect.h (resolve, connect, handshakes) and WebSocketSessionTraffic.h
// (reads, writes, close), each instantiated per stream type in a file of its own: Beast's composed
// operations make each of them a heavy file, and all of them in one was the longest compile of the tree.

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
          std::unique_ptr<ssl::context> tls);

  void Start() override;
  void Write(std::vector<uint8_t> bytes) override;
  void Close() override;

 private:
  static websocket::stream<NextLayer> MakeStream(const asio::any_io_executor& executor, ssl::context* tls) {
    if constexpr (Secure)
      return websocket::stream<NextLayer>(executor, *tls);
    else
      return websocket::stream<NextLayer>(executor);
  }

  // Each step first checks _ended: a completion may already be queued when Close aborts the attempt.
  void OnResolve(beast::error_code ec, tcp::resolver::results_type results);
  void OnConnect(beast::error_code ec, tcp::endpoint endpoint);
  void OnTlsHandshake(beast::error_code ec);
  void StartHandshake();
  void OnHandshake(beast::error_code ec);
  void DoRead();
  void OnRead(beast::error_code ec, size_t);
  void DoWrite();
  void OnWrite(beast::error_code ec, size_t);
  void StartClose();
  void OnClosed(beast::error_code ec);
  void Fail(const char* stage, beast::error_code ec);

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
