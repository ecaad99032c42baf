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

// One game on a manual clock with an in-memory store, and its connections' last profile.
constexpr int64_t kMinuteBeforeMidnight = 1'798'041'599 - 60;  // China Standard Time

struct DayGame {
  explicit DayGame(int64_t unixSeconds, GameOptions options = {}) : clock(unixSeconds) {
    SetLogLevel(LogLevel::kSilent);
    std::string error;
    store = Store::Open(":memory:", error);
    options.idleTimeoutSec = 0;
    game = std::make_unique<Game>(options, clock, *store, t);
  }
  void Send(SessionId session, const google::protobuf::Message& m) {
    game->OnFrame(session, EncodeClientFrame(m, 1));
  }
  void Login(SessionId session, const std::string& name) {
    game->OnOpen(session);
    quarn::PBLoginREQ login;
    login.set_user_name(name);
    Send(session, login);
  }

  ManualClock clock;
  std::unique_ptr<Store> store;
  LastProfile t;
  std::unique_ptr<Game> game;
};

TEST(GameDay, VigorIsSpentByTheSoloChallengeAndComesBackAtMidnight) {
  DayGame day(kMinuteBeforeMidnight);
  ASSERT_TRUE(day.store);
  LastProfile& t = day.t;
  ManualClock& clock = day.clock;
  auto send = [&](const google::protobuf::Message& m) { day.Send(1, m); };
  day.Login(1, "night owl");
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
    GameOptions options;
    options.queueRoomSize = 1;  // the queue seats a lone player at once
    DayGame day(1'798'000'000, options);
    ASSERT_TRUE(day.store);
    LastProfile& t = day.t;
    auto send = [&](const google::protobuf::Message& m) { day.Send(1, m); };
    day.Login(1, "eager");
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
  DayGame day(kMinuteBeforeMidnight);
  ASSERT_TRUE(day.store);
  day.Login(1, "restarts");
  day.Send(1, quarn::PBSoloRoomREQ());
  day.Send(1, quarn::PBLeaveRoomREQ());
  ASSERT_EQ(day.t.profile.now_vigor(), 4);
  day.clock.Advance(61'000);
  day.Login(2, "restarts");
  EXPECT_EQ(day.t.profile.now_vigor(), 5);
}

}  // namespace
}  // namespace BriskoServer
