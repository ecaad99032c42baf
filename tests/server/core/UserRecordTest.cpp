/*
 * Checks the account rules that turn on the calendar day, then the store that keeps the accounts.
 * The vigor and score tests work on a bare UserRecord and pass the time in by hand, so adding one
 * second to the constant crosses midnight. Spending vigor and recording a match first bring the
 * record to the day of the given time, which resets the daily figures and leaves the totals. The
 * last test saves records through an in-memory store and reads them back.
 */
#include <gtest/gtest.h>

#include "server/core/Store.h"
#include "server/core/UserRecord.h"

namespace BriskoServer {
namespace {

// 2026-12-23 15:59:59 UTC is 23:59:59 in China Standard Time; one second later a new day begins.
constexpr int64_t kLastSecondOfDay = 1'798'041'599;

TEST(Vigor, SpendingAndGrantsFollowTheDay) {
  UserRecord user;
  RollDay(user, DayOf(kLastSecondOfDay));
  for (int i = 0; i < kMaxVigor; ++i) ASSERT_TRUE(SpendVigor(user, kLastSecondOfDay));
  EXPECT_FALSE(SpendVigor(user, kLastSecondOfDay));
  // Vigor is at zero here and each grant adds one, so it ends equal to the number of grants; the
  // next grant is refused by the count.
  for (int i = 0; i < kDailyVigorGrants; ++i) ASSERT_EQ(GrantVigor(user, kLastSecondOfDay), ResultCode::kOk);
  EXPECT_EQ(user.vigor, kDailyVigorGrants);
  EXPECT_EQ(GrantVigor(user, kLastSecondOfDay), ResultCode::kVigorGrantsUsed);
  user.winScore = 120;
  // A new day: full allowance, grants and today's best start over; totals stay.
  user.allWinScore = 120;
  ASSERT_TRUE(SpendVigor(user, kLastSecondOfDay + 1));
  // The allowance is refilled before the spend is taken, hence one below the maximum.
  EXPECT_EQ(user.vigor, kMaxVigor - 1);
  EXPECT_EQ(user.vigorGrants, 0);
  EXPECT_EQ(user.winScore, 0);
  EXPECT_EQ(user.allWinScore, 120);
  // Going back in time (a clock step) never restores a day.
  EXPECT_TRUE(SpendVigor(user, kLastSecondOfDay));
  // The second spend comes off the new day's allowance. Had the earlier time reset the record
  // again, this would be kMaxVigor - 1.
  EXPECT_EQ(user.vigor, kMaxVigor - 2);
}

TEST(Vigor, AGrantAtAFullAllowanceIsNotCounted) {
  UserRecord user;
  RollDay(user, DayOf(kLastSecondOfDay));
  // The answer is kOk although nothing changes, and the day's grants remain for when they are
  // needed.
  EXPECT_EQ(GrantVigor(user, kLastSecondOfDay), ResultCode::kOk);
  EXPECT_EQ(user.vigor, kMaxVigor);
  EXPECT_EQ(user.vigorGrants, 0);
}

// The daily winScore is the best single match, not a sum: 60 and 40 give a score of 100 but a
// winScore of 60. Hell points are kept apart, while wins and clears count from both books, 6 + 4 +
// 6 = 16.
TEST(Scores, MatchesAddToTodayAndTheTotals) {
  UserRecord user;
  RecordMatch(user, kLastSecondOfDay, ScoreBook::kNormal, 60, 6, true);
  RecordMatch(user, kLastSecondOfDay, ScoreBook::kNormal, 40, 4, false);
  RecordMatch(user, kLastSecondOfDay, ScoreBook::kHell, 90, 6, true);
  EXPECT_EQ(user.score, 100);
  EXPECT_EQ(user.winScore, 60);
  EXPECT_EQ(user.hellScore, 90);
  EXPECT_EQ(user.winTimes, 2);
  EXPECT_EQ(user.clearTimes, 16);
  RecordMatch(user, kLastSecondOfDay + 1, ScoreBook::kNormal, 30, 3, false);
  EXPECT_EQ(user.score, 30);
  EXPECT_EQ(user.winScore, 30);
  EXPECT_EQ(user.allScore, 130);
  // The best of all days stays at 60, because the new day's 30 doesn't beat it.
  EXPECT_EQ(user.allWinScore, 60);
  EXPECT_EQ(user.allHellScore, 90);
  EXPECT_EQ(user.allClearTimes, 19);
}

TEST(Scores, TheTutorialCountsForNothing) {
  UserRecord user;
  RecordMatch(user, kLastSecondOfDay, ScoreBook::kNormal, 40, 4, true);
  UserRecord before = user;
  RecordMatch(user, kLastSecondOfDay, ScoreBook::kNone, 90, 9, true);
  EXPECT_EQ(user.score, before.score);
  EXPECT_EQ(user.allScore, before.allScore);
  EXPECT_EQ(user.winScore, before.winScore);
  EXPECT_EQ(user.winTimes, before.winTimes);
  EXPECT_EQ(user.allWinTimes, before.allWinTimes);
  EXPECT_EQ(user.clearTimes, before.clearTimes);
  EXPECT_EQ(user.allClearTimes, before.allClearTimes);
  EXPECT_EQ(user.hellScore, before.hellScore);
  // It still opens a new day, as any request does.
  RecordMatch(user, kLastSecondOfDay + 1, ScoreBook::kNone, 90, 9, true);
  EXPECT_EQ(user.score, 0);
  EXPECT_EQ(user.winTimes, 0);
  EXPECT_EQ(user.allWinTimes, before.allWinTimes);
}

TEST(Store, AccountsPersistAndProvincesRank) {
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store) << error;
  auto a = store->LoadOrCreate("甲", 100);
  // A name with a quote and SQL in it must be kept as plain text; the saves and reads below need
  // the tables intact.
  auto b = store->LoadOrCreate("b'); DROP TABLE users; --", 100);
  auto c = store->LoadOrCreate("c", 100);
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a->uid, b->uid);
  a->province = "北京市";
  a->allScore = 30;
  b->province = "上海市";
  b->allScore = 50;
  c->province = "北京市";
  c->allScore = 30;
  c->allHellScore = 7;
  ASSERT_TRUE(store->Save(*a) && store->Save(*b) && store->Save(*c));
  auto again = store->LoadOrCreate("甲", 999);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->uid, a->uid);
  // The time passed in matters only when the account is created, so 999 leaves the 100 in place.
  EXPECT_EQ(again->createTime, 100);
  EXPECT_EQ(again->allScore, 30);
  std::vector<ProvinceScore> normal = store->ProvinceRanking(false, 10);
  ASSERT_EQ(normal.size(), 2u);
  EXPECT_EQ(normal[0].province, "北京市");
  // Provinces rank by the sum of their accounts: 30 + 30 puts this one ahead of a single account
  // with 50.
  EXPECT_EQ(normal[0].score, 60);
  EXPECT_EQ(normal[1].province, "上海市");
  std::vector<ProvinceScore> hell = store->ProvinceRanking(true, 10);
  // A province without hell points is left out rather than listed with zero.
  ASSERT_EQ(hell.size(), 1u);
  EXPECT_EQ(hell[0].score, 7);
}

}  // namespace
}  // namespace BriskoServer
