// The line between the real client and an external brisko-server drops in the middle of a match: a
// relay in the test cuts the connection (the server keeps running). The client logs in again, the
// server still holds the seat, and the player is back in the same match with the same hand, board and
// score, and plays it on to the ranking. Past the server's grace period the same drop ends at the menu.
//
// The solo challenge makes the comparison exact: nobody else changes the pile while the player is
// away.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/Person.h"
#include "e2e/ServerProcess.h"
#include "e2e/TcpRelay.h"
#include "support/TempDir.h"

namespace {

using BriskoE2e::Person;
using BriskoE2e::ServerProcess;
using BriskoE2e::TableView;
using BriskoE2e::TcpRelay;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

constexpr const char* kConnectionLost = "与服务器连接断开！";
constexpr const char* kServerDown = "服务器维护中，稍后重试。";
constexpr const char* kMatchLost = "与服务器的连接中断过";

const json* Named(const json& node, const std::string& name) {
  if (!node.value("visible", false)) return nullptr;
  if (node.value("name", "") == name) return &node;
  for (const json& child : node["children"])
    if (const json* found = Named(child, name)) return found;
  return nullptr;
}

// What the player sees of the match, in a form two moments can be compared in.
struct Picture {
  std::vector<std::string> Hand;
  std::vector<std::string> FreeCards;  // kind and place on the board
  size_t CardsOnBoard = 0;
  std::string Score;  // the points in the player's own seat
};

Picture LookAt(Person& person) {
  Picture picture;
  const json tree = person.Game().Ask({{"op", "tree"}})["tree"];
  const TableView table = BriskoE2e::ReadTable(tree);
  picture.Hand = table.Hand;
  picture.CardsOnBoard = table.CardsOnBoard;
  const json* board = Named(tree, "LayoutScrollView");
  for (const auto& card : table.FreeCards) {
    std::string place;
    std::function<void(const json&)> find = [&](const json& node) {
      if (node.value("path", "") == card.Path) place = node["rect"].dump();
      for (const json& child : node["children"]) find(child);
    };
    if (board) find(*board);
    picture.FreeCards.push_back(card.Kind + " at " + place);
  }
  std::sort(picture.FreeCards.begin(), picture.FreeCards.end());
  if (const json* users = Named(tree, "Users"))
    for (const json& seat : (*users)["children"]) {
      const json* name = Named(seat, "Name");
      const json* score = Named(seat, "CardCount");
      if (name && score && name->value("text", "") == person.Name()) picture.Score = score->value("text", "");
    }
  return picture;
}

std::string Describe(const Picture& p) {
  std::string text = "hand:";
  for (const auto& kind : p.Hand) text += " " + kind;
  text += "; " + std::to_string(p.FreeCards.size()) + " free of " + std::to_string(p.CardsOnBoard) +
          " on the board; score " + p.Score;
  return text;
}

class RejoinTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> serverOptions) {
    server = std::make_unique<ServerProcess>(dir.Path() / "server", std::move(serverOptions));
    ASSERT_TRUE(server->Running()) << server->Log();
    relay = std::make_unique<TcpRelay>(server->Port());
    ASSERT_TRUE(relay->Listening());
  }
  void SetUp() override {
    if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  }

  // Enters the solo challenge, waits for its board and takes a few cards.
  static bool PlayAWhile(Person& person, int picks) {
    if (!person.Tap("BtnSoloMode") || !person.TapOn("ConfirmBox", "BtnOK")) return false;
    if (!person.WaitForScreen("UIBattleModel")) return false;
    for (int i = 0; i < 80 && person.LookAtTable().CardsOnBoard == 0; ++i) person.Advance(0.25);
    person.Advance(3.5);  // the start countdown
    int taken = 0;
    for (int i = 0; i < picks * 4 && taken < picks; ++i) {
      if (person.PickOnce()) ++taken;
      person.Advance(0.3);
    }
    return taken == picks;
  }

  BriskoTestSupport::TempDir dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<TcpRelay> relay;
};

TEST_F(RejoinTest, AConnectionCutMidMatchComesBackToTheSameMatchAndPlaysOnToTheRanking) {
  Start({});
  Person hui(dir.Path() / "hui", "阿回", {"--server", relay->Url()});
  ASSERT_TRUE(hui.LogIn()) << hui.LogTail();
  ASSERT_TRUE(PlayAWhile(hui, 4)) << hui.LogTail();
  const uint32_t room = hui.State().value("room_id", 0u);
  ASSERT_NE(room, 1u);
  const Picture before = LookAt(hui);
  ASSERT_FALSE(before.Hand.empty()) << Describe(before);
  ASSERT_FALSE(before.FreeCards.empty());
  RecordProperty("before", Describe(before));

  ASSERT_EQ(relay->Cut(), 1);
  const int passedBefore = relay->Passed();
  // The next heartbeat finds the connection closed and logs in again; the server answers with the
  // match.
  const json back = hui.WaitUntil(
      [&](const json& s) {
        return s.value("connected", false) && s.value("room_id", 0u) == room &&
               relay->Passed() > passedBefore;
      },
      20);
  ASSERT_EQ(back.value("room_id", 0u), room) << back.dump() << hui.LogTail();
  for (int i = 0; i < 40 && LookAt(hui).CardsOnBoard == 0; ++i) hui.Advance(0.25);
  hui.Advance(0.5);
  const Picture after = LookAt(hui);
  RecordProperty("after", Describe(after));
  EXPECT_EQ(after.Hand, before.Hand);
  EXPECT_EQ(after.FreeCards, before.FreeCards);
  EXPECT_EQ(after.CardsOnBoard, before.CardsOnBoard) << "nothing of the old board lingers beside the new";
  EXPECT_EQ(after.Score, before.Score);
  EXPECT_EQ(hui.State()["screens"], (json{"UIMainModel", "UIBattleModel"}));
  EXPECT_FALSE(hui.OnScreen("UIConfirmBoxModel")) << hui.TextOf("MessageText");
  hui.Screenshot(BriskoE2e::ScreenshotPath(dir.Path(), "rejoined"));

  const BriskoE2e::MatchPlayed played = hui.PlayToResult(0.1, 300);
  ASSERT_TRUE(played.Finished) << played.Story << hui.LogTail();
  EXPECT_TRUE(hui.Sees("阿回"));
  ASSERT_TRUE(hui.CloseResult());
  EXPECT_TRUE(hui.WaitUntilGone("UIBattleModel"));
  EXPECT_EQ(hui.Quit(), 0);
}

TEST_F(RejoinTest, ADropPastTheGracePeriodEndsAtTheMenu) {
  Start({"--rejoin-grace-seconds", "10"});
  Person lin(dir.Path() / "lin", "阿林", {"--server", relay->Url()});
  ASSERT_TRUE(lin.LogIn()) << lin.LogTail();
  ASSERT_TRUE(PlayAWhile(lin, 1)) << lin.LogTail();
  // The line stays down: every attempt to log in again fails, until the seat is given up.
  relay->Refuse(true);
  ASSERT_EQ(relay->Cut(), 1);
  ASSERT_GE(lin.SecondsUntilNotice({kServerDown, kConnectionLost}, 20), 0) << lin.LogTail();
  lin.Advance(12);  // as much real time passes: the server's 10 s are over
  relay->Refuse(false);
  ASSERT_TRUE(lin.TapOn("ConfirmBox", "BtnOK"));
  bool told = false;
  for (int i = 0; i < 80 && !told; ++i) {
    told = lin.OnScreen("UIConfirmBoxModel") && lin.TextOf("MessageText").rfind(kMatchLost, 0) == 0;
    if (!told) lin.Advance(0.25);
  }
  ASSERT_TRUE(told) << lin.State().dump() << lin.LogTail();
  ASSERT_TRUE(lin.TapOn("ConfirmBox", "BtnOK"));
  const json state = lin.WaitUntil(
      [](const json& s) { return s.value("connected", false) && s["screens"] == json{"UIMainModel"}; }, 20);
  EXPECT_EQ(state["screens"], json{"UIMainModel"}) << state.dump();
  EXPECT_EQ(state.value("room_id", 0), 1);
  EXPECT_EQ(lin.Quit(), 0);
}

}  // namespace
