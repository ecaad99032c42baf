#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/automation/AutomationDriver.h"
#include "engine/core/Application.h"

namespace BriskoTestSupport {

// A client of the automation driver over a real loopback socket. In the driver's own process it runs
// the application's frames while it waits, as the game's own loop would, and watches the driver's
// counters so that it never guesses how long the socket thread takes.
class AutomationClient {
 public:
  // For a driver in this process (Request, RequestLine).
  explicit AutomationClient(const Engine::AutomationDriver& driver);
  // For a driver in another process (RequestBlocking).
  explicit AutomationClient(uint16_t port);
  ~AutomationClient();
  AutomationClient(const AutomationClient&) = delete;
  AutomationClient& operator=(const AutomationClient&) = delete;

  bool Connected() const { return _fd >= 0; }
  void SendLine(const std::string& line);
  // Sends a request and runs frames until the driver has answered it, then reads the answer (null json
  // when the driver took nothing or gave no answer within a generous bound).
  nlohmann::json Request(const nlohmann::json& request, Engine::Application& app);
  nlohmann::json RequestLine(const std::string& line, Engine::Application& app);
  // Sends a request to a driver in another process and waits for its answer (null on timeout).
  nlohmann::json RequestBlocking(const nlohmann::json& request, int timeoutMs = 10000);
  // Frames that ran from the one in which the driver took the last request to the one in which it
  // answered, both included.
  uint64_t FramesWaited() const { return _framesWaited; }

 private:
  bool TryReadLine(std::string* line, int timeoutMs);
  const Engine::AutomationDriver* _driver = nullptr;
  int _fd = -1;
  std::string _buffer;
  uint64_t _framesWaited = 0;
};

}  // namespace BriskoTestSupport
