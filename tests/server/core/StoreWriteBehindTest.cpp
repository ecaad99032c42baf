// Saving behind the game's back: a file database commits records on a thread of its own, and every read
// sees them before they are committed; a locked database holds up neither saves nor reads.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/core/Log.h"
#include "server/core/Store.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer {
namespace {

constexpr int64_t kNow = 1'800'000'000;

// Another process's hold on the database: a write transaction that nobody else can enter meanwhile.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open(path.c_str(), &_db);
    // The server's writer may be committing (the new account) right now: wait for it, generously.
    sqlite3_busy_timeout(_db, 20000);
    _held = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() {
    Release();
    sqlite3_close(_db);
  }
  bool Held() const { return _held; }
  void Release() {
    if (_held) sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    _held = false;
  }

 private:
  sqlite3* _db = nullptr;
  bool _held = false;
};

class StoreWriteBehindTest : public ::testing::Test {
 protected:
  std::unique_ptr<Store> Open() {
    std::string error;
    std::unique_ptr<Store> store = Store::Open(path, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  // The record as a fresh store on the same file reads it: only what was committed.
  UserRecord Committed(const std::string& name) { return *Open()->LoadOrCreate(name, kNow); }

  BriskoTestSupport::TempDir dir;
  std::string path = (dir.Path() / "accounts.db").string();
};

TEST_F(StoreWriteBehindTest, ASavedRecordIsReadBackAtOnceAndCommittedSoon) {
  std::unique_ptr<Store> store = Open();
  UserRecord a = *store->LoadOrCreate("甲", kNow);
  UserRecord b = *store->LoadOrCreate("乙", kNow);
  a.province = "北京市";
  a.allScore = 50;
  b.allScore = 20;  // no province: counted under 其他
  ASSERT_TRUE(store->Save(a));
  ASSERT_TRUE(store->Save(b));
  a.allScore = 70;  // a later save of the same account wins
  ASSERT_TRUE(store->Save(a));
  EXPECT_EQ(store->LoadOrCreate("甲", kNow)->allScore, 70);
  std::vector<ProvinceScore> ranking = store->ProvinceRanking(false, 10);
  ASSERT_EQ(ranking.size(), 2u);
  EXPECT_EQ(ranking[0].province, "北京市");
  EXPECT_EQ(ranking[0].score, 70);
  EXPECT_EQ(ranking[1].province, "其他");
  EXPECT_EQ(ranking[1].score, 20);
  EXPECT_TRUE(store->ProvinceRanking(true, 10).empty());
  store->Flush();
  EXPECT_EQ(Committed("甲").allScore, 70);
  EXPECT_EQ(Committed("乙").allScore, 20);
}

// The rankings are kept as accounts are saved; they follow an account that changes province, and a
// store opened later starts from what the file holds.
TEST_F(StoreWriteBehindTest, TheRankingFollowsSavesAndStartsFromTheFile) {
  for (const std::string& where : {std::string(":memory:"), path}) {
    std::string error;
    std::unique_ptr<Store> store = Store::Open(where, error);
    ASSERT_TRUE(store) << error;
    UserRecord a = *store->LoadOrCreate("己", kNow);
    UserRecord b = *store->LoadOrCreate("庚", kNow);
    a.province = "广东省";
    a.allScore = 30;
    a.allHellScore = 15;
    b.province = "广东省";
    b.allScore = 20;
    store->Save(a);
    store->Save(b);
    a.province = "浙江省";  // a moves; its points go with it
    store->Save(a);
    std::vector<ProvinceScore> normal = store->ProvinceRanking(false, 10);
    ASSERT_EQ(normal.size(), 2u) << where;
    EXPECT_EQ(normal[0].province, "浙江省");
    EXPECT_EQ(normal[0].score, 30);
    EXPECT_EQ(normal[1].province, "广东省");
    EXPECT_EQ(normal[1].score, 20);
    std::vector<ProvinceScore> hell = store->ProvinceRanking(true, 10);
    ASSERT_EQ(hell.size(), 1u) << where;
    EXPECT_EQ(hell[0].province, "浙江省");
    EXPECT_EQ(store->ProvinceRanking(false, 1).size(), 1u);
  }
  std::vector<ProvinceScore> reopened = Open()->ProvinceRanking(false, 10);
  ASSERT_EQ(reopened.size(), 2u);
  EXPECT_EQ(reopened[0].province, "浙江省");
  EXPECT_EQ(reopened[0].score, 30);
}

TEST_F(StoreWriteBehindTest, ClosingTheStoreCommitsWhatIsQueued) {
  {
    std::unique_ptr<Store> store = Open();
    UserRecord a = *store->LoadOrCreate("丙", kNow);
    a.vigor = 2;
    a.allClearTimes = 9;
    store->Save(a);
  }
  UserRecord again = Committed("丙");
  EXPECT_EQ(again.vigor, 2);
  EXPECT_EQ(again.allClearTimes, 9);
}

TEST_F(StoreWriteBehindTest, ALockedDatabaseHoldsUpNeitherSavesNorReads) {
  std::unique_ptr<Store> store = Open();
  UserRecord a = *store->LoadOrCreate("丁", kNow);
  WriteLock lock(path);
  ASSERT_TRUE(lock.Held());
  a.province = "上海市";
  a.allScore = 40;
  // Written at once, the save would wait for the lock and fail; queued, it cannot.
  EXPECT_TRUE(store->Save(a));
  EXPECT_EQ(store->LoadOrCreate("丁", kNow)->allScore, 40);
  ASSERT_EQ(store->ProvinceRanking(false, 10).size(), 1u);
  EXPECT_EQ(store->ProvinceRanking(false, 10)[0].score, 40);
  lock.Release();
  store->Flush();
  EXPECT_EQ(Committed("丁").allScore, 40);
}

// A store that stops while the database stays locked cannot save what is queued: that is said in a
// line of its own, however recently the failure to save was last reported.
TEST_F(StoreWriteBehindTest, StoppingWithSavesThatCannotBeCommittedSaysTheyAreLost) {
  BriskoTestSupport::LogCapture capture;
  SetLogLevel(LogLevel::kError);  // whatever an earlier test of this program left
  std::unique_ptr<Store> store = Open();
  UserRecord a = *store->LoadOrCreate("辛", kNow);
  WriteLock lock(path);
  ASSERT_TRUE(lock.Held());
  a.allScore = 12;
  ASSERT_TRUE(store->Save(a));
  store.reset();
  EXPECT_EQ(capture.Count(Engine::LogLevel::kError, "accounts not saved at stop: 1"), 1u);
  lock.Release();
  EXPECT_EQ(Committed("辛").allScore, 0);
}

// The same seen from a room: a whole match is played while nothing can be written, and what it earned
// is on the disk once the lock is gone.
TEST_F(StoreWriteBehindTest, AMatchPlaysOnWhileTheDatabaseIsLocked) {
  ServerOptions options;
  options.dbPath = path;
  quarn::PBUserInfo profile;
  {
    Testing::ServerHarness harness(options);
    Testing::TestPlayer p(harness, "戊");
    ASSERT_NE(p.Uid(), 0u);  // the account exists before the lock
    WriteLock lock(path);
    ASSERT_TRUE(lock.Held());
    p.Send(quarn::PBSoloRoomREQ());
    ASSERT_TRUE(Testing::PlayToEnd(harness, {&p}));
    harness.Advance(100, 100);
    p.PumpAll();
    profile = p.LastProfile();
    EXPECT_GT(profile.all_score(), 0);
    EXPECT_EQ(profile.now_vigor(), 4);
    lock.Release();
  }  // the server stops, its store commits
  UserRecord saved = Committed("戊");
  EXPECT_EQ(saved.allScore, profile.all_score());
  EXPECT_EQ(saved.vigor, 4);
}

}  // namespace
}  // namespace BriskoServer
