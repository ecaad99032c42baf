#pragma once

// One connection before its WebSocket upgrade: reads HTTP requests, serves the notice pages, refuses
// what is too long, and hands an upgrade over to a WsSession.

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <optional>

#include "net/OperatorPages.h"
#include "net/ServerImpl.h"
#include "server/net/ConnectionLimits.h"
#include "server/net/HttpRequestReader.h"

namespace BriskoServer {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(Server::Impl& server, boost::asio::ip::tcp::socket socket, ConnectionLimits::Slot slot)
      : _server(server), _stream(std::move(socket)), _slot(std::move(slot)) {}
  // Starts reading the first request, on the connection's strand.
  void Run();
  // Any thread: closes the connection unless it has been upgraded meanwhile; done runs on the
  // connection's strand afterwards.
  void Close(std::function<void()> done);

 private:
  void Read();
  using Request = HttpRequestReader::Request;

  void OnRead(const boost::system::error_code& ec, size_t bytes);
  // Acts on what the reader made of the bytes so far.
  void Parsed(HttpRequestReader::Result result);
  void Upgrade(const Request& req);
  // /healthz and /metrics.
  void AnswerOperator(OperatorPage page, const Request& req);
  // Answers a request that could not be read whole or cannot be served, then closes.
  void Refuse(boost::beast::http::status status, const char* text);
  void Write(bool keepAlive);
  void Drain();

  Server::Impl& _server;
  boost::beast::tcp_stream _stream;
  ConnectionLimits::Slot _slot;
  HttpRequestReader _reader;
  std::array<char, 4096> _readBuffer{};
  boost::beast::flat_buffer _drained;
  boost::beast::http::response<boost::beast::http::string_body> _response;
};

}  // namespace BriskoServer
