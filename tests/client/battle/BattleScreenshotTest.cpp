/*
 * Drives the headless battle client through whole scenes and saves a picture at each stage. A pile
 * is dealt with the server's own board code, turned into the messages a client would get, and fed
 * to a test world: enter the room, start the match, then apply the updates. Later stages build on
 * earlier ones within a test, so the in-progress, out and result pictures come from one continuous
 * match.
 */
#include <gtest/gtest.h>

#include "client/battle/BattleTestWorld.h"
#include "client/battle/UIBattleResultModel.h"
#include "server/core/Board.h"
#include "server/core/Deal.h"

namespace {

using namespace BattleTest;

// A pile as the server deals it, with a few cards already taken: the start's quarters and every
// update's, in order, as the client would have received them.
struct DealtPile {
  std::vector<quarn::PBPosInfo> start;
  std::vector<quarn::PBRoomCardUpdateNotify> updates;
  uint32_t top = 0;
};
// The fixed seed makes each run deal the same pile, so the pictures stay comparable. The height is
// read before any quarters are taken out of the pile.
DealtPile Deal(int picks) {
  BriskoServer::Rng rng(11);
  BriskoServer::Board pile(BriskoServer::DealPile({}, rng).cards);
  DealtPile out;
  out.top = static_cast<uint32_t>(pile.AllHeight());
  for (const auto& q : pile.TakeInitialQuarters())
    out.start.push_back(Pos(q.x, q.y, q.kind, q.angle, q.index, q.height));
  // Stops early once no card is free, so fewer than the requested updates may come back.
  for (int i = 0; i < picks && !pile.FreeCards().empty(); ++i) {
    // Stepping by seven spreads the picks over the free cards, and the modulo keeps the position
    // in range: with 10 free cards, i = 3 gives 21 % 10 = 1. The list is read anew each round
    // because a removal changes it.
    const int32_t index = pile.FreeCards()[static_cast<size_t>(i * 7) % pile.FreeCards().size()];
    quarn::PBRoomCardUpdateNotify update;
    update.set_room_id(kRoom);
    update.set_remove_index(index);
    for (const auto& q : pile.Remove(index))
      *update.add_pos() = Pos(q.x, q.y, q.kind, q.angle, q.index, q.height);
    out.updates.push_back(update);
  }
  return out;
}

TEST(BattleScreenshotTest, BattleInProgressOutBannerAndResult) {
  BattleTestWorld world;
  std::vector<quarn::PBPlayerInfo> players;
  const char* names[] = {"me", "小红", "阿明", "Bot 3", "Bot 4", "Bot 5"};
  // The local player sits first; the others get uids 201 to 205 and scores 10 to 50.
  for (uint32_t i = 0; i < 6; ++i) players.push_back(Player(i == 0 ? kMyUid : 200 + i, names[i], 2, 10 * i));
  world.EnterRoom(players);
  const DealtPile pile = Deal(8);
  world.StartMatch(pile.start, pile.top);
  // The updates must follow the start and keep their order, since each one removes a card from the
  // pile the one before it left.
  for (const auto& update : pile.updates) world.Receive(update);

  quarn::PBPlayerInfo me = Player(kMyUid, "me", 2, 30);
  // A kind held twice is sent as two entries of count 1.
  for (int32_t kind : {1003, 1003, 1007, 1012, 1012}) {
    auto* card = me.add_cards();
    card->set_id(kind);
    card->set_count(1);
  }
  for (int32_t item : {16, 4, 11}) me.add_items()->set_id(item);
  auto* immune = me.add_buffs();
  immune->set_id(4);
  // Buff ends and the next pick time are absolute Unix seconds, so they are set relative to the
  // world's clock.
  immune->set_value(static_cast<int32_t>(world.Now() + 12));
  me.set_nextpicktime(static_cast<int32_t>(world.Now() + 9));
  world.MyState(me);
  quarn::PBUserUseItemNotify used;
  used.set_room_id(kRoom);
  used.set_uid(201);
  used.set_target(kMyUid);
  used.set_uidname("小红");
  used.set_targetname("me");
  used.set_item_id(5);
  world.Receive(used);
  world.Frames(3);
  EXPECT_TRUE(SaveScreenshot("battle_in_progress.png"));

  // The same message is sent again with only the state changed, so hand, items and buffs stay as
  // they were.
  me.set_state(4);
  world.MyState(me);
  world.Frames(2);
  EXPECT_TRUE(SaveScreenshot("battle_out.png"));

  quarn::PBRoomEndNotify end;
  end.set_room_id(kRoom);
  end.set_room_type(1);
  for (uint32_t i = 0; i < 6; ++i) {
    auto* info = end.add_info();
    info->set_uid(i == 0 ? kMyUid : 200 + i);
    info->set_name(names[i]);
    // Scores come out as 30, 50, 40, 30, 20, 10, so the local player ties with Bot 3.
    info->set_score(static_cast<int32_t>(i == 0 ? 30 : 60 - 10 * i));
  }
  world.Receive(end);
  // Pump does not move the manual clock, so the time before the result screen has to be run
  // through here first.
  world.Advance(2.2);
  ASSERT_TRUE(world.Pump([&] {
    auto* model = world.ui->GetTop<Brisko::UIBattleResultModel>();
    return model && model->View() && model->View()->Started();
  }));
  world.Frames(2);
  EXPECT_TRUE(SaveScreenshot("battle_result.png"));
}

}  // namespace

namespace {

using namespace BattleTest;

// Ten seats as a long match leaves them: three- to five-digit scores, names of twelve characters,
// bots and players without a picture.
TEST(BattleScreenshotTest, SeatsWithLongScoresAndNames) {
  BattleTestWorld world;
  const char* names[] = {
      "me", "小红",         "十二个字的名字十二个字的", "Bot 3", "WWWWWWWWWWWW", "阿明", "机器人四号",
      "",   "player_12345", "一二三四五六七八九十一二"};
  const int32_t scores[] = {130, 999, 99999, 5, 12345, 0, 870, 1000, 42, 88888};
  std::vector<quarn::PBPlayerInfo> players;
  // Scores and names are matched by seat index; seat 7, for example, has an empty name and 1000
  // points.
  for (uint32_t i = 0; i < 10; ++i)
    players.push_back(Player(i == 0 ? kMyUid : 9000 + i * 37, names[i], 2, scores[i]));
  world.EnterRoom(players);
  const DealtPile pile = Deal(4);
  world.StartMatch(pile.start, pile.top);
  world.battle->ReloadPlayerInfos();
  world.Frames(3);
  EXPECT_TRUE(SaveScreenshot("seats_long_scores.png"));
}

}  // namespace
