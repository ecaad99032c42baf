#pragma once

// Session<Secure>: one accepted connection over Beast, on the I/O thread only. Its members are defined
// in three groups, TestWebSocketSessionOpen.h (construction, TLS handshake), TestWebSocketSessionAccept.h
// (the WebSocket accept) and TestWebSocketSessionTraffic.h (reads, writes, close), each instantiated
// per stream type in a file of its own: Beast's composed operations make each of them a heavy file,
// and all of them in one took the longest compile of the tree.

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <memory>
#include <type_traits>

#include "support/net/TestWebSocketSessionBase.h"

namespace BriskoTestSupport::TestWebSocketDetail {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

template <bool Secure>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Secure>> {
 public:
  using NextLayer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

  Session(tcp::socket socket, ssl::context* tls, State& state, bool echo);

  void Start() override;
  void Send(TestWebSocketServer::Frame bytes) override;
  void Close() override;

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

  void Accept();
  void DoRead();
  void OnRead(beast::error_code ec);
  void DoWrite();

  websocket::stream<NextLayer> _ws;
  State& _state;
  bool _echo;
  beast::flat_buffer _buffer;
  std::deque<TestWebSocketServer::Frame> _writes;
  bool _writing = false;
};

}  // namespace BriskoTestSupport::TestWebSocketDetail
