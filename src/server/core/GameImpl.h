#pragma once

// Private state of Game, shared by its source files: sessions, accounts, the queue, rooms and bots.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol.pb.h"
#include "server/ResultCode.h"
#include "server/core/AttemptLimiter.h"
#include "server/core/BotBrain.h"
#include "server/core/Game.h"
#include "server/core/Match.h"
#include "core/MatchRecorder.h"
#include "server/core/RepeatedLog.h"
#include "server/core/RoomHost.h"
#include "server/core/Store.h"
#include "server/core/UserRecord.h"
#include "server/core/Wire.h"

namespace BriskoServer {

struct Session {
  SessionId id = 0;
  uint32_t uid = 0;
  std::string address;  // "" when the transport gives none
  int64_t milliTokens = 0;
  int64_t lastRefillMs = 0;
  int64_t lastSeenMs = 0;
  int64_t openedMs = 0;
  int64_t heartbeatMilliTokens = 0;
  int64_t heartbeatRefillMs = 0;
  int32_t drops = 0;
  int32_t malformed = 0;
  bool closing = false;
  // Closed for breaking the protocol (malformed frames, flooding): its seat is not held.
  bool misbehaved = false;
};

struct Online {
  UserRecord record;
  SessionId session = 0;
  uint32_t room = 0;
  bool queued = false;
  // The private room this account watches without a seat (0: none), and whether its first refused
  // action there was logged.
  uint32_t watching = 0;
  bool watchRefusalLogged = false;
};

struct Member {
  uint32_t uid = 0;
  bool bot = false;
  std::string name;
  std::string headUrl;
  PlayerState state = PlayerState::kNotReady;
  // A human's connection: a member of the queue or of a room is always online, and on this one.
  SessionId session = 0;
};

struct BotDriver {
  uint32_t uid = 0;
  BotStyle style;
  int64_t nextMs = 0;
  Rng rng;
};

struct Room {
  uint32_t id = 0;
  RoomType type = RoomType::kNone;
  ScoreBook book = ScoreBook::kNormal;
  bool hasPassword = false;
  std::array<unsigned char, 32> passwordDigest{};
  std::vector<Member> members;
  std::unique_ptr<Match> match;
  std::vector<BotDriver> bots;
  Rng rng;
  int32_t rounds = 0;
  // A private room between rounds: each player's points in the round just played, which its seats
  // go on showing until the next round starts.
  std::map<uint32_t, int32_t> lastRoundScores;
  // The accounts watching the room, in the order they came (WatcherFeed.cpp).
  std::vector<uint32_t> watchers;
  // What the humans of the running match receive, while it runs (not for the tutorial).
  std::unique_ptr<MatchRecorder> recorder;
  // The room strand that runs the room meanwhile (RoomHost); -1 = the lobby. Set and cleared in the
  // lobby only; while it is set, the lobby reads nothing of the room but its id and type.
  int strand = -1;
};

// The seat of a player whose connection dropped during a match, kept for a login of the account until
// untilMs; meanwhile the match goes on as if the player were idle.
struct HeldSeat {
  uint32_t room = 0;
  int64_t untilMs = 0;
};

// How one kind of room deals and plays.
struct ModeSetup {
  RoomType type = RoomType::kMatch;
  ScoreBook book = ScoreBook::kNormal;
  DealShape deal;
  int32_t cardsPerSeat = 0;  // a bigger room gets a bigger pile, never smaller than deal.cardCount
  bool tutorialDeal = false;
  MatchRules rules;
  BotStyle botStyle;
  int32_t bots = 0;
};

struct Game::Impl {
  Impl(GameOptions o, const Clock& c, Store& s, GameTransport& t);

  // --- dispatch (Game.cpp) ---
  void Dispatch(Session& session, const Envelope& envelope);
  bool TakeToken(Session& session);
  bool TakeHeartbeat(Session& session, const std::string& proto);
  // Counts a frame that could not be read; closes the connection at the limit.
  void CountMalformed(Session& session);
  void Refuse(Session& session, const std::string& proto, ResultCode code);
  void SendFrame(SessionId session, const google::protobuf::Message& message, uint32_t serverId);
  // Sends one message to every human of members who is online; it is encoded once for all of them.
  void SendToMembers(const std::vector<Member>& members, const google::protobuf::Message& message,
                     uint32_t serverId);
  Online* FindOnline(uint32_t uid);
  void LeaveAll(uint32_t uid);
  // holdSeat: a seat in a running match waits for the player (a dropped connection, not one closed
  // for misbehaving).
  void Detach(uint32_t uid, bool holdSeat = true);
  void CloseStaleSessions(int64_t nowMs);

  // --- accounts (GameAccount.cpp) ---
  void HandleLogin(Session& session, const quarn::PBLoginREQ& req);
  // The account a login means: the name exactly as sent (an older account may keep such a name), else
  // its reading; false when the database cannot say.
  bool FindAccount(const std::string& sent, const std::string& name, std::optional<UserRecord>& found);
  // How long the session's address must wait before it may make another account; 0 when it may now.
  int64_t NewAccountWaitMs(const Session& session);
  void NoteNewAccount(const Session& session);
  // Closes the account's connection, if it has one, for a newer one; true when there was one.
  bool ReplaceConnection(uint32_t uid);
  void HandleGetVigor(Session& session);
  void HandleSetInfo(Session& session, const quarn::PBSetUserWxInfoREQ& req);
  void HandleGetUserInfo(Session& session);
  void FillUserInfo(const UserRecord& record, quarn::PBUserInfo& info);
  void SyncUser(uint32_t uid);
  void SaveUser(const UserRecord& record);

  // --- queue and rooms (GameRooms.cpp) ---
  void HandleAddQueue(Session& session);
  void HandleDelQueue(Session& session);
  void HandleCreateRoom(Session& session, const quarn::PBCreateRoomREQ& req);
  void HandleJoinRoom(Session& session, const quarn::PBJoinRoomREQ& req);
  void HandleLeaveRoom(Session& session, const quarn::PBLeaveRoomREQ& req);
  void HandlePlayerState(Session& session, const quarn::PBPlayerStateREQ& req);
  void HandleModeRoom(Session& session, RoomType type);
  void HandleChat(Session& session, const quarn::PBSendMsgREQ& req);
  void BroadcastQueueState();
  void FillQueue(int64_t nowMs);
  void FormQueueRooms();
  Room& CreateRoom(RoomType type, uint32_t id);
  uint32_t NewPrivateRoomId();
  uint32_t NewMatchRoomId();
  // A number in [lo, hi] that no open room has, drawn as options.roomNumbering says.
  uint32_t UnusedRoomNumber(uint32_t lo, uint32_t hi);
  // How long the session must wait before its next join is looked at; 0 when it may join now.
  int64_t JoinWaitMs(const Session& session, int64_t nowMs) const;
  // Counts a join that named no room the player may enter; says so once when a wait begins.
  void NoteWrongJoin(const Session& session, int64_t nowMs);
  // The room's seats as its notice shows them.
  quarn::PBRoomStateNotify RoomStateOf(const Room& room) const;
  void SendRoomState(Room& room);
  // Whether password opens this room to a join or a watch: a private room, and its password if it has one.
  bool OpensPrivateRoom(const Room* room, const std::string& password) const;
  // Sends every human of a running match his own full record (after a room notice, whose records
  // carry no hand, items, effects or countdown).
  void SendOwnRecords(Room& room);
  void RemoveMember(Room& room, uint32_t uid);
  void StartRoundIfReady(Room& room);
  Member MakeBotMember();

  // --- a dropped player's seat (GameRejoin.cpp) ---
  // Keeps the seat of a player dropped mid-match (out of nothing, nothing sent); false when the player
  // is in no running match, and leaves as before.
  bool HoldSeat(const Online& o);
  // Puts a player who has just logged in back into the match whose seat was held, if it still runs.
  void Rejoin(Session& session, Online& o);
  // On the room's own strand, as the next four: whether uid's seat is worth keeping while away.
  bool KeepsSeat(const Room& room, uint32_t uid) const;
  // The seat keeps its place without a connection; a lent one goes back to the lobby.
  void ForgetSession(Room& room, uint32_t uid);
  // Held in the lobby while the room was away: the seat keeps its session 0, or the lobby lets it go.
  void HoldOrLeave(Room& room, uint32_t uid);
  bool SeatWaits(const Room& room, uint32_t uid) const;
  // The player is back on session: the seat's connection and what the room looks like now.
  void SeatAgain(Room& room, SessionId session, uint32_t uid);
  // Lobby, the room in the lobby.
  void PutBack(Room& room, SessionId session, Online& o);
  // Seats whose grace period is over are left, as a lost connection was left before.
  void ReleaseExpiredSeats(int64_t nowMs);
  // A match has ended: whoever is still away leaves its room without waiting any longer.
  void ReleaseSeatsOf(Room& room);
  // Sends one session the whole current state of a room, in the order a client builds it at a
  // start: the room, the pile as it lies, the own record of ownUid (0: none, as
  // for a watcher), the others' scores.
  void SendRoomSnapshot(Room& room, SessionId session, uint32_t ownUid);

  // --- matches (GameMatch.cpp) ---
  ModeSetup SetupFor(RoomType type, bool solo) const;
  void StartMatch(Room& room, const ModeSetup& setup);
  void Deliver(Room& room, Outbox& out);
  void HandlePick(Session& session, const quarn::PBPickCardREQ& req);
  void HandleUseItem(Session& session, const quarn::PBUseItemREQ& req);
  void RunBots(Room& room, int64_t nowSec, int64_t nowMs);
  // Records the results of an ended match and either dissolves the room or readies the next round.
  // Returns false when the room is gone.
  bool FinishIfEnded(uint32_t roomId);
  void DissolveRoom(uint32_t roomId);

  // --- watching (WatcherFeed.cpp) ---
  void HandleWatchRoom(Session& session, const quarn::PBWatchRoomREQ& req);
  // A request of an account that watches a room: refused when it would act or take a seat, a leave
  // ends the watching. False when it is none of these and goes on to its usual handling.
  bool HandleWatcherRequest(Session& session, const Envelope& envelope);
  // Sends a message to every human of the room who is online and to its watchers, encoded once.
  void SendToRoom(const Room& room, const google::protobuf::Message& message);
  void SendToWatchers(const Room& room, const SharedFrame& frame);
  void StopWatching(uint32_t uid);
  // The room closes: each watcher is told so (a leave notice naming the watcher) and watches no more.
  void DropWatchers(Room& room);
  // --- recordings (GameReplays.cpp) ---
  // Starts recording the room's match, dealt from dealSeed, when recordings are kept.
  void BeginRecording(Room& room, uint64_t dealSeed);
  // A frame on its way to a session: noted in the recording of the match its player is in, if any.
  // On the strand that owns the room.
  void NoteSent(const Room& room, uint32_t uid, std::string_view frame);
  // Any strand; serverId names the room the frame is about, when it is about one.
  void NoteSent(SessionId session, uint32_t serverId, std::string_view frame);
  // Keeps one recording per human seat of the ended match.
  void FinishRecording(Room& room);
  void HandleReplayList(Session& session, const quarn::PBReplayListREQ& req);
  // --- rooms on strands of their own (GameStrands.cpp) ---
  // Lobby: a queue or mode room whose match has started goes to a room strand, when there are any.
  void HostRoom(Room& room);
  // Lobby: whether the room runs on a strand other than the one this runs on.
  bool HostedElsewhere(const Room& room) const;
  // Room strand: the room of that id if this strand runs it, else every room it runs; nullopt in the
  // lobby.
  std::optional<std::vector<Room*>> RoomsHere(uint32_t roomId);
  // Lobby: work runs on the room's strand with the room; fallback runs in the lobby instead when the
  // strand has handed the room back meanwhile.
  void OnRoom(const Room& room, std::function<void(Room&)> work, std::function<void()> fallback = {});
  void PickOnStrand(const Session& session, const Room& room, const quarn::PBPickCardREQ& req);
  void UseItemOnStrand(const Session& session, const Room& room, const quarn::PBUseItemREQ& req);
  void LeaveHostedRoom(Room& room, uint32_t uid);
  // Room strand: a match that ended, or a room without humans, goes back to the lobby, which books it.
  void ReleaseIfDone(Room& room);
  // Lobby: the room is back from its strand.
  void Released(uint32_t roomId);
  void TickRoomStrand(int strand);

  GameOptions options;
  const Clock& clock;
  Store& store;
  GameTransport& transport;
  Rng rng;
  std::map<SessionId, Session> sessions;
  std::map<uint32_t, Online> online;
  std::map<uint32_t, std::unique_ptr<Room>> rooms;
  std::vector<Member> queue;
  std::map<uint32_t, HeldSeat> heldSeats;  // by uid
  int64_t nextBotMs = 0;
  uint32_t nextRoomId = 2'000'000;
  uint32_t nextBotUid = 3'000'000'000u;
  uint32_t botNameCursor = 0;
  std::vector<ProvinceScore> rankingNormal;
  std::vector<ProvinceScore> rankingHell;
  int64_t rankingAtMs = -1;
  uint64_t framesIn = 0;
    std::atomic<uint64_t> picks{0};  // accepted, players' and bots' alike; room strands count too
  std::atomic<uint64_t> framesOut{0};  // room strands count too
  RoomHost* host = nullptr;
  // hosted[k]: the rooms room strand k runs, by id; touched on that strand only.
  std::vector<std::unordered_map<uint32_t, Room*>> hosted;
  uint32_t nextStrand = 0;
  RepeatedLog loginTimeouts{LogLevel::kInfo, 60'000};
  AttemptLimiter wrongJoins;
  AttemptLimiter newAccounts;
  RepeatedLog newAccountRefusals{LogLevel::kInfo, 60'000};
  RepeatedLog refusedNames{LogLevel::kInfo, 60'000};
};

// Whether text is valid UTF-8 without control characters; counts its code points.
bool IsCleanText(const std::string& text, size_t& codePoints);

}  // namespace BriskoServer
