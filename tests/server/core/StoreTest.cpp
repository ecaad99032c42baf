/*
 * Checks how a store treats a database file that already exists: one it can take over, one it must
 * refuse, and one with a damaged row. The tests write such files with plain SQLite calls, close
 * them, and only then let Store::Open look at them. Accepted files are judged through the store's
 * own reads, while refused ones are inspected from outside, by query or byte for byte, to show
 * that nothing was written. A test that opens the same file twice ends the first store's scope
 * before it goes on.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "server/core/Log.h"
#include "server/core/Store.h"
#include "support/TempDir.h"

namespace BriskoServer {
namespace {

// The users table as servers wrote it before accounts could be bound to a secret.
constexpr const char* kFirstSchema = R"sql(
CREATE TABLE users (
  uid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, head_url TEXT NOT NULL DEFAULT '',
  province TEXT NOT NULL DEFAULT '', create_time INTEGER NOT NULL, finish_guide INTEGER NOT NULL DEFAULT 0,
  day INTEGER NOT NULL DEFAULT 0, vigor INTEGER NOT NULL DEFAULT 5, vigor_grants INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, win_score INTEGER NOT NULL DEFAULT 0, hell_score INTEGER NOT NULL DEFAULT 0,
  win_times INTEGER NOT NULL DEFAULT 0, clear_times INTEGER NOT NULL DEFAULT 0,
  all_score INTEGER NOT NULL DEFAULT 0, all_win_score INTEGER NOT NULL DEFAULT 0,
  all_hell_score INTEGER NOT NULL DEFAULT 0, all_win_times INTEGER NOT NULL DEFAULT 0,
  all_clear_times INTEGER NOT NULL DEFAULT 0);
INSERT INTO users (uid, name, province, create_time, all_score) VALUES (41, '老玩家', '广东', 1700000000, 900);
)sql";

// Runs the statements in one go on the file at this path, creating it if needed; on an existing
// file they add to what is there. A failed ASSERT returns only from this helper, so the calling
// test still goes on.
void WriteRawDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // SQLite allocates the message only on an error. It stays null on success, which must not be
  // streamed as a string but is fine for sqlite3_free.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// The secret going in is fixed, but a test that compares salt and digest later should keep the
// returned value, as the first test does.
AccountSecret SomeSecret() {
  Secret s{};
  s.fill(0x5a);
  return *MakeAccountSecret(s);
}

TEST(Store, AnOlderDatabaseFileKeepsItsAccountsAndCanBindSecrets) {
  SetLogLevel(LogLevel::kError);
  BriskoTestSupport::TempDir dir;
  std::string path = (dir.Path() / "old.db").string();
  WriteRawDatabase(path, kFirstSchema);
  AccountSecret kept = SomeSecret();
  {
    std::string error;
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    std::optional<UserRecord> old = store->LoadOrCreate("老玩家", 1800000000);
    ASSERT_TRUE(old);
    // The uid shows that the old row was found: a newly created account would be numbered past 41
    // by AUTOINCREMENT.
    EXPECT_EQ(old->uid, 41u);
    EXPECT_EQ(old->province, "广东");
    EXPECT_EQ(old->allScore, 900);
    std::optional<AccountSecret> none;
    // The return value says whether the lookup worked, the optional whether there is a secret. An
    // account without one gives true and an empty optional.
    ASSERT_TRUE(store->LoadSecret(41, none));
    EXPECT_FALSE(none);
    EXPECT_TRUE(store->BindSecret(41, kept, 1800000000));
    EXPECT_FALSE(store->BindSecret(41, SomeSecret(), 1800000001));  // the first binding stays
  }
  // Opened again, the binding is there and the schema is not stepped twice.
  std::string error;
  auto store = Store::Open(path, error);
  ASSERT_TRUE(store) << error;
  std::optional<AccountSecret> loaded;
  ASSERT_TRUE(store->LoadSecret(41, loaded));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->salt, kept.salt);
  EXPECT_EQ(loaded->digest, kept.digest);
  EXPECT_EQ(store->LoadOrCreate("老玩家", 1800000000)->allScore, 900);
}

TEST(Store, AFileFromANewerServerIsRefusedWithTheReason) {
  SetLogLevel(LogLevel::kSilent);
  BriskoTestSupport::TempDir dir;
  std::string path = (dir.Path() / "newer.db").string();
  // The tables are the ones accepted in the test above, so the version number alone must cause the
  // refusal.
  WriteRawDatabase(path, std::string(kFirstSchema) + "PRAGMA user_version = 99;");
  std::string error;
  EXPECT_FALSE(Store::Open(path, error));
  EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
}

// A newer server may have moved its tables: the refusal writes nothing into its file, not even an
// empty table of this server's schema.
TEST(Store, ARefusedNewerFileIsLeftAsItWas) {
  SetLogLevel(LogLevel::kSilent);
  BriskoTestSupport::TempDir dir;
  std::string path = (dir.Path() / "newer.db").string();
  WriteRawDatabase(path, "CREATE TABLE accounts (id INTEGER PRIMARY KEY); PRAGMA user_version = 99;");
  std::string error;
  ASSERT_FALSE(Store::Open(path, error));
  sqlite3* db = nullptr;
  // Opened read-only, so that the check itself cannot change the file.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* tables = nullptr;
  // group_concat folds all names into one row, so any table added during the refused open would
  // lengthen the string. An INTEGER PRIMARY KEY needs no index of its own, which leaves just the
  // one name.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(name) FROM sqlite_master", -1, &tables, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(tables), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)), "accounts");
  sqlite3_finalize(tables);
  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  // Write-ahead logging is recorded in the file itself, so a switch to it before the version check
  // would still show here as "wal". A file that was never switched reports SQLite's default,
  // "delete".
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "delete");
  // The text returned for a column lives only until its statement is finalized, so the comparison
  // comes first; sqlite3_close in turn refuses while a statement is open.
  sqlite3_finalize(mode);
  sqlite3_close(db);
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another program's database, or one whose tables have other columns, is no place for accounts: it is
// refused before anything is written to it, and the reason names what does not fit.
TEST(Store, AFileWithAnotherProgramsTablesIsRefusedWithTheReasonAndLeftAsItWas) {
  SetLogLevel(LogLevel::kSilent);
  // The cases are a users table with other columns, a table of an unknown name, and a fitting
  // users table beside an account_secrets table with other columns.
  const struct {
    std::string sql;
    std::string reason;
  } cases[] = {
      {"CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT); INSERT INTO users VALUES (1, 'a@b');",
       "the table users is not this server's: it has the columns (id, email)"},
      {"CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL);",
       "the database holds a table orders that is not this server's"},
      {std::string(kFirstSchema) + "CREATE TABLE account_secrets (uid INTEGER PRIMARY KEY, token TEXT);" +
           "PRAGMA user_version = 1;",
       "the table account_secrets is not this server's"},
  };
  for (const auto& c : cases) {
    BriskoTestSupport::TempDir dir;
    std::string path = (dir.Path() / "foreign.db").string();
    WriteRawDatabase(path, c.sql);
    // Taken after the raw connection has closed, so any difference later comes from Store::Open.
    // Comparing bytes also catches a changed header, which a query of the tables would miss.
    const std::string before = Bytes(path);
    std::string error;
    EXPECT_FALSE(Store::Open(path, error)) << c.sql;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(Bytes(path), before) << c.sql;
  }
}

// A stored secret of the wrong size (a damaged row) fails closed: the lookup reports failure rather
// than "no secret", which would let the account be opened by name.
TEST(Store, ADamagedSecretRowIsAFailureNotAnAbsence) {
  SetLogLevel(LogLevel::kSilent);
  BriskoTestSupport::TempDir dir;
  std::string path = (dir.Path() / "damaged.db").string();
  {
    std::string error;
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    // The first account in a new file gets uid 1, which the raw INSERT below relies on.
    ASSERT_TRUE(store->LoadOrCreate("someone", 1800000000));
  }
  // The values go in by position, so this line must follow any change to the table's columns. Each
  // x'00' is a blob of a single byte.
  WriteRawDatabase(path, "INSERT INTO account_secrets VALUES (1, x'00', x'00', 0);");
  std::string error;
  auto store = Store::Open(path, error);
  // Opening still succeeds: the damage shows only when that account's secret is looked up.
  ASSERT_TRUE(store) << error;
  std::optional<AccountSecret> secret;
  EXPECT_FALSE(store->LoadSecret(1, secret));
}

}  // namespace
}  // namespace BriskoServer
