// Guessing driver for the game server's limits: how fast one address finds a room's 4-digit password,
// and how fast it makes new accounts. Bounded in time and count, loopback only.
//
//   bench_server_guess --connect HOST:PORT --mode password [--connections 60] [--seconds 30]
//   bench_server_guess --connect HOST:PORT --mode accounts [--connections 8] [--seconds 10]
//
// password: one connection makes a private room with a random 4-digit password; then every guessing
// connection (an account each) tries 0000..9999, each taking its share in turn, one guess per 50 ms
// (the rate the server allows a connection) and waiting for each answer. It stops at the right
// password or at the deadline, and reports the guesses answered "wrong", those refused as too many,
// and the time to the find.
// accounts: every connection in turn logs in under a fresh name on a connection of its own, until the
// deadline; it reports accounts made and refused, per second.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol.pb.h"
#include "server/ProtocolClient.h"
#include "server/core/Log.h"

namespace {

using namespace BriskoServer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  std::string host;
  uint16_t port = 0;
  std::string mode;
  int connections = 0;
  int seconds = 0;
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A connection logged in as name; nothing when the server refused or did not answer.
std::unique_ptr<ProtocolClient> LogIn(ClientLoop& loop, const Options& o, const std::string& name,
                                      std::string* refusal = nullptr) {
  auto client = std::make_unique<ProtocolClient>(loop);
  std::string error;
  if (!client->Connect(o.host, o.port, error)) {
    if (refusal) *refusal = "connect: " + error;
    return nullptr;
  }
  quarn::PBLoginREQ login;
  login.set_user_name(name);
  login.set_sdk_user_name("");
  client->Send(login, 1);
  std::optional<quarn::PBLoginACK> ack = client->Wait<quarn::PBLoginACK>(5s);
  if (!ack || !ack->error_msg().empty() || ack->info().uid() == 0) {
    if (refusal) *refusal = ack ? ack->error_msg() : "no answer";
    return nullptr;
  }
  return client;
}

int RunPasswords(ClientLoop& loop, const Options& o) {
  const std::string tag = std::to_string(getpid());
  std::unique_ptr<ProtocolClient> owner = LogIn(loop, o, "guess-owner-" + tag);
  if (!owner) {
    std::fprintf(stderr, "the room's owner could not log in\n");
    return 1;
  }
  char password[8];
  std::snprintf(password, sizeof(password), "%04d", static_cast<int>(std::random_device()() % 10000));
  quarn::PBCreateRoomREQ create;
  create.set_password(password);
  owner->Send(create, 1);
  std::optional<quarn::PBCreateRoomACK> created = owner->Wait<quarn::PBCreateRoomACK>(5s);
  if (!created || created->ret() != 0) {
    std::fprintf(stderr, "the room could not be made\n");
    return 1;
  }
  const uint32_t room = created->room_id();

  std::vector<std::unique_ptr<ProtocolClient>> guessers;
  std::map<std::string, int> loginRefusals;
  for (int i = 0; i < o.connections; ++i) {
    std::string refusal;
    std::unique_ptr<ProtocolClient> c = LogIn(loop, o, "guesser-" + tag + "-" + std::to_string(i), &refusal);
    if (c) {
      guessers.push_back(std::move(c));
    } else {
      ++loginRefusals[refusal];
    }
  }
  std::printf("room %u, password %s; %zu guessing accounts logged in", room, password, guessers.size());
  for (const auto& [text, count] : loginRefusals) std::printf(", %d refused (%s)", count, text.c_str());
  std::printf("\n");
  if (guessers.empty()) return 1;

  std::atomic<bool> found{false};
  std::atomic<int> wrong{0}, tooMany{0}, other{0}, unanswered{0};
  std::atomic<int> foundAfter{-1};
  double foundSeconds = -1;
  std::mutex foundMutex;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(o.seconds);
  std::vector<std::thread> threads;
  const int n = static_cast<int>(guessers.size());
  for (int i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      ProtocolClient& c = *guessers[static_cast<size_t>(i)];
      Clock::time_point next = Clock::now();
      for (int guess = i; guess < 10000 && !found && Clock::now() < deadline;) {
        std::this_thread::sleep_until(next);
        next += 50ms;
        char text[16];  // room for any int: GCC checks the format against the whole range
        std::snprintf(text, sizeof(text), "%04d", guess);
        quarn::PBJoinRoomREQ join;
        join.set_room_id(room);
        join.set_password(text);
        c.Send(join, 1);
        std::optional<quarn::PBJoinRoomACK> ack = c.Wait<quarn::PBJoinRoomACK>(3s);
        if (!ack) {
          ++unanswered;
          if (!c.Connected()) return;
          continue;
        }
        if (ack->ret() == 0) {
          std::lock_guard<std::mutex> lock(foundMutex);
          if (!found.exchange(true)) {
            foundSeconds = SecondsSince(start);
            foundAfter = wrong + tooMany + 1;
          }
          return;
        }
        if (ack->ret() == 1010) {
          ++tooMany;  // the same guess again once the wait is over
          continue;
        }
        ++(ack->ret() == 1002 || ack->ret() == 1001 ? wrong : other);
        guess += n;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double elapsed = SecondsSince(start);
  std::printf("%-10s %8s %8s %10s %8s %10s %12s\n", "found", "seconds", "wrong", "refused", "other",
              "no_answer", "wrong_per_s");
  std::printf("%-10s %8.1f %8d %10d %8d %10d %12.1f\n", found ? "yes" : "no", found ? foundSeconds : elapsed,
              wrong.load(), tooMany.load(), other.load(), unanswered.load(),
              wrong / std::max(0.001, found ? foundSeconds : elapsed));
  if (found) std::printf("found after %d requests in %.1f s\n", foundAfter.load(), foundSeconds);
  return 0;
}

int RunAccounts(ClientLoop& loop, const Options& o) {
  const std::string tag = std::to_string(getpid());
  std::atomic<int> made{0}, refused{0}, failed{0};
  std::map<std::string, int> refusals;
  std::mutex refusalsMutex;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(o.seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < o.connections; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; Clock::now() < deadline; ++k) {
        std::string refusal;
        std::unique_ptr<ProtocolClient> c =
            LogIn(loop, o, "acct-" + tag + "-" + std::to_string(i) + "-" + std::to_string(k), &refusal);
        if (c) {
          ++made;
          c->Close();
        } else if (refusal.rfind("connect:", 0) == 0 || refusal == "no answer") {
          ++failed;
        } else {
          ++refused;
          std::lock_guard<std::mutex> lock(refusalsMutex);
          ++refusals[refusal];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double elapsed = SecondsSince(start);
  std::printf("%8s %8s %8s %8s %12s\n", "seconds", "made", "refused", "failed", "made_per_s");
  std::printf("%8.1f %8d %8d %8d %12.1f\n", elapsed, made.load(), refused.load(), failed.load(),
              made / std::max(0.001, elapsed));
  for (const auto& [text, count] : refusals) std::printf("refused %d times: %s\n", count, text.c_str());
  return 0;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    std::string value = argv[i + 1];
    if (arg == "--connect") {
      size_t colon = value.rfind(':');
      if (colon == std::string::npos) return false;
      o.host = value.substr(0, colon);
      o.port = static_cast<uint16_t>(std::atoi(value.c_str() + colon + 1));
    } else if (arg == "--mode") {
      o.mode = value;
    } else if (arg == "--connections") {
      o.connections = std::atoi(value.c_str());
    } else if (arg == "--seconds") {
      o.seconds = std::atoi(value.c_str());
    } else {
      return false;
    }
  }
  bool password = o.mode == "password";
  if (o.connections <= 0) o.connections = password ? 60 : 8;
  if (o.seconds <= 0) o.seconds = password ? 30 : 10;
  // Bounded: a run never outlasts ten minutes nor opens more than the default per-address cap.
  bool loopback = o.host.rfind("127.", 0) == 0 || o.host == "localhost" || o.host == "::1";
  return loopback && o.port != 0 && (password || o.mode == "accounts") && o.seconds <= 600 &&
         o.connections <= 64;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc % 2 == 0 || !ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: bench_server_guess --connect HOST:PORT --mode password|accounts [--connections N] "
                 "[--seconds S]\n");
    return 2;
  }
  SetLogLevel(LogLevel::kError);
  ClientLoop loop;
  return o.mode == "password" ? RunPasswords(loop, o) : RunAccounts(loop, o);
}
