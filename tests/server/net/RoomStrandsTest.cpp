// Queue and mode rooms on room strands of their own: the order of a connection's frames, of a room's
// events, a player going from a match back to the queue, a room playing as it would in the lobby, a
// dropped player coming back into a match on a strand, and the recording of such a match.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "recording/MatchRecording.h"
#include "server/core/ClientBoard.h"
#include "support/server/HttpExchange.h"
#include "support/server/ServerHarness.h"
#include "support/server/WireValue.h"

namespace BriskoServer::Testing {
namespace {

using namespace std::chrono_literals;

ServerOptions WithRoomStrands(int32_t strands, int32_t queueRoomSize = 2) {
  ServerOptions options;
  options.seed = 11;
  options.roomStrands = strands;
  options.ioThreads = 4;
  options.game.queueRoomSize = queueRoomSize;
  options.game.botWaitMs = 1'000'000;  // rooms of humans only
  options.game.roomNumbering = RoomNumbering::kFromSeed;
  options.game.rateBurst = 1000;  // the tests send in bursts
  return options;
}

// Puts the players in the queue together, waits until each has the start of the room they form, and
// lets the start's countdown run out.
bool QueueIntoOneRoom(ServerHarness& harness, const std::vector<TestPlayer*>& players) {
  for (TestPlayer* p : players) p->Send(quarn::PBAddQueueREQ());
  for (TestPlayer* p : players) {
    auto ack = p->Client().Wait<quarn::PBAddQueueACK>();
    if (!ack || ack->ret() != Wire(ResultCode::kOk)) return false;
  }
  for (TestPlayer* p : players) {
    for (int i = 0; i < 50 && !p->Started(); ++i) p->PumpAll();
    if (!p->Started()) return false;
  }
  harness.Advance(5000, 1000);
  for (TestPlayer* p : players) p->PumpAll();
  return true;
}

// Every envelope up to (not with) the next answer to the friend list, which the player asks for now.
// It comes after everything the server sent this player before it answered.
std::vector<Envelope> UpToMarker(ProtocolClient& client) {
  client.Send(quarn::PBGetFriendInfoREQ(), 1);
  std::vector<Envelope> got;
  while (auto e = client.Next(20s)) {
    if (e->proto == "PBGetFriendInfoACK") return got;
    got.push_back(*e);
  }
  ADD_FAILURE() << "no answer to the friend list";
  return got;
}

// A request the lobby answers (the friend list) and one the room's strand answers (a pick, here of
// no card, refused) take turns; the answers come in the order of the requests. The lobby's answers to
// a player whose room runs elsewhere go through that room's strand: sent straight from the lobby,
// they would overtake picks still being worked on there.
TEST(RoomStrands, AnswersComeInTheOrderOfTheRequestsWhicheverStrandAnswers) {
  ServerHarness harness(WithRoomStrands(3));
  TestPlayer a(harness, "alternating"), b(harness, "partner");
  ASSERT_TRUE(QueueIntoOneRoom(harness, {&a, &b}));
  a.Client().Clear();
  std::vector<std::string> asked;
  for (int i = 0; i < 60; ++i) {
    if (i % 2 == 0) {
      quarn::PBPickCardREQ nothing;
      nothing.set_x(-50);
      nothing.set_y(-50);
      nothing.set_index(100'000 + i);
      a.Send(nothing);
      asked.push_back("PBPickCardACK");
    } else {
      a.Send(quarn::PBGetFriendInfoREQ());
      asked.push_back("PBGetFriendInfoACK");
    }
  }
  a.Send(quarn::PBGetFriendInfoREQ());
  asked.push_back("PBGetFriendInfoACK");  // the marker's
  std::vector<std::string> answered;
  while (answered.size() < asked.size()) {
    auto e = a.Client().Next(20s);
    ASSERT_TRUE(e);
    if (e->proto == "PBPickCardACK" || e->proto == "PBGetFriendInfoACK") answered.push_back(e->proto);
  }
  EXPECT_EQ(answered, asked);
}

// Three players pick as fast as they can, without waiting for answers: whichever strand runs their
// room, each of them sees the same board updates in the same order, and his own pick's answer after
// the update it caused.
TEST(RoomStrands, EveryPlayerOfARoomSeesItsUpdatesInOneOrder) {
  ServerHarness harness(WithRoomStrands(2, 3));
  TestPlayer a(harness, "first"), b(harness, "second"), c(harness, "third");
  std::vector<TestPlayer*> players{&a, &b, &c};
  ASSERT_TRUE(QueueIntoOneRoom(harness, players));
  // Picks of every free card by all three at once: many are refused (taken by another), which is
  // what makes the order matter.
  std::vector<FreeCard> free = a.Board().FreeCards();
  ASSERT_GE(free.size(), 6u);
  for (const FreeCard& card : free) {
    for (TestPlayer* p : players) {
      quarn::PBPickCardREQ pick;
      pick.set_x(card.x);
      pick.set_y(card.y);
      pick.set_index(card.index);
      p->Send(pick);
    }
  }
  // Each player's first marker follows his own picks; the second ones follow everybody's.
  std::vector<std::vector<Envelope>> got(players.size());
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < players.size(); ++i) {
      for (Envelope& e : UpToMarker(players[i]->Client())) got[i].push_back(std::move(e));
    }
  }
  std::vector<std::vector<std::string>> updates(players.size());
  for (size_t i = 0; i < players.size(); ++i) {
    size_t acks = 0;
    size_t updatesAtLastAck = 0;
    for (const Envelope& e : got[i]) {
      if (e.proto == "PBRoomCardUpdateNotify") updates[i].push_back(e.payload);
      if (e.proto == "PBPickCardACK") {
        ++acks;
        quarn::PBPickCardACK ack;
        ASSERT_TRUE(ack.ParseFromString(e.payload));
        // An accepted pick's update is in before its answer.
        if (ack.ret() == Wire(ResultCode::kOk)) {
          EXPECT_GT(updates[i].size(), updatesAtLastAck);
        }
        updatesAtLastAck = updates[i].size();
      }
    }
    EXPECT_EQ(acks, free.size()) << i;
  }
  ASSERT_FALSE(updates[0].empty());
  EXPECT_EQ(updates[1], updates[0]);
  EXPECT_EQ(updates[2], updates[0]);
}

// Out of a match on a room strand, straight back into the queue in the lobby, and into the next room:
// the lobby knows at once that the player is in no room, the record follows (vigor spent for both
// matches), and the room left behind ends without him and is booked and dissolved.
TEST(RoomStrands, APlayerGoesFromAMatchBackToTheQueueAndIntoTheNextRoom) {
  ServerHarness harness(WithRoomStrands(2));
  TestPlayer mover(harness, "mover"), stayer(harness, "stayer"), next(harness, "next");
  ASSERT_TRUE(QueueIntoOneRoom(harness, {&mover, &stayer}));
  uint32_t firstRoom = mover.RoomId();
  ASSERT_TRUE(mover.PickOne());
  quarn::PBLeaveRoomREQ leave;
  leave.set_room_id(firstRoom);
  mover.Send(leave);
  mover.Send(quarn::PBAddQueueREQ());
  auto left = mover.Client().Wait<quarn::PBLeaveRoomACK>();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->ret(), Wire(ResultCode::kOk));
  auto queued = mover.Client().Wait<quarn::PBAddQueueACK>();
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->ret(), Wire(ResultCode::kOk));
  next.Send(quarn::PBAddQueueREQ());
  auto state = mover.Client().Wait<quarn::PBRoomStateNotify>();
  ASSERT_TRUE(state);
  EXPECT_NE(state->room_id(), firstRoom);
  ASSERT_TRUE(mover.Client().WaitFor("PBRoomStartNotify", 5s));
  // The stayer was told, and won as the last one standing; the lobby booked it and dissolved the room.
  auto gone = stayer.Client().Wait<quarn::PBLeaveRoomNotify>();
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->uid(), mover.Uid());
  auto end = stayer.Client().Wait<quarn::PBRoomEndNotify>();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->room_id(), firstRoom);
  GameStats stats = harness.GetServer().Stats();
  EXPECT_EQ(stats.rooms, 1u);
  EXPECT_EQ(stats.runningMatches, 1u);
  EXPECT_EQ(stats.queued, 0u);
  // Everything before the second room's start is in; what comes now is the record as it is.
  mover.Client().Clear();
  mover.Send(quarn::PBGetUserInfoREQ());
  auto profile = mover.Client().Wait<quarn::PBSyncUserInfoNotify>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->info().now_vigor(), 3);  // five a day, one per match
}

// The same seed, the same clock and the same picks give the same frames, whether the room runs in the
// lobby or on one of several room strands.
TEST(RoomStrands, ARoomPlaysAlikeInTheLobbyAndOnAnyStrand) {
  std::vector<std::vector<std::string>> runs;
  for (int32_t strands : {-1, 1, 3}) {
    ServerHarness harness(WithRoomStrands(strands));
    TestPlayer p(harness, "solo");
    p.Send(quarn::PBSoloRoomREQ());
    ClientBoard board;
    std::vector<std::string> frames;
    bool ended = false;
    for (int round = 0; round < 400 && !ended; ++round) {
      // Every frame up to the answer to this request, in order.
      p.Send(quarn::PBGetFriendInfoREQ());
      ASSERT_TRUE(p.Client().WaitFor("PBGetFriendInfoACK", 20s)) << strands;
      while (auto e = p.Client().Next(0ms)) {
        frames.push_back(e->proto + ":" + e->payload);
        if (e->proto == "PBRoomStartNotify") {
          quarn::PBRoomStartNotify m;
          ASSERT_TRUE(m.ParseFromString(e->payload));
          board.Apply(m);
        } else if (e->proto == "PBRoomCardUpdateNotify") {
          quarn::PBRoomCardUpdateNotify m;
          ASSERT_TRUE(m.ParseFromString(e->payload));
          board.Apply(m);
        }
        ended = ended || e->proto == "PBRoomEndNotify";
      }
      // The lowest free card, whatever it does to the hand; the countdown when there is none.
      std::vector<FreeCard> free = board.FreeCards();
      if (free.empty() || round % 7 == 6) {
        harness.Advance(1000, 1000);
        continue;
      }
      quarn::PBPickCardREQ pick;
      pick.set_x(free.front().x);
      pick.set_y(free.front().y);
      pick.set_index(free.front().index);
      p.Send(pick);
    }
    EXPECT_TRUE(ended) << strands;
    runs.push_back(frames);
  }
  ASSERT_GT(runs[0].size(), 20u);
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[2], runs[0]);
}

// A player dropped from a queue match on a room strand logs in again within the grace: the strand
// writes to the new connection from the room's picture on, takes the player's picks, and plays the
// match to its end with the player in it.
TEST(RoomStrands, APlayerDroppedFromAMatchOnAStrandComesBackIntoItAndPlaysOn) {
  ServerOptions options = WithRoomStrands(2);
  options.game.rejoinGraceSec = 30;
  ServerHarness harness(options);
  TestPlayer stays(harness, "stays"), drops(harness, "drops");
  ASSERT_TRUE(QueueIntoOneRoom(harness, {&stays, &drops}));
  ASSERT_TRUE(stays.PickOne());
  drops.Client().Close();
  for (int i = 0; i < 400 && harness.GetServer().Stats().players != 1; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(harness.GetServer().Stats().players, 1u);
  stays.PumpAll();
  ASSERT_TRUE(stays.PickOne()) << "the match goes on while the seat waits";

  TestPlayer back(harness, "drops");
  ASSERT_EQ(back.Uid(), drops.Uid());
  auto state = back.Client().Wait<quarn::PBRoomStateNotify>();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->room_id(), stays.RoomId());
  back.SetRoomId(state->room_id());
  back.PumpAll();
  ASSERT_TRUE(back.Started()) << "the pile as it lies follows the room";
  // Accepted only for a card the server has free now: the picture is the strand's, not an old one.
  EXPECT_TRUE(back.PickOne());
  ASSERT_TRUE(PlayToEnd(harness, {&stays, &back}));
  EXPECT_EQ(back.EndNotice().info_size(), 2);
  EXPECT_EQ(stays.EndNotice().SerializeAsString(), back.EndNotice().SerializeAsString());
}

// The recording of a queue match played on a room strand holds, for each seat, exactly the frames
// that player received while it ran, in order: those of the strand and those the lobby sent meanwhile.
TEST(RoomStrands, TheRecordingOfAMatchOnAStrandIsWhatEachPlayerReceived) {
  ServerHarness harness(WithRoomStrands(2));
  TestPlayer first(harness, "first"), second(harness, "second");
  for (TestPlayer* p : {&first, &second}) p->Client().KeepReceived();
  ASSERT_TRUE(QueueIntoOneRoom(harness, {&first, &second}));
  ASSERT_TRUE(PlayToEnd(harness, {&first, &second}));

  for (TestPlayer* p : {&first, &second}) {
    // The lobby keeps the recording once the strand has handed the room back.
    std::optional<quarn::PBReplayInfo> entry;
    for (int i = 0; i < 200 && !entry; ++i) {
      p->Send(quarn::PBReplayListREQ());
      auto list = p->Client().Wait<quarn::PBReplayListACK>();
      ASSERT_TRUE(list);
      if (list->replays_size() > 0) entry = list->replays(0);
    }
    ASSERT_TRUE(entry);
    std::string answer = BriskoTestSupport::HttpGet(harness.Port(), "/replay/" + entry->token());
    size_t bodyAt = answer.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    std::string error;
    std::optional<MatchRecording> r = DecodeRecording(std::string_view(answer).substr(bodyAt + 4), error);
    ASSERT_TRUE(r) << error;
    const RecordedSeat* seat = nullptr;
    for (const RecordedSeat& one : r->seats) {
      if (one.uid == p->Uid()) seat = &one;
    }
    ASSERT_NE(seat, nullptr);
    ASSERT_GT(seat->frames.size(), 50u);

    std::vector<std::string> recorded;
    for (const RecordedFrame& f : seat->frames) {
      std::optional<Envelope> e = DecodeServerFrame(f.envelope);
      ASSERT_TRUE(e);
      recorded.push_back(e->proto + "/" + std::to_string(e->serverId) + ":" + e->payload);
    }
    std::vector<std::string> received;
    for (const Envelope& e : p->Client().Received()) {
      received.push_back(e.proto + "/" + std::to_string(e.serverId) + ":" + e.payload);
    }
    auto from = std::find(received.begin(), received.end(), recorded.front());
    ASSERT_NE(from, received.end()) << "the first recorded frame was received";
    ASSERT_GE(static_cast<size_t>(received.end() - from), recorded.size());
    std::vector<std::string> window(from, from + static_cast<std::ptrdiff_t>(recorded.size()));
    EXPECT_EQ(window, recorded) << "uid " << p->Uid();
  }
}

}  // namespace
}  // namespace BriskoServer::Testing
