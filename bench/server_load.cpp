// Load driver for the game server: rooms of ten bot clients over loopback, playing whole matches.
//
//   bench_server_load [--rooms A,B,C] [--think MIN,MAX]
//
// For each room count it starts a fresh server in a child process, connects ten clients per room, lets
// them join the queue together (so rooms of ten form at once, with no server bots), and waits for every
// match to end. It reports pick-to-broadcast latency (from sending an accepted pick to receiving its
// board update, measured by the picking client), messages per second received by the clients, and the
// server's memory per room (peak resident size minus its size before the clients came, divided by the
// rooms). The last lines give each figure as a ratio to the first room count, measured in this one run.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ProtocolClient.h"
#include "server/Server.h"
#include "server/WireBot.h"
#include "server/core/Log.h"

namespace {

using namespace BriskoServer;
using Clock = std::chrono::steady_clock;

struct Result {
  int rooms = 0;
  int clients = 0;
  int finished = 0;
  double seconds = 0;
  double p50Us = 0;
  double p99Us = 0;
  size_t picks = 0;
  uint64_t frames = 0;
  long rssBeforeKb = 0;
  long rssPeakKb = 0;
};

long ReadStatusKb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return 0;
}

// The server side: runs until the parent closes the pipe.
[[noreturn]] void ServeChild(int portPipe, int stopPipe) {
  SetLogLevel(LogLevel::kError);
  ServerOptions options;
  options.seed = 99;
  options.game.botWaitMs = 24 * 3600 * 1000;  // only the bench's clients play
  options.game.idleTimeoutSec = 120;
  options.game.rateBurst = 200;
  options.game.ratePerSecond = 100;
  Server server(options);
  std::string error;
  uint16_t port = server.Start(error);
  if (write(portPipe, &port, sizeof(port)) != sizeof(port)) _exit(1);
  char c;
  while (read(stopPipe, &c, 1) > 0) {
  }
  server.Stop();
  _exit(0);
}

Result RunScenario(int rooms, int thinkMin, int thinkMax) {
  Result r;
  r.rooms = rooms;
  r.clients = rooms * 10;
  int portPipe[2], stopPipe[2];
  if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) return r;
  pid_t child = fork();
  if (child == 0) {
    close(portPipe[0]);
    close(stopPipe[1]);
    ServeChild(portPipe[1], stopPipe[0]);
  }
  close(portPipe[1]);
  close(stopPipe[0]);
  uint16_t port = 0;
  if (read(portPipe[0], &port, sizeof(port)) != sizeof(port) || port == 0) return r;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  r.rssBeforeKb = ReadStatusKb(child, "VmRSS:");
  {
    std::vector<std::unique_ptr<ClientLoop>> loops;
    for (int i = 0; i < 2; ++i) loops.push_back(std::make_unique<ClientLoop>());
    std::vector<std::unique_ptr<WireBot>> bots;
    BotStyle style{thinkMin, thinkMax, 5, 30};
    for (int i = 0; i < r.clients; ++i) {
      auto bot = std::make_unique<WireBot>(*loops[static_cast<size_t>(i) % loops.size()],
                                           "load" + std::to_string(i), style, static_cast<uint64_t>(i + 1));
      std::string error;
      if (!bot->Connect("127.0.0.1", port, error)) {
        std::fprintf(stderr, "client %d: %s\n", i, error.c_str());
        continue;
      }
      bots.push_back(std::move(bot));
    }
    auto start = Clock::now();
    for (auto& bot : bots) bot->Start(WireBotMode::kQueue);
    for (auto& bot : bots) {
      r.finished += bot->WaitFinished(std::chrono::seconds(180)) ? 1 : 0;
      if (std::getenv("BENCH_TRACE"))
        std::fprintf(stderr, "finished %d frames %llu\n", r.finished,
                     (unsigned long long)bot->FramesReceived());
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<int64_t> all;
    for (auto& bot : bots) {
      std::vector<int64_t> l = bot->LatenciesUs();
      all.insert(all.end(), l.begin(), l.end());
      r.frames += bot->FramesReceived();
    }
    std::sort(all.begin(), all.end());
    r.picks = all.size();
    if (!all.empty()) {
      r.p50Us = static_cast<double>(all[all.size() / 2]);
      r.p99Us = static_cast<double>(all[std::min(all.size() - 1, all.size() * 99 / 100)]);
    }
    r.rssPeakKb = ReadStatusKb(child, "VmHWM:");
    bots.clear();
  }
  close(stopPipe[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return r;
}

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::atoi(item.c_str()));
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> roomCounts{1, 10, 40};
  int thinkMin = 150, thinkMax = 400;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--rooms") roomCounts = ParseList(argv[i + 1]);
    if (arg == "--think") {
      std::vector<int> t = ParseList(argv[i + 1]);
      if (t.size() == 2) thinkMin = t[0], thinkMax = t[1];
    }
  }
  SetLogLevel(LogLevel::kError);
  std::vector<Result> results;
  for (int rooms : roomCounts) results.push_back(RunScenario(rooms, thinkMin, thinkMax));
  std::printf("%6s %8s %9s %8s %10s %10s %8s %12s %14s\n", "rooms", "clients", "finished", "seconds",
              "p50_us", "p99_us", "picks", "msgs_per_s", "kb_per_room");
  for (const Result& r : results) {
    double perRoom = static_cast<double>(r.rssPeakKb - r.rssBeforeKb) / std::max(1, r.rooms);
    std::printf("%6d %8d %9d %8.1f %10.0f %10.0f %8zu %12.0f %14.0f\n", r.rooms, r.clients, r.finished,
                r.seconds, r.p50Us, r.p99Us, r.picks,
                static_cast<double>(r.frames) / std::max(0.001, r.seconds), perRoom);
  }
  const Result& base = results.front();
  for (const Result& r : results) {
    std::printf("ratio %d rooms : %d rooms  p50 %.2fx  p99 %.2fx  msgs/s %.2fx\n", r.rooms, base.rooms,
                r.p50Us / std::max(1.0, base.p50Us), r.p99Us / std::max(1.0, base.p99Us),
                (static_cast<double>(r.frames) / r.seconds) /
                    std::max(1.0, static_cast<double>(base.frames) / base.seconds));
  }
  return 0;
}
