/*
 * Checks how AccountSystem keeps the player's profile. Most tests build a user info message, pass
 * it to ReLoadUserData and read User back, with no server or screen involved; others cover the
 * tutorial choice and the mapping between user ids and guids. The last test goes through a whole
 * login in LoginWorld, because it watches a menu button.
 */
#include <gtest/gtest.h>

#include "client/account/AccountSystem.h"
#include "support/account/LoginWorld.h"

namespace {

using Brisko::AccountSystem;
using Brisko::ProvinceRankInfo;

// Sets the uid alone, so a test shows just the fields it adds and the rest read as their protobuf
// defaults.
quarn::PBUserInfo Info(uint32_t uid) {
  quarn::PBUserInfo info;
  info.set_uid(uid);
  return info;
}

void AddRow(quarn::PBUserInfo& info, const std::string& province, int32_t score) {
  auto* row = info.add_province_score();
  row->set_province(province);
  row->set_score(score);
}

class AccountProfileTest : public ::testing::Test {
 protected:
  // Stands in for a login. It has to match Info(7), since data for another uid is ignored.
  void SetUp() override { account.User.Uid = 7; }
  AccountSystem account;
};

// Highest score first; equal scores keep the order the server sent them in; every load is a new
// list, so a screen holding the last one sees it unchanged.
TEST_F(AccountProfileTest, TheRankingIsOrderedByScoreAndTiesKeepTheirOrder) {
  quarn::PBUserInfo info = Info(7);
  AddRow(info, "北京市", 30);
  AddRow(info, "上海市", 50);
  AddRow(info, "天津市", 30);
  account.ReLoadUserData(info);
  // Holds on to the first list across the second load. If that load cleared the list in place, the
  // size checked at the end would be 0 and not 3.
  const auto first = account.User.PRankInfos;
  ASSERT_TRUE(first);
  // The two scores of 30 stay in the order they were added, so the sort has to be stable.
  EXPECT_EQ(*first, (std::vector<ProvinceRankInfo>{{"上海市", 50}, {"北京市", 30}, {"天津市", 30}}));
  account.ReLoadUserData(Info(7));
  ASSERT_TRUE(account.User.PRankInfos);
  EXPECT_TRUE(account.User.PRankInfos->empty()) << "an empty ranking is a list, not nothing";
  EXPECT_EQ(first->size(), 3u);
  ASSERT_TRUE(account.User.PHellModeRankInfos);
}

TEST_F(AccountProfileTest, ASyncNoticeStoresItsFieldsButNotTheNameProvinceOrALaterBirthDate) {
  account.User.Name = "小明";
  account.User.Province = "广东省";
  quarn::PBUserInfo info = Info(7);
  info.set_name("别的名字");
  info.set_wx_province("四川省");
  info.set_create_time(1'600'000'000);
  info.set_win_score(80);
  info.set_now_vigor(3);
  info.set_finish_guide(0);
  account.ReLoadUserData(info);
  EXPECT_EQ(account.User.Name, "小明");
  EXPECT_EQ(account.User.Province, "广东省");
  EXPECT_EQ(account.User.CreateTime, 1'600'000'000);
  EXPECT_EQ(account.User.WinScore, 80);
  EXPECT_FALSE(account.User.FinishGuide);
  // A fresh message without a win score takes the stored 80 back to 0, so a notice replaces this
  // field and does not merge it. The create time differs: the first one stays.
  info = Info(7);
  info.set_create_time(1'700'000'000);  // and no win score: it reads as 0
  account.ReLoadUserData(info);
  EXPECT_EQ(account.User.CreateTime, 1'600'000'000);
  EXPECT_EQ(account.User.WinScore, 0);
  // Another player's notice, or one without data, changes nothing.
  quarn::PBUserInfo other = Info(8);
  other.set_win_score(100);
  account.ReLoadUserData(other);
  quarn::PBSyncUserInfoNotify empty;
  account.OnSyncUserInfoNotify(0, &empty);
  account.OnSyncUserInfoNotify(0, nullptr);
  EXPECT_EQ(account.User.WinScore, 0);
}

TEST_F(AccountProfileTest, TheTutorialAppliesUntilFinishedAndThenWhenForced) {
  struct Case {
    bool finished, forced, guide;
  };
  // The full truth table: the guide applies when it is not finished or when it is forced. Both
  // flags are set in each round because the rounds share one account.
  for (const Case& c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, false},
                        Case{true, true, true}}) {
    account.User.FinishGuide = c.finished;
    account.forceGuideMode = c.forced;
    EXPECT_EQ(account.IsGuide(), c.guide) << c.finished << c.forced;
  }
}

TEST_F(AccountProfileTest, AUserIdMapsToAStableGuidAndBack) {
  const std::string guid = account.UidToGuid("10001");
  // 32 digits and 4 hyphens make 36 characters, with the first hyphen after 8 digits, at index 8.
  EXPECT_EQ(guid.size(), 36u);
  EXPECT_EQ(guid[8], '-');
  EXPECT_EQ(account.UidToGuid("10001"), guid);
  EXPECT_EQ(account.GuidToUid(guid), "10001");
  EXPECT_EQ(account.GuidToUid("00000000-0000-0000-0000-000000000000"), std::nullopt);
}

// Skipping the tutorial shows its button at once.
TEST(AccountProfileMenuTest, FinishingTheTutorialShowsItsButtonAtOnce) {
  BriskoTestSupport::LoginWorld world;
  ASSERT_TRUE(world.LoginScreenReady());
  world.PressLogin();
  quarn::PBLoginACK ack = BriskoTestSupport::LoginWorld::Accepted(7, "小明");
  ack.mutable_info()->set_finish_guide(0);
  world.AnswerLogin(ack);
  Engine::Widget* button = world.Find("BaseLayer/Main/ParentUI/BtnGuide");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->ActiveSelf());
  EXPECT_TRUE(world.account->IsGuide());
  // No frame runs between this call and the next check, so the button has to change within the
  // call itself.
  world.account->SetUserFinishGuide(true);
  EXPECT_TRUE(button->ActiveSelf());
  EXPECT_FALSE(world.account->IsGuide());
}

}  // namespace
