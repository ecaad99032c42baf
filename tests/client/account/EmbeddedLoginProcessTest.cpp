#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/ui/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using BriskoTestSupport::GameProcess;

// The shipped settings and no --server: the game starts its own server.
constexpr const char* kWindow = "270x480";

int64_t CreateTime(const fs::path& db, const std::string& name) {
  sqlite3* handle = nullptr;
  int64_t value = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT create_time FROM users WHERE name = ?", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return value;
}

// With the shipped settings the client plays against a server of its own; the account and its
// credential live in the data folder, so a second start finds the same account. Quitting closes
// the server's database cleanly: the next start opens it again.
TEST(EmbeddedLoginProcessTest, LogsInToItsOwnServerAndFindsTheSameAccountNextTime) {
  if (!fs::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir data;
  json first, second;
  {
    GameProcess game(data.Path(), {"--platform-account", "小明"}, kWindow);
    ASSERT_NE(game.client, nullptr);
    first = game.LogIn();
    EXPECT_EQ(game.Quit(), 0);
  }
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["logged_in"], true) << first.dump();
  EXPECT_GT(first["uid"].get<int64_t>(), 0);
  EXPECT_EQ(first["name"], "小明");
  EXPECT_EQ(first["connected"], true);
  {
    GameProcess game(data.Path(), {"--platform-account", "小明"}, kWindow);
    ASSERT_NE(game.client, nullptr);
    // Consent given last time: the update notice shows, its pages served by the game's own server.
    ASSERT_EQ(game.WaitFor("BtnUpdate"), "CommonLayer/Announcement/BtnUpdate");
    EXPECT_EQ(game.Ask({{"op", "click"}, {"path", "CommonLayer/Announcement/BtnUpdate"}})["ok"], true);
    std::string page;
    for (int i = 0; i < 600 && page.find("更新日志") == std::string::npos; ++i) {
      game.Ask({{"op", "frames"}, {"n", 5}});
      page = game.TextAt("CommonLayer/Announcement/ScrollView/Content/Text");
    }
    EXPECT_NE(page.find("1.1.0"), std::string::npos) << page;
    second = game.LogIn();
    EXPECT_EQ(game.Quit(), 0);
  }
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["logged_in"], true) << second.dump();
  EXPECT_EQ(second["uid"], first["uid"]);
}

// Under the manual clock the embedded server keeps the client's time: the account it creates is
// stamped with the manual clock's start, not with today.
TEST(EmbeddedLoginProcessTest, UnderTheManualClockTheServerKeepsTheClientsTime) {
  if (!fs::exists(GameProcess::Program())) GTEST_SKIP() << "brisko is not built";
  BriskoTestSupport::TempDir data;
  {
    GameProcess game(data.Path(), {"--manual-clock", "--platform-account", "阿花"}, kWindow);
    ASSERT_NE(game.client, nullptr);
    const json state = game.LogIn();
    EXPECT_EQ(state["logged_in"], true) << state.dump();
    EXPECT_EQ(game.Ask({{"op", "advance"}, {"seconds", 2}})["ok"], true);
    EXPECT_EQ(game.Quit(), 0);
  }
  EXPECT_EQ(CreateTime(data.Path() / "brisko-server.db", "阿花"), 1'700'000'000);
}

}  // namespace
