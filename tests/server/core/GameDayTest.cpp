// Vigor through the game itself, on a manual clock that crosses midnight (China Standard Time).

#include <gtest/gtest.h>

#include <memory>

#include "protocol.pb.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"

namespace BriskoServer {
namespace {

class LastProfile final : public GameTransport {
 public:
  void Send(SessionId, std::string frame) override {
    std::optional<Envelope> e = DecodeServerFrame(frame);
    if (!e) return;
    if (e->proto == "PBSyncUserInfoNotify") {
      quarn::PBSyncUserInfoNotify m;
      m.ParsePartialFromString(e->payload);
      profile = m.info();
    } else if (e->proto == "PBLoginACK") {
      quarn::PBLoginACK m;
      m.ParsePartialFromString(e->payload);
      profile = m.info();
    } else if (e->proto == "PBRoomStateNotify") {
      ++rooms;
    }
  }
  void Close(SessionId) override {}
  quarn::PBUserInfo profile;
  int rooms = 0;
};

TEST(GameDay, VigorIsSpentByTheSoloChallengeAndComesBackAtMidnight) {
  SetLogLevel(LogLevel::kSilent);
  ManualClock clock(1'798'041'599 - 60);  // one minute before midnight in China Standard Time
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store);
  LastProfile t;
  GameOptions options;
  options.idleTimeoutSec = 0;
  Game game(options, clock, *store, t);
  game.OnOpen(1);
  auto send = [&](const google::protobuf::Message& m) { game.OnFrame(1, EncodeClientFrame(m, 1)); };
  quarn::PBLoginREQ login;
  login.set_user_name("night owl");
  send(login);
  EXPECT_EQ(t.profile.now_vigor(), 5);
  EXPECT_EQ(t.profile.max_vigor(), 5);
  for (int i = 0; i < 5; ++i) {
    send(quarn::PBSoloRoomREQ());
    send(quarn::PBLeaveRoomREQ());
  }
  EXPECT_EQ(t.rooms, 5);
  send(quarn::PBSoloRoomREQ());  // no vigor left: no room, a fresh profile instead
  EXPECT_EQ(t.rooms, 5);
  EXPECT_EQ(t.profile.now_vigor(), 0);
  send(quarn::PBGetVigorREQ());  // a shared link gives one back
  EXPECT_EQ(t.profile.now_vigor(), 1);
  clock.Advance(61'000);
  send(quarn::PBGetUserInfoREQ());
  EXPECT_EQ(t.profile.now_vigor(), 5);
  // The day's grants start over too: five more, then no more.
  for (int i = 0; i < 5; ++i) {
    send(quarn::PBSoloRoomREQ());
    send(quarn::PBLeaveRoomREQ());
  }
  for (int i = 0; i < 7; ++i) send(quarn::PBGetVigorREQ());
  EXPECT_EQ(t.profile.now_vigor(), 5);
  send(quarn::PBSoloRoomREQ());
  send(quarn::PBLeaveRoomREQ());
  send(quarn::PBGetVigorREQ());
  EXPECT_EQ(t.profile.now_vigor(), 4);
}

// The profile follows every change at once: vigor spent on entering a room must reach the menu even
// when the player leaves before the match ends (no end-of-match profile follows then).
TEST(GameDay, VigorSpentOnEnteringARoomIsSyncedAtOnce) {
  SetLogLevel(LogLevel::kSilent);
  struct Way {
    const char* name;
    std::shared_ptr<google::protobuf::Message> request;
  };
  const Way ways[] = {{"solo", std::make_shared<quarn::PBSoloRoomREQ>()},
                      {"queue", std::make_shared<quarn::PBAddQueueREQ>()}};
  for (const Way& way : ways) {
    ManualClock clock(1'798'000'000);
    std::string error;
    auto store = Store::Open(":memory:", error);
    ASSERT_TRUE(store);
    LastProfile t;
    GameOptions options;
    options.idleTimeoutSec = 0;
    options.queueRoomSize = 1;  // the queue seats a lone player at once
    Game game(options, clock, *store, t);
    game.OnOpen(1);
    auto send = [&](const google::protobuf::Message& m) { game.OnFrame(1, EncodeClientFrame(m, 1)); };
    quarn::PBLoginREQ login;
    login.set_user_name("eager");
    send(login);
    ASSERT_EQ(t.profile.now_vigor(), 5);
    send(*way.request);
    EXPECT_EQ(t.rooms, 1) << way.name;
    EXPECT_EQ(t.profile.now_vigor(), 4) << way.name;
    send(quarn::PBLeaveRoomREQ());
    EXPECT_EQ(t.profile.now_vigor(), 4) << way.name;
  }
}

// The app restarted after midnight finds its old connection still open on the server: the new login
// takes the account over and must already show the new day.
TEST(GameDay, ALoginThatReplacesAConnectionAfterMidnightShowsTheNewDay) {
  SetLogLevel(LogLevel::kSilent);
  ManualClock clock(1'798'041'599 - 60);  // one minute before midnight in China Standard Time
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store);
  LastProfile t;
  GameOptions options;
  options.idleTimeoutSec = 0;
  Game game(options, clock, *store, t);
  quarn::PBLoginREQ login;
  login.set_user_name("restarts");
  game.OnOpen(1);
  game.OnFrame(1, EncodeClientFrame(login, 1));
  game.OnFrame(1, EncodeClientFrame(quarn::PBSoloRoomREQ(), 1));
  game.OnFrame(1, EncodeClientFrame(quarn::PBLeaveRoomREQ(), 1));
  ASSERT_EQ(t.profile.now_vigor(), 4);
  clock.Advance(61'000);
  game.OnOpen(2);
  game.OnFrame(2, EncodeClientFrame(login, 1));
  EXPECT_EQ(t.profile.now_vigor(), 5);
}

}  // namespace
}  // namespace BriskoServer
