// What only the shared store does: servers that see each other's accounts, a database that goes away
// for a moment and comes back, an address that must not carry a password.

#include <gtest/gtest.h>

#include <thread>

#include "protocol.pb.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "support/LogCapture.h"
#include "support/server/HttpExchange.h"
#include "support/server/PostgresServer.h"
#include "support/server/ServerHarness.h"

namespace BriskoServer {
namespace {

using namespace std::chrono_literals;
constexpr int64_t kNow = 1'800'000'000;

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogLevel(LogLevel::kError);
    ASSERT_EQ(server.Problem(), "");
    ASSERT_TRUE(server.CreateDatabase("brisko")) << server.Problem();
  }
  std::unique_ptr<Store> Open() {
    std::string error;
    std::unique_ptr<Store> store = Store::Open(server.Address("brisko"), error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  BriskoTestSupport::PostgresServer server;
};

// Two server processes on one database: an account made by one is the other's too (its name taken),
// and the rankings each one reads are summed over both one's saves.
TEST_F(PostgresStoreTest, TwoServersShareAccountsAndRankings) {
  std::unique_ptr<Store> one = Open();
  std::unique_ptr<Store> two = Open();
  ASSERT_TRUE(one && two);
  UserRecord a = *one->LoadOrCreate("甲", kNow);
  EXPECT_FALSE(two->Create("甲", kNow));
  EXPECT_EQ(two->LoadOrCreate("甲", kNow)->uid, a.uid);
  UserRecord b = *two->LoadOrCreate("乙", kNow);
  a.province = "云南省";
  a.allScore = 30;
  b.province = "云南省";
  b.allScore = 12;
  one->Save(a);
  two->Save(b);
  one->Flush();
  std::vector<ProvinceScore> ranking = two->ProvinceRanking(false, 5);
  ASSERT_EQ(ranking.size(), 1u);
  EXPECT_EQ(ranking[0].score, 42);
  EXPECT_EQ(one->ProvinceRanking(false, 5).at(0).score, 42);
}

// Processes of a cluster start together on a fresh database: each of them opens it, and its schema is
// made and stepped once.
TEST_F(PostgresStoreTest, ServersStartingTogetherStepTheSchemaOnce) {
  SetLogLevel(LogLevel::kSilent);
  constexpr int kServers = 4;
  std::vector<std::string> errors(kServers);
  std::vector<bool> opened(kServers, false);
  {
    std::vector<std::thread> starting;
    for (int i = 0; i < kServers; ++i) {
      starting.emplace_back(
          [&, i] { opened[i] = Store::Open(server.Address("brisko"), errors[i]) != nullptr; });
    }
    for (std::thread& t : starting) t.join();
  }
  for (int i = 0; i < kServers; ++i) EXPECT_TRUE(opened[i]) << errors[i];
  EXPECT_EQ(server.Query("brisko", "SELECT count(*) || ' at ' || max(version) FROM brisko_schema"), "1 at 2");
}

// Reads fail (so logins are refused) while the database is gone, saves wait for it, and once it is
// back both work again with nothing lost; the log says what happened in a line of its own.
TEST_F(PostgresStoreTest, ADatabaseGoneForAMomentRefusesReadsAndLosesNoSave) {
  std::unique_ptr<Store> store = Open();
  ASSERT_TRUE(store);
  UserRecord a = *store->LoadOrCreate("丙", kNow);
  a.province = "江西省";
  a.allScore = 7;
  store->Save(a);
  store->Flush();
  ASSERT_EQ(store->ProvinceRanking(false, 5).size(), 1u);
  BriskoTestSupport::LogCapture capture;
  ASSERT_TRUE(server.Stop()) << server.Problem();
  EXPECT_FALSE(store->Reachable());
  std::optional<UserRecord> found;
  EXPECT_FALSE(store->Load("丁", found)) << "a read that cannot be answered is not an absence";
  EXPECT_FALSE(store->Create("丁", kNow));
  a.allScore = 19;
  EXPECT_TRUE(store->Save(a));
  std::vector<ProvinceScore> shown = store->ProvinceRanking(false, 5);
  ASSERT_EQ(shown.size(), 1u) << "the last ranking is shown meanwhile";
  EXPECT_EQ(shown[0].score, 7);
  EXPECT_TRUE(capture.Contains("did not answer")) << "the log says why";
  EXPECT_TRUE(capture.Contains("logins are refused until it does"));
  ASSERT_TRUE(server.Start()) << server.Problem();
  EXPECT_TRUE(store->Reachable());
  store->Flush();
  std::unique_ptr<Store> fresh = Open();
  ASSERT_TRUE(fresh->Load("丙", found) && found);
  EXPECT_EQ(found->allScore, 19);
  EXPECT_TRUE(store->LoadOrCreate("丁", kNow));
}

TEST_F(PostgresStoreTest, AnAddressHoldingAPasswordIsRefusedWithoutShowingIt) {
  const std::string addresses[] = {
      "postgresql://brisko:hunter2secret@127.0.0.1:5432/brisko",
      "postgresql:///brisko?host=/tmp&password=hunter2secret",
  };
  for (const std::string& address : addresses) {
    std::string error;
    EXPECT_FALSE(Store::Open(address, error)) << address;
    EXPECT_NE(error.find("PGPASSFILE"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2secret"), std::string::npos) << error;
  }
}

// The server on the shared store, as a player meets it: a login while the database is gone is refused
// with the busy text and nothing breaks; once it is back, logins work and a finished match's results
// are in the database.
TEST_F(PostgresStoreTest, AServerRefusesLoginsWhileTheDatabaseIsGoneAndKeepsMatchResults) {
  ServerOptions options;
  options.dbPath = server.Address("brisko");
  Testing::ServerHarness harness(options);
  ASSERT_NE(harness.Port(), 0);
  ASSERT_TRUE(server.Stop()) << server.Problem();
  {
    ProtocolClient client(harness.Loop());
    std::string error;
    ASSERT_TRUE(client.Connect("127.0.0.1", harness.Port(), error)) << error;
    quarn::PBLoginREQ login;
    login.set_user_name("戊");
    login.set_version("1.1.0");
    client.Send(login, 1);
    std::optional<quarn::PBLoginACK> ack = client.Wait<quarn::PBLoginACK>(20s);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->error_msg(), "服务器繁忙，请稍后重试");
    EXPECT_EQ(ack->info().uid(), 0u);
  }
  ASSERT_TRUE(server.Start()) << server.Problem();
  Testing::TestPlayer p(harness, "戊");
  ASSERT_NE(p.Uid(), 0u);
  p.Send(quarn::PBSoloRoomREQ());
  ASSERT_TRUE(Testing::PlayToEnd(harness, {&p}));
  harness.Advance(100, 100);
  p.PumpAll();
  int64_t earned = p.LastProfile().all_score();
  EXPECT_GT(earned, 0);
  harness.GetServer().Stop();  // its store commits
  EXPECT_EQ(server.Query("brisko", "SELECT all_score FROM users WHERE name = '戊'"), std::to_string(earned));
}

// HAProxy asks /healthz which processes can take players: not one whose database is gone.
TEST_F(PostgresStoreTest, TheHealthCheckFailsWhileTheDatabaseIsGone) {
  ServerOptions options;
  options.dbPath = server.Address("brisko");
  Testing::ServerHarness harness(options);
  ASSERT_NE(harness.Port(), 0);
  EXPECT_EQ(BriskoTestSupport::HttpGet(harness.Port(), "/healthz").rfind("HTTP/1.1 200", 0), 0u);
  ASSERT_TRUE(server.Stop()) << server.Problem();
  std::string down = BriskoTestSupport::HttpGet(harness.Port(), "/healthz");
  EXPECT_EQ(down.rfind("HTTP/1.1 503", 0), 0u) << down;
  EXPECT_NE(down.find("the store does not answer"), std::string::npos) << down;
  std::string metrics = BriskoTestSupport::HttpGet(harness.Port(), "/metrics");
  EXPECT_EQ(BriskoTestSupport::MetricValue(metrics, "brisko_store_up"), 0) << metrics;
  EXPECT_GT(BriskoTestSupport::MetricValue(metrics, "brisko_store_errors_total"), 0);
  ASSERT_TRUE(server.Start()) << server.Problem();
  EXPECT_EQ(BriskoTestSupport::HttpGet(harness.Port(), "/healthz").rfind("HTTP/1.1 200", 0), 0u);
}

}  // namespace
}  // namespace BriskoServer
