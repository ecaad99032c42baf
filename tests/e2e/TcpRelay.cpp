/*
 * Accepts clients on a loopback port and pairs each with its own connection to the server, copying
 * bytes both ways. One thread in Run owns the pairs and does all the socket work after
 * construction, so the pairs need no lock. Other threads reach it through atomics, or through the
 * mutex and counters that let Cut wait until the thread has ended the connections.
 */
#include "e2e/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace BriskoE2e {

namespace {

// The relay's own wake-up: it looks at the cut and stop requests at least this often.
constexpr int kPollMs = 10;

int ConnectTo(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Passes what one side has on to the other; false when that side has ended.
bool Forward(int from, int to) {
  char buffer[16384];
  const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
  if (got <= 0) return false;
  ssize_t sent = 0;
  // send may take only part of the buffer, so the rest is offered again until everything received
  // has gone out.
  while (sent < got) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // end the whole test program.
    const ssize_t n = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

}  // namespace

TcpRelay::TcpRelay(uint16_t serverPort) : _serverPort(serverPort) {
  _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // The address is bound with port 0, and getsockname then writes the port the system picked into
  // it.
  if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(_listener, 16) != 0 ||
      ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (_listener >= 0) ::close(_listener);
    _listener = -1;
    return;
  }
  _port = ntohs(address.sin_port);
  _thread = std::thread([this] { Run(); });
}

TcpRelay::~TcpRelay() {
  _stop = true;
  // Joined before the listener is closed, since Run polls and accepts on it until it sees _stop.
  if (_thread.joinable()) _thread.join();
  if (_listener >= 0) ::close(_listener);
}

std::string TcpRelay::Url() const {
  return "ws://127.0.0.1:" + std::to_string(_port) + "/";
}

// Needs Listening() to be true, as only Run's thread answers the wait. Each call waits for its own
// ticket: if two callers hold tickets 1 and 2, one pass of Run sets _cutsDone to 2, and both wake
// and return the same count.
int TcpRelay::Cut() {
  std::unique_lock lock(_mutex);
  const int ticket = ++_cutsAsked;
  _cutDone.wait(lock, [&] { return _cutsDone >= ticket; });
  return _lastCut;
}

void TcpRelay::Run() {
  std::vector<std::pair<int, int>> pairs;  // client side, server side
  auto end = [](std::pair<int, int>& pair) {
    ::shutdown(pair.first, SHUT_RDWR);
    ::shutdown(pair.second, SHUT_RDWR);
    ::close(pair.first);
    ::close(pair.second);
  };
  while (!_stop) {
    {
      std::lock_guard lock(_mutex);
      if (_cutsDone < _cutsAsked) {
        _lastCut = static_cast<int>(pairs.size());
        for (auto& pair : pairs) end(pair);
        pairs.clear();
        _cutsDone = _cutsAsked;
        _cutDone.notify_all();
      }
    }
    // Slot 0 is the listener and pair i takes slots 1 + 2i and 2 + 2i, so pair 1 is at 3 and 4.
    std::vector<pollfd> fds{{_listener, POLLIN, 0}};
    for (const auto& [client, server] : pairs) {
      fds.push_back({client, POLLIN, 0});
      fds.push_back({server, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), kPollMs) <= 0) continue;
    std::vector<std::pair<int, int>> open;
    for (size_t i = 0; i < pairs.size(); ++i) {
      const pollfd& fromClient = fds[1 + 2 * i];
      const pollfd& fromServer = fds[2 + 2 * i];
      bool alive = true;
      // Hang-ups and errors go to Forward too: its recv then passes on any bytes still waiting, or
      // reports the end, which closes both sides.
      if (fromClient.revents & (POLLIN | POLLHUP | POLLERR)) alive = Forward(pairs[i].first, pairs[i].second);
      if (alive && (fromServer.revents & (POLLIN | POLLHUP | POLLERR)))
        alive = Forward(pairs[i].second, pairs[i].first);
      if (alive)
        open.push_back(pairs[i]);
      else
        end(pairs[i]);
    }
    pairs = std::move(open);
    // New clients are taken after the loop over the pairs, because fds has no slots for them until
    // the next pass.
    if (fds[0].revents & POLLIN) {
      const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = client >= 0 && !_refusing ? ConnectTo(_serverPort) : -1;
      if (server >= 0) {
        pairs.emplace_back(client, server);
        // Only grows, even across a cut, so a test can tell a new connection by comparing with an
        // earlier value.
        ++_passed;
      } else if (client >= 0) {
        ::close(client);
      }
    }
  }
  for (auto& pair : pairs) end(pair);
}

}  // namespace BriskoE2e
