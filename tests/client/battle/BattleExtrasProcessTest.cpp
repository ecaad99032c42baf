// The real game, headless, driven through its automation port against the reference server: the
// whole tutorial played to its closing screen, and a chat line from one player on another's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/common/Constant.h"
#include "client/net/EmbeddedServer.h"
#include "engine/platform/Paths.h"
#include "support/TempDir.h"
#include "support/ui/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path GameProgram() {
  return BriskoTestSupport::GameProcess::Program();
}

// One run of the game with its driver, with the few requests these plays make most.
class Game : public BriskoTestSupport::GameProcess {
 public:
  Game(const fs::path& data, std::vector<std::string> extra)
      : GameProcess(data, std::move(extra), "270x480") {}

  bool Click(const std::string& path) { return Ask({{"op", "click"}, {"path", path}}).value("ok", false); }
  void Frames(int n) { Ask({{"op", "frames"}, {"n", n}}); }
  void Advance(double seconds) { Ask({{"op", "advance"}, {"seconds", seconds}}); }
  json Tree() {
    const json answer = Ask({{"op", "tree"}});
    return answer.contains("tree") ? answer["tree"] : json();
  }
  // Closes the notices that may greet a player after the login (the update notice).
  void CloseNotices() {
    for (int i = 0; i < 5; ++i) {
      const std::vector<std::string> found = Find("BtnClose");
      if (found.empty()) return;
      Click(found.front());
      Frames(3);
    }
  }
};

// --- reading the screen ---

const json* ChildNamed(const json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (const json& child : node["children"])
    if (child.value("name", "") == name) return &child;
  return nullptr;
}

const json* At(const json& node, const std::string& path) {
  const json* at = &node;
  size_t start = 0;
  while (at && start <= path.size()) {
    const size_t slash = path.find('/', start);
    at = ChildNamed(*at, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

bool Visible(const json* node) {
  return node && node->value("visible", false);
}

std::string TextOf(const json* node) {
  return node ? node->value("text", "") : "";
}

// What the tutorial player sees of the battle screen.
struct BattleView {
  struct Card {
    std::string path;
    std::string kind;
    bool free = false;
  };
  std::vector<Card> board;
  std::map<std::string, int> hand;
  int handSize = 0;
  int limit = 7;
  std::vector<std::pair<int, std::string>> items;  // id, path
  bool paralysed = false;
  bool cows = false;
  bool starting = false;
  std::string hint;  // the hint on screen, or ""
  std::string banner;

  static BattleView Read(const json& tree) {
    BattleView v;
    const json* battle = At(tree, "CommonLayer/Battle");
    if (!battle) return v;
    if (const json* layout = At(*battle, "LayoutScrollView/Layout"))
      for (const json& layer : (*layout)["children"]) {
        if (layer.value("name", "") != "CardLayout" || !Visible(&layer)) continue;
        for (const json& card : layer["children"]) {
          if (card.value("name", "") != "card") continue;
          const json* icon = At(card, "IconBack/Icon");
          v.board.push_back({card.value("path", ""), icon ? icon->value("sprite", "") : "",
                             !Visible(ChildNamed(card, "State"))});
        }
      }
    if (const json* hand = At(*battle, "UserCards/MyCardPanel"))
      for (const json& card : (*hand)["children"]) {
        const json* icon = At(card, "IconBack/Icon");
        ++v.hand[icon ? icon->value("sprite", "") : ""];
        ++v.handSize;
      }
    const std::string limit = TextOf(ChildNamed(*battle, "CardLimitText"));
    if (!limit.empty()) v.limit = std::stoi(limit);
    for (const char* item : {"Item1", "Item2", "Item3"}) {
      const json* button = ChildNamed(*battle, item);
      const std::string id = button ? TextOf(ChildNamed(*button, "ItemId")) : "";
      if (!id.empty()) v.items.emplace_back(std::stoi(id), button->value("path", ""));
    }
    v.paralysed = Visible(ChildNamed(*battle, "Buff5Panel"));
    v.starting = Visible(ChildNamed(*battle, "StartCountDownPanel"));
    if (const json* board = ChildNamed(*battle, "LayoutScrollView"))
      for (const json& child : (*board)["children"])
        if (child.value("name", "") == "cow" && Visible(&child)) v.cows = true;
    const json* panel = ChildNamed(*battle, "GuidePanel");
    if (Visible(panel)) v.hint = TextOf(ChildNamed(*panel, "TipMsg"));
    const json* die = ChildNamed(*battle, "DiePanel");
    if (Visible(die)) v.banner = TextOf(ChildNamed(*die, "Text"));
    return v;
  }

  // The card to take: finish a triple, go on with one, or start one that the board can finish,
  // keeping room in the hand. Empty when no card is worth taking now.
  std::string NextPick() const {
    std::map<std::string, std::vector<std::string>> free;
    std::map<std::string, int> shown;
    for (const Card& c : board) {
      ++shown[c.kind];
      if (c.free) free[c.kind].push_back(c.path);
    }
    const bool room = handSize + 1 < limit;
    auto held = [&](const std::string& kind) {
      auto it = hand.find(kind);
      return it == hand.end() ? 0 : it->second;
    };
    for (int pass = 0; pass < 4; ++pass)
      for (const auto& [kind, paths] : free) {
        const int h = held(kind), f = static_cast<int>(paths.size());
        const bool take = (pass == 0 && h == 2) || (pass == 1 && room && h == 1 && f >= 2) ||
                          (pass == 2 && room && h == 0 && f >= 3) ||
                          (pass == 3 && room && h + shown[kind] >= 3 && handSize + 2 < limit);
        if (take) return paths.front();
      }
    return "";
  }
};

int HintIndex(const std::string& text) {
  const auto& rows = Brisko::Constant::GuideMessage;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == text) return static_cast<int>(i);
  return -1;
}

// A new player takes the tutorial from the main menu and plays it through to the closing screen.
TEST(TutorialPlayThroughTest, ANewPlayerIsLedThroughTheTutorialToItsClosingScreen) {
  if (!fs::exists(GameProgram())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir data;
  Game game(data.Path(), {"--manual-clock", "--platform-account", "新手"});
  ASSERT_NE(game.client, nullptr);
  ASSERT_EQ(game.LogIn().value("logged_in", false), true);
  game.CloseNotices();

  // Start: a new player is asked whether to take the tutorial first.
  const std::string start = game.WaitFor("BtnStartGame");
  ASSERT_FALSE(start.empty());
  ASSERT_TRUE(game.Click(start));
  ASSERT_TRUE(game.Click(game.WaitFor("BtnOK")));
  ASSERT_FALSE(game.WaitFor("CardLayout").empty()) << "the tutorial's board is built";

  std::set<int> hints;
  std::set<int> used;
  bool won = false;
  std::string closing;
  int waitedForCows = 0;
  std::string story;
  for (int turn = 0; turn < 400 && closing.empty(); ++turn) {
    const json tree = game.Tree();
    ASSERT_TRUE(tree.is_object());
    if (const json* tip = At(tree, "CommonLayer/TipPanel/Panel"); Visible(tip)) {
      closing = TextOf(ChildNamed(*tip, "TipMessage"));
      break;
    }
    if (const json* result = At(tree, "CommonLayer/BattleResult/Buttons/BtnClose"); Visible(result)) {
      game.Click(result->value("path", ""));
      game.Frames(10);
      continue;
    }
    if (const json* box = At(tree, "CommonLayer/ConfirmBox/BtnOK"); Visible(box)) {
      ADD_FAILURE() << "a notice came up: " << TextOf(At(tree, "CommonLayer/ConfirmBox/MessageText"));
      game.Click(box->value("path", ""));
      continue;
    }
    const BattleView view = BattleView::Read(tree);
    // What the player saw, turn by turn, to tell what happened when the match goes wrong.
    story += "turn " + std::to_string(turn) + ": board " + std::to_string(view.board.size()) + ", hand " +
             std::to_string(view.handSize) + "/" + std::to_string(view.limit) + ", items " +
             std::to_string(view.items.size()) + (view.paralysed ? ", paralysed" : "") +
             (view.cows ? ", cows" : "") + ", hint " + std::to_string(HintIndex(view.hint)) + "\n";
    if (!view.hint.empty()) hints.insert(HintIndex(view.hint));
    if (view.banner == "对手出局 获胜") won = true;
    if (!view.banner.empty() || view.starting || view.paralysed) {
      game.Advance(1.0);
      continue;
    }
    // Items are used as they come, but the sunshine is kept until something hurts.
    bool usedOne = false;
    for (const auto& [id, path] : view.items) {
      const bool hurt = view.cows || view.paralysed;
      if ((id == 16 && !hurt) || (id <= 3 && view.handSize == 0)) continue;
      if (game.Click(path)) {
        used.insert(id);
        usedOne = true;
        break;
      }
    }
    if (usedOne) {
      game.Advance(0.5);
      continue;
    }
    // Holding the sunshine before the cows came: give the tutor time to send them.
    const bool holdsSunshine =
        std::any_of(view.items.begin(), view.items.end(), [](const auto& item) { return item.first == 16; });
    if (holdsSunshine && !used.count(16) && waitedForCows < 20) {
      ++waitedForCows;
      game.Advance(1.0);
      continue;
    }
    const std::string pick = view.NextPick();
    if (pick.empty() || !game.Click(pick)) {
      game.Advance(1.0);
      continue;
    }
    game.Advance(0.5);
  }
  EXPECT_TRUE(won) << "the tutorial match is won\n" << story;
  EXPECT_EQ(closing, Brisko::Constant::GuideMessage[4]);
  for (int hint : {0, 1, 2, 3, 5}) EXPECT_TRUE(hints.count(hint)) << "hint " << hint << " was shown";
  EXPECT_TRUE(used.count(16)) << "the sunshine sent the cows away";
  std::string seen;
  for (int hint : hints) seen += std::to_string(hint) + " ";
  RecordProperty("hints", seen);

  ASSERT_TRUE(game.Click("CommonLayer/TipPanel/Panel/BtnClose"));
  game.Frames(5);
  const json state = game.Ask({{"op", "state"}});
  EXPECT_EQ(state["room_id"], 1);
  const json screens = state["screens"];
  EXPECT_EQ(std::find(screens.begin(), screens.end(), "UITipPanelModel"), screens.end());
  EXPECT_EQ(game.Ask({{"op", "quit"}})["ok"], true);
}

// Two players in one private room of the reference server: a line one of them types flies across
// the other's board (and the sender's own).
TEST(ChatBetweenPlayersTest, ALineTypedByOnePlayerFliesAcrossTheOthersBoard) {
  if (!fs::exists(GameProgram())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir serverData, dataA, dataB;
  Engine::Paths::SetPersistentDataPath(serverData.Path());
  Engine::Paths::SetAssetsRoot(fs::path(BRISKO_SOURCE_DIR) / "assets");
  Brisko::EmbeddedServer server;
  std::string error;
  const std::string url = server.Start(&error);
  ASSERT_FALSE(url.empty()) << error;

  Game a(dataA.Path(), {"--server", url, "--platform-account", "小红"});
  Game b(dataB.Path(), {"--server", url, "--platform-account", "阿明"});
  ASSERT_NE(a.client, nullptr);
  ASSERT_NE(b.client, nullptr);
  ASSERT_EQ(a.LogIn().value("logged_in", false), true);
  ASSERT_EQ(b.LogIn().value("logged_in", false), true);
  a.CloseNotices();
  b.CloseNotices();

  // One creates a room without a password, the other joins it by its number.
  ASSERT_TRUE(a.Click(a.WaitFor("BtnCreateRoom")));
  ASSERT_TRUE(a.Click(a.WaitFor("BtnOK")));
  std::string room;
  for (int i = 0; i < 600 && (room.empty() || room == "1"); ++i) {
    a.Frames(5);
    room = TextOf(At(a.Tree(), "CommonLayer/Battle/RoomID"));
  }
  ASSERT_EQ(room.size(), 6u) << "a private room's number: " << room;
  ASSERT_TRUE(b.Click(b.WaitFor("BtnJoin")));
  ASSERT_FALSE(b.WaitFor("RoomId").empty());
  ASSERT_EQ(b.Ask({{"op", "type"}, {"path", "CommonLayer/JoinRoom/RoomId"}, {"text", room}})["ok"], true);
  ASSERT_TRUE(b.Click("CommonLayer/JoinRoom/BtnOK"));
  std::string joined;
  for (int i = 0; i < 600 && joined != room; ++i) {
    b.Frames(5);
    joined = TextOf(At(b.Tree(), "CommonLayer/Battle/RoomID"));
  }
  ASSERT_EQ(joined, room);

  const std::string line = "大家好，一起玩！";
  ASSERT_EQ(a.Ask({{"op", "type"}, {"path", "CommonLayer/Battle/InputMsg"}, {"text", line}})["ok"], true);
  ASSERT_TRUE(a.Click("CommonLayer/Battle/BtnSendMsg"));
  auto flying = [&](Game& game) {
    const json tree = game.Tree();
    if (const json* barrage = At(tree, "CommonLayer/Battle/Barrage"))
      for (const json& child : (*barrage)["children"])
        if (Visible(&child) && TextOf(&child) == line) return true;
    return false;
  };
  // A line flies for five seconds of each client's own clock: both boards are watched together, so
  // that a slow machine does not see one of them only after its line has gone.
  bool onA = false, onB = false;
  for (int i = 0; i < 600 && !(onA && onB); ++i) {
    onB = onB || flying(b);
    onA = onA || flying(a);
    a.Frames(1);
    b.Frames(1);
  }
  EXPECT_TRUE(onB) << "the line reaches the other player";
  EXPECT_TRUE(onA) << "and the sender's own board";
  const fs::path shot = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / "chat_on_second_client.png";
  fs::create_directories(shot.parent_path());
  b.Frames(100);
  EXPECT_EQ(b.Ask({{"op", "screenshot"}, {"file", shot.string()}})["ok"], true);
  EXPECT_EQ(TextOf(At(a.Tree(), "CommonLayer/Battle/InputMsg/Text")), "") << "the field is emptied";
  EXPECT_EQ(a.Ask({{"op", "quit"}})["ok"], true);
  EXPECT_EQ(b.Ask({{"op", "quit"}})["ok"], true);
}

}  // namespace
