#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace BriskoServer {

// An I/O thread shared by many protocol clients (tests, bots over the wire, the bench, tools).
class ClientLoop {
 public:
  ClientLoop();
  ~ClientLoop();
  ClientLoop(const ClientLoop&) = delete;
  ClientLoop& operator=(const ClientLoop&) = delete;
  // Runs fn on the loop thread after delayMs.
  void After(int32_t delayMs, std::function<void()> fn);

  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace BriskoServer
