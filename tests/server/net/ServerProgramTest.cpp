#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "server/Server.h"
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

// A server that cannot listen (the port is taken, the address is not one) leaves no database behind:
// without --db it would otherwise drop an empty brisko.db in whatever folder it was started from.
TEST(ServerProgramTest, AServerThatCannotListenLeavesNoDatabaseBehind) {
  BriskoServer::Server holder(BriskoServer::ServerOptions{});
  std::string error;
  const uint16_t taken = holder.Start(error);
  ASSERT_NE(taken, 0) << error;
  const std::pair<std::string, std::string> cases[] = {
      {"--listen 127.0.0.1:" + std::to_string(taken), "cannot listen on 127.0.0.1:" + std::to_string(taken)},
      {"--listen 999.0.0.1:7000", "bad listen address: 999.0.0.1"},
  };
  for (const auto& [args, why] : cases) {
    BriskoTestSupport::TempDir dir;
    const auto run = RunProgram(BuiltProgram("src/server/brisko-server"), args, "", dir.Path());
    EXPECT_EQ(run.exitCode, 1) << args;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << args << ": " << dir.Path();
  }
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
