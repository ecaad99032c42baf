#include "support/ui/AutomationClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace BriskoTestSupport {

AutomationClient::AutomationClient(uint16_t port) {
  _fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(_fd);
    _fd = -1;
  }
}

AutomationClient::~AutomationClient() {
  if (_fd >= 0) close(_fd);
}

void AutomationClient::SendLine(const std::string& line) {
  const std::string data = line + "\n";
  size_t sent = 0;
  while (_fd >= 0 && sent < data.size()) {
    const ssize_t n = send(_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

bool AutomationClient::TryReadLine(std::string* line, int timeoutMs) {
  while (true) {
    const size_t nl = _buffer.find('\n');
    if (nl != std::string::npos) {
      *line = _buffer.substr(0, nl);
      _buffer.erase(0, nl + 1);
      return true;
    }
    pollfd p{_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[65536];
    const ssize_t n = recv(_fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    _buffer.append(buf, static_cast<size_t>(n));
    timeoutMs = 0;
  }
}

nlohmann::json AutomationClient::Request(const nlohmann::json& request, Engine::Application& app,
                                         int maxFrames) {
  return RequestLine(request.dump(), app, maxFrames);
}

nlohmann::json AutomationClient::RequestLine(const std::string& line, Engine::Application& app,
                                             int maxFrames) {
  SendLine(line);
  const uint64_t start = app.FrameCount();
  std::string answer;
  // Give the socket thread a moment to queue the request, so frame counts are not off by one.
  usleep(20000);
  for (int i = 0; i < maxFrames; ++i) {
    app.RunFrame();
    if (TryReadLine(&answer, i == 0 ? 50 : 2)) {
      _framesWaited = app.FrameCount() - start;
      return nlohmann::json::parse(answer, nullptr, false);
    }
  }
  _framesWaited = app.FrameCount() - start;
  return nullptr;
}

nlohmann::json AutomationClient::RequestBlocking(const nlohmann::json& request, int timeoutMs) {
  SendLine(request.dump());
  std::string answer;
  if (!TryReadLine(&answer, timeoutMs)) return nullptr;
  return nlohmann::json::parse(answer, nullptr, false);
}

}  // namespace BriskoTestSupport
