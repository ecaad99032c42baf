#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Application.h"

namespace BriskoTestSupport {

// A client of the automation driver over a real loopback socket. While it waits for an answer it
// runs the application's frames, as the game's own loop would.
class AutomationClient {
 public:
  explicit AutomationClient(uint16_t port);
  ~AutomationClient();
  AutomationClient(const AutomationClient&) = delete;
  AutomationClient& operator=(const AutomationClient&) = delete;

  bool Connected() const { return _fd >= 0; }
  void SendLine(const std::string& line);
  // Sends a request and runs frames until its answer line arrives (null json after maxFrames).
  nlohmann::json Request(const nlohmann::json& request, Engine::Application& app, int maxFrames = 2000);
  nlohmann::json RequestLine(const std::string& line, Engine::Application& app, int maxFrames = 2000);
  // Sends a request to a driver in another process and waits for its answer (null on timeout).
  nlohmann::json RequestBlocking(const nlohmann::json& request, int timeoutMs = 10000);
  // Frames that ran while the last request waited.
  uint64_t FramesWaited() const { return _framesWaited; }

 private:
  bool TryReadLine(std::string* line, int timeoutMs);
  int _fd = -1;
  std::string _buffer;
  uint64_t _framesWaited = 0;
};

}  // namespace BriskoTestSupport
