/*
 * Runs whole matches inside one process and turns what the person's seat recorded into plain rows.
 * FeelWorld ties a manual clock, a game on an in-memory store and a PersonPlayer together; each
 * step advances the clock, ticks the game, hands over the queued frames and then lets the player
 * act. PlayQueueMatch and PlaySolo log in through its constructor, send one request to enter a
 * mode and run the steps until the end notice or the time limit. Summarise then folds many queue
 * rows into one set of figures.
 */
#include "tools/MatchFeel.h"

#include <algorithm>
#include <memory>

#include "protocol.pb.h"
#include "server/core/Log.h"
#include "server/core/Store.h"

namespace BriskoTools {

using namespace BriskoServer;

namespace {

constexpr SessionId kSession = 1;
constexpr int64_t kStepMs = 50;
// A match is over in ten minutes; the harness gives up a little after that.
constexpr int64_t kGiveUpMs = 12 * 60 * 1000;

// Keeps the frames for the person, who reads them after the game's call returns, as a client would.
class QueuedTransport final : public GameTransport {
 public:
  void Send(SessionId, std::string frame) override { _frames.push_back(std::move(frame)); }
  void Close(SessionId) override {}
  // Leaves the queue empty, so frames that arrive while the taken ones are being handled wait for
  // the next Take and don't disturb the loop over them.
  std::vector<std::string> Take() { return std::exchange(_frames, {}); }

 private:
  std::vector<std::string> _frames;
};

// One game with an in-memory store and the person's connection, on a manual clock.
class FeelWorld {
 public:
  // The player's seed is derived from the match seed, so one seed repeats both sides while the two
  // generators start from different values: seed 1 gives the player 7936.
  FeelWorld(uint64_t seed, const PersonPace& pace, GameOptions options)
      : _clock(1'798'000'000), _person(pace, seed * 7919 + 17) {
    SetLogLevel(LogLevel::kSilent);
    std::string error;
    _store = Store::Open(":memory:", error);
    // The seed and the idle timeout are overwritten here, whatever the caller put in the options.
    options.seed = seed;
    options.idleTimeoutSec = 0;
    _game = std::make_unique<Game>(options, _clock, *_store, _transport);
    _game->OnOpen(kSession);
    quarn::PBLoginREQ login;
    login.set_user_name("person");
    Send(login, 1);
  }

  void Send(const google::protobuf::Message& m, uint32_t roomId) {
    // The answer is drained before Send returns, so a reply to a tap reaches the player at the
    // same clock reading, while the player's own Update is still running.
    _game->OnFrame(kSession, EncodeClientFrame(m, roomId));
    Drain();
  }
  // Runs the clock until the person saw the end of its match, or gives up.
  void PlayToEnd() {
    auto send = [this](const google::protobuf::Message& m, uint32_t roomId) { Send(m, roomId); };
    // The limit is checked before each step, so a run can pass it by less than one step of 50 ms.
    while (!_person.Ended() && _clock.MonotonicMs() < kGiveUpMs) {
      _clock.Advance(kStepMs);
      _game->Tick();
      // Drained before Update, so the player decides on the board as this tick left it and not on
      // the one before.
      Drain();
      _person.Update(_clock.MonotonicMs(), _clock.UnixSeconds(), send);
    }
  }
  const PersonPlayer& Person() const { return _person; }
  int64_t NowMs() const { return _clock.MonotonicMs(); }

 private:
  void Drain() {
    for (const std::string& frame : _transport.Take()) {
      // A frame that doesn't decode is dropped and the rest are still delivered.
      if (std::optional<Envelope> e = DecodeServerFrame(frame)) _person.OnFrame(*e, _clock.MonotonicMs());
    }
  }

  ManualClock _clock;
  std::unique_ptr<Store> _store;
  QueuedTransport _transport;
  // Declared after the clock, store and transport it is built on, so it is destroyed before them.
  std::unique_ptr<Game> _game;
  PersonPlayer _person;
};

// Without a line for uid, as when no end notice came, both the score and the rank are 0; real
// ranks start at 1.
int32_t ScoreOf(const std::vector<EndLine>& result, uint32_t uid, int32_t* rank) {
  for (const EndLine& line : result) {
    if (line.uid == uid) {
      *rank = line.rank;
      return line.score;
    }
  }
  *rank = 0;
  return 0;
}

}  // namespace

QueueMatchRow PlayQueueMatch(uint64_t seed, const PersonPace& pace, GameOptions options) {
  FeelWorld world(seed, pace, options);
  int64_t queuedMs = world.NowMs();
  world.Send(quarn::PBAddQueueREQ(), 1);
  world.PlayToEnd();
  const PersonPlayer& p = world.Person();
  QueueMatchRow row;
  row.seed = seed;
  row.finished = p.Ended();
  row.seats = p.Seats();
  row.waitSec = static_cast<double>(p.StartMs() - queuedMs) / 1000.0;
  // An unfinished match is measured up to the moment the harness gave up.
  row.lengthSec = static_cast<double>((p.Ended() ? p.EndMs() : world.NowMs()) - p.StartMs()) / 1000.0;
  row.cardsTaken = p.CardsTaken();
  row.personPicks = p.Picks();
  // At least one, so a room of one seat, or none seen, doesn't divide by zero.
  int32_t bots = std::max(1, row.seats - 1);
  // Every card the person didn't pick is spread evenly over the other seats: 100 cards, 20 of them
  // the person's, in a room of 5 make 80 / 4 = 20 per bot and a share of 1.0.
  row.botPicks = static_cast<double>(row.cardsTaken - row.personPicks) / bots;
  row.share = row.botPicks > 0 ? row.personPicks / row.botPicks : 0;
  row.personScore = ScoreOf(p.Result(), p.Uid(), &row.rank);
  const std::vector<EndLine>& result = p.Result();
  row.bestScore = result.empty() ? 0 : result.front().score;
  int32_t firsts = 0;
  for (const EndLine& line : result) firsts += line.rank == 1 ? 1 : 0;
  // Tested before the rank, because players who all end on 0 share rank 1 and would otherwise
  // count as a tie.
  if (row.bestScore <= 0) {
    row.winner = "nobody";
  } else if (row.rank == 1) {
    row.winner = firsts > 1 ? "tie" : "you";
  } else {
    row.winner = "bot";
  }
  row.playersOut = p.PlayersOut();
  row.personOut = p.Out();
  row.refusedTaps = p.RefusedTaps();
  row.itemsUsed = p.ItemsUsed();
  return row;
}

SoloRow PlaySolo(uint64_t seed, const PersonPace& pace) {
  FeelWorld world(seed, pace, GameOptions{});
  world.Send(quarn::PBSoloRoomREQ(), 1);
  world.PlayToEnd();
  const PersonPlayer& p = world.Person();
  SoloRow row;
  row.seed = seed;
  row.finished = p.Ended();
  row.lengthSec = static_cast<double>((p.Ended() ? p.EndMs() : world.NowMs()) - p.StartMs()) / 1000.0;
  int32_t rank = 0;
  row.score = ScoreOf(p.Result(), p.Uid(), &rank);
  row.cardsTaken = p.CardsTaken();
  row.out = p.Out();
  return row;
}

FeelSummary Summarise(const std::vector<QueueMatchRow>& rows) {
  FeelSummary s;
  if (rows.empty()) return s;
  std::vector<double> lengths;
  std::vector<int32_t> ranks;
  double shareSum = 0;
  s.minShare = rows.front().share;
  s.maxShare = rows.front().share;
  for (const QueueMatchRow& r : rows) {
    lengths.push_back(r.lengthSec);
    ranks.push_back(r.rank);
    shareSum += r.share;
    s.minShare = std::min(s.minShare, r.share);
    s.maxShare = std::max(s.maxShare, r.share);
    // Both ends count. A row without bot picks has share 0 and so falls outside.
    s.sharesWithin30Percent += r.share >= 0.7 && r.share <= 1.3 ? 1 : 0;
    // Rows with "tie" or "nobody" enter neither count, so the two wins needn't add up to the
    // number of rows.
    s.personWins += r.winner == "you" ? 1 : 0;
    s.botWins += r.winner == "bot" ? 1 : 0;
  }
  std::sort(lengths.begin(), lengths.end());
  std::sort(ranks.begin(), ranks.end());
  s.minLengthSec = lengths.front();
  s.maxLengthSec = lengths.back();
  // With an even number of rows this is the upper of the middle two: 100, 200, 300, 400 gives 300.
  s.medianLengthSec = lengths[lengths.size() / 2];
  s.medianRank = ranks[ranks.size() / 2];
  s.meanShare = shareSum / static_cast<double>(rows.size());
  return s;
}

}  // namespace BriskoTools
