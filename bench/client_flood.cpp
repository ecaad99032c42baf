// Flood driver: a hostile game server against the real client.
//
//   bench_client_flood [--client PATH] [--seconds S] [--rate N] [--runs "20000 0"] [--label TEXT]
//                      [--kind chat|refusal|login|heads|start|clear] [--screenshots PREFIX]
//
// For each run it starts the game headless (PATH, default the one of this build tree) against a small
// server of its own on loopback, logs the player in, puts it in a room (the battle screen opens) and
// then sends chat notices (or, with --kind, another message) for S seconds (default 15): N a second, or
// as fast as the socket takes them
// when N is 0 ("flat out"). The server never queues more than it can write: it writes the next notice
// when the last write has finished, so whatever piles up piles up in the client.
//
// Meanwhile a probe asks the automation driver for `state` one request after another (20 ms apart)
// and a sampler reads the game's resident memory every 100 ms. After the flood it keeps probing for up
// to 30 s, until an answer comes within 100 ms again. One line per run:
//   notices sent, state answers, median and max latency during the flood, the longest wait after it,
//   memory at the start, its peak and at the end, and the dropped-line count the game logged.
// Give --client of an older build and then of this one to compare them side by side.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol.pb.h"
#include "support/TempDir.h"
#include "support/ui/GameProcess.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr uint32_t kUid = 7001;
constexpr uint32_t kRoom = 4242;

std::string Envelope(const std::string& name, const google::protobuf::Message& message) {
  quarn::PBMessage envelope;
  envelope.set_proto(name);
  std::string payload;
  message.SerializePartialToString(&payload);
  envelope.set_payload(payload);
  std::string bytes;
  envelope.SerializePartialToString(&bytes);
  return bytes;
}

template <typename T>
std::string Envelope(const T& message) {
  return Envelope(T::descriptor()->name(), message);
}

// What a flood is made of. chat: chat lines; refusal: refused chat answers; login: login answers;
// heads: room notices of ten players with new head addresses; start: match starts with a pile of 600
// cards; clear: clears of three.
std::string FloodMessage(const std::string& kind, int64_t n) {
  if (kind == "refusal") {
    quarn::PBSendMsgACK ack;
    ack.set_ret(1013);
    return Envelope(ack);
  }
  if (kind == "login") {
    quarn::PBLoginACK ack;
    ack.mutable_info()->set_uid(kUid);
    ack.mutable_info()->set_name("flooded");
    return Envelope(ack);
  }
  if (kind == "heads") {
    quarn::PBRoomStateNotify room;
    room.set_room_id(kRoom);
    room.set_room_type(1);
    for (uint32_t uid = kUid; uid < kUid + 10; ++uid) {
      quarn::PBPlayerInfo* p = room.add_players();
      p->set_uid(uid);
      p->set_state(2);
      p->set_wx_headurl("http://127.0.0.1:9/h" + std::to_string(n) + "-" + std::to_string(uid) + ".png");
    }
    return Envelope(room);
  }
  if (kind == "start") {
    static const std::string pile = [] {
      quarn::PBRoomStartNotify start;
      start.set_room_id(kRoom);
      start.set_all_height(9);
      for (int32_t card = 0; card < 600; ++card)
        for (int32_t angle = 0; angle < 4; ++angle) {
          quarn::PBPosInfo* pos = start.add_pos();
          pos->set_x(card % 12 * 2 + angle % 2);
          pos->set_y(card / 12 % 10 * 2 + angle / 2);
          pos->set_id(1001 + card % 12);
          pos->set_angle(angle);
          pos->set_index(card);
          pos->set_height(card / 120);
        }
      return Envelope(start);
    }();
    return pile;
  }
  if (kind == "clear") {
    quarn::PBRemoveCardNotify clear;
    clear.set_room_id(kRoom);
    clear.set_uid(kUid);
    clear.set_card_id(1001);
    return Envelope(clear);
  }
  quarn::PBUserMsgNotify notice;
  notice.set_name("flooder");
  notice.set_msg("flood line " + std::to_string(n));
  return Envelope(notice);
}

// One client connection of the hostile server: answers the login and heartbeats, puts the player in a
// room, and floods chat notices on request, never more than one write in flight.
class FloodSession : public std::enable_shared_from_this<FloodSession> {
 public:
  FloodSession(tcp::socket socket, std::atomic<int64_t>& sent, std::string kind)
      : _ws(std::move(socket)), _timer(_ws.get_executor()), _sent(sent), _kind(std::move(kind)) {}

  void Start() {
    _ws.binary(true);
    _ws.async_accept([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->DoRead();
    });
  }

  // rate 0: flat out.
  void StartFlood(int64_t rate) {
    _flooding = true;
    _rate = rate;
    _floodStart = Clock::now();
    _floodSent = 0;
    Pump();
  }
  void StopFlood() {
    _flooding = false;
    _timer.cancel();
  }

 private:
  void DoRead() {
    _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      self->OnFrame();
      self->DoRead();
    });
  }

  void OnFrame() {
    const auto data = _buffer.cdata();
    std::string frame(static_cast<const char*>(data.data()), data.size());
    _buffer.consume(_buffer.size());
    quarn::PBMessage envelope;
    if (frame.size() < 2 || !envelope.ParsePartialFromString(frame.substr(2))) return;
    if (envelope.proto() == "PBLoginREQ") {
      quarn::PBLoginACK ack;
      quarn::PBUserInfo* info = ack.mutable_info();
      info->set_uid(kUid);
      info->set_name("flooded");
      info->set_now_vigor(5);
      info->set_max_vigor(5);
      info->set_finish_guide(1);
      Reply(Envelope(ack));
    } else if (envelope.proto() == "PBHeartbeatREQ") {
      Reply(Envelope("PBHeartbeatACK", quarn::PBHeartbeatACK()));
    }
  }

 public:
  // Puts the player in a room of two, which opens the battle screen.
  void EnterRoom() {
    quarn::PBRoomStateNotify room;
    room.set_room_id(kRoom);
    room.set_room_type(1);
    for (uint32_t uid : {kUid, kUid + 1}) {
      quarn::PBPlayerInfo* p = room.add_players();
      p->set_uid(uid);
      p->set_name(uid == kUid ? "flooded" : "flooder");
      p->set_state(2);
    }
    Reply(Envelope(room));
  }

 private:
  void Reply(std::string bytes) {
    _replies.push_back(std::move(bytes));
    Pump();
  }

  // Writes the next reply, else the next notice that is due; waits for the next due one otherwise.
  void Pump() {
    if (_writing) return;
    if (!_replies.empty()) {
      _current = std::move(_replies.front());
      _replies.pop_front();
      return Write();
    }
    if (!_flooding) return;
    if (_rate > 0) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - _floodStart).count();
      const auto due = static_cast<int64_t>(elapsed * static_cast<double>(_rate));
      if (_floodSent >= due) {
        _timer.expires_after(std::chrono::microseconds(500));
        _timer.async_wait([self = shared_from_this()](beast::error_code ec) {
          if (!ec) self->Pump();
        });
        return;
      }
    }
    _current = FloodMessage(_kind, _floodSent);
    ++_floodSent;
    ++_sent;
    Write();
  }

  void Write() {
    _writing = true;
    _ws.async_write(asio::buffer(_current), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->_writing = false;
      if (!ec) self->Pump();
    });
  }

  websocket::stream<beast::tcp_stream> _ws;
  asio::steady_timer _timer;
  beast::flat_buffer _buffer;
  std::deque<std::string> _replies;
  std::string _current;
  bool _writing = false;
  bool _flooding = false;
  int64_t _rate = 0;
  Clock::time_point _floodStart;
  int64_t _floodSent = 0;
  std::atomic<int64_t>& _sent;
  const std::string _kind;
};

class HostileServer {
 public:
  explicit HostileServer(std::string kind)
      : _acceptor(_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    _acceptor.async_accept([this, kind = std::move(kind)](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      _session = std::make_shared<FloodSession>(std::move(socket), sent, kind);
      _session->Start();
    });
    _thread = std::thread([this] { _io.run(); });
  }
  ~HostileServer() {
    _io.stop();
    _thread.join();
  }
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(_acceptor.local_endpoint().port()) + "/"; }
  void EnterRoom() { Post([](FloodSession& s) { s.EnterRoom(); }); }
  void StartFlood(int64_t rate) { Post([rate](FloodSession& s) { s.StartFlood(rate); }); }
  void StopFlood() { Post([](FloodSession& s) { s.StopFlood(); }); }

  std::atomic<int64_t> sent{0};

 private:
  template <typename F>
  void Post(F f) {
    asio::post(_io, [this, f] {
      if (_session) f(*_session);
    });
  }
  asio::io_context _io{1};
  tcp::acceptor _acceptor;
  std::shared_ptr<FloodSession> _session;
  std::thread _thread;
};

double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Options {
  std::filesystem::path client = BriskoTestSupport::GameProcess::Program();
  double seconds = 15;
  std::vector<int64_t> rates{20000, 0};
  std::string label = "this build";
  std::string kind = "chat";
  // A picture of the screen halfway through each flood: PREFIX-RATE.png.
  std::string screenshots;
};

struct RunResult {
  bool ok = false;
  std::string failure;
  int64_t sent = 0;
  int answers = 0;
  double medianMs = 0;
  double maxMs = 0;
  double afterMaxMs = 0;
  bool recovered = false;
  double rssStart = 0, rssPeak = 0, rssEnd = 0;
  std::string droppedLog;
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The last count of dropped chat lines the game logged, or "-" when it logged none.
std::string DroppedLines(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, last = "-";
  while (std::getline(in, line))
    if (line.find("chat lines dropped") != std::string::npos) last = line;
  return last;
}

RunResult Run(const Options& options, int64_t rate) {
  RunResult r;
  BriskoTestSupport::TempDir dir;
  HostileServer server(options.kind);
  const auto log = dir.Path() / "game.log";
  BriskoTestSupport::GameProcess game(
      BriskoTestSupport::GameProcess::Launch{options.client, "540x960", log}, dir.Path(),
      {"--server", server.Url(), "--platform-account", "flooded"});
  if (!game.Running()) {
    r.failure = "the game did not start";
    return r;
  }
  if (game.LogIn().is_null()) {
    r.failure = "no login";
    return r;
  }
  server.EnterRoom();
  const json inRoom = game.WaitForState([](const json& s) {
    for (const auto& screen : s.value("screens", json::array()))
      if (screen == "UIBattleModel") return true;
    return false;
  });
  if (inRoom.is_null() || game.Find("InputMsg").empty()) {
    r.failure = "no battle screen";
    return r;
  }
  game.Ask({{"op", "frames"}, {"n", 30}});

  std::atomic<bool> sampling{true};
  std::mutex rssMutex;
  r.rssStart = ResidentMb(game.Pid());
  std::thread sampler([&] {
    while (sampling) {
      const double mb = ResidentMb(game.Pid());
      {
        std::lock_guard lock(rssMutex);
        r.rssPeak = std::max(r.rssPeak, mb);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  std::vector<double> latencies;
  server.StartFlood(rate);
  const auto floodEnd = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(options.seconds));
  bool pictured = options.screenshots.empty();
  const auto halfway = floodEnd - std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options.seconds / 2));
  while (Clock::now() < floodEnd) {
    if (!pictured && Clock::now() >= halfway) {
      pictured = true;
      game.Ask({{"op", "screenshot"},
                {"file", options.screenshots + "-" + (rate > 0 ? std::to_string(rate) : "flat") + ".png"}},
               120000);
    }
    const auto asked = Clock::now();
    const json state = game.Ask({{"op", "state"}}, 60000);
    const double ms = Ms(Clock::now() - asked);
    // An unanswered request counts with the time it was given, so max says at least that long.
    latencies.push_back(ms);
    if (state.is_null()) {
      r.failure = "no answer to state within 60 s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  server.StopFlood();
  r.sent = server.sent;
  // After the flood: how long until the game answers promptly again.
  const auto recoverEnd = Clock::now() + std::chrono::seconds(30);
  while (r.failure.empty() && Clock::now() < recoverEnd) {
    const auto asked = Clock::now();
    const json state = game.Ask({{"op", "state"}}, 60000);
    const double ms = Ms(Clock::now() - asked);
    r.afterMaxMs = std::max(r.afterMaxMs, ms);
    if (state.is_null()) break;
    if (ms < 100) {
      r.recovered = true;
      break;
    }
  }
  r.rssEnd = ResidentMb(game.Pid());
  sampling = false;
  sampler.join();
  r.answers = static_cast<int>(latencies.size());
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    r.medianMs = latencies[latencies.size() / 2];
    r.maxMs = latencies.back();
  }
  // A game that does not answer any more would not quit either: the process is killed with the object.
  if (r.recovered) game.Quit();
  r.droppedLog = DroppedLines(log);
  r.ok = true;
  return r;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--client") {
      o.client = value;
    } else if (flag == "--seconds") {
      o.seconds = std::stod(value);
    } else if (flag == "--rate") {
      o.rates = {std::stoll(value)};
    } else if (flag == "--runs") {
      o.rates.clear();
      std::istringstream in(value);
      for (int64_t rate; in >> rate;) o.rates.push_back(rate);
    } else if (flag == "--label") {
      o.label = value;
    } else if (flag == "--kind") {
      o.kind = value;
    } else if (flag == "--screenshots") {
      o.screenshots = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::printf("%-12s %-16s %9s %8s %10s %10s %12s %9s %9s %9s %9s  %s\n", "build", "flood", "sent", "answers",
              "median_ms", "max_ms", "after_max_ms", "recovered", "rss0_mb", "rss_pk_mb", "rss_end", "log");
  std::fflush(stdout);
  for (int64_t rate : options.rates) {
    const RunResult r = Run(options, rate);
    const std::string flood =
        (options.kind == "chat" ? "" : options.kind + " ") + (rate > 0 ? std::to_string(rate) + "/s" : "flat out");
    if (!r.ok) {
      std::printf("%-12s %-16s failed: %s\n", options.label.c_str(), flood.c_str(), r.failure.c_str());
      std::fflush(stdout);
      continue;
    }
    std::printf("%-12s %-16s %9lld %8d %10.1f %10.1f %12.1f %9s %9.0f %9.0f %9.0f  %s%s\n", options.label.c_str(),
                flood.c_str(), static_cast<long long>(r.sent), r.answers, r.medianMs, r.maxMs, r.afterMaxMs,
                r.recovered ? "yes" : "no", r.rssStart, r.rssPeak, r.rssEnd, r.droppedLog.c_str(),
                r.failure.empty() ? "" : ("  (" + r.failure + ")").c_str());
    std::fflush(stdout);
  }
  return 0;
}
