#include <gtest/gtest.h>

#include "protocol.pb.h"
#include "tools/PlayText.h"

namespace {

using BriskoTools::PlayText;

sheet::Table SmallTable() {
  sheet::Table lists;
  lists.Card.push_back({1001, "Pet_1001"});
  lists.Item.push_back({7, "Assets/GameRes/UI/Items/Item_7", "扩充(小)", ""});
  lists.ErrorMsg.push_back({1005, "Not enough vigor.", "体力不足"});
  sheet::Table indexed(lists);  // a copy indexes its lists
  return indexed;
}

TEST(PlayTextTest, NamesComeFromTheTablesAndNumbersStandInForMissingRows) {
  const sheet::Table table = SmallTable();
  const PlayText text(table);
  EXPECT_EQ(text.Card(1001), "Pet_1001");
  EXPECT_EQ(text.Card(1099), "#1099");
  EXPECT_EQ(text.Item(7), "扩充(小)");
  EXPECT_EQ(text.Item(9), "item 9");
  // Of the row's two texts the Chinese one is shown.
  EXPECT_EQ(text.Refusal(1005), "体力不足 (1005)");
  EXPECT_EQ(text.Refusal(1777), "1777");
}

TEST(PlayTextTest, TheHandShowsItsLimitItemsAndEffects) {
  const sheet::Table table = SmallTable();
  const PlayText text(table);
  quarn::PBPlayerInfo p;
  auto* pair = p.add_cards();
  pair->set_id(1001);
  pair->set_count(2);
  p.add_cards()->set_id(1099);
  p.mutable_cards(1)->set_count(1);
  auto* item = p.add_items();
  item->set_id(7);
  item->set_count(1);
  auto* expand = p.add_buffs();
  expand->set_id(2);
  expand->set_effect(2);
  auto* fog = p.add_buffs();
  fog->set_id(1);
  fog->set_value(3);
  // 2 + 1 cards make 3, and the usual limit of 7 plus the effect of 2 makes 9.
  EXPECT_EQ(text.Hand(p),
            "hand 3/9: Pet_1001 x2, #1099 | items: 扩充(小) [7] | effects: limit +2, fog (3 to go)");
  EXPECT_EQ(text.Hand(quarn::PBPlayerInfo()), "hand 0/7: empty");
}

// The server sends no state when a timed effect ends: known the time, an ended one is not shown as
// running (the start countdown read "starting" long after the match had begun).
TEST(PlayTextTest, TimedEffectsShowWhatIsLeftAndVanishOnceOver) {
  const sheet::Table table = SmallTable();
  quarn::PBPlayerInfo p;
  const std::pair<int32_t, int32_t> buffs[] = {{7, 1003}, {5, 1010}, {6, 1001}};  // id, end time
  for (const auto& [id, end] : buffs) {
    auto* b = p.add_buffs();
    b->set_id(id);
    b->set_value(end);
    b->set_effect(id == 6 ? 2 : 0);
  }
  const PlayText text(table);
  EXPECT_EQ(text.Hand(p, 1000), "hand 0/7: empty | effects: starting (3 s), paralysed (10 s), 2 cows (1 s)");
  EXPECT_EQ(text.Hand(p, 1003), "hand 0/7: empty | effects: paralysed (7 s)");
  EXPECT_EQ(text.Hand(p, 1010), "hand 0/7: empty");
  EXPECT_EQ(text.Hand(p), "hand 0/7: empty | effects: starting, paralysed, 2 cows") << "no time known";
}

// Every player of the room is listed, whole, best first; equal scores share a rank and the next score
// takes the next rank, as on the result screen.
TEST(PlayTextTest, StandingsListEveryPlayerWithTheResultScreensDenseRanks) {
  const sheet::Table table = SmallTable();
  quarn::PBRoomEndNotify end;
  const std::pair<const char*, int> rows[] = {
      {"b", 90}, {"一号玩家的名字很长很长", 120}, {"d", 0}, {"c", 90}};
  for (const auto& [name, score] : rows) {
    auto* e = end.add_info();
    e->set_name(name);
    e->set_score(score);
  }
  EXPECT_EQ(PlayText(table).Standings(end),
            (std::vector<std::string>{"  1. 一号玩家的名字很长很长  120", "  2. b  90", "  2. c  90",
                                      "  3. d  0"}));
}

// Today's best single match (win_score) comes from the queue and private rooms as much as from the
// solo challenge: the line after a queue match of 90 points must not call them solo points.
TEST(PlayTextTest, TheProfileCallsTodaysBestMatchWhatItIs) {
  quarn::PBUserInfo user;
  user.set_name("ann");
  user.set_uid(12);
  user.set_now_vigor(4);
  user.set_max_vigor(5);
  user.set_score(90);
  user.set_win_score(90);
  user.set_all_score(560);
  user.set_all_win_times(3);
  EXPECT_EQ(PlayText(SmallTable()).Profile(user),
            "profile: ann (uid 12): vigor 4/5, today 90 (best match 90, best hell 0), all-time 560, wins 3");
}

}  // namespace
