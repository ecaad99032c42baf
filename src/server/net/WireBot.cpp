/*
 * Plays the game as a client over the wire and measures how long its picks take. Connect logs in
 * and blocks until the answer; Start then routes incoming envelopes to OnEnvelope and sets off two
 * repeating timers, Think and Heartbeat. OnEnvelope keeps the board, hand and state current, and
 * Think reads them on the same loop thread to choose a move. The end of the room or a lost
 * connection leads to Finish, which stops the timers and wakes WaitFinished.
 */
#include "server/WireBot.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "protocol.pb.h"
#include "server/core/ClientBoard.h"

namespace BriskoServer {

namespace {
constexpr int32_t kHeartbeatMs = 5000;
// A steady clock, so that a change of the system time cannot distort a latency.
int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Held by shared pointer: a timer that fires after the WireBot is gone still finds its Impl, sees
// finished and does not schedule another.
struct WireBot::Impl : std::enable_shared_from_this<WireBot::Impl> {
  Impl(ClientLoop& l, std::string n, BotStyle s, uint64_t seed)
      : loop(l), client(l), name(std::move(n)), style(s), rng(seed) {}

  void OnEnvelope(const Envelope& e) {
    ++frames;
    if (observer) observer(e);
    if (e.proto == "PBRoomStateNotify") {
      quarn::PBRoomStateNotify m;
      m.ParsePartialFromString(e.payload);
      // 1 stands for no room yet; the first room state replaces it and later ones leave it alone.
      if (roomId == 1) roomId = m.room_id();
    } else if (e.proto == "PBRoomStartNotify") {
      quarn::PBRoomStartNotify m;
      m.ParsePartialFromString(e.payload);
      board.Apply(m);
      started = true;
    } else if (e.proto == "PBRoomCardUpdateNotify") {
      quarn::PBRoomCardUpdateNotify m;
      m.ParsePartialFromString(e.payload);
      board.Apply(m);
      // The card may have gone to a rival's pick: only the answer tells whether the pick was ours.
      if (pendingIndex != 0 && m.remove_index() == pendingIndex) pendingUpdateUs = NowUs();
    } else if (e.proto == "PBPickCardACK") {
      quarn::PBPickCardACK m;
      m.ParsePartialFromString(e.payload);
      if (m.ret() == 0 && pendingUpdateUs != 0) {
        std::lock_guard<std::mutex> lock(mutex);
        // Measured up to the board update, not up to this answer: a pick sent at 1000 us, updated
        // at 4500 and answered at 4700 counts as 3500. A refused pick, or one without an update,
        // records nothing.
        latencies.push_back(pendingUpdateUs - pendingSentUs);
      }
      pendingIndex = 0;  // the update, if any, came before the answer
      pendingUpdateUs = 0;
    } else if (e.proto == "PBUserStateNotify") {
      quarn::PBUserStateNotify m;
      m.ParsePartialFromString(e.payload);
      if (m.info().uid() != uid) return;
      state = m.info().state();
      hand.clear();
      for (const auto& c : m.info().cards()) hand.emplace_back(c.id(), c.count());
      items.clear();
      for (const auto& i : m.info().items()) items.push_back(i.id());
      // Rebuilt from the base on each notify, so buffs do not pile up: buff 2 with effect 3 and
      // buff 3 with effect 1 give 9.
      limit = 7;
      for (const auto& b : m.info().buffs()) {
        if (b.id() == 2) limit += b.effect();
        if (b.id() == 3) limit -= b.effect();
      }
    } else if (e.proto == "PBRoomEndNotify") {
      Finish();
    }
  }

  void Finish() {
    // Set under the mutex, or a waiter that had just tested finished could go to sleep after the
    // notification and miss it.
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    cv.notify_all();
  }

  void Think() {
    if (finished.load()) return;
    if (!client.Connected()) {
      // A lost connection counts as finished too, so that a waiter need not sit out its timeout.
      Finish();
      return;
    }
    // One pick at a time: pendingIndex stays set until the answer arrives, and 0 means none is
    // under way.
    if (started && state == 3 && pendingIndex == 0) {
      if (!items.empty() && rng.Chance(style.itemUsePercent)) {
        quarn::PBUseItemREQ use;
        use.set_item_id(items.front());
        client.Send(use, roomId);
        // Removed at once, so the next Think does not use it again before a state notify rebuilds
        // the list.
        items.erase(items.begin());
      } else {
        std::vector<FreeCard> free = board.FreeCards();
        int32_t choice = ChooseCard(free, hand, limit, style, rng);
        // A negative choice means no pick this time; the next Think tries again with the board as
        // it is then.
        if (choice >= 0) {
          const FreeCard& c = free[static_cast<size_t>(choice)];
          quarn::PBPickCardREQ pick;
          pick.set_x(c.x);
          pick.set_y(c.y);
          pick.set_index(c.index);
          pendingIndex = c.index;
          // Taken before Send, so the cost of sending is part of the latency.
          pendingSentUs = NowUs();
          client.Send(pick, roomId);
        }
      }
    }
    ScheduleThink();
  }

  void ScheduleThink() {
    auto self = shared_from_this();
    loop.After(rng.Range(style.minThinkMs, style.maxThinkMs), [self] { self->Think(); });
  }

  // Stops quietly when the connection is lost; Think is the one that reports it through Finish.
  void Heartbeat() {
    if (finished.load() || !client.Connected()) return;
    client.Send(quarn::PBHeartbeatREQ(), 1);
    auto self = shared_from_this();
    loop.After(kHeartbeatMs, [self] { self->Heartbeat(); });
  }

  ClientLoop& loop;
  ProtocolClient client;
  std::string name;
  std::string secret;
  BotStyle style;
  Rng rng;
  std::function<void(const Envelope&)> observer;
  // Touched on the loop thread only, after Start.
  ClientBoard board;
  std::vector<std::pair<int32_t, int32_t>> hand;
  std::vector<int32_t> items;
  int32_t limit = 7;
  int32_t state = 0;
  bool started = false;
  uint32_t roomId = 1;
  int32_t pendingIndex = 0;
  int64_t pendingSentUs = 0;
  int64_t pendingUpdateUs = 0;  // when the board update of the pending pick's card arrived
  // Atomic because other threads read these through the WireBot while the loop runs.
  std::atomic<uint32_t> uid{0};
  std::atomic<uint64_t> frames{0};
  std::atomic<bool> finished{false};
  // Guards latencies and pairs with cv for finished.
  mutable std::mutex mutex;
  std::condition_variable cv;
  std::vector<int64_t> latencies;
};

WireBot::WireBot(ClientLoop& loop, std::string name, BotStyle style, uint64_t seed)
    : _impl(std::make_shared<Impl>(loop, std::move(name), style, seed)) {}

WireBot::~WireBot() {
  _impl->finished = true;
  _impl->client.Close();
}

bool WireBot::Connect(const std::string& host, uint16_t port, std::string& error) {
  if (!_impl->client.Connect(host, port, error)) return false;
  quarn::PBLoginREQ login;
  login.set_user_name(_impl->name);
  login.set_sdk_user_name("");
  login.set_channel("taptap");
  login.set_version("1.1.0");
  // Left out of the login when empty; SetSecret has an effect only before Connect.
  if (!_impl->secret.empty()) login.set_js_code(_impl->secret);
  _impl->client.Send(login, 1);
  std::optional<quarn::PBLoginACK> ack =
      _impl->client.Wait<quarn::PBLoginACK>(std::chrono::milliseconds(5000));
  // Fails on silence for five seconds or on an answer carrying an error text, which is passed on
  // to the caller.
  if (!ack || !ack->error_msg().empty()) {
    error = ack ? ack->error_msg() : "no login answer";
    return false;
  }
  _impl->uid = ack->info().uid();
  return true;
}

void WireBot::SetSecret(std::string secret) {
  _impl->secret = std::move(secret);
}

// To be called before Start, since the loop thread reads the observer without a lock.
void WireBot::SetObserver(std::function<void(const Envelope&)> observer) {
  _impl->observer = std::move(observer);
}

void WireBot::Start(WireBotMode mode) {
  auto impl = _impl;
  // Installed before the room request goes out, so that the first notifies already reach
  // OnEnvelope.
  _impl->client.SetHandler([impl](const Envelope& e) { impl->OnEnvelope(e); });
  switch (mode) {
    case WireBotMode::kQueue:
      _impl->client.Send(quarn::PBAddQueueREQ(), 1);
      break;
    case WireBotMode::kSolo:
      _impl->client.Send(quarn::PBSoloRoomREQ(), 1);
      break;
    case WireBotMode::kGuide:
      _impl->client.Send(quarn::PBGuideRoomREQ(), 1);
      break;
    case WireBotMode::kIdle:
      break;
  }
  // The first heartbeat comes at a point of its own within the period, as with players who came at
  // different times: bots started together would otherwise beat together, all at once.
  int32_t firstBeat = _impl->rng.Range(0, kHeartbeatMs - 1);
  // Queued only after firstBeat is drawn, because from here on Think uses rng on the loop thread.
  _impl->loop.After(0, [impl] { impl->ScheduleThink(); });
  _impl->loop.After(firstBeat, [impl] { impl->Heartbeat(); });
}

bool WireBot::WaitFinished(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(_impl->mutex);
  // The predicate is tested first, so a bot already finished returns at once; false means the
  // timeout passed.
  return _impl->cv.wait_for(lock, timeout, [&] { return _impl->finished.load(); });
}

bool WireBot::Finished() const {
  return _impl->finished.load();
}
uint32_t WireBot::Uid() const {
  return _impl->uid.load();
}
uint64_t WireBot::FramesReceived() const {
  return _impl->frames.load();
}
ProtocolClient& WireBot::Client() {
  return _impl->client;
}

std::vector<int64_t> WireBot::LatenciesUs() const {
  // Copied under the lock, so it can be called while the bot still plays.
  std::lock_guard<std::mutex> lock(_impl->mutex);
  return _impl->latencies;
}

}  // namespace BriskoServer
