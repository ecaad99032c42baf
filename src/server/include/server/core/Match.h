#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/ResultCode.h"
#include "server/core/Board.h"
#include "server/core/Constants.h"
#include "server/core/Deal.h"
#include "server/core/Rng.h"

namespace google::protobuf {
class Message;
}
namespace quarn {
class PBPlayerInfo;
}

namespace BriskoServer {

// The numbers of one kind of match.
struct MatchRules {
  int32_t startCountdownSec = 3;
  int32_t pickCountdownSec = 15;
  int32_t pointsPerClear = 10;
  int32_t itemChancePercent = 35;
  int32_t maxItems = 3;
  int32_t maxDurationSec = 600;
  std::vector<int32_t> itemPool;       // awarded at random
  std::vector<int32_t> scriptedItems;  // awarded in this order to human players, one per clear, first
  std::vector<int32_t> botStartItems;  // what every bot holds when the match starts
  bool botsHaveCountdown = true;       // false: a bot's limit never drops, however long it waits
};

// Who sits in a match.
struct Seat {
  uint32_t uid = 0;
  std::string name;
  std::string headUrl;
  bool bot = false;
};

// A message the match wants delivered: to one player (toUid), or to the room except one player.
struct Outgoing {
  uint32_t toUid = 0;      // 0 = every player of the room
  uint32_t exceptUid = 0;  // with toUid 0: every player but this one
  std::shared_ptr<const google::protobuf::Message> message;
};
using Outbox = std::vector<Outgoing>;

// One player's match state.
struct MatchPlayer {
  Seat seat;
  PlayerState state = PlayerState::kPlaying;
  int32_t score = 0;
  int32_t clears = 0;
  std::vector<std::pair<int32_t, int32_t>> hand;  // kind, count; in order of arrival
  std::vector<int32_t> items;
  int32_t fogLeft = 0;
  int32_t expand = 0;
  int32_t shrink = 0;
  int64_t immuneUntil = 0;
  int64_t paralysedUntil = 0;
  int32_t cows = 0;
  int64_t cowsUntil = 0;
  int64_t nextPickTime = 0;
  size_t scriptedNext = 0;
  // The score and state the other players last saw.
  int32_t shownScore = 0;
  PlayerState shownState = PlayerState::kPlaying;

  int32_t HandSize() const;
  // The hand limit: 7 plus expansions minus reductions, never below 0.
  int32_t Limit() const;
  int32_t CountOf(int32_t kind) const;
};

// Final line of a player.
struct Standing {
  uint32_t uid = 0;
  int32_t score = 0;
  int32_t clears = 0;
  int32_t rank = 0;  // dense: equal scores share a rank
  bool bot = false;
};

// The rules of one match on a shared pile: picks, the hand and its limit, clears, items, effects, the
// countdowns, who is out and when it ends. It never reads a clock: every call is given the time.
class Match {
 public:
  Match(uint32_t roomId, RoomType type, MatchRules rules, Deal deal, std::vector<Seat> seats, Rng rng);
  ~Match();

  // Sends the pile and everyone's state, and starts the start countdown.
  void Start(int64_t now, Outbox& out);
  // A player taps card `index` whose origin they give as (x, y).
  ResultCode Pick(uint32_t uid, int32_t x, int32_t y, int32_t index, int64_t now, Outbox& out);
  // A player uses an item they hold.
  ResultCode UseItem(uint32_t uid, int32_t itemId, int64_t now, Outbox& out);
  // Runs the countdowns and timed effects up to `now`; ends the match when its time is over.
  void Tick(int64_t now, Outbox& out);
  // Brings a player's pick countdown forward to endsAt (never later than it is); the next state sent to
  // the player shows it.
  void BringCountdownForward(uint32_t uid, int64_t endsAt);
  // Marks a player out (left or lost the connection); the match goes on without them.
  void MarkOut(uint32_t uid, int64_t now, Outbox& out);

  bool Started() const { return _started; }
  bool Ended() const { return _ended; }
  // Whether picks are taken yet (the start countdown is over).
  bool Running(int64_t now) const { return _started && !_ended && now >= _startEnd; }
  const Board& GetBoard() const { return _board; }
  const std::vector<MatchPlayer>& Players() const { return _players; }
  const MatchPlayer* Find(uint32_t uid) const;
  // The final standings, best first; empty before the end.
  const std::vector<Standing>& Standings() const { return _standings; }
  // The record of a player as its owner sees it.
  void FillInfo(const MatchPlayer& p, int64_t now, bool full, quarn::PBPlayerInfo& info) const;

 private:
  MatchPlayer* FindMutable(uint32_t uid);
  void EmitState(MatchPlayer& p, int64_t now, Outbox& out);
  void AddToHand(MatchPlayer& p, int32_t kind);
  // Removes a completed triple of `kind`; returns whether there was one.
  bool TakeTriple(MatchPlayer& p, int32_t kind);
  void AwardItem(MatchPlayer& p);
  void OutIfOverLimit(MatchPlayer& p);
  void PutOut(MatchPlayer& p);
  std::vector<MatchPlayer*> ActiveRivals(uint32_t uid);
  void ApplyItem(MatchPlayer& user, MatchPlayer* target, int32_t itemId, int64_t now, Outbox& out,
                 std::vector<int32_t>& movedCards);
  void CheckEnd(int64_t now, Outbox& out);
  void End(Outbox& out);

  uint32_t _roomId;
  RoomType _type;
  MatchRules _rules;
  Board _board;
  std::vector<MatchPlayer> _players;
  Rng _rng;
  bool _started = false;
  bool _ended = false;
  int64_t _startEnd = 0;
  int64_t _deadline = 0;
  std::vector<Standing> _standings;
};

}  // namespace BriskoServer
