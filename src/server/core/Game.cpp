/*
 * Takes the frames of all sessions and moves the matches along with a clock tick. OnFrame decodes
 * a frame, charges it to the session's rate limits and passes it to Dispatch, which picks the
 * handler by message name; Refuse answers requests that come too fast or before a login. OnOpen
 * must come first, as frames of an unknown session are dropped. A session closed from here is
 * marked closing and handed to the transport; OnClose then erases it and detaches its player.
 */
#include "server/core/Game.h"

#include <unordered_map>

#include "core/GameImpl.h"
#include "server/core/Log.h"
#include "server/core/Printable.h"

// Sections: text checks, sessions and rate limits, dispatch of every request, the tick.

namespace BriskoServer {

// --- text checks ---

bool IsCleanText(const std::string& text, size_t& codePoints) {
  // An empty text passes with a count of zero. When the text is refused, the count covers only the
  // code points before the fault.
  codePoints = 0;
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte
    // (0x80 to 0xBF) or anything from 0xF8 up matches no pattern and gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each further byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29, which is
      // 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point each length may carry, so that a character has one spelling only: C0
    // AF would decode to 0x2F, which is below 0x80 and refused.
    static constexpr uint32_t kMinByLen[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinByLen[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;  // C0, DEL and C1 controls
    ++codePoints;
    i += len;
  }
  return true;
}

Game::Impl::Impl(GameOptions o, const Clock& c, Store& s, GameTransport& t)
    : options(o),
      clock(c),
      store(s),
      transport(t),
      rng(o.seed),
      wrongJoins({o.wrongJoinsPerMinute, 60'000, 60'000, 3'600'000}),
      newAccounts({o.newAccountsPerAddress, 600'000, 600'000, 3'600'000}) {}

void GameTransport::LogSession(SessionId session, LogLevel level, const std::string& line) {
  std::string text = "session " + std::to_string(session) + ": " + line;
  if (level == LogLevel::kInfo) {
    LogInfo(text);
  } else if (level == LogLevel::kWarning) {
    LogWarning(text);
  } else {
    LogError(text);
  }
}

Game::Game(GameOptions options, const Clock& clock, Store& store, GameTransport& transport)
    : _impl(std::make_unique<Impl>(options, clock, store, transport)) {}

// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
Game::~Game() = default;

// --- sessions and rate limits ---

void Game::OnOpen(SessionId id, std::string_view address, int64_t openedMs) {
  Session s;
  s.id = id;
  s.address = address;
  // A negative openedMs means the caller has no opening time, and the current time stands in. The
  // login timeout counts from this value.
  s.lastRefillMs = s.lastSeenMs = s.openedMs = openedMs >= 0 ? openedMs : _impl->clock.MonotonicMs();
  // Buckets start full and count thousandths of a token, so a refill is milliseconds times the
  // rate per second without a division: 50 ms at 20 a second add 1000, one token.
  s.milliTokens = static_cast<int64_t>(_impl->options.rateBurst) * 1000;
  s.heartbeatRefillMs = s.lastRefillMs;
  s.heartbeatMilliTokens = static_cast<int64_t>(_impl->options.heartbeatBurst) * 1000;
  _impl->sessions[id] = s;
}

void Game::OnClose(SessionId id) {
  auto it = _impl->sessions.find(id);
  if (it == _impl->sessions.end()) return;
  // Both values are copied out before the erase, which invalidates the iterator.
  uint32_t uid = it->second.uid;
  const bool misbehaved = it->second.misbehaved;
  _impl->sessions.erase(it);
  // A seat may be held for a connection that merely dropped, but not for one closed for malformed
  // frames or flooding.
  if (uid != 0) _impl->Detach(uid, !misbehaved);
}

void Game::Impl::CountMalformed(Session& s) {
  // The closing test keeps the log line and the close to one each, though the count may go on
  // rising.
  if (++s.malformed >= options.malformedLimit && !s.closing) {
    transport.LogSession(s.id, LogLevel::kWarning, "closed after repeated malformed frames");
    s.closing = true;
    s.misbehaved = true;
    transport.CloseFor(s.id, CloseReason::kMalformed);
  }
}

// A heartbeat every few seconds is all a client needs; beyond a few a second each answer only costs.
bool Game::Impl::TakeHeartbeat(Session& s, const std::string& proto) {
  // Other messages pass without touching this bucket. A heartbeat pays twice, since OnFrame has
  // already taken an ordinary token for it.
  if (proto != "PBHeartbeatREQ") return true;
  int64_t now = clock.MonotonicMs();
  int64_t cap = static_cast<int64_t>(options.heartbeatBurst) * 1000;
  s.heartbeatMilliTokens =
      std::min(cap, s.heartbeatMilliTokens + (now - s.heartbeatRefillMs) * options.heartbeatsPerSecond);
  s.heartbeatRefillMs = now;
  if (s.heartbeatMilliTokens < 1000) return false;
  s.heartbeatMilliTokens -= 1000;
  return true;
}

bool Game::Impl::TakeToken(Session& s) {
  int64_t now = clock.MonotonicMs();
  int64_t cap = static_cast<int64_t>(options.rateBurst) * 1000;
  // With 400 left and 20 a second, 30 ms bring the bucket to 1000, just enough for one frame. The
  // cap keeps a long silence from saving up more than one burst.
  s.milliTokens = std::min(cap, s.milliTokens + (now - s.lastRefillMs) * options.ratePerSecond);
  // Moves on even when the frame is then refused, as the time up to now has already been credited.
  s.lastRefillMs = now;
  if (s.milliTokens < 1000) return false;
  s.milliTokens -= 1000;
  return true;
}

void Game::OnFrame(SessionId id, std::string_view frame) {
  auto it = _impl->sessions.find(id);
  // Frames that still arrive after a close was asked for are ignored, so a closing session cannot
  // start anything new.
  if (it == _impl->sessions.end() || it->second.closing) return;
  Session& s = it->second;
  ++_impl->framesIn;
  // Set before decoding, so even a malformed frame counts as a sign of life for the idle timeout.
  s.lastSeenMs = _impl->clock.MonotonicMs();
  std::optional<Envelope> envelope = DecodeClientFrame(frame);
  if (!envelope) {
    _impl->transport.LogSession(id, LogLevel::kWarning,
                                "malformed frame of " + std::to_string(frame.size()) + " bytes dropped");
    _impl->CountMalformed(s);
    return;
  }
  // The general bucket is asked first; a frame it turns away leaves the heartbeat bucket
  // untouched.
  if (!_impl->TakeToken(s) || !_impl->TakeHeartbeat(s, envelope->proto)) {
    // Sent before the drops are counted, so the request that ends the session can still get its
    // answer.
    _impl->Refuse(s, envelope->proto, ResultCode::kTooManyRequests);
    if (++s.drops >= _impl->options.floodDropLimit) {
      _impl->transport.LogSession(id, LogLevel::kWarning, "closed for flooding");
      s.closing = true;
      s.misbehaved = true;
      _impl->transport.CloseFor(id, CloseReason::kFlooding);
    }
    return;
  }
  _impl->Dispatch(s, *envelope);
}

GameStats Game::Stats() const {
  GameStats st;
  st.sessions = _impl->sessions.size();
  st.players = _impl->online.size();
  st.rooms = _impl->rooms.size();
  // A room on a room strand is a match that runs; only its strand may look into it.
  for (const auto& [id, room] : _impl->rooms)
    st.runningMatches += room->strand >= 0 || (room->match && !room->match->Ended()) ? 1 : 0;
  st.queued = _impl->queue.size();
  st.framesIn = _impl->framesIn;
  st.framesOut = _impl->framesOut;
  st.picks = _impl->picks;
  return st;
}

// --- sending ---

void Game::Impl::SendFrame(SessionId session, const google::protobuf::Message& message, uint32_t serverId) {
  ++framesOut;
  std::string frame = EncodeServerFrame(message, serverId);
  // Has to read the frame before the next line moves it away.
  NoteSent(session, serverId, frame);
  transport.Send(session, std::move(frame));
}

void Game::Impl::SendToMembers(const std::vector<Member>& members, const google::protobuf::Message& message,
                               uint32_t serverId) {
  SharedFrame frame;
  for (const Member& m : members) {
    if (m.bot || m.session == 0) continue;
    // Encoded for the first member with a session and then shared, so a room of bots costs no
    // encoding and a full one costs a single pass.
    if (!frame) frame = std::make_shared<const std::string>(EncodeServerFrame(message, serverId));
    ++framesOut;
    NoteSent(m.session, serverId, *frame);
    transport.SendShared(m.session, frame);
  }
}

Online* Game::Impl::FindOnline(uint32_t uid) {
  auto it = online.find(uid);
  return it == online.end() ? nullptr : &it->second;
}

namespace {
// Each answer type gets its own instance with the same signature, which lets Refuse keep them as
// plain function pointers in one table.
template <typename TAck>
void SendRet(Game::Impl& game, SessionId session, int32_t ret) {
  TAck answer;
  answer.set_ret(ret);
  game.SendFrame(session, answer, kNoRoom);
}
}  // namespace

// Answers a refused request with its own answer type, when it has one.
void Game::Impl::Refuse(Session& s, const std::string& proto, ResultCode code) {
  using Answer = void (*)(Game::Impl&, SessionId, int32_t);
  // A request without an entry is refused in silence; that includes logins and heartbeats turned
  // away by the rate limits.
  static const std::unordered_map<std::string, Answer> kAnswers = {
      {"PBCreateRoomREQ", &SendRet<quarn::PBCreateRoomACK>},
      {"PBJoinRoomREQ", &SendRet<quarn::PBJoinRoomACK>},
      {"PBWatchRoomREQ", &SendRet<quarn::PBWatchRoomACK>},
      {"PBLeaveRoomREQ", &SendRet<quarn::PBLeaveRoomACK>},
      {"PBPlayerStateREQ", &SendRet<quarn::PBPlayerStateACK>},
      {"PBAddQueueREQ", &SendRet<quarn::PBAddQueueACK>},
      {"PBDelQueueREQ", &SendRet<quarn::PBDelQueueACK>},
      {"PBPickCardREQ", &SendRet<quarn::PBPickCardACK>},
      {"PBSendMsgREQ", &SendRet<quarn::PBSendMsgACK>},
  };
  auto it = kAnswers.find(proto);
  if (it != kAnswers.end()) it->second(*this, s.id, ToWire(code));
}

// --- dispatch ---

namespace {
template <typename T, typename F>
void WithPayload(Game::Impl& game, Session& s, const Envelope& e, F&& handle) {
  T message;
  // Partial parsing accepts a message whose required fields are missing, so a handler cannot count
  // on them being set. Only bytes that do not parse count as malformed.
  if (!message.ParsePartialFromString(e.payload)) {
    game.transport.LogSession(s.id, LogLevel::kWarning,
                              "payload of " + Printable(e.proto) + " does not parse; dropped");
    game.CountMalformed(s);
    return;
  }
  handle(message);
}
}  // namespace

void Game::Impl::Dispatch(Session& s, const Envelope& e) {
  const std::string& p = e.proto;
  // Answered ahead of the login check, so a connection gets its heartbeat answers before it has
  // logged in. That does not spare it the login timeout.
  if (p == "PBHeartbeatREQ") {
    SendFrame(s.id, quarn::PBHeartbeatACK(), kNoRoom);
    return;
  }
  if (p == "PBLoginREQ") {
    WithPayload<quarn::PBLoginREQ>(*this, s, e, [&](const auto& m) { HandleLogin(s, m); });
    return;
  }
  // A new request needs its name here and a branch below: without the name it is dropped as
  // unknown, and without the branch it is dropped with no log line.
  static const char* const kKnown[] = {
      "PBGetVigorREQ",    "PBSetUserWxInfoREQ", "PBGetUserInfoREQ", "PBGetFriendInfoREQ",
      "PBAddQueueREQ",    "PBDelQueueREQ",      "PBCreateRoomREQ",  "PBJoinRoomREQ",
      "PBLeaveRoomREQ",   "PBPlayerStateREQ",   "PBSoloRoomREQ",    "PBGuideRoomREQ",
      "PBTryHellModeREQ", "PBPickCardREQ",      "PBUseItemREQ",     "PBSendMsgREQ",
      "PBWatchRoomREQ",   "PBReplayListREQ"};
  bool known = false;
  for (const char* k : kKnown) known = known || p == k;
  if (!known) {
    transport.LogSession(s.id, LogLevel::kWarning, "unknown message '" + Printable(p) + "' dropped");
    return;
  }
  // Comes after the name check, so an unknown message is logged as such whether or not the session
  // has logged in.
  if (s.uid == 0) {
    Refuse(s, p, ResultCode::kNotLoggedIn);
    return;
  }
  // Watchers are asked first; true means the request is dealt with and must not reach the handlers
  // below.
  if (HandleWatcherRequest(s, e)) return;
  if (p == "PBGetVigorREQ") {
    HandleGetVigor(s);
  } else if (p == "PBSetUserWxInfoREQ") {
    WithPayload<quarn::PBSetUserWxInfoREQ>(*this, s, e, [&](const auto& m) { HandleSetInfo(s, m); });
  } else if (p == "PBGetUserInfoREQ") {
    HandleGetUserInfo(s);
  } else if (p == "PBGetFriendInfoREQ") {
    SendFrame(s.id, quarn::PBGetFriendInfoACK(), kNoRoom);
  } else if (p == "PBAddQueueREQ") {
    HandleAddQueue(s);
  } else if (p == "PBDelQueueREQ") {
    HandleDelQueue(s);
  } else if (p == "PBCreateRoomREQ") {
    WithPayload<quarn::PBCreateRoomREQ>(*this, s, e, [&](const auto& m) { HandleCreateRoom(s, m); });
  } else if (p == "PBJoinRoomREQ") {
    WithPayload<quarn::PBJoinRoomREQ>(*this, s, e, [&](const auto& m) { HandleJoinRoom(s, m); });
  } else if (p == "PBLeaveRoomREQ") {
    WithPayload<quarn::PBLeaveRoomREQ>(*this, s, e, [&](const auto& m) { HandleLeaveRoom(s, m); });
  } else if (p == "PBPlayerStateREQ") {
    WithPayload<quarn::PBPlayerStateREQ>(*this, s, e, [&](const auto& m) { HandlePlayerState(s, m); });
  } else if (p == "PBSoloRoomREQ") {
    HandleModeRoom(s, RoomType::kNone);
  } else if (p == "PBGuideRoomREQ") {
    HandleModeRoom(s, RoomType::kGuide);
  } else if (p == "PBTryHellModeREQ") {
    HandleModeRoom(s, RoomType::kHell);
  } else if (p == "PBPickCardREQ") {
    WithPayload<quarn::PBPickCardREQ>(*this, s, e, [&](const auto& m) { HandlePick(s, m); });
  } else if (p == "PBUseItemREQ") {
    WithPayload<quarn::PBUseItemREQ>(*this, s, e, [&](const auto& m) { HandleUseItem(s, m); });
  } else if (p == "PBSendMsgREQ") {
    WithPayload<quarn::PBSendMsgREQ>(*this, s, e, [&](const auto& m) { HandleChat(s, m); });
  } else if (p == "PBWatchRoomREQ") {
    WithPayload<quarn::PBWatchRoomREQ>(*this, s, e, [&](const auto& m) { HandleWatchRoom(s, m); });
  } else if (p == "PBReplayListREQ") {
    WithPayload<quarn::PBReplayListREQ>(*this, s, e, [&](const auto& m) { HandleReplayList(s, m); });
  }
}

// A player leaves the queue and any room (out of a running match); the account stays online.
void Game::Impl::LeaveAll(uint32_t uid) {
  Online* o = FindOnline(uid);
  if (o == nullptr) return;
  StopWatching(uid);
  if (o->queued) {
    // The flag and the queue entry go together, and the others hear of it only after the entry is
    // gone.
    o->queued = false;
    std::erase_if(queue, [uid](const Member& m) { return m.uid == uid; });
    BroadcastQueueState();
  }
  uint32_t roomId = o->room;
  if (roomId == 0) return;
  auto it = rooms.find(roomId);
  if (it != rooms.end()) RemoveMember(*it->second, uid);
  FinishIfEnded(roomId);
}

// A player's connection is gone or replaced: out of the queue, out of the room, offline. A seat in a
// running match is held for a while instead, so that a dropped connection need not cost the match.
void Game::Impl::Detach(uint32_t uid, bool holdSeat) {
  Online* o = FindOnline(uid);
  if (o == nullptr) return;
  // HoldSeat is not even asked when holdSeat is false. If it does hold the seat, LeaveAll is
  // skipped and the player stays in the match.
  if (!holdSeat || !HoldSeat(*o)) LeaveAll(uid);
  // Saved before the erase, since the record lives in the online entry.
  SaveUser(FindOnline(uid)->record);
  online.erase(uid);
}

// --- the tick ---

// Closes connections that fell silent, and those that never logged in: a heartbeat keeps a player's
// connection open, but not one that holds a descriptor without ever becoming a player.
void Game::Impl::CloseStaleSessions(int64_t nowMs) {
  // A limit of zero or less switches its check off.
  const int64_t idleMs = static_cast<int64_t>(options.idleTimeoutSec) * 1000;
  const int64_t loginMs = static_cast<int64_t>(options.loginTimeoutSec) * 1000;
  for (auto& [id, s] : sessions) {
    if (s.closing) continue;
    CloseReason reason = CloseReason::kIdle;
    // Silence is tested first, so a session past both limits is closed as idle.
    if (idleMs > 0 && nowMs - s.lastSeenMs > idleMs) {
      transport.LogSession(id, LogLevel::kInfo,
                           "closed after " + std::to_string(options.idleTimeoutSec) + " s of silence");
    } else if (loginMs > 0 && s.uid == 0 && nowMs - s.openedMs > loginMs) {
      loginTimeouts.Note(nowMs, "connections closed: not logged in within " +
                                    std::to_string(options.loginTimeoutSec) + " s of opening");
      reason = CloseReason::kLoginTimeout;
    } else {
      continue;
    }
    // The mark keeps the next tick from closing it again; the entry itself stays, so the loop over
    // the map goes on undisturbed.
    s.closing = true;
    transport.CloseFor(id, reason);
  }
}

void Game::Tick() {
  Impl& g = *_impl;
  int64_t nowMs = g.clock.MonotonicMs();
  int64_t nowSec = g.clock.UnixSeconds();
  g.CloseStaleSessions(nowMs);
  g.ReleaseExpiredSeats(nowMs);
  g.FillQueue(nowMs);
  // The ids are copied because running a match can remove rooms, which would break a loop over the
  // map itself.
  std::vector<uint32_t> ids;
  for (const auto& [id, room] : g.rooms) ids.push_back(id);
  for (uint32_t id : ids) {
    auto it = g.rooms.find(id);
    // Each id is looked up again, as an earlier round may have removed its room. A room with a
    // strand is skipped, because only that strand may touch its match.
    if (it == g.rooms.end() || it->second->strand >= 0 || !it->second->match || it->second->match->Ended())
      continue;
    Room& room = *it->second;
    g.RunBots(room, nowSec, nowMs);
    // The bots' moves may have finished the match. The map is asked first, so the reference is not
    // used once the room is gone.
    if (g.rooms.count(id) == 0 || !room.match) continue;
    Outbox out;
    room.match->Tick(nowSec, out);
    // What this tick produced goes out before the room may be wound up.
    g.Deliver(room, out);
    g.FinishIfEnded(id);
  }
}

}  // namespace BriskoServer
