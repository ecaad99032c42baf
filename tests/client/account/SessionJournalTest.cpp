/*
 * Plays a scripted session against a test peer and checks the journal lines it leaves in the log.
 * The log collector is created first, SessionLines keeps the journal's own entries, and InOrder
 * walks them against the expected texts, letting other lines stand between two matches. The steps
 * of the script must keep their order, because that order is what gets checked. A second test
 * looks at the build text on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "client/account/SessionJournal.h"
#include "client/battle/BattleSystem.h"
#include "client/net/SocketSystem.h"
#include "support/account/LoginWorld.h"
#include "support/ui/LogLines.h"

namespace {

using namespace BriskoTestSupport;

// The session's lines, in the order written.
std::vector<std::string> SessionLines(const LogLines& log) {
  std::vector<std::string> lines;
  // rfind from position 0 can match at the start only. The prefix "[Session] " is ten characters
  // long, so substr(10) leaves the bare message.
  for (const std::string& line : log.All())
    if (line.rfind("[Session] ", 0) == 0) lines.push_back(line.substr(10));
  return lines;
}

// Each expected text is found in a later line than the one before it.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& want) {
  auto at = lines.begin();
  for (const std::string& text : want) {
    at = std::find_if(at, lines.end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; });
    if (at == lines.end()) {
      std::string all;
      for (const std::string& l : lines) all += "\n  " + l;
      return ::testing::AssertionFailure() << "no \"" << text << "\" in order among:" << all;
    }
    // Without this step one line could satisfy two texts: "screens: UIMainModel" is also the
    // beginning of "screens: UIMainModel > UILoginModel", so it has to be found again after the
    // login.
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// A whole session as a bug report would read it: the login and its answer, the screens, the room,
// the match's start and end, and the connection lost and regained.
TEST(SessionJournalTest, TheLogTellsTheSessionFromLoginToALostConnection) {
  LogLines log;
  LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  world.PressLogin();
  world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
  quarn::PBRoomStateNotify room;
  room.set_room_id(12);
  room.set_room_type(1);
  world.Receive(room);
  quarn::PBRoomStartNotify start;
  start.set_room_id(12);
  // Two entries, so the line expected below says 2 cards.
  start.add_pos()->set_x(0);
  start.add_pos()->set_x(1);
  world.Receive(start);
  quarn::PBRoomEndNotify end;
  end.set_room_id(12);
  // Uid 7 is the one the login was accepted with, so its 30 becomes my score; the second entry
  // brings the count to 2 players.
  auto* mine = end.add_info();
  mine->set_uid(7);
  mine->set_score(30);
  end.add_info()->set_uid(8);
  world.Receive(end);
  Brisko::BattleSystem::Instance()->ClearAllData();
  world.peer.CloseConnection();
  ASSERT_TRUE(world.Pump([&] { return log.Contains("[Session] connection lost"); }));
  const std::string url = world.peer.Url();
  EXPECT_TRUE(InOrder(SessionLines(log), {
                                             "screens: UIMainModel > UILoginModel",
                                             "connected to " + url,
                                             "login sent to " + url + " as 小明",
                                             "logged in as uid 7 (小明)",
                                             "screens: UIMainModel",
                                             "entered room 12",
                                             "match started in room 12 with 2 cards",
                                             "match ended in room 12: 2 players, my score 30",
                                             "left room 12",
                                             "connection lost: " + url,
                                         }));
  // The next heartbeat finds the line closed and logs in again.
  world.Advance(5);
  ASSERT_TRUE(world.Pump([&] { return log.Contains("[Session] connection regained: " + url); }));
}

TEST(SessionJournalTest, TheBuildTextNamesTheVersionAndTheBuild) {
  const std::string text = Brisko::SessionJournal::BuildText();
  EXPECT_EQ(text.rfind("Brisko 1.1.0 (", 0), 0u) << text;
  EXPECT_NE(text.find(" build, "), std::string::npos) << text;
}

}  // namespace
