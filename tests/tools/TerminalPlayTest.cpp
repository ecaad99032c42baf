#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

#include "support/server/ServerHarness.h"
#include "support/server/WireValue.h"
#include "tools/PlayText.h"
#include "tools/SheetSources.h"
#include "tools/TerminalPlay.h"

namespace {

using BriskoServer::Testing::ServerHarness;
using BriskoServer::Testing::TestPlayer;
using BriskoTools::PlayExit;
using BriskoTools::PlayOptions;
using BriskoTools::TerminalPlay;
using namespace std::chrono_literals;

sheet::Table ShippedTable() {
  sheet::Table table;
  std::vector<std::string> errors;
  EXPECT_TRUE(BriskoTools::SheetSources::Load(BRISKO_SOURCE_DIR "/data", &table, &errors));
  sheet::Table indexed(table);  // a copy indexes its lists
  return indexed;
}

// Typed commands, handed out as the test pushes them; it never ends on its own.
class TypedLines final : public BriskoTools::LineSource {
 public:
  void Push(std::string line) {
    std::lock_guard lock(_mutex);
    _lines.push_back(std::move(line));
    _changed.notify_all();
  }
  std::optional<std::string> Next(std::chrono::milliseconds wait) override {
    std::unique_lock lock(_mutex);
    if (_lines.empty()) {
      ++_emptyAsks;
      _changed.notify_all();
      _changed.wait_for(lock, wait, [&] { return !_lines.empty(); });
      if (_lines.empty()) return std::nullopt;
    }
    std::string line = std::move(_lines.front());
    _lines.pop_front();
    return line;
  }
  bool AtEnd() const override { return false; }
  // Waits until every pushed line was taken and handled (the player asked for another one).
  bool WaitHandled() {
    std::unique_lock lock(_mutex);
    const int asks = _emptyAsks;
    return _changed.wait_for(lock, 20s, [&] { return _lines.empty() && _emptyAsks > asks; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<std::string> _lines;
  int _emptyAsks = 0;
};

// What the player prints, readable by the test while the player's threads still write.
class LockedText final : public std::streambuf {
 public:
  std::string Text() const {
    std::lock_guard lock(_mutex);
    return _text;
  }
  // Waits, with a generous bound, until the text holds the words.
  bool WaitFor(const std::string& words) const {
    for (int i = 0; i < 4000; ++i) {
      if (Text().find(words) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    std::lock_guard lock(_mutex);
    _text.push_back(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(_mutex);
    _text.append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  mutable std::mutex _mutex;
  std::string _text;
};

// One run of the terminal player against the harness's server, on a thread of its own.
struct PlayRun {
  PlayRun(ServerHarness& harness, PlayOptions options, BriskoTools::LineSource* input = nullptr)
      : play(table, out, err) {
    options.minThinkMs = 0;
    options.maxThinkMs = 1;
    options.clock = &harness.Clock();
    result = std::async(std::launch::async, [this, &harness, options, input] {
      return play.Run(harness.Loop(), "127.0.0.1", harness.Port(), "terminal", options, input);
    });
  }
  // A run that a failed expectation left going is stopped, so the test ends instead of hanging.
  ~PlayRun() {
    play.Stop();
    if (result.valid()) result.wait();
  }
  // Moves the server's clock a second at a time until the run ends (the pick countdown ends any
  // match), with a generous bound.
  std::optional<PlayExit> PlayOut(ServerHarness& harness) {
    for (int second = 0; second < 3600; ++second) {
      if (result.wait_for(0ms) == std::future_status::ready) return result.get();
      harness.Advance(1000, 1000);
      result.wait_for(20ms);  // the automatic player moves meanwhile
    }
    return std::nullopt;
  }
  bool WaitForMatch(ServerHarness& harness) {
    for (int i = 0; i < 2000; ++i) {
      if (harness.GetServer().Stats().runningMatches > 0) return true;
      if (result.wait_for(10ms) == std::future_status::ready) return false;
    }
    return false;
  }

  sheet::Table table = ShippedTable();
  LockedText outText, errText;
  std::ostream out{&outText}, err{&errText};
  TerminalPlay play;
  std::future<PlayExit> result;
};

TEST(TerminalPlayTest, AnAutomaticSoloMatchIsToldInNamesAndEndsWithTheStandings) {
  ServerHarness harness;
  PlayOptions options;
  options.mode = "solo";
  PlayRun run(harness, options);
  EXPECT_EQ(run.PlayOut(harness), PlayExit::kMatchOver) << run.outText.Text() << run.errText.Text();
  const std::string out = run.outText.Text();
  EXPECT_NE(out.find("profile: terminal (uid "), std::string::npos) << out;
  EXPECT_NE(out.find("match starts: "), std::string::npos) << out;
  // The first card taken, named from the tables (the limit may have dropped already on a slow machine).
  const size_t firstPick = out.find("you: score 0, hand 1/");
  ASSERT_NE(firstPick, std::string::npos) << out;
  const std::string line = out.substr(firstPick, out.find('\n', firstPick) - firstPick);
  EXPECT_NE(line.find(": Pet_"), std::string::npos) << line;
  EXPECT_NE(out.find("match over (match). standings:\n  1. terminal  "), std::string::npos) << out;
  EXPECT_EQ(run.errText.Text(), "");
}

// The manual player's commands answer in words, the pick countdown is shown and recalled near its end,
// and the end of the match ends the run although the player types nothing more.
TEST(TerminalPlayTest, TheManualModeAnswersCommandsAndEndsWithTheMatch) {
  ServerHarness harness;
  TypedLines typed;
  PlayOptions options;
  options.mode = "solo";
  options.manual = true;
  PlayRun run(harness, options, &typed);
  // The player has the pile and its own hand before it is asked about them.
  ASSERT_TRUE(run.outText.WaitFor("you: score 0, hand 0/7: empty"))
      << run.outText.Text() << run.errText.Text();
  harness.Advance(4000, 1000);  // past the start countdown
  for (const char* line : {"free", "pick 99999", "item 9", "hand", "dance"}) typed.Push(line);
  ASSERT_TRUE(typed.WaitHandled());
  // The solo countdown runs 12 s from the end of the 3 s start countdown: 11 s are left now.
  const std::string answer = run.outText.Text();
  const size_t hand = answer.find("\nhand 0/7: empty");  // the answer to "hand"
  ASSERT_NE(hand, std::string::npos) << answer;
  const std::string line = answer.substr(hand + 1, answer.find('\n', hand + 1) - hand - 1);
  EXPECT_TRUE(line.ends_with(" | pick within 11 s")) << line;
  harness.Advance(8000, 1000);
  ASSERT_TRUE(run.outText.WaitFor("\n3 s left to pick a card; then the hand limit drops by one"))
      << run.outText.Text();
  EXPECT_EQ(run.PlayOut(harness), PlayExit::kMatchOver) << run.outText.Text() << run.errText.Text();
  const std::string out = run.outText.Text();
  EXPECT_NE(out.find(" free cards:\n  card "), std::string::npos) << out;
  EXPECT_NE(out.find("card 99999 is not free; \"free\" lists the free cards"), std::string::npos) << out;
  EXPECT_NE(out.find("you hold no item 9; \"hand\" lists yours"), std::string::npos) << out;
  EXPECT_NE(out.find(" | pick within 15 s\n"), std::string::npos) << "the first own line: " << out;
  EXPECT_NE(out.find("commands: free, hand, pick INDEX"), std::string::npos) << out;
  EXPECT_NE(out.find("match over (match). standings:\n  1. terminal  0"), std::string::npos) << out;
}

// A mode the server (or the game's own check) refuses is explained with its ErrorMsg text, and the
// run ends at once with a failure instead of waiting for a match that never comes.
TEST(TerminalPlayTest, ARefusedModeIsExplainedAndEndsTheRunWithAFailure) {
  ServerHarness harness;
  TestPlayer owner(harness, "owner");
  quarn::PBCreateRoomREQ create;
  create.set_password("right");
  owner.Send(create);
  const auto created = owner.Client().Wait<quarn::PBCreateRoomACK>(20s);
  ASSERT_TRUE(created);

  struct Case {
    std::string mode;
    uint32_t room;
    std::string password;
    BriskoServer::ResultCode code;
  };
  const Case cases[] = {
      {"hell", 0, "", BriskoServer::ResultCode::kNeedGoldMedal},
      {"join", created->room_id() + 1, "right", BriskoServer::ResultCode::kNoRoomOrWrongPassword},
      {"join", created->room_id(), "wrong", BriskoServer::ResultCode::kNoRoomOrWrongPassword},
  };
  for (const Case& c : cases) {
    PlayOptions options;
    options.mode = c.mode;
    options.room = c.room;
    options.password = c.password;
    PlayRun run(harness, options);
    ASSERT_EQ(run.result.wait_for(60s), std::future_status::ready) << c.mode;
    EXPECT_EQ(run.result.get(), PlayExit::kFailed) << c.mode;
    const std::string text = BriskoTools::PlayText(run.table).Refusal(BriskoServer::ToWire(c.code));
    EXPECT_NE(run.outText.Text().find("refused: "), std::string::npos) << run.outText.Text();
    EXPECT_NE(run.outText.Text().find(text), std::string::npos) << c.mode << "\n" << run.outText.Text();
    EXPECT_NE(run.errText.Text().find(text), std::string::npos) << run.errText.Text();
  }
}

// The server closes a connection that stays silent past its idle time-out: the manual player's
// heartbeats follow the real clock, the server's time-out the manual one, moved here in long steps.
TEST(TerminalPlayTest, ADroppedConnectionIsReportedAndEndsTheRunWithAFailure) {
  BriskoServer::GameOptions game;
  game.idleTimeoutSec = 30;
  ServerHarness harness(7, game, true);
  PlayOptions options;
  options.mode = "solo";
  options.manual = true;
  TypedLines typed;
  PlayRun run(harness, options, &typed);
  ASSERT_TRUE(run.WaitForMatch(harness));
  for (int i = 0; i < 100 && run.result.wait_for(10ms) != std::future_status::ready; ++i)
    harness.Advance(31000, 31000);
  ASSERT_EQ(run.result.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(run.result.get(), PlayExit::kFailed);
  EXPECT_NE(run.errText.Text().find("the connection to the server was lost"), std::string::npos)
      << run.errText.Text();
  EXPECT_EQ(run.outText.Text().find("match over"), std::string::npos);
}

// A private room with a password: the terminal player joins, says it is ready, and plays the round.
TEST(TerminalPlayTest, APrivateRoomWithAPasswordIsJoinedAndPlayed) {
  ServerHarness harness;
  TestPlayer owner(harness, "owner");
  quarn::PBCreateRoomREQ create;
  create.set_password("secret");
  owner.Send(create);
  const auto created = owner.Client().Wait<quarn::PBCreateRoomACK>(20s);
  ASSERT_TRUE(created);
  owner.SetRoomId(created->room_id());

  PlayOptions options;
  options.mode = "join";
  options.room = created->room_id();
  options.password = "secret";
  PlayRun run(harness, options);
  // The owner readies once the terminal player has joined and readied too.
  for (int i = 0; i < 2000; ++i) {
    auto state = owner.Client().Wait<quarn::PBRoomStateNotify>(20s);
    ASSERT_TRUE(state);
    int ready = 0;
    for (const auto& p : state->players())
      ready += p.state() == BriskoServer::Wire(BriskoServer::PlayerState::kReady);
    if (state->players_size() == 2 && ready == 1) break;
  }
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(created->room_id());
  ready.set_state(BriskoServer::Wire(BriskoServer::PlayerState::kReady));
  owner.Send(ready);
  EXPECT_EQ(run.PlayOut(harness), PlayExit::kMatchOver) << run.outText.Text() << run.errText.Text();
  const std::string out = run.outText.Text();
  EXPECT_NE(out.find("joined room " + std::to_string(created->room_id())), std::string::npos) << out;
  EXPECT_NE(out.find("match over (private). standings:"), std::string::npos) << out;
  EXPECT_NE(out.find(". owner  "), std::string::npos) << out;
}

}  // namespace
