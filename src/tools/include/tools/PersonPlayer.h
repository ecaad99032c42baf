#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/core/BotBrain.h"
#include "server/core/ClientBoard.h"
#include "server/core/Rng.h"
#include "server/core/Wire.h"

namespace google::protobuf {
class Message;
}

namespace BriskoTools {

// How fast a person plays: a tap about every cadence, each one a reaction after the look that chose it.
struct PersonPace {
  int32_t minCadenceMs = 1200;  // from one tap to the next
  int32_t maxCadenceMs = 1800;
  int32_t minReactionMs = 300;  // from seeing the board to the tap
  int32_t maxReactionMs = 1000;
  int32_t itemUsePercent = 20;  // chance at a look, while holding a useful item, to use it instead
};

// One line of a match's end notice.
struct EndLine {
  uint32_t uid = 0;
  std::string name;
  int32_t score = 0;
  int32_t rank = 0;  // dense, best first
};

// A seat played over the wire at a person's pace and with a person's sense: it looks at the board, picks
// what makes or extends a pair or a triple, keeps a pair in a hand that is about to be full, reacts to a
// card it aimed at being taken by someone else, waits out paralysis, is slowed by fog and cows, and uses
// its items now and then where they help. It reads every server frame of its connection and sends
// through the function it is given; it never reads a clock of its own.
class PersonPlayer {
 public:
  using Send = std::function<void(const google::protobuf::Message& message, uint32_t roomId)>;

  PersonPlayer(PersonPace pace, uint64_t seed);

  // One server frame for this seat, received at nowMs.
  void OnFrame(const BriskoServer::Envelope& envelope, int64_t nowMs);
  // Looks or taps when it is time to; nowUnix is the server's game time (whole Unix seconds).
  void Update(int64_t nowMs, int64_t nowUnix, const Send& send);

  // The card a person takes from `free`: a clear first, then one that makes a pair, then a new kind
  // that has most free copies; never one that overfills the hand, and a hand that becomes full must hold
  // a pair. Returns the position in `free`, or -1 when nothing is safe.
  static int32_t ChooseCard(const std::vector<BriskoServer::FreeCard>& free,
                            const std::vector<std::pair<int32_t, int32_t>>& hand, int32_t limit,
                            BriskoServer::Rng& rng);

  uint32_t Uid() const { return _uid; }
  uint32_t RoomId() const { return _roomId; }
  int32_t Seats() const { return _seats; }
  bool Started() const { return _started; }
  bool Ended() const { return _ended; }
  int64_t StartMs() const { return _startMs; }
  int64_t EndMs() const { return _endMs; }
  int32_t Picks() const { return _picks; }
  int32_t RefusedTaps() const { return _refused; }
  int32_t ItemsUsed() const { return _itemsUsed; }
  int32_t CardsTaken() const { return _cardsTaken; }
  int32_t HandLimit() const { return _limit; }
  int32_t HandSize() const;
  // Whether this seat is out (state 4).
  bool Out() const { return _state == 4; }
  // Players whose last known state was out, this seat included.
  int32_t PlayersOut() const;
  const std::vector<EndLine>& Result() const { return _result; }

 private:
  enum class Plan { kNone, kCard, kItem };

  void OnPlayerState(const BriskoServer::Envelope& envelope);
  void OnCardUpdate(const BriskoServer::Envelope& envelope, int64_t nowMs);
  void OnEnd(const BriskoServer::Envelope& envelope, int64_t nowMs);
  void Look(int64_t nowMs);
  void Tap(const Send& send);
  // An item worth using now, or 0.
  int32_t UsefulItem() const;
  int32_t Reaction();
  int32_t Cadence(int64_t nowUnix);

  PersonPace _pace;
  BriskoServer::Rng _rng;
  uint32_t _uid = 0;
  uint32_t _roomId = 1;
  int32_t _seats = 0;
  BriskoServer::ClientBoard _board;
  std::vector<std::pair<int32_t, int32_t>> _hand;
  std::vector<int32_t> _items;
  std::map<uint32_t, int32_t> _states;
  int32_t _state = 0;
  int32_t _limit = 7;
  int32_t _fogLeft = 0;
  int64_t _startEnd = 0;
  int64_t _paralysedUntil = 0;
  int64_t _cowsUntil = 0;

  bool _started = false;
  bool _ended = false;
  bool _blocked = true;   // start countdown or paralysis: nothing to do until it is over
  bool _waiting = false;  // nothing safe to take: the next board change is worth a look
  bool _awaitingAnswer = false;
  int64_t _startMs = 0;
  int64_t _endMs = 0;
  int64_t _lookAtMs = 0;
  int64_t _tapAtMs = 0;
  int32_t _nextReactionMs = 0;
  Plan _plan = Plan::kNone;
  BriskoServer::FreeCard _target;
  int32_t _item = 0;

  int32_t _picks = 0;
  int32_t _refused = 0;
  int32_t _itemsUsed = 0;
  int32_t _cardsTaken = 0;
  std::vector<EndLine> _result;
};

}  // namespace BriskoTools
