/*
 * Drives a real server in tests through a clock that moves only on request, and plays matches with
 * scripted players. A player's view of the game, such as its pile, hand, limit and end notice,
 * changes only when Pump handles the notices queued on its connection, so Pump has to run before a
 * decision is made from it. PlayToEnd ties both together: it pumps and picks for all players in
 * turn and moves the clock when no one could pick.
 */
#include "support/server/ServerHarness.h"

#include <algorithm>

#include "server/core/BotBrain.h"
#include "server/core/Log.h"
#include "support/server/WireValue.h"

namespace BriskoServer::Testing {

using namespace std::chrono_literals;

namespace {
ServerOptions WithSeed(uint64_t seed, GameOptions game) {
  ServerOptions options;
  options.seed = seed;
  options.game = game;
  return options;
}
}  // namespace

ServerHarness::ServerHarness(uint64_t seed, GameOptions game, bool keepIdleTimeout)
    : ServerHarness(WithSeed(seed, game), keepIdleTimeout) {}

ServerHarness::ServerHarness(ServerOptions options, bool keepIdleTimeout)
    : _clock(std::make_shared<ManualClock>()) {
  SetLogLevel(LogLevel::kError);
  // The server and the harness share this one clock, which is how Advance moves the server's time.
  // The clock, tick and web root replace whatever the caller's options held.
  options.clock = _clock;
  if (!keepIdleTimeout) options.game.idleTimeoutSec = 0;
  options.tickMs = 5;
  options.webRoot = std::string(BRISKO_SOURCE_DIR) + "/assets/web";
  _server = std::make_unique<Server>(options);
  std::string error;
  _port = _server->Start(error);
}

ServerHarness::~ServerHarness() {
  _server->Stop();
}

// The last step is cut to what is left: 1000 ms in steps of 400 runs as 400, 400 and 200, with a
// tick after each. stepMs must be positive, or the loop would not end.
void ServerHarness::Advance(int64_t ms, int64_t stepMs) {
  for (int64_t done = 0; done < ms; done += stepMs) {
    _clock->Advance(std::min(stepMs, ms - done));
    _server->TickNow();
  }
}

TestPlayer::TestPlayer(ServerHarness& harness, const std::string& name, const std::string& secret)
    : _client(std::make_unique<ProtocolClient>(harness.Loop())) {
  std::string error;
  // When the connection fails or no login answer comes within 20 seconds, the uid stays 0; that is
  // how a test can tell.
  if (!_client->Connect("127.0.0.1", harness.Port(), error)) return;
  quarn::PBLoginREQ login;
  login.set_user_name(name);
  login.set_sdk_user_name("");
  login.set_channel("taptap");
  login.set_version("1.1.0");
  if (!secret.empty()) login.set_js_code(secret);
  _client->Send(login, 1);
  if (auto ack = _client->Wait<quarn::PBLoginACK>(20s)) _uid = ack->info().uid();
}

int TestPlayer::PumpAll() {
  // The server answers in order on one connection: once the answer to this request is in, so is
  // everything sent before it. Not a heartbeat: the server answers only a few of those a second.
  _client->Send(quarn::PBGetFriendInfoREQ(), 1);
  _client->WaitFor("PBGetFriendInfoACK", 20s);
  return Pump();
}

int TestPlayer::Pump() {
  int n = 0;
  while (auto e = _client->Next(0ms)) {
    // These answers are not game news, so they are left out of the returned count.
    if (e->proto == "PBHeartbeatACK" || e->proto == "PBGetFriendInfoACK") continue;
    ++n;
    if (e->proto == "PBRoomStateNotify") {
      quarn::PBRoomStateNotify m;
      m.ParsePartialFromString(e->payload);
      // The id is taken only while it is still the starting value 1, so one given through
      // SetRoomId, or learnt earlier, is kept.
      if (_roomId == 1) _roomId = m.room_id();
      _roomState = m;
    } else if (e->proto == "PBSyncUserInfoNotify") {
      quarn::PBSyncUserInfoNotify m;
      m.ParsePartialFromString(e->payload);
      _profile = m.info();
    } else if (e->proto == "PBRoomStartNotify") {
      quarn::PBRoomStartNotify m;
      m.ParsePartialFromString(e->payload);
      _board.Apply(m);
      _started = true;
    } else if (e->proto == "PBRoomCardUpdateNotify") {
      quarn::PBRoomCardUpdateNotify m;
      m.ParsePartialFromString(e->payload);
      _board.Apply(m);
    } else if (e->proto == "PBUserStateNotify") {
      quarn::PBUserStateNotify m;
      m.ParsePartialFromString(e->payload);
      // Notices about other players were counted above but must not overwrite this player's hand
      // and limit.
      if (m.info().uid() != _uid) continue;
      _state = m.info().state();
      _hand.clear();
      for (const auto& c : m.info().cards()) _hand.emplace_back(c.id(), c.count());
      for (const auto& item : m.info().items()) {
        if (std::find(_itemsSeen.begin(), _itemsSeen.end(), item.id()) == _itemsSeen.end()) {
          _itemsSeen.push_back(item.id());
        }
      }
      // Worked out afresh from 7 on each notice, so that a buff listed in several notices is not
      // added again: an expand of 2 and a shrink of 1 give 8 every time.
      _limit = 7;
      for (const auto& b : m.info().buffs()) {
        if (b.id() == Wire(Buff::kExpand)) _limit += b.effect();
        if (b.id() == Wire(Buff::kShrink)) _limit -= b.effect();
      }
    } else if (e->proto == "PBRemoveCardNotify") {
      ++_clears;
    } else if (e->proto == "PBRoomEndNotify") {
      _end.ParsePartialFromString(e->payload);
      _ended = true;
    }
  }
  return n;
}

bool TestPlayer::PickOne() {
  if (!_started || _ended || _state == Wire(PlayerState::kOut)) return false;
  BotStyle careful;
  careful.mistakePercent = 0;
  // Seeded with the uid on each call, so the draws do not depend on how many picks came before.
  Rng rng(_uid);
  std::vector<FreeCard> free = _board.FreeCards();
  int32_t choice = ChooseCard(free, _hand, _limit, careful, rng);
  // A negative choice means no card was chosen; it must be ruled out before it is used as an
  // index.
  if (choice < 0) return false;
  const FreeCard& c = free[static_cast<size_t>(choice)];
  quarn::PBPickCardREQ pick;
  pick.set_x(c.x);
  pick.set_y(c.y);
  pick.set_index(c.index);
  Send(pick);
  // Waits for the answer so that the next choice sees the pile after this pick.
  std::optional<quarn::PBPickCardACK> ack = _client->Wait<quarn::PBPickCardACK>(20s);
  return ack && ack->ret() == Wire(ResultCode::kOk);
}

bool PlayToEnd(ServerHarness& harness, const std::vector<TestPlayer*>& players, int maxRounds) {
  for (int round = 0; round < maxRounds; ++round) {
    bool anyPicked = false;
    bool allEnded = true;
    for (TestPlayer* p : players) {
      p->Pump();
      if (!p->Ended()) allEnded = false;
    }
    // Checked before anyone picks, so an empty list of players counts as ended at once.
    if (allEnded) return true;
    for (TestPlayer* p : players) {
      // Pumped again because players earlier in this loop may have just changed the pile.
      p->Pump();
      // PickOne stands on the left so that it runs for each player; the other way round, the first
      // success would skip the rest.
      anyPicked = p->PickOne() || anyPicked;
    }
    // When no one could pick, the match may be waiting for something timed on the server, and its
    // clock stands still unless moved here.
    if (!anyPicked) harness.Advance(1000, 1000);
  }
  return false;
}

}  // namespace BriskoServer::Testing
