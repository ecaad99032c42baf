// What every kind of store promises the game, run against each kind: the SQLite file of one process and
// the PostgreSQL database that servers share.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/store/StoreKinds.h"

namespace BriskoServer {
namespace {

constexpr int64_t kNow = 1'800'000'000;

AccountSecret SomeSecret(unsigned char fill) {
  Secret s{};
  s.fill(fill);
  return *MakeAccountSecret(s);
}

// The fields that differ, by name; "" when the records agree in every one.
std::string Differences(const UserRecord& a, const UserRecord& b) {
  std::string out;
  auto check = [&](const char* name, auto x, auto y) {
    if (x != y) out += std::string(name) + " ";
  };
  check("uid", a.uid, b.uid);
  check("name", a.name, b.name);
  check("headUrl", a.headUrl, b.headUrl);
  check("province", a.province, b.province);
  check("createTime", a.createTime, b.createTime);
  check("finishGuide", a.finishGuide, b.finishGuide);
  check("day", a.day, b.day);
  check("vigor", a.vigor, b.vigor);
  check("vigorGrants", a.vigorGrants, b.vigorGrants);
  check("score", a.score, b.score);
  check("winScore", a.winScore, b.winScore);
  check("hellScore", a.hellScore, b.hellScore);
  check("winTimes", a.winTimes, b.winTimes);
  check("clearTimes", a.clearTimes, b.clearTimes);
  check("allScore", a.allScore, b.allScore);
  check("allWinScore", a.allWinScore, b.allWinScore);
  check("allHellScore", a.allHellScore, b.allHellScore);
  check("allWinTimes", a.allWinTimes, b.allWinTimes);
  check("allClearTimes", a.allClearTimes, b.allClearTimes);
  return out;
}

// Waits for condition to hold, for a long while at most (a loaded machine is slow, not stuck).
template <typename F>
bool WaitFor(F condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class StoreContract : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    SetLogLevel(LogLevel::kError);
    kind = Testing::MakeStoreKind(GetParam());
    if (!kind->Unavailable().empty()) GTEST_FAIL() << GetParam() << ": " << kind->Unavailable();
  }
  std::unique_ptr<Store> Open() {
    std::string error;
    std::unique_ptr<Store> store = Store::Open(kind->Address(), error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  // The account as a store opened afresh reads it: only what was committed.
  UserRecord Committed(const std::string& name) {
    std::unique_ptr<Store> fresh = Open();
    std::optional<UserRecord> found;
    EXPECT_TRUE(fresh && fresh->Load(name, found) && found) << name;
    return found.value_or(UserRecord{});
  }

  std::unique_ptr<Testing::StoreKind> kind;
};

TEST_P(StoreContract, AnAccountKeepsEveryFieldItWasSavedWith) {
  UserRecord saved;
  {
    std::unique_ptr<Store> store = Open();
    ASSERT_TRUE(store);
    std::optional<UserRecord> none;
    ASSERT_TRUE(store->Load("无人", none));
    EXPECT_FALSE(none);
    std::optional<UserRecord> made = store->LoadOrCreate("甲", kNow);
    ASSERT_TRUE(made);
    EXPECT_NE(made->uid, 0u);
    EXPECT_EQ(made->createTime, kNow);
    EXPECT_EQ(made->day, DayOf(kNow));
    EXPECT_EQ(made->vigor, kMaxVigor);
    EXPECT_FALSE(store->Create("甲", kNow)) << "a name is one account's";
    EXPECT_EQ(store->LoadOrCreate("甲", kNow + 5)->uid, made->uid);
    saved = *made;
    saved.headUrl = "https://example.org/head.png";
    saved.province = "四川省";
    saved.finishGuide = 1;
    saved.vigor = 2;
    saved.vigorGrants = 3;
    saved.score = 140;
    saved.winScore = kGoldMedalScore + 20;  // today's gold medal
    saved.hellScore = 75;
    saved.winTimes = 4;
    saved.clearTimes = 31;
    saved.allScore = 9'000'000'000;  // past 32 bits
    saved.allWinScore = 230;
    saved.allHellScore = 5'000'000'000;
    saved.allWinTimes = 17;
    saved.allClearTimes = 402;
    ASSERT_TRUE(store->Save(saved));
    std::optional<UserRecord> read;
    ASSERT_TRUE(store->Load("甲", read));
    EXPECT_EQ(Differences(*read, saved), "") << "read back before it is committed";
  }
  EXPECT_EQ(Differences(Committed("甲"), saved), "") << "committed by the time the store is closed";
}

TEST_P(StoreContract, AnAccountIsBoundToItsFirstSecretOnly) {
  AccountSecret first = SomeSecret(0x5a);
  uint32_t uid = 0;
  {
    std::unique_ptr<Store> store = Open();
    ASSERT_TRUE(store);
    uid = store->LoadOrCreate("乙", kNow)->uid;
    std::optional<AccountSecret> none;
    ASSERT_TRUE(store->LoadSecret(uid, none));
    EXPECT_FALSE(none);
    EXPECT_TRUE(store->BindSecret(uid, first, kNow));
    EXPECT_FALSE(store->BindSecret(uid, SomeSecret(0x33), kNow + 1));
  }
  std::unique_ptr<Store> store = Open();
  std::optional<AccountSecret> kept;
  ASSERT_TRUE(store->LoadSecret(uid, kept));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->salt, first.salt);
  EXPECT_EQ(kept->digest, first.digest);
}

// A login may look a name up exactly as it was sent, bytes a database's text cannot hold included: such
// a name is nobody's account, never the account of the name it starts with.
TEST_P(StoreContract, ANameOfBytesNoAccountCanHaveFindsNoAccount) {
  std::unique_ptr<Store> store = Open();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->LoadOrCreate("甲", kNow));
  for (const std::string& sent :
       {std::string("甲\0乙", sizeof("甲\0乙") - 1), std::string("甲\xff"), std::string("\xc3\x28")}) {
    std::optional<UserRecord> found;
    EXPECT_TRUE(store->Load(sent, found)) << "the store can say";
    EXPECT_FALSE(found) << "found " << found->name;
  }
  EXPECT_EQ(store->Stats().failures, 0u);
}

// Provinces summed best first, ties by name in byte order (其他 before 浙江省), provinces without points
// left out; the hell ranking apart; an account that moves takes its points along; the same once the
// store is opened again.
TEST_P(StoreContract, TheRankingsSumEveryAccountOfAProvince) {
  struct Account {
    const char* name;
    const char* province;
    int64_t score;
    int64_t hell;
  };
  const Account accounts[] = {
      {"一", "广东省", 30, 0}, {"二", "广东省", 25, 15}, {"三", "浙江省", 50, 0},
      {"四", "", 50, 0},       {"五", "北京市", 0, 0},   {"六", "湖南省", 40, 0},
  };
  auto expectNormal = [](const std::vector<ProvinceScore>& r, const std::string& when) {
    ASSERT_EQ(r.size(), 3u) << when;
    EXPECT_EQ(r[0].province, "广东省") << when;
    EXPECT_EQ(r[0].score, 55) << when;
    EXPECT_EQ(r[1].province, "其他") << when;
    EXPECT_EQ(r[2].province, "浙江省") << when;
    EXPECT_EQ(r[2].score, 50) << when;
  };
  {
    std::unique_ptr<Store> store = Open();
    ASSERT_TRUE(store);
    for (const Account& a : accounts) {
      UserRecord u = *store->LoadOrCreate(a.name, kNow);
      u.province = a.province;
      u.allScore = a.score;
      u.allHellScore = a.hell;
      store->Save(u);
    }
    UserRecord moving = *store->LoadOrCreate("六", kNow);
    moving.province = "北京市";  // 北京市 now has 40, in fourth place
    store->Save(moving);
    std::vector<ProvinceScore> normal = store->ProvinceRanking(false, 3);
    expectNormal(normal, "as saved");
    std::vector<ProvinceScore> hell = store->ProvinceRanking(true, 10);
    ASSERT_EQ(hell.size(), 1u);
    EXPECT_EQ(hell[0].province, "广东省");
    EXPECT_EQ(hell[0].score, 15);
    std::vector<ProvinceScore> all = store->ProvinceRanking(false, 10);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].province, "北京市");
    EXPECT_EQ(all[3].score, 40);
    EXPECT_TRUE(store->ProvinceRanking(false, 0).empty());
  }
  expectNormal(Open()->ProvinceRanking(false, 3), "opened again");
}

// A finished match's players are committed together: a write that fails half-way through leaves none
// of them changed, and once writing works again all of them are there.
TEST_P(StoreContract, AMatchsResultsAreCommittedWholeOrNotAtAll) {
  std::unique_ptr<Store> store = Open();
  ASSERT_TRUE(store);
  UserRecord first = *store->LoadOrCreate("胜者", kNow);
  UserRecord second = *store->LoadOrCreate("败者", kNow);
  ASSERT_LT(first.uid, second.uid);  // the first one is written first
  ASSERT_TRUE(kind->Sql(kind->FailingSaves())) << kind->Problem();
  first.allScore = 80;
  first.winTimes = 1;
  second.allScore = 666;  // refused by the database
  ASSERT_TRUE(store->SaveMatch({first, second}));
  ASSERT_TRUE(WaitFor([&] { return store->Stats().failures > 0; })) << "the write was never tried";
  EXPECT_EQ(Committed("胜者").allScore, 0) << "the first player's row was not kept alone";
  EXPECT_EQ(Committed("败者").allScore, 0);
  ASSERT_TRUE(kind->Sql(kind->WorkingSaves())) << kind->Problem();
  store->Flush();
  EXPECT_EQ(Committed("胜者").allScore, 80);
  EXPECT_EQ(Committed("胜者").winTimes, 1);
  EXPECT_EQ(Committed("败者").allScore, 666);
}

// A newer server may have moved its tables: the refusal says why and writes nothing, not even an empty
// table of this server's schema.
TEST_P(StoreContract, ADatabaseOfANewerServerIsRefusedAndLeftAsItWas) {
  SetLogLevel(LogLevel::kSilent);
  ASSERT_TRUE(kind->Sql(kind->NewerDatabase())) << kind->Problem();
  const std::string before = kind->Tables();
  std::string error;
  EXPECT_FALSE(Store::Open(kind->Address(), error));
  EXPECT_NE(error.find("newer than this server's"), std::string::npos) << error;
  EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
  EXPECT_EQ(kind->Tables(), before);
}

TEST_P(StoreContract, ADatabaseOfTheFirstSchemaIsSteppedUpOnceAndKeepsItsAccounts) {
  ASSERT_TRUE(kind->Sql(kind->FirstSchemaDatabase())) << kind->Problem();
  AccountSecret kept = SomeSecret(0x11);
  {
    std::unique_ptr<Store> store = Open();
    ASSERT_TRUE(store);
    std::optional<UserRecord> old = store->LoadOrCreate("老玩家", kNow);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->uid, 41u);
    EXPECT_EQ(old->province, "广东");
    EXPECT_EQ(old->allScore, 900);
    EXPECT_TRUE(store->BindSecret(41, kept, kNow));
  }
  std::unique_ptr<Store> store = Open();
  ASSERT_TRUE(store);
  std::optional<AccountSecret> loaded;
  ASSERT_TRUE(store->LoadSecret(41, loaded));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->digest, kept.digest);
  EXPECT_EQ(store->ProvinceRanking(false, 5).at(0).score, 900);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreContract, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace BriskoServer
