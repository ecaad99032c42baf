// Arbitrary bytes as one request line of the automation driver, sent over its real loopback socket:
// every line gets exactly one answer ({"ok":false,...} for a bad one) and nothing crashes. The driver
// runs without a game (no UI root, input, display or manual clock), so every request that needs one
// must say so instead of reaching for it. Each input gets a driver of its own, so a "quit" in one
// leaves the next alone.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/automation/AutomationDriver.h"
#include "log/Log.h"

namespace {

struct QuietSink final : Engine::LogSink {
  void Write(Engine::LogLevel, std::string_view) override {}
};

// Requests that run for frames ("frames", "advance") get this many driver turns to finish; one that
// asks for more is still running, not stuck.
constexpr int kMostTurns = 5000;

int Connect(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Engine::Log::SetSink(std::make_shared<QuietSink>()), true);
  (void)quiet;
  // One line: a line break inside would make it two requests.
  std::string line(reinterpret_cast<const char*>(data), size);
  std::replace(line.begin(), line.end(), '\n', ' ');
  line += '\n';
  Engine::AutomationDriver driver(nullptr, Engine::AutomationDriver::Hooks{});
  std::string error;
  if (!driver.Start(0, &error)) std::abort();
  int fd = Connect(driver.Port());
  for (size_t sent = 0; sent < line.size();) {
    ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) std::abort();
    sent += static_cast<size_t>(n);
  }
  // The driver's socket thread takes the line when it comes; its answer follows within the turns.
  for (int turn = 0; turn < kMostTurns && driver.AnswersGiven() == 0; ++turn) {
    driver.Pump();
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, driver.RequestsTaken() == 0 ? 1 : 0);
  }
  if (driver.RequestsTaken() > 1 || driver.AnswersGiven() > 1) std::abort();
  ::close(fd);
  return 0;
}
