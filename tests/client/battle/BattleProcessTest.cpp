#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ui/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

void Walk(const json& node, const std::function<void(const json&)>& visit) {
  visit(node);
  if (node.contains("children"))
    for (const auto& child : node["children"]) Walk(child, visit);
}

const json* Child(const json& node, const std::string& name) {
  if (node.contains("children"))
    for (const auto& child : node["children"])
      if (child["name"] == name) return &child;
  return nullptr;
}

// The board's cards that show no cover, as the player sees them: visible, with their State hidden.
std::vector<std::string> FreeCards(GameProcess& game) {
  std::set<std::string> covered;
  for (const std::string& state : game.Find("State"))
    if (state.size() > 6) covered.insert(state.substr(0, state.size() - 6));  // drop "/State"
  std::vector<std::string> free;
  for (const std::string& card : game.Find("card"))
    if (!covered.contains(card)) free.push_back(card);
  return free;
}

bool Has(const json& state, const std::string& screen) {
  if (!state.contains("screens")) return false;
  for (const auto& s : state["screens"])
    if (s == screen) return true;
  return false;
}

std::string Shot(const std::string& name) {
  const fs::path out = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / name;
  fs::create_directories(out.parent_path());
  return out.string();
}

// The real game against its own embedded server, driven as a player would: log in, join the queue,
// wait while bots fill the room, tap free cards read from the screen until the match ends, read this
// player's rank on the result screen, and go back to the menu.
TEST(BattleProcessTest, AQueueMatchAgainstBotsIsPlayedToItsRankedResult) {
  if (!fs::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir data;
  GameProcess game(data.Path(), {"--manual-clock", "--platform-account", "小胖"}, "540x960");
  ASSERT_NE(game.client, nullptr);
  const json me = game.LogIn();
  ASSERT_EQ(me.value("logged_in", false), true) << me.dump();

  const std::string start = game.WaitFor("BtnStartGame");
  ASSERT_FALSE(start.empty());
  ASSERT_EQ(game.Ask({{"op", "click"}, {"path", start}})["ok"], true);
  // A new player is offered the tutorial first: skip it, which joins the queue.
  const std::string skip = game.WaitFor("BtnCancel");
  ASSERT_FALSE(skip.empty());
  ASSERT_EQ(game.Ask({{"op", "click"}, {"path", skip}})["ok"], true);

  // Bots sit down after a few seconds of waiting; the first room notice opens the battle screen.
  json state;
  for (int i = 0; i < 120; ++i) {
    game.Ask({{"op", "advance"}, {"seconds", 0.5}});
    state = game.Ask({{"op", "state"}});
    if (Has(state, "UIBattleModel") && state.value("room_id", 1) != 1) break;
  }
  ASSERT_TRUE(Has(state, "UIBattleModel")) << state.dump();
  for (int i = 0; i < 120 && game.Find("card").empty(); ++i) game.Ask({{"op", "advance"}, {"seconds", 0.5}});
  ASSERT_FALSE(game.Find("card").empty()) << "the match starts with a pile";
  state = game.Ask({{"op", "state"}});
  EXPECT_FALSE(Has(state, "UILoadingModel")) << "the queue screen closes when the match starts";

  // Tap free cards until the server ends the match; once out, only watch.
  int taps = 0;
  bool shotTaken = false;
  for (int i = 0; i < 2000 && !Has(state, "UIBattleResultModel"); ++i) {
    const bool out = !game.Find("DiePanel").empty();
    const std::vector<std::string> free = out ? std::vector<std::string>{} : FreeCards(game);
    if (!free.empty() &&
        game.Ask({{"op", "click"}, {"path", free[static_cast<size_t>(i) % free.size()]}}).value("ok", false))
      ++taps;
    // A picture of the match once the hand holds a few cards (hand copies keep the template's name).
    if (!shotTaken && !out && game.Find("CardPanel").size() >= 3)
      shotTaken = game.Ask({{"op", "screenshot"}, {"file", Shot("e2e_battle.png")}}).value("ok", false);
    game.Ask({{"op", "advance"}, {"seconds", free.empty() ? 2.0 : 0.4}});
    state = game.Ask({{"op", "state"}});
  }
  ASSERT_TRUE(Has(state, "UIBattleResultModel")) << state.dump();
  EXPECT_GT(taps, 0);
  game.Ask({{"op", "frames"}, {"n", 3}});
  game.Ask({{"op", "screenshot"}, {"file", Shot("e2e_result.png")}});

  // This player's row is framed and carries his name and rank.
  const json tree = game.Ask({{"op", "tree"}})["tree"];
  int rows = 0;
  std::string myName, myRank;
  Walk(tree, [&](const json& node) {
    if (node["name"] != "RankInfo" || !node.value("visible", false)) return;
    ++rows;
    const json* mine = Child(node, "Me");
    if (!mine || !mine->value("visible", false)) return;
    myName = Child(node, "Name")->value("text", "");
    for (const char* badge : {"RankFirst", "Rank"})
      if (const json* b = Child(node, badge); b && b->value("visible", false))
        myRank = Child(*b, "Text")->value("text", "");
  });
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(myName, "小胖");
  ASSERT_FALSE(myRank.empty());
  EXPECT_GE(std::stoi(myRank), 1);
  EXPECT_LE(std::stoi(myRank), 10);

  const std::vector<std::string> close = game.Find("BtnClose");
  ASSERT_FALSE(close.empty());
  ASSERT_EQ(game.Ask({{"op", "click"}, {"path", close.front()}})["ok"], true);
  for (int i = 0; i < 100 && (Has(state, "UIBattleModel") || state.value("room_id", 0) != 1); ++i) {
    game.Ask({{"op", "frames"}, {"n", 3}});
    state = game.Ask({{"op", "state"}});
  }
  EXPECT_EQ(state.value("room_id", 0), 1);
  EXPECT_FALSE(Has(state, "UIBattleModel"));
  EXPECT_FALSE(Has(state, "UIBattleResultModel"));
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
