// Real server, real sockets: private rooms, a full match, a client sending garbage, the queue with bots.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/server/ServerHarness.h"
#include "support/server/WireValue.h"

namespace BriskoServer::Testing {
namespace {

using namespace std::chrono_literals;

// Creates a private room with the first player and joins the others into it.
uint32_t SeatInPrivateRoom(const std::vector<TestPlayer*>& players, const std::string& password) {
  quarn::PBCreateRoomREQ create;
  // An empty password is left unset, so the room is made without one.
  if (!password.empty()) create.set_password(password);
  players[0]->Send(create);
  auto created = players[0]->Client().Wait<quarn::PBCreateRoomACK>();
  // 0 stands for failure, here and at each later step, and the callers assert that the result is
  // not 0.
  if (!created || created->ret() != Wire(ResultCode::kOk)) return 0;
  players[0]->SetRoomId(created->room_id());
  for (size_t i = 1; i < players.size(); ++i) {
    quarn::PBJoinRoomREQ join;
    join.set_room_id(created->room_id());
    join.set_password(password);
    players[i]->Send(join);
    auto joined = players[i]->Client().Wait<quarn::PBJoinRoomACK>();
    if (!joined || joined->ret() != Wire(ResultCode::kOk)) return 0;
    players[i]->SetRoomId(joined->room_id());
  }
  // Nobody gets ready until everyone has joined, because a round starts as soon as all in the room
  // are ready: done inside the loop above, the first two could start without the third. So when
  // this function returns a room id, the round has been set off.
  for (TestPlayer* p : players) {
    quarn::PBPlayerStateREQ ready;
    ready.set_room_id(p->RoomId());
    ready.set_state(2);
    p->Send(ready);
    auto ack = p->Client().Wait<quarn::PBPlayerStateACK>();
    if (!ack || ack->ret() != Wire(ResultCode::kOk)) return 0;
  }
  return created->room_id();
}

TEST(ServerIntegration, ThreeClientsPlayAPrivateMatchToItsEnd) {
  ServerHarness harness;
  ASSERT_NE(harness.Port(), 0);
  TestPlayer a(harness, "alice"), b(harness, "bob"), c(harness, "carol");
  ASSERT_NE(a.Uid(), 0u);
  ASSERT_NE(b.Uid(), a.Uid());
  uint32_t room = SeatInPrivateRoom({&a, &b, &c}, "s3cret");
  ASSERT_NE(room, 0u);
  ASSERT_TRUE(PlayToEnd(harness, {&a, &b, &c}));
  const auto& end = a.EndNotice();
  EXPECT_EQ(end.room_id(), room);
  EXPECT_EQ(end.room_type(), Wire(RoomType::kCustom));
  ASSERT_EQ(end.info_size(), 3);
  for (int i = 1; i < end.info_size(); ++i) EXPECT_GE(end.info(i - 1).score(), end.info(i).score());
  int totalScore = 0;
  for (const auto& line : end.info()) totalScore += line.score();
  EXPECT_EQ(totalScore, 10 * (a.Clears() + b.Clears() + c.Clears()));
  // The room stays for another round, everyone back to "not ready".
  harness.Advance(100, 100);
  a.PumpAll();
  ASSERT_EQ(a.LastRoomState().players_size(), 3);
  for (const auto& p : a.LastRoomState().players()) EXPECT_EQ(p.state(), Wire(PlayerState::kNotReady));
  EXPECT_EQ(a.LastProfile().uid(), a.Uid());
  // Between rounds the seats keep the points of the round just played, under the end banner.
  ASSERT_GT(totalScore, 0);
  for (const auto& p : a.LastRoomState().players()) {
    auto line = std::find_if(end.info().begin(), end.info().end(),
                             [&](const quarn::PBEndInfo& e) { return e.uid() == p.uid(); });
    ASSERT_NE(line, end.info().end()) << p.uid();
    EXPECT_EQ(p.score(), line->score()) << p.name();
  }
}

// A room notice carries each player's name, score and state only. When one leaves mid-match, every
// human still in the room gets his own full record after the new notice, so his hand, items and
// countdown are told again rather than left to the thin record.
TEST(ServerIntegration, APlayerLeavingMidMatchIsFollowedByEachRemainingPlayersOwnRecord) {
  ServerHarness harness;
  TestPlayer a(harness, "stays1"), b(harness, "stays2"), gone(harness, "leaves");
  ASSERT_NE(SeatInPrivateRoom({&a, &b, &gone}, ""), 0u);
  for (TestPlayer* p : {&a, &b}) ASSERT_TRUE(p->Client().Wait<quarn::PBRoomStartNotify>());
  harness.Advance(100, 100);
  for (TestPlayer* p : {&a, &b}) {
    p->PumpAll();
    p->Client().Clear();
  }
  gone.Send(quarn::PBLeaveRoomREQ());
  ASSERT_EQ(gone.Client().Wait<quarn::PBLeaveRoomACK>()->ret(), Wire(ResultCode::kOk));
  for (TestPlayer* p : {&a, &b}) {
    bool sawRoom = false;
    std::optional<quarn::PBPlayerInfo> ownAfter;
    while (auto e = p->Client().Next(3000ms)) {
      if (e->proto == "PBRoomStateNotify") {
        quarn::PBRoomStateNotify room;
        room.ParsePartialFromString(e->payload);
        EXPECT_EQ(room.players_size(), 2);
        sawRoom = true;
      } else if (e->proto == "PBUserStateNotify" && sawRoom) {
        quarn::PBUserStateNotify state;
        state.ParsePartialFromString(e->payload);
        if (state.info().uid() != p->Uid()) continue;
        ownAfter = state.info();
        break;
      }
    }
    ASSERT_TRUE(sawRoom) << p->Uid();
    ASSERT_TRUE(ownAfter) << "no own record after the room notice for " << p->Uid();
    EXPECT_TRUE(ownAfter->has_nextpicktime());
    EXPECT_GT(ownAfter->nextpicktime(), 0);
    EXPECT_EQ(ownAfter->state(), Wire(PlayerState::kPlaying));
  }
}

// The points of a player who left are booked when the match ends; the menu must learn them then.
TEST(ServerIntegration, APlayerWhoLeftWithPointsGetsThemInAProfileAtTheEnd) {
  ServerHarness harness;
  TestPlayer a(harness, "stays1"), b(harness, "stays2"), c(harness, "scores and goes");
  ASSERT_NE(SeatInPrivateRoom({&a, &b, &c}, ""), 0u);
  // Just this player picks, until its first clear. When it has nothing to pick the clock moves on
  // instead, and the bound of 400 turns keeps a stuck match from hanging the test.
  for (int i = 0; i < 400 && c.Clears() == 0 && !c.Ended(); ++i) {
    c.Pump();
    if (!c.PickOne()) harness.Advance(1000, 1000);
  }
  ASSERT_GT(c.Clears(), 0);
  c.Send(quarn::PBLeaveRoomREQ());
  ASSERT_EQ(c.Client().Wait<quarn::PBLeaveRoomACK>()->ret(), Wire(ResultCode::kOk));
  // Profiles received so far are thrown away, so the one waited for below must have been sent
  // after the player left.
  c.Client().Clear();
  ASSERT_TRUE(PlayToEnd(harness, {&a, &b}));
  auto sync = c.Client().Wait<quarn::PBSyncUserInfoNotify>();
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->info().all_score(), 10 * c.Clears());
}

// A wrong password and a number that is no room get the same answer: the answers tell a guesser
// nothing about which numbers are open rooms.
TEST(ServerIntegration, AWrongPasswordAndAWrongRoomNumberGetOneAnswer) {
  ServerHarness harness;
  TestPlayer owner(harness, "owner"), guest(harness, "guest");
  quarn::PBCreateRoomREQ create;
  create.set_password("right");
  owner.Send(create);
  auto created = owner.Client().Wait<quarn::PBCreateRoomACK>();
  ASSERT_TRUE(created);
  ASSERT_EQ(created->ret(), Wire(ResultCode::kOk));

  struct Case {
    uint32_t room;
    const char* password;
    int32_t ret;
  };
  for (const Case& c : {Case{created->room_id(), "wrong", 1002}, Case{created->room_id(), "", 1002},
                        Case{created->room_id() + 1, "right", 1002}, Case{created->room_id(), "right", 0}}) {
    quarn::PBJoinRoomREQ join;
    join.set_room_id(c.room);
    join.set_password(c.password);
    guest.Send(join);
    auto ack = guest.Client().Wait<quarn::PBJoinRoomACK>();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->ret(), c.ret) << c.password;
  }
}

TEST(ServerIntegration, AClientSendingGarbageIsDroppedAndTheRoomGoesOn) {
  ServerHarness harness;
  TestPlayer a(harness, "steady1"), b(harness, "steady2"), rogue(harness, "rogue");
  ASSERT_NE(SeatInPrivateRoom({&a, &b, &rogue}, ""), 0u);
  a.Pump();
  // One bad frame is only dropped: the connection stays and still answers.
  rogue.Client().SendRaw(std::string("\x00\x05garbage", 9));
  rogue.Send(quarn::PBHeartbeatREQ());
  EXPECT_TRUE(rogue.Client().Wait<quarn::PBHeartbeatACK>());
  // A stream of them gets the connection closed.
  for (int i = 0; i < 10; ++i) rogue.Client().SendRaw(std::string(i + 1, '\xff'));
  EXPECT_TRUE(rogue.Client().WaitClosed(3000ms));
  auto left = a.Client().Wait<quarn::PBLeaveRoomNotify>();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->uid(), rogue.Uid());
  ASSERT_TRUE(PlayToEnd(harness, {&a, &b}));
  // The dropped player keeps its line in the result, though two were left to finish the match.
  EXPECT_EQ(a.EndNotice().info_size(), 3);
}

TEST(ServerIntegration, ALonePlayerInTheQueueGetsAFullRoomOfBots) {
  ServerHarness harness;
  TestPlayer solo(harness, "lonely");
  solo.Send(quarn::PBAddQueueREQ());
  auto ack = solo.Client().Wait<quarn::PBAddQueueACK>();
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->ret(), Wire(ResultCode::kOk));
  auto first = solo.Client().Wait<quarn::PBQueueStateNotify>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->maxcount(), 10);
  EXPECT_EQ(first->nowcount(), 1);
  // That is 3000 + 10800 = 13800 ms: a first wait and then 1200 ms for each of the nine seats that
  // bots must fill to bring the count from 1 to 10.
  harness.Advance(3000 + 9 * 1200);
  auto state = solo.Client().Wait<quarn::PBRoomStateNotify>();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->players_size(), 10);
  EXPECT_EQ(state->room_type(), Wire(RoomType::kMatch));
  // Bots need time to play, so the clock moves whenever the player has no pick to make; the bound
  // ends the loop if the match never does.
  for (int i = 0; i < 4000 && !solo.Ended(); ++i) {
    solo.Pump();
    if (!solo.PickOne()) harness.Advance(500);
  }
  EXPECT_TRUE(solo.Ended());
  EXPECT_EQ(solo.EndNotice().info_size(), 10);
  // The queue spent one vigor.
  harness.Advance(100, 100);
  solo.PumpAll();
  EXPECT_EQ(solo.LastProfile().uid(), solo.Uid());
  EXPECT_EQ(solo.LastProfile().now_vigor(), 4);
}

}  // namespace
}  // namespace BriskoServer::Testing
