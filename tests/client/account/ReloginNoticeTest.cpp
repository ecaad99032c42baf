#include <gtest/gtest.h>

#include "client/account/AccountSystem.h"
#include "client/account/LoginNotices.h"
#include "client/battle/BattleSystem.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/UILoadingModel.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "support/account/LoginWorld.h"

namespace {

using namespace BriskoTestSupport;

// A logged-in player whose connection is cut (the server keeps running): the next heartbeat finds the
// line closed and logs in again, and the server accepts.
class ReloginNoticeTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(world.LoginScreenReady());
    world.PressLogin();
    world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
  }
  void DropAndLogInAgain() {
    const size_t logins = world.CountSent("PBLoginREQ");
    world.peer.CloseConnection();
    ASSERT_TRUE(world.Pump([] { return !Brisko::SocketSystem::Instance()->IsConnected(); }));
    world.Advance(5);  // the heartbeat on the closed line starts the re-login
    ASSERT_EQ(world.WaitForSent("PBLoginREQ", logins + 1).size(), logins + 1);
    world.AnswerLogin(LoginWorld::Accepted(7, "小明"));
  }
  // The text of the topmost confirm box, or "" when none is open.
  std::string BoxText() {
    auto* box = world.ui->GetTop<Brisko::UIConfirmBoxModel>();
    if (!box) return "";
    world.WaitForConfirmBox();
    return box->GetView<Brisko::UIConfirmBoxView>()->MessageText->Value;
  }
  void EnterRoom(bool startMatch) {
    quarn::PBRoomStateNotify room;
    room.set_room_id(12);
    room.set_room_type(1);
    world.Receive(room);
    if (!startMatch) return;
    quarn::PBRoomStartNotify start;
    start.set_room_id(12);
    start.add_pos()->set_x(0);
    world.Receive(start);
  }

  LoginWorld world;
};

struct DropCase {
  const char* label;
  std::function<void(ReloginNoticeTest&)> before;
  std::string notice;  // "" when nothing is to be said
  // What the server sends after its login answer; by default it answers the heartbeat that follows
  // the answer, as every server does, and offers nothing more.
  std::function<void(ReloginNoticeTest&)> after = [](ReloginNoticeTest& t) {
    t.world.Receive(quarn::PBHeartbeatACK());
  };
  uint32_t room = 1;  // the room the player is in at the end
};
void PrintTo(const DropCase& c, std::ostream* os) {
  *os << c.label;
}

class ReloginNoticeCaseTest : public ReloginNoticeTest, public ::testing::WithParamInterface<DropCase> {};

// A cut connection loses what the player was in: a running match or a room is said once the re-login
// is back on the menu; the menu or the queue, which the re-login restores, need no word, and nor does
// a match the server brings back.
TEST_P(ReloginNoticeCaseTest, TheReloginSaysWhatWasLost) {
  GetParam().before(*this);
  DropAndLogInAgain();
  GetParam().after(*this);
  ASSERT_TRUE(
      world.Pump([&] { return world.ui->GetTop<Brisko::UIConfirmBoxModel>() || GetParam().notice.empty(); }));
  world.app->RunFrames(3);
  EXPECT_EQ(BoxText(), GetParam().notice);
  EXPECT_EQ(world.account->User.RoomId, GetParam().room);
  EXPECT_FALSE(world.account->AwaitingRejoin());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReloginNoticeCaseTest,
    ::testing::Values(
        DropCase{"InAMatch", [](auto& t) { t.EnterRoom(true); }, Brisko::LoginNotices::MatchLost()},
        DropCase{"InAMatchTheServerBringsBack", [](auto& t) { t.EnterRoom(true); }, "",
                 [](auto& t) { t.EnterRoom(true); }, 12},
        // No answer at all: the match is given up a few seconds on.
        DropCase{"InAMatchWithAServerThatSaysNothingMore", [](auto& t) { t.EnterRoom(true); },
                 Brisko::LoginNotices::MatchLost(),
                 [](auto& t) { t.world.Advance(Brisko::AccountSystem::kRejoinWaitSeconds + 1); }},
        DropCase{"InARoom", [](auto& t) { t.EnterRoom(false); }, Brisko::LoginNotices::RoomLost()},
        DropCase{"OnTheMenu", [](auto&) {}, ""},
        DropCase{"InTheQueue",
                 [](auto& t) {
                   Brisko::BattleSystem::Instance()->JoinGameQueue();
                   t.world.WaitForSent("PBAddQueueREQ");
                   t.world.Receive(quarn::PBAddQueueACK());
                 },
                 ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A server that drops the line soon after every login: the re-logins are told once, with the
// server's address, not hidden behind a menu that looks normal, and not told again and again.
TEST_F(ReloginNoticeTest, RepeatedDropsAreToldOnce) {
  DropAndLogInAgain();
  DropAndLogInAgain();
  world.app->RunFrames(3);
  EXPECT_EQ(world.ConfirmBoxes(), 0u) << "two drops may be chance";
  DropAndLogInAgain();
  ASSERT_NE(world.WaitForConfirmBox(), nullptr);
  EXPECT_EQ(BoxText(), Brisko::LoginNotices::KeepsDropping(world.peer.Url()));
  world.Tap("CommonLayer/ConfirmBox/BtnOK");
  DropAndLogInAgain();
  world.app->RunFrames(3);
  EXPECT_EQ(world.ConfirmBoxes(), 0u) << "told once";
}

}  // namespace
