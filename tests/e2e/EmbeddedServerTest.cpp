// The whole game through the real client against the server it starts in-process: a person logs in,
// plays the solo challenge to its result and goes back to the menu; joins the queue, skips the
// tutorial it is offered, and plays a full room of bots to the result. The server follows the
// client's manual clock, so a match runs as fast as the frames do.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "e2e/Person.h"
#include "support/TempDir.h"

namespace {

using BriskoE2e::Person;
using BriskoE2e::ScreenshotPath;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

// The free cards as a player sees them, by where they lie and what they show. A pile uncovers cards as
// others leave it, so their number alone need not fall.
std::set<std::pair<std::string, std::string>> FreeCards(const BriskoE2e::TableView& table) {
  std::set<std::pair<std::string, std::string>> cards;
  for (const BriskoE2e::BoardCard& card : table.FreeCards) cards.insert({card.Path, card.Kind});
  return cards;
}

class EmbeddedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  }
  BriskoTestSupport::TempDir dir;
};

TEST_F(EmbeddedServerTest, ASoloChallengeIsPlayedToItsResultAndBackToTheMenu) {
  Person ann(dir.Path() / "ann", "阿安");
  ASSERT_TRUE(ann.Running());
  ASSERT_TRUE(ann.CloseNotices());
  ASSERT_TRUE(ann.Screenshot(ScreenshotPath(dir.Path(), "login")));
  ASSERT_TRUE(ann.LogIn()) << ann.LogTail();
  ASSERT_EQ(ann.State().value("now_power", 0), 5);
  ann.Advance(3);  // the menu settles: the first rewarded video is cached
  ASSERT_TRUE(ann.Screenshot(ScreenshotPath(dir.Path(), "menu")));

  ASSERT_TRUE(ann.Tap("BtnSoloMode"));
  ASSERT_TRUE(ann.Sees("消耗 1 体力开始闯关"));
  ASSERT_TRUE(ann.TapOn("ConfirmBox", "BtnOK"));
  ASSERT_TRUE(ann.WaitForScreen("UIBattleModel")) << ann.LogTail();
  json state = ann.State();
  EXPECT_NE(state.value("room_id", 1), 1);
  EXPECT_EQ(state.value("now_power", 0), 4) << "the challenge costs one vigor";
  EXPECT_TRUE(ann.Sees("阿安"));

  ann.Advance(4);  // the start countdown
  const BriskoE2e::TableView dealt = ann.LookAtTable();
  EXPECT_GT(dealt.CardsOnBoard, 0u);
  int landed = 0;
  for (int i = 0; i < 12; ++i) landed += ann.TakeTurn(ann.LookAtTable(), 0.3);
  EXPECT_GT(landed, 0);
  EXPECT_NE(FreeCards(ann.LookAtTable()), FreeCards(dealt)) << "picked cards leave the board";
  ASSERT_TRUE(ann.Screenshot(ScreenshotPath(dir.Path(), "solo_match")));

  const BriskoE2e::MatchPlayed played = ann.PlayToResult(0.3, 400);
  ASSERT_TRUE(played.Finished) << played.Story << ann.LogTail();
  EXPECT_TRUE(ann.Sees("阿安"));
  ASSERT_TRUE(ann.Screenshot(ScreenshotPath(dir.Path(), "solo_result")));
  ASSERT_TRUE(ann.CloseResult());
  state = ann.WaitUntil([](const json& s) { return s.value("room_id", 0) == 1; }, 10);
  EXPECT_EQ(state.value("room_id", 0), 1);
  EXPECT_EQ(state["screens"], (json{"UIMainModel"})) << state.dump();
  EXPECT_FALSE(ann.Game().WaitFor("BtnSoloMode").empty()) << "the menu's buttons are back";
  EXPECT_EQ(ann.Quit(), 0);
}

TEST_F(EmbeddedServerTest, TheQueueSkipsTheTutorialFillsWithBotsAndPlaysToTheResult) {
  Person bo(dir.Path() / "bo", "小波");
  ASSERT_TRUE(bo.Running());
  ASSERT_TRUE(bo.LogIn()) << bo.LogTail();
  ASSERT_TRUE(bo.Tap("BtnStartGame"));
  // A new player is offered the tutorial first; skipping it joins the queue.
  const std::string skip = bo.Game().WaitFor("BtnCancel");
  ASSERT_FALSE(skip.empty());
  ASSERT_EQ(bo.Game().TextAt(skip + "/Text"), "跳过");
  ASSERT_TRUE(bo.TapOn("ConfirmBox", "BtnCancel"));
  ASSERT_TRUE(bo.WaitForScreen("UILoadingModel"));
  ASSERT_TRUE(bo.Sees("/10"));
  ASSERT_TRUE(bo.Screenshot(ScreenshotPath(dir.Path(), "queue")));

  // Bots sit down one after another until the room of ten is full and the match starts.
  ASSERT_TRUE(bo.WaitUntilGone("UILoadingModel", 60)) << bo.LogTail();
  ASSERT_TRUE(bo.OnScreen("UIBattleModel"));
  EXPECT_EQ(bo.State().value("now_power", 0), 4) << "a formed queue room costs one vigor";
  bo.Advance(4);  // the start countdown
  const BriskoE2e::TableView start = bo.LookAtTable();
  EXPECT_EQ(start.Players.size(), 10u) << "the player and nine bots";
  EXPECT_GT(start.CardsOnBoard, 100u);
  int landed = 0;
  for (int i = 0; i < 30; ++i) landed += bo.TakeTurn(bo.LookAtTable(), 1.0);
  EXPECT_GT(landed, 0);
  EXPECT_NE(FreeCards(bo.LookAtTable()), FreeCards(start)) << "ten players take from the pile";
  ASSERT_TRUE(bo.Screenshot(ScreenshotPath(dir.Path(), "match")));

  const BriskoE2e::MatchPlayed played = bo.PlayToResult(1.0, 400);
  ASSERT_TRUE(played.Finished) << played.Story << bo.LogTail();
  EXPECT_TRUE(bo.Sees("小波"));
  ASSERT_TRUE(bo.Screenshot(ScreenshotPath(dir.Path(), "result")));
  ASSERT_TRUE(bo.CloseResult());
  const json state = bo.WaitUntil([](const json& s) { return s.value("room_id", 0) == 1; }, 10);
  EXPECT_EQ(state["screens"], (json{"UIMainModel"})) << state.dump();
  EXPECT_EQ(bo.Quit(), 0);
}

}  // namespace
