// Load driver for the game server: rooms of ten bot clients over loopback, playing whole matches.
//
//   bench_server_load [--rooms A,B,C] [--think MIN,MAX] [--connect HOST:PORT] [--server-pid PID]
//                     [--threads N]
//
// For each room count it connects ten clients per room, lets them join the queue together (so rooms of
// ten form at once), and waits for every match to end. Without --connect it starts a fresh server in a
// child process for each room count (no server bots); with it, it drives that server instead (give
// --server-pid to have its CPU time reported). It reports pick-to-broadcast latency (from sending an
// accepted pick to receiving its board update, measured by the picking client), messages per second
// received by the clients, the server's CPU use, its memory per room (child only), and the driver's own
// CPU use: the busiest driver thread's share tells whether the driver, not the server, was the limit.
// The client threads scale with the clients (--threads 0, the default) up to the cores the driver may
// run on. The last lines give each figure as a ratio to the first room count, measured in this run.
//
// Pinning the server and the driver to separate cores (see bench/README.md and bench/server_load.sh):
//   taskset -c 0,1 brisko-server --listen 127.0.0.1:7700 --db /tmp/load.db --quiet &
//   taskset -c 2-14 bench_server_load --connect 127.0.0.1:7700 --server-pid $! --rooms 100

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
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

struct Options {
  std::vector<int> roomCounts{1, 10, 40};
  int thinkMin = 150;
  int thinkMax = 400;
  std::string host;  // empty = a child server per room count
  uint16_t port = 0;
  pid_t serverPid = 0;
  int threads = 0;
};

struct Result {
  int rooms = 0;
  int clients = 0;
  int threads = 0;
  int finished = 0;
  double seconds = 0;
  double p50Us = 0;
  double p99Us = 0;
  double maxUs = 0;
  size_t picks = 0;
  uint64_t frames = 0;
  long rssBeforeKb = 0;
  long rssPeakKb = 0;
  double serverCpu = -1;           // cores busy on average; -1 = unknown
  double driverCpu = 0;            // cores busy on average
  double driverBusiestThread = 0;  // the busiest driver thread's share of one core
};

long ReadStatusKb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return 0;
}

// User plus system time of a process or thread, in clock ticks (fields 14 and 15 of its stat line).
long CpuTicks(const std::string& statPath) {
  std::ifstream in(statPath);
  std::string line;
  if (!std::getline(in, line)) return -1;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) {
      stime = std::atol(field.c_str());
      return utime + stime;
    }
  }
  return -1;
}

std::map<std::string, long> ThreadTicks() {
  std::map<std::string, long> ticks;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return ticks;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    ticks[entry->d_name] = CpuTicks(std::string("/proc/self/task/") + entry->d_name + "/stat");
  }
  closedir(dir);
  return ticks;
}

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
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
  options.maxConnectionsPerAddress = 0;    // every client comes from 127.0.0.1
  options.game.newAccountsPerAddress = 0;  // and is a new account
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

// Plays one round of matches against the server at port; fills the client-side figures of r.
void Play(Result& r, const Options& o, const std::string& host, uint16_t port, pid_t serverPid) {
  int threads = o.threads > 0 ? o.threads : std::clamp(r.clients / 25, 1, CoresAvailable());
  r.threads = threads;
  std::vector<std::unique_ptr<ClientLoop>> loops;
  for (int i = 0; i < threads; ++i) loops.push_back(std::make_unique<ClientLoop>());
  std::vector<std::unique_ptr<WireBot>> bots;
  BotStyle style{o.thinkMin, o.thinkMax, 5, 30};
  for (int i = 0; i < r.clients; ++i) {
    auto bot = std::make_unique<WireBot>(*loops[static_cast<size_t>(i) % loops.size()],
                                         "load" + std::to_string(i), style, static_cast<uint64_t>(i + 1));
    std::string error;
    if (!bot->Connect(host, port, error)) {
      std::fprintf(stderr, "client %d: %s\n", i, error.c_str());
      continue;
    }
    bots.push_back(std::move(bot));
  }
  std::string serverStat = serverPid > 0 ? "/proc/" + std::to_string(serverPid) + "/stat" : "";
  long serverBefore = serverPid > 0 ? CpuTicks(serverStat) : -1;
  std::map<std::string, long> threadsBefore = ThreadTicks();
  double driverBefore = ProcessSeconds();
  auto start = Clock::now();
  for (auto& bot : bots) bot->Start(WireBotMode::kQueue);
  for (auto& bot : bots) r.finished += bot->WaitFinished(std::chrono::seconds(180)) ? 1 : 0;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  long serverAfter = serverPid > 0 ? CpuTicks(serverStat) : -1;
  if (serverBefore >= 0 && serverAfter >= 0)
    r.serverCpu = static_cast<double>(serverAfter - serverBefore) / tick / r.seconds;
  r.driverCpu = (ProcessSeconds() - driverBefore) / r.seconds;
  for (const auto& [tid, after] : ThreadTicks()) {
    auto before = threadsBefore.find(tid);
    if (before == threadsBefore.end() || after < 0) continue;
    r.driverBusiestThread =
        std::max(r.driverBusiestThread, static_cast<double>(after - before->second) / tick / r.seconds);
  }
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
    r.maxUs = static_cast<double>(all.back());
  }
  if (serverPid > 0) r.rssPeakKb = ReadStatusKb(serverPid, "VmHWM:");
  bots.clear();
}

Result RunWithChild(int rooms, const Options& o) {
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
  r.rssBeforeKb = ReadStatusKb(child, "VmRSS:");
  Play(r, o, "127.0.0.1", port, child);
  close(stopPipe[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return r;
}

Result RunAgainst(int rooms, const Options& o) {
  Result r;
  r.rooms = rooms;
  r.clients = rooms * 10;
  Play(r, o, o.host, o.port, o.serverPid);
  r.rssPeakKb = r.rssBeforeKb = 0;  // another process's memory says nothing about these rooms
  return r;
}

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::atoi(item.c_str()));
  return values;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (arg == "--rooms") {
      o.roomCounts = ParseList(value);
    } else if (arg == "--think") {
      std::vector<int> t = ParseList(value);
      if (t.size() != 2) return false;
      o.thinkMin = t[0];
      o.thinkMax = t[1];
    } else if (arg == "--connect") {
      size_t colon = value.rfind(':');
      if (colon == std::string::npos) return false;
      o.host = value.substr(0, colon);
      o.port = static_cast<uint16_t>(std::atoi(value.c_str() + colon + 1));
      if (o.port == 0) return false;
    } else if (arg == "--server-pid") {
      o.serverPid = static_cast<pid_t>(std::atoi(value.c_str()));
    } else if (arg == "--threads") {
      o.threads = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  return !o.roomCounts.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: bench_server_load [--rooms A,B] [--think MIN,MAX] [--connect HOST:PORT] "
                 "[--server-pid PID] [--threads N]\n");
    return 2;
  }
  SetLogLevel(LogLevel::kError);
  std::vector<Result> results;
  for (int rooms : o.roomCounts)
    results.push_back(o.host.empty() ? RunWithChild(rooms, o) : RunAgainst(rooms, o));
  std::printf("%6s %8s %8s %9s %8s %9s %9s %9s %8s %11s %11s %11s %12s %12s\n", "rooms", "clients", "threads",
              "finished", "seconds", "p50_us", "p99_us", "max_us", "picks", "msgs_per_s", "server_cpu",
              "driver_cpu", "driver_1thr", "kb_per_room");
  for (const Result& r : results) {
    double perRoom = static_cast<double>(r.rssPeakKb - r.rssBeforeKb) / std::max(1, r.rooms);
    std::printf("%6d %8d %8d %9d %8.1f %9.0f %9.0f %9.0f %8zu %11.0f %11.2f %11.2f %12.2f %12.0f\n", r.rooms,
                r.clients, r.threads, r.finished, r.seconds, r.p50Us, r.p99Us, r.maxUs, r.picks,
                static_cast<double>(r.frames) / std::max(0.001, r.seconds), r.serverCpu, r.driverCpu,
                r.driverBusiestThread, perRoom);
  }
  const Result& base = results.front();
  for (const Result& r : results) {
    std::printf("ratio %d rooms : %d rooms  p50 %.2fx  p99 %.2fx  msgs/s %.2fx\n", r.rooms, base.rooms,
                r.p50Us / std::max(1.0, base.p50Us), r.p99Us / std::max(1.0, base.p99Us),
                (static_cast<double>(r.frames) / std::max(0.001, r.seconds)) /
                    std::max(1.0, static_cast<double>(base.frames) / std::max(0.001, base.seconds)));
  }
  // The line a driver script reads: accepted picks of the last room count.
  std::printf("accepted_picks %zu\n", results.back().picks);
  return 0;
}
