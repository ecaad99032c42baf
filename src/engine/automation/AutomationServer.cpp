/*
 * Serves newline-terminated requests over loopback TCP from one background thread. That thread
 * polls the sockets, cuts the input into lines and queues them; the owner collects them with
 * TakeRequests and replies with Send, which appends to the connection's output buffer and wakes
 * the thread to write it. One mutex guards the queue and the connections, and a pipe interrupts
 * poll. Stop lets buffered answers drain for about a second before the sockets are closed.
 */
#include "engine/automation/AutomationServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "log/Log.h"

namespace Engine {

namespace {
void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}
}  // namespace

struct AutomationServer::Impl {
  struct Connection {
    int fd = -1;
    std::string in;
    std::string out;          // guarded by mutex
    bool discarding = false;  // inside a line that was too long
    bool readClosed = false;  // the peer sent everything it will send; answers still go out
    // Keeps a half-closed connection alive: Read raises it per line, Send lowers it per answer.
    size_t unanswered = 0;    // lines queued whose answers have not been handed to Send
  };

  int listenFd = -1;
  int wakeRead = -1, wakeWrite = -1;
  uint16_t port = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::map<uint64_t, Connection> connections;
  std::vector<Request> requests;
  uint64_t nextId = 1;

  // Makes poll return early. The pipe is non-blocking, and if it is full the write may fail
  // harmlessly, because unread bytes already wake the thread.
  void Wake() {
    const char c = 1;
    [[maybe_unused]] ssize_t n = write(wakeWrite, &c, 1);
  }

  void Run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point flushDeadline{};
    while (true) {
      std::vector<pollfd> fds;
      std::vector<uint64_t> ids;
      {
        std::lock_guard lock(mutex);
        // The zero time point means "not set yet", so the one-second limit is fixed once, on the
        // first pass that sees stopping.
        if (stopping && flushDeadline == Clock::time_point{})
          flushDeadline = Clock::now() + std::chrono::seconds(1);
        bool pendingOut = false;
        for (auto& [id, c] : connections) {
          short events = stopping || c.readClosed ? 0 : POLLIN;
          if (!c.out.empty()) {
            events |= POLLOUT;
            pendingOut = true;
          }
          fds.push_back({c.fd, events, 0});
          ids.push_back(id);
        }
        if (stopping && (!pendingOut || Clock::now() > flushDeadline)) break;
      }
      // The entries line up with ids: with 2 connections, fds[0] and fds[1] are theirs, fds[2] is
      // the wake pipe and fds[3] the listener.
      fds.push_back({wakeRead, POLLIN, 0});
      if (!stopping) fds.push_back({listenFd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
      if (fds[ids.size()].revents & POLLIN) {
        char buf[64];
        while (read(wakeRead, buf, sizeof buf) > 0) {
        }
      }
      // While this thread runs, stopping only goes from false to true, so if it is still false
      // here the last entry is the listener. Connections accepted now are not in ids and get their
      // first service in the next round.
      if (!stopping && (fds.back().revents & POLLIN)) Accept();
      for (size_t i = 0; i < ids.size(); ++i) Service(ids[i], fds[i].revents);
    }
    std::lock_guard lock(mutex);
    for (auto& [id, c] : connections) close(c.fd);
    connections.clear();
  }

  void Accept() {
    // The listener is non-blocking, so this takes every waiting connection and ends when accept
    // fails.
    while (true) {
      const int fd = accept(listenFd, nullptr, nullptr);
      if (fd < 0) return;
      SetNonBlocking(fd);
      std::lock_guard lock(mutex);
      connections[nextId++].fd = fd;
    }
  }

  void Service(uint64_t id, short revents) {
    std::lock_guard lock(mutex);
    auto it = connections.find(id);
    if (it == connections.end()) return;
    Connection& c = it->second;
    // A hang-up can arrive together with unread data, so with POLLIN set the data is read first.
    bool closed = (revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLIN);
    if (revents & POLLIN) closed |= !Read(id, c);
    if (!closed && (revents & POLLOUT) && !c.out.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that could
      // end the process. A partial send leaves the rest in out for the next round.
      const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
      if (n > 0)
        c.out.erase(0, static_cast<size_t>(n));
      else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        closed = true;
    }
    // A peer that has stopped sending is let go once every line it sent is answered and written.
    if (c.readClosed && c.unanswered == 0 && c.out.empty()) closed = true;
    if (closed) {
      close(c.fd);
      connections.erase(it);
    }
  }

  // False when the connection failed; a peer that only closed its sending side is marked.
  bool Read(uint64_t id, Connection& c) {
    char buf[4096];
    while (true) {
      const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
      if (n == 0) {
        c.readClosed = true;
        return true;
      }
      // An interrupted read is no failure: poll reports the remaining data again.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      for (ssize_t i = 0; i < n; ++i) {
        const char ch = buf[i];
        if (ch == '\n') {
          // An overlong line is still queued at its newline, with empty text and the flag set, so
          // it gets exactly one request and one answer like other lines.
          requests.push_back({id, c.discarding ? std::string() : std::move(c.in), c.discarding});
          ++c.unanswered;
          c.in.clear();
          c.discarding = false;
        } else if (!c.discarding) {
          c.in.push_back(ch);
          // A line of exactly kMaxLineBytes passes; one byte more drops what was gathered and
          // skips to the newline, which bounds the memory a line can take.
          if (c.in.size() > kMaxLineBytes) {
            c.in.clear();
            c.discarding = true;
          }
        }
      }
    }
  }
};

AutomationServer::AutomationServer() : _impl(std::make_unique<Impl>()) {}

AutomationServer::~AutomationServer() {
  Stop();
}

bool AutomationServer::Start(uint16_t port, std::string* error) {
  Impl& m = *_impl;
  if (m.thread.joinable()) return true;
  auto fail = [&](const std::string& why) {
    // errno is read before close, which could overwrite it.
    if (error) *error = why + ": " + std::strerror(errno);
    if (m.listenFd >= 0) close(m.listenFd);
    m.listenFd = -1;
    return false;
  };
  m.listenFd = socket(AF_INET, SOCK_STREAM, 0);
  if (m.listenFd < 0) return fail("socket");
  const int yes = 1;
  setsockopt(m.listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
  if (bind(m.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return fail("cannot bind 127.0.0.1:" + std::to_string(port));
  if (listen(m.listenFd, 8) != 0) return fail("listen");
  socklen_t len = sizeof addr;
  // With port 0 the system picks a free port, and this reads back the one actually bound.
  getsockname(m.listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  m.port = ntohs(addr.sin_port);
  SetNonBlocking(m.listenFd);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return fail("pipe");
  m.wakeRead = pipeFds[0];
  m.wakeWrite = pipeFds[1];
  SetNonBlocking(m.wakeRead);
  SetNonBlocking(m.wakeWrite);
  m.stopping = false;
  // Started last, since Run uses the descriptors and flags set above without further checks.
  m.thread = std::thread([&m] { m.Run(); });
  return true;
}

uint16_t AutomationServer::Port() const {
  return _impl->port;
}

std::vector<AutomationServer::Request> AutomationServer::TakeRequests() {
  std::lock_guard lock(_impl->mutex);
  std::vector<Request> out;
  out.swap(_impl->requests);
  return out;
}

void AutomationServer::Send(uint64_t connection, const std::string& line) {
  {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->connections.find(connection);
    // The peer may have gone while its request ran; the answer is then dropped.
    if (it == _impl->connections.end()) return;
    if (it->second.unanswered > 0) --it->second.unanswered;
    it->second.out += line;
    it->second.out += '\n';
  }
  _impl->Wake();
}

void AutomationServer::Stop() {
  Impl& m = *_impl;
  if (!m.thread.joinable()) return;
  // The flag is set before the wake-up so the woken loop sees it, and the descriptors are closed
  // only after the join because the thread polls them until it ends.
  m.stopping = true;
  m.Wake();
  m.thread.join();
  close(m.listenFd);
  close(m.wakeRead);
  close(m.wakeWrite);
  m.listenFd = m.wakeRead = m.wakeWrite = -1;
}

}  // namespace Engine
