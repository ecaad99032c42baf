// The connection to an external brisko-server breaks the ways it does on real machines: the server
// dies (killed mid-match) or freezes without closing anything (a stopped process). The client notices
// it by its heartbeat rules, says so, and once the server is back an OK logs in again and brings the
// menu back, with the account as the server's database kept it.
//
// The server runs on the system clock and the client on its manual clock. The watch compares two
// times of the client's own clock (the last heartbeat sent, the last frame received), and a dead or
// frozen server sends nothing, so the moment of the notice depends only on how far the test moves the
// client's clock: the assertions are exact in game time whatever the machine's speed.

#include <gtest/gtest.h>

#include <map>

#include "e2e/Person.h"
#include "e2e/ServerProcess.h"
#include "support/TempDir.h"

namespace {

using BriskoE2e::Person;
using BriskoE2e::ServerProcess;
using BriskoTestSupport::GameProcess;
using nlohmann::json;

constexpr const char* kConnectionLost = "与服务器连接断开！";
constexpr const char* kServerDown = "服务器维护中，稍后重试。";
constexpr const char* kConnectionBroke = "与服务器的连接中断过";
// The watch runs once a second and speaks at the first heartbeat (every 5 s) sent more than 10 s
// after the last frame received.
constexpr double kLatestNotice = 5 + 10 + 1;

class FaultRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
    server = std::make_unique<ServerProcess>(dir.Path() / "server");
    ASSERT_TRUE(server->Running()) << server->Log();
  }

  // Enters the solo challenge and waits for its board.
  static bool EnterSolo(Person& person) {
    if (!person.Tap("BtnSoloMode") || !person.TapOn("ConfirmBox", "BtnOK")) return false;
    if (!person.WaitForScreen("UIBattleModel")) return false;
    for (int i = 0; i < 80; ++i) {
      if (person.LookAtTable().CardsOnBoard > 0) return true;
      person.Advance(0.25);
    }
    return false;
  }

  // The profile's figures: today's best and its medal, wins, clears and points of all time.
  static std::map<std::string, std::string> Profile(Person& person) {
    std::map<std::string, std::string> shown;
    if (!person.Tap("UserInfo") || !person.WaitForScreen("UIUserInfoModel")) return shown;
    person.Game().WaitFor("AllScore");
    for (const char* field : {"TodayMaxScore", "RatingText", "AllWinTimes", "AllClearTimes", "AllScore"})
      shown[field] = person.TextOf(field);
    person.TapOn("UserInfo", "BtnClose");
    person.WaitUntilGone("UIUserInfoModel");
    return shown;
  }

  // A re-login after a broken match says the match is over (the server offers no rejoin); true once
  // that notice was seen and closed.
  static bool ToldTheMatchIsOver(Person& person) {
    for (int i = 0; i < 80; ++i) {
      if (person.OnScreen("UIConfirmBoxModel") &&
          person.TextOf("MessageText").rfind(kConnectionBroke, 0) == 0)
        return person.TapOn("ConfirmBox", "BtnOK");
      person.Advance(0.25);
    }
    return false;
  }

  static bool BackOnTheMenu(Person& person) {
    const json state = person.WaitUntil(
        [](const json& s) {
          return s.value("logged_in", false) && s.value("connected", false) && s.value("room_id", 0) == 1 &&
                 s["screens"] == json{"UIMainModel"};
        },
        20);
    return state.value("connected", false) && state["screens"] == json{"UIMainModel"};
  }

  BriskoTestSupport::TempDir dir;
  std::unique_ptr<ServerProcess> server;
};

TEST_F(FaultRecoveryTest, AServerKilledMidMatchIsNoticedAndItsRestartRestoresTheMenuAndTheAccount) {
  Person cai(dir.Path() / "cai", "阿才", {"--server", server->Url()});
  ASSERT_TRUE(cai.LogIn()) << cai.LogTail();
  // A finished challenge leaves points, clears and a medal in the server's database.
  ASSERT_TRUE(EnterSolo(cai)) << cai.LogTail();
  const BriskoE2e::MatchPlayed played = cai.PlayToResult(0.1, 300);
  ASSERT_TRUE(played.Finished) << played.Story << cai.LogTail();
  ASSERT_TRUE(cai.CloseResult());
  ASSERT_TRUE(BackOnTheMenu(cai));
  const std::map<std::string, std::string> before = Profile(cai);
  ASSERT_FALSE(before.empty());
  ASSERT_NE(before.at("AllScore"), "0") << "a challenge played to its end scores";
  std::string shown;
  for (const auto& [field, text] : before) shown += field + "=" + text + " ";
  RecordProperty("profile", shown);

  ASSERT_TRUE(EnterSolo(cai)) << cai.LogTail();
  EXPECT_EQ(cai.State().value("now_power", 0), 3);
  // A second of real time for the server's store to write the spent vigor down, still in the start
  // countdown; whatever a crash catches unwritten is lost, as on any machine.
  cai.Advance(1);
  server->Kill();
  const double noticed = cai.SecondsUntilNotice({kServerDown, kConnectionLost}, kLatestNotice);
  ASSERT_GE(noticed, 0) << "no notice within " << kLatestNotice << " s" << cai.LogTail();
  EXPECT_FALSE(cai.State().value("connected", true));

  ASSERT_TRUE(server->Restart()) << server->Log();
  ASSERT_TRUE(cai.TapOn("ConfirmBox", "BtnOK"));
  ASSERT_TRUE(ToldTheMatchIsOver(cai)) << cai.State().dump() << cai.LogTail();
  ASSERT_TRUE(BackOnTheMenu(cai)) << cai.State().dump() << cai.LogTail();
  cai.Advance(3);
  EXPECT_EQ(cai.State()["screens"], json{"UIMainModel"}) << "the broken match leaves nothing over the menu";
  EXPECT_EQ(cai.State().value("now_power", 0), 3) << "the vigor spent before the crash stays spent";
  EXPECT_EQ(Profile(cai), before);
  EXPECT_EQ(cai.Quit(), 0);
}

TEST_F(FaultRecoveryTest, AServerThatStopsAnsweringIsNoticedByTheWatchAndAnOkLogsInAgain) {
  Person dan(dir.Path() / "dan", "阿丹", {"--server", server->Url()});
  ASSERT_TRUE(dan.LogIn()) << dan.LogTail();
  ASSERT_TRUE(EnterSolo(dan)) << dan.LogTail();
  dan.PickOnce();
  dan.Advance(6);  // a heartbeat goes out and is answered: the last frame came at most 5 s ago
  server->Stop();
  // The first heartbeat that can be more than 10 s after the last frame goes out 5 s from now at the
  // earliest; the connection stays open all along.
  dan.Advance(4.5);
  EXPECT_TRUE(dan.TextOf("MessageText").empty()) << "no notice before a heartbeat could tell";
  const double noticed = dan.SecondsUntilNotice({kConnectionLost}, kLatestNotice - 4.5);
  server->Continue();
  ASSERT_GE(noticed, 0) << "no notice within " << kLatestNotice << " s" << dan.LogTail();
  EXPECT_TRUE(dan.State().value("connected", false)) << "nothing was closed";

  ASSERT_TRUE(dan.TapOn("ConfirmBox", "BtnOK"));
  // The server ended the frozen match by its own clock. Its end notice may come just before the login
  // answer: the match's ranking then follows over the menu, and closing it leaves the menu as it was.
  ASSERT_TRUE(ToldTheMatchIsOver(dan)) << dan.State().dump() << dan.LogTail();
  dan.Advance(3);
  if (dan.OnScreen("UIBattleResultModel")) {
    EXPECT_TRUE(dan.Sees("阿丹"));
    ASSERT_TRUE(dan.CloseResult());
  }
  const json state = dan.State();
  EXPECT_EQ(state["screens"], json{"UIMainModel"}) << state.dump();
  EXPECT_EQ(state.value("room_id", 0), 1);
  EXPECT_EQ(dan.Quit(), 0);
}

}  // namespace
