/*
 * Talks to an automation driver over a loopback TCP socket, one line per message. Requests go out
 * as dumped JSON, and answers are cut from a byte buffer that outlives each call, so bytes read
 * past one newline serve the next read. With a driver object at hand, the client runs application
 * frames until the driver's answer counter moves; with only a port, it simply blocks on the
 * socket.
 */
#include "support/ui/AutomationClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace BriskoTestSupport {

// The port constructor connects first and leaves the driver pointer null; only this one sets it,
// which is what lets RequestLine work.
AutomationClient::AutomationClient(const Engine::AutomationDriver& driver) : AutomationClient(driver.Port()) {
  _driver = &driver;
}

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
  // send may take only part of the data, so the loop continues from the first unsent byte. Without
  // a connection it does nothing.
  while (_fd >= 0 && sent < data.size()) {
    const ssize_t n = send(_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

bool AutomationClient::TryReadLine(std::string* line, int timeoutMs) {
  // A long answer (a whole tree) arrives in pieces: the time limit is for the whole line.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const size_t nl = _buffer.find('\n');
    if (nl != std::string::npos) {
      *line = _buffer.substr(0, nl);
      _buffer.erase(0, nl + 1);
      return true;
    }
    // A limit just reached gives 0, which still polls once without waiting; only a negative rest
    // gives up.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    pollfd p{_fd, POLLIN, 0};
    if (left < 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[65536];
    const ssize_t n = recv(_fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    _buffer.append(buf, static_cast<size_t>(n));
  }
}

nlohmann::json AutomationClient::Request(const nlohmann::json& request, Engine::Application& app) {
  return RequestLine(request.dump(), app);
}

nlohmann::json AutomationClient::RequestLine(const std::string& line, Engine::Application& app) {
  _framesWaited = 0;
  if (_driver == nullptr) return nullptr;
  // Both counters are read before sending, so an answer that comes at once still shows as a
  // change.
  const uint64_t taken = _driver->RequestsTaken();
  const uint64_t answered = _driver->AnswersGiven();
  SendLine(line);
  // Frames run meanwhile, as they would in the game; only the wait is bounded, generously.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  uint64_t takenAt = 0;
  while (_driver->AnswersGiven() == answered) {
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    app.RunFrame();
    if (takenAt == 0 && _driver->RequestsTaken() > taken) takenAt = app.FrameCount();
    // Until the request is taken, the socket thread needs processor time more than the application
    // needs frames.
    if (takenAt == 0) std::this_thread::yield();
  }
  // Both ends count: taken in frame 10 and answered in frame 12 gives 3, and the same frame gives
  // 1.
  _framesWaited = app.FrameCount() - takenAt + 1;
  std::string answer;
  if (!TryReadLine(&answer, 30000)) return nullptr;
  // With exceptions off, malformed text gives a discarded JSON value, not null.
  return nlohmann::json::parse(answer, nullptr, false);
}

nlohmann::json AutomationClient::RequestBlocking(const nlohmann::json& request, int timeoutMs) {
  SendLine(request.dump());
  std::string answer;
  if (!TryReadLine(&answer, timeoutMs)) return nullptr;
  return nlohmann::json::parse(answer, nullptr, false);
}

}  // namespace BriskoTestSupport
