/*
 * Listens from construction and answers on its own thread until destruction. Serve accepts a
 * connection, Handle reads one whole request, asks the handler for a Response and sends it, and
 * the connection is closed before the next is accepted. The handler therefore runs off the owner's
 * thread, and whatever it shares with the test needs synchronizing.
 */
#pragma once

// A loopback HTTP/1.1 server for tests: one thread, one request per connection, answers chosen
// by path. Enough to exercise a real HTTP client over real sockets.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

class TinyHttpServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::string extraHeaders;  // each line ends with \r\n
  };
  // Answers a request (method, path, body).
  using Handler = std::function<Response(const std::string&, const std::string&, const std::string&)>;

  explicit TinyHttpServer(Handler handler) : _handler(std::move(handler)) {
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one, for Url.
    addr.sin_port = 0;
    ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(_listen, 16);
    socklen_t length = sizeof addr;
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &length);
    _port = ntohs(addr.sin_port);
    _thread = std::thread([this] { Serve(); });
  }
  ~TinyHttpServer() {
    _stopping = true;
    ::shutdown(_listen, SHUT_RDWR);
    ::close(_listen);
    // A request in progress still uses _handler, so the thread must end before the members are
    // destroyed.
    _thread.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }

 private:
  void Serve() {
    while (!_stopping) {
      const int client = ::accept(_listen, nullptr, nullptr);
      if (client < 0) return;
      Handle(client);
      ::close(client);
    }
  }
  void Handle(int client) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    while (true) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, static_cast<size_t>(n));
      // A request may arrive in pieces, so the search covers all bytes so far.
      if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const auto at = data.find("Content-Length: ");
        // 16 is the length of "Content-Length: "; the position check ignores the same text inside
        // a body.
        if (at != std::string::npos && at < headerEnd) contentLength = std::stoul(data.substr(at + 16));
      }
      // The 4 is the blank line's \r\n\r\n. For the body "a=1" reading stops at headerEnd + 7
      // bytes.
      if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
    }
    const std::string method = data.substr(0, data.find(' '));
    const size_t pathStart = data.find(' ') + 1;
    const std::string path = data.substr(pathStart, data.find(' ', pathStart) - pathStart);
    const Response r = _handler(method, path, data.substr(headerEnd + 4, contentLength));
    // extraHeaders sits right before the blank line, so a missing \r\n there would swallow the end
    // of the headers.
    const std::string answer = "HTTP/1.1 " + std::to_string(r.status) +
                               " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                               "\r\nConnection: close\r\n" + r.extraHeaders + "\r\n" + r.body;
    ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
  }

  Handler _handler;
  int _listen = -1;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  std::thread _thread;
};
