#include "engine/core/Application.h"

#include <chrono>
#include <thread>
#include <utility>

// The desktop's frame loop owns the thread and paces itself; a browser drives frames from its own
// event loop instead (web/ApplicationRunWeb.cpp).
namespace Engine {

int Application::Run() {
  using namespace std::chrono;
  auto next = steady_clock::now();
  while (!_quitRaised) {
    RunFrame();
    if (std::exchange(_hurry, false)) {
      next = steady_clock::now();
    } else if (_targetFrameRate > 0) {
      next += microseconds(1'000'000 / _targetFrameRate);
      const auto now = steady_clock::now();
      if (next < now - milliseconds(100)) next = now;  // fell far behind: do not try to catch up
      std::this_thread::sleep_until(next);
    }
  }
  return _exitCode;
}

}  // namespace Engine
