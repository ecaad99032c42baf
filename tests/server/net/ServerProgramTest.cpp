#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "support/ProgramRun.h"

namespace {

using BriskoTestSupport::BuiltProgram;
using BriskoTestSupport::RunProgram;

// A server that cannot start says which file stopped it, and a missing web root is warned about
// instead of silently serving nothing.
TEST(ServerProgramTest, AnUnopenableDatabaseAndAMissingWebRootAreNamed) {
  BriskoTestSupport::TempDir dir;
  const std::string db = (dir.Path() / "no" / "such" / "folder" / "brisko.db").string();
  const std::string web = (dir.Path() / "nowhere").string();
  const auto run = RunProgram(BuiltProgram("src/server/brisko-server"),
                              "--listen 127.0.0.1:0 --db " + db + " --web-root " + web);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("web root " + web + " is not a folder"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot open the database " + db), std::string::npos) << run.err;
}

}  // namespace

namespace {

// Given another program's database, the server does not start (and then answer every login "busy"):
// it says what in the file is not its own.
TEST(ServerProgramTest, ADatabaseWithAForeignUsersTableStopsTheStartWithTheReason) {
  BriskoTestSupport::TempDir dir;
  const std::string db = (dir.Path() / "foreign.db").string();
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT NOT NULL);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
  const auto run = RunProgram(BuiltProgram("src/server/brisko-server"), "--listen 127.0.0.1:0 --db " + db);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the table users is not this server's"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("listening"), std::string::npos) << run.out;
}

}  // namespace
