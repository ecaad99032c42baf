// A replayed frame's end times are moved to the present: what was left when it was recorded is left
// now (divided by the speed), so countdowns and timed effects run in the replay as they ran live.

#include <gtest/gtest.h>

#include "client/replay/ReplayTimes.h"
#include "protocol.pb.h"
#include "server/core/Wire.h"

namespace Brisko {
namespace {

constexpr int64_t kThen = 1'800'000'000;  // when the frame was recorded
constexpr int64_t kNow = 1'900'000'000;   // when it is replayed

quarn::PBPlayerInfo Player() {
  quarn::PBPlayerInfo p;
  p.set_uid(7);
  p.set_nextpicktime(static_cast<int32_t>(kThen + 12));
  for (auto [id, value] : {std::pair{1, 3},
                           {4, static_cast<int>(kThen + 10)},
                           {5, static_cast<int>(kThen + 4)},
                           {6, static_cast<int>(kThen + 8)},
                           {7, static_cast<int>(kThen + 2)}}) {
    quarn::PBBuffInfo* b = p.add_buffs();
    b->set_id(id);
    b->set_value(value);
  }
  return p;
}

TEST(ReplayTimes, EndTimesMoveToThePresentAndNothingElseChanges) {
  for (int speed : {1, 2, 4}) {
    quarn::PBUserStateNotify own;
    own.set_room_id(9);
    *own.mutable_info() = Player();
    const std::string moved =
        ReplayTimes::Rebase(BriskoServer::EncodeServerFrame(own, 9), kThen, kNow, speed);
    auto e = BriskoServer::DecodeServerFrame(moved);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->serverId, 9u);
    quarn::PBUserStateNotify read;
    ASSERT_TRUE(read.ParseFromString(e->payload));
    const quarn::PBPlayerInfo& p = read.info();
    EXPECT_EQ(p.nextpicktime(), kNow + 12 / speed) << speed << "x";
    EXPECT_EQ(p.buffs(0).value(), 3) << "fog counts cards, not seconds";
    EXPECT_EQ(p.buffs(1).value(), kNow + 10 / speed);
    EXPECT_EQ(p.buffs(2).value(), kNow + 4 / speed);
    EXPECT_EQ(p.buffs(3).value(), kNow + 8 / speed);
    EXPECT_EQ(p.buffs(4).value(), kNow + 2 / speed);
    EXPECT_EQ(p.uid(), 7u);
  }
  // The seats of a room notice are moved too; a record without times and other messages stay as they are.
  quarn::PBRoomStateNotify room;
  *room.add_players() = Player();
  room.add_players()->set_uid(8);
  auto e = BriskoServer::DecodeServerFrame(
      ReplayTimes::Rebase(BriskoServer::EncodeServerFrame(room, 9), kThen, kNow, 1));
  quarn::PBRoomStateNotify readRoom;
  ASSERT_TRUE(e && readRoom.ParseFromString(e->payload));
  EXPECT_EQ(readRoom.players(0).nextpicktime(), kNow + 12);
  EXPECT_FALSE(readRoom.players(1).has_nextpicktime());
  quarn::PBRoomCardUpdateNotify update;
  update.set_remove_index(5);
  const std::string other = BriskoServer::EncodeServerFrame(update, 9);
  EXPECT_EQ(ReplayTimes::Rebase(other, kThen, kNow, 1), other);
  EXPECT_EQ(ReplayTimes::Rebase("not an envelope", kThen, kNow, 1), "not an envelope");
}

}  // namespace
}  // namespace Brisko
