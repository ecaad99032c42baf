// The replay's screens as a player uses them: the profile asks for the list only when its button is
// tapped, the list shows each match and plays the chosen one, a recording that cannot be had or read
// is told and nothing starts, and the bar pauses, changes speed and leaves.

#include <gtest/gtest.h>

#include "client/replay/ReplaySystem.h"
#include "client/replay/UIReplayListModel.h"
#include "client/replay/UIReplayModel.h"
#include "client/ui/screens/userinfo/UIUserInfoModel.h"
#include "engine/ui/Text.h"
#include "recording/MatchRecording.h"
#include "server/core/Wire.h"
#include "support/client/ClientWorld.h"

namespace {

using namespace BriskoTestSupport;

constexpr const char* kFailed = "回放加载失败，请稍后再试";

ClientWorld::Options WithReplays() {
  ClientWorld::Options options;
  options.replays = true;
  return options;
}

quarn::PBReplayInfo Entry(const std::string& token, int32_t rank, int32_t type, int32_t players,
                          int32_t score) {
  quarn::PBReplayInfo info;
  info.set_token(token);
  info.set_rank(rank);
  info.set_room_type(type);
  info.set_players(players);
  info.set_score(score);
  info.set_start_time(1'800'000'000);  // 2027-01-15 08:00 UTC, 16:00 in China
  return info;
}

std::string TextAt(ClientWorld& world, const std::string& path) {
  Engine::Widget* w = world.Find(path);
  auto* text = w ? w->GetComponent<Engine::UI::Text>() : nullptr;
  return text ? text->Value : "(none)";
}

// A recording of one seat: the room notice and a heartbeat's answer 30 s later.
std::string SmallRecording(uint32_t uid) {
  quarn::PBRoomStateNotify room;
  room.set_room_id(77);
  room.set_room_type(1);
  room.add_players()->set_uid(uid);
  BriskoServer::MatchRecording r;
  r.roomId = 77;
  r.roomType = 1;
  r.durationMs = 30'000;
  r.seats.push_back({uid,
                     "测试玩家",
                     0,
                     1,
                     {{0, BriskoServer::EncodeServerFrame(room, 77)},
                      {30'000, BriskoServer::EncodeServerFrame(quarn::PBHeartbeatACK(), 1)}}});
  return BriskoServer::EncodeRecording(r);
}

TEST(ReplayScreensTest, TheProfileAsksForTheListOnlyWhenTappedAndTheListPlaysTheChosenMatch) {
  ClientWorld world(WithReplays());
  ASSERT_TRUE(world.WaitForView(world.ui->Show<Brisko::UIUserInfoModel>()));
  EXPECT_TRUE(world.SentSoFar("PBReplayListREQ").empty()) << "opening the profile asks nothing";
  ASSERT_TRUE(world.Tap("CommonLayer/UserInfo/BtnReplays"));
  const std::vector<SentRequest> asked = world.WaitForSent("PBReplayListREQ");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].As<quarn::PBReplayListREQ>().limit(), 10) << "no more than the list's area holds";

  quarn::PBReplayListACK list;
  *list.add_replays() = Entry(std::string(32, 'a'), 1, 1, 10, 130);
  *list.add_replays() = Entry(std::string(32, 'b'), 2, 1, 1, 45);
  world.Receive(list);
  auto* screen = world.ui->GetTop<Brisko::UIReplayListModel>();
  ASSERT_TRUE(screen && world.WaitForView(screen));
  EXPECT_EQ(TextAt(world, "CommonLayer/ReplayList/Layout/Row/Rank"), "第1名");
  EXPECT_EQ(TextAt(world, "CommonLayer/ReplayList/Layout/Row/Mode"), "排队赛");
  EXPECT_EQ(TextAt(world, "CommonLayer/ReplayList/Layout/Row/Score"), "130分");
  EXPECT_EQ(TextAt(world, "CommonLayer/ReplayList/Layout/Row/When"), "01-15 16:00");
  Engine::Widget* layout = world.Find("CommonLayer/ReplayList/Layout");
  ASSERT_EQ(layout->Children().size(), 2u);
  const Engine::Widget* second = layout->Children()[1].get();
  EXPECT_EQ(second->Find("Mode")->GetComponent<Engine::UI::Text>()->Value, "单人挑战");

  // The scripted peer is no HTTP server: the fetch fails, the player is told, nothing plays.
  ASSERT_TRUE(world.Tap(second->Find("BtnPlay")));
  ASSERT_TRUE(world.Pump([&] { return world.ConfirmText() == kFailed; }));
  EXPECT_FALSE(Brisko::ReplaySystem::Instance()->Playing());
  EXPECT_FALSE(world.socket->Replaying());
}

TEST(ReplayScreensTest, AnUnreadableRecordingIsToldAndTheBarPausesSpeedsUpAndLeaves) {
  ClientWorld world(WithReplays());
  Brisko::ReplaySystem* replay = Brisko::ReplaySystem::Instance();
  EXPECT_FALSE(replay->Play("BRPL\x01 cut short"));
  EXPECT_EQ(world.ConfirmText(), kFailed);
  EXPECT_TRUE(world.socket->IsConnected()) << "a refused recording leaves the connection alone";
  world.WaitForConfirmBox()->Close();
  world.Frames(1);

  const size_t sent = world.Sent().size();
  ASSERT_TRUE(replay->Play(SmallRecording(world.account->User.Uid)));
  auto* bar = world.ui->GetTop<Brisko::UIReplayModel>();
  ASSERT_TRUE(bar && world.WaitForView(bar));
  EXPECT_EQ(world.account->User.RoomId, 77u) << "the recorded room notice went through the dispatch";
  ASSERT_TRUE(world.Tap("TopLayer/Replay/Bar/BtnSpeed4"));
  world.Advance(2.1);
  EXPECT_NEAR(replay->Player()->PositionMs(), 8400, 5);
  ASSERT_TRUE(world.Tap("TopLayer/Replay/Bar/BtnPause"));
  const uint32_t paused = replay->Player()->PositionMs();
  world.Advance(10);
  EXPECT_EQ(replay->Player()->PositionMs(), paused);
  EXPECT_EQ(TextAt(world, "TopLayer/Replay/Bar/TimeText"), "0:08 / 0:30");
  EXPECT_EQ(TextAt(world, "TopLayer/Replay/Bar/BtnPause/Text"), "播放");
  EXPECT_EQ(world.Sent().size(), sent) << "nothing went to the server, the heartbeats of 12 s included";

  ASSERT_TRUE(world.Tap("TopLayer/Replay/Bar/BtnExit"));
  EXPECT_FALSE(replay->Playing());
  EXPECT_EQ(world.account->User.RoomId, 1u) << "the replayed room is forgotten";
  // (The logging in again that follows is shown with the real account system in ReplayMatchesLiveTest.)
  EXPECT_FALSE(world.socket->Replaying()) << "requests go out again";
}

}  // namespace
