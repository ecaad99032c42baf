#pragma once

// The socket half of the automation driver: a TCP listener on 127.0.0.1 only, run on its own
// thread, that splits what clients send into lines and queues them for the main thread, and writes
// back the answers the main thread hands it. Nothing here touches the game.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AutomationServer {
 public:
  struct Request {
    uint64_t Connection = 0;
    std::string Line;
    bool TooLong = false;  // the line passed kMaxLineBytes and was dropped
  };
  static constexpr size_t kMaxLineBytes = 1 << 20;

  AutomationServer();
  ~AutomationServer();
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port); false with the reason in *error.
  bool Start(uint16_t port, std::string* error);
  // The port actually bound (0 before Start).
  uint16_t Port() const;
  // The lines received since the last call, in arrival order (main thread).
  std::vector<Request> TakeRequests();
  // Queues one answer line (a newline is added) for a connection; unknown connections are ignored.
  void Send(uint64_t connection, const std::string& line);
  // Writes what is still queued (briefly), closes every connection and ends the thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
