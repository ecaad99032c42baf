#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>

#include "core/CanonicalRenames.h"
#include "core/DatabaseFiles.h"
#include "core/PostgresStore.h"
#include "core/ProvinceTotals.h"
#include "core/SqliteStore.h"
#include "core/StoreWriter.h"
#include "server/core/Log.h"
#include "server/core/Names.h"
#include "server/core/Printable.h"

namespace BriskoServer {

namespace {

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Run each time a store opens, so it must stay harmless on an existing file; a column added here
// would not reach a table that already exists. New accounts take the defaults for what the insert
// leaves out, such as vigor 5.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  uid INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  head_url TEXT NOT NULL DEFAULT '',
  province TEXT NOT NULL DEFAULT '',
  create_time INTEGER NOT NULL,
  finish_guide INTEGER NOT NULL DEFAULT 0,
  day INTEGER NOT NULL DEFAULT 0,
  vigor INTEGER NOT NULL DEFAULT 5,
  vigor_grants INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0,
  win_score INTEGER NOT NULL DEFAULT 0,
  hell_score INTEGER NOT NULL DEFAULT 0,
  win_times INTEGER NOT NULL DEFAULT 0,
  clear_times INTEGER NOT NULL DEFAULT 0,
  all_score INTEGER NOT NULL DEFAULT 0,
  all_win_score INTEGER NOT NULL DEFAULT 0,
  all_hell_score INTEGER NOT NULL DEFAULT 0,
  all_win_times INTEGER NOT NULL DEFAULT 0,
  all_clear_times INTEGER NOT NULL DEFAULT 0
);
)sql";

bool CanonicalNames(sqlite3* db, std::string& error);

// One step of the schema, in SQL or, where a step needs more than SQL, in code.
struct SchemaStep {
  const char* sql = nullptr;
  bool (*code)(sqlite3*, std::string&) = nullptr;
};

// Each entry brings the schema from its index to the next version; a database keeps its version in
// PRAGMA user_version, so files written before a step get it when they are next opened.
constexpr SchemaStep kMigrations[] = {
    // 1: the secret an account is bound to, apart from the profile so that saving a profile never
    // touches it.
    {R"sql(
CREATE TABLE account_secrets (
  uid INTEGER PRIMARY KEY REFERENCES users(uid),
  salt BLOB NOT NULL,
  digest BLOB NOT NULL,
  bound_time INTEGER NOT NULL
);
)sql"},
    // 2: names are kept the way a login now reads them (NFC, trimmed, without invisible characters).
    {nullptr, &CanonicalNames},
};

// The tables this server keeps, with their columns; a file holding other tables belongs to something
// else. SQLite's own tables (sqlite_sequence, sqlite_stat1) come and go with it.
constexpr const char* kSecretColumns = "uid, salt, digest, bound_time";

// ReadUser reads these by position, 0 to 18: a column added, removed or moved here needs the same
// change there.
constexpr const char* kColumns =
    "uid, name, head_url, province, create_time, finish_guide, day, vigor, vigor_grants, score, win_score, "
    "hell_score, win_times, clear_times, all_score, all_win_score, all_hell_score, all_win_times, "
    "all_clear_times";

// A prepared statement that finalises itself.
class Statement {
 public:
  // A failed prepare is logged and leaves the statement null, which Ok() reports.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
      LogError(std::string("sqlite prepare failed: ") + sqlite3_errmsg(db));
      _stmt = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return _stmt != nullptr; }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(_stmt, i, v); }
  void Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may go away before Step.
    sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, const unsigned char* data, size_t size) {
    sqlite3_bind_blob(_stmt, i, data, static_cast<int>(size), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(_stmt); }
  int64_t Int(int col) const { return sqlite3_column_int64(_stmt, col); }
  // Copies a blob column into out; false when its size differs.
  template <size_t N>
  bool Blob(int col, std::array<unsigned char, N>& out) const {
    const void* data = sqlite3_column_blob(_stmt, col);
    // The size must match exactly, since memcpy fills the entire array; NULL and empty blobs come
    // back as null.
    if (data == nullptr || sqlite3_column_bytes(_stmt, col) != static_cast<int>(N)) return false;
    std::memcpy(out.data(), data, N);
    return true;
  }
  std::string Text(int col) const {
    const unsigned char* t = sqlite3_column_text(_stmt, col);
    // Taking the byte count keeps text with embedded zero bytes whole; SQL NULL becomes an empty
    // string.
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(_stmt, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

UserRecord ReadUser(const Statement& s) {
  UserRecord u;
  u.uid = static_cast<uint32_t>(s.Int(0));
  u.name = s.Text(1);
  u.headUrl = s.Text(2);
  u.province = s.Text(3);
  u.createTime = s.Int(4);
  u.finishGuide = static_cast<int32_t>(s.Int(5));
  u.day = s.Int(6);
  u.vigor = static_cast<int32_t>(s.Int(7));
  u.vigorGrants = static_cast<int32_t>(s.Int(8));
  u.score = static_cast<int32_t>(s.Int(9));
  u.winScore = static_cast<int32_t>(s.Int(10));
  u.hellScore = static_cast<int32_t>(s.Int(11));
  u.winTimes = static_cast<int32_t>(s.Int(12));
  u.clearTimes = static_cast<int32_t>(s.Int(13));
  u.allScore = s.Int(14);
  u.allWinScore = static_cast<int32_t>(s.Int(15));
  u.allHellScore = s.Int(16);
  u.allWinTimes = static_cast<int32_t>(s.Int(17));
  u.allClearTimes = static_cast<int32_t>(s.Int(18));
  return u;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

constexpr int64_t kKnownVersion = static_cast<int64_t>(std::size(kMigrations));

// Renames every account whose stored name a login now reads differently (see CanonicalRenames.h).
bool CanonicalNames(sqlite3* db, std::string& error) {
  std::vector<std::pair<int64_t, std::string>> rows;
  {
    Statement s(db, "SELECT uid, name FROM users ORDER BY uid");
    if (!s.Ok()) {
      error = sqlite3_errmsg(db);
      return false;
    }
    while (s.Step() == SQLITE_ROW) rows.emplace_back(s.Int(0), s.Text(1));
  }
  return RenameToCanonical(
      rows,
      [db](int64_t uid, const std::string& name, std::string& why) {
        Statement rename(db, "UPDATE OR IGNORE users SET name = ?2 WHERE uid = ?1");
        rename.Bind(1, uid);
        rename.Bind(2, name);
        if (!rename.Ok() || rename.Step() != SQLITE_DONE) {
          why = sqlite3_errmsg(db);
          return false;
        }
        return sqlite3_changes(db) == 1;
      },
      error);
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(", ", start);
    if (end == std::string::npos) end = list.size();
    out.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + Printable(n);
  return out;
}

// Whether every table of the file is one of this server's with the columns it keeps. Only reads, so a
// refused file is left exactly as it was.
bool OwnSchema(sqlite3* db, std::string& error) {
  std::vector<std::string> tables;
  {
    Statement s(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    if (!s.Ok()) {
      error = std::string("cannot read the tables: ") + sqlite3_errmsg(db);
      return false;
    }
    while (s.Step() == SQLITE_ROW) tables.push_back(s.Text(0));
  }
  for (const std::string& table : tables) {
    if (table.rfind("sqlite_", 0) == 0) continue;
    const char* expected = table == "users"             ? kColumns
                           : table == "account_secrets" ? kSecretColumns
                                                        : nullptr;
    if (expected == nullptr) {
      error = "the database holds a table " + Printable(table) + " that is not this server's";
      return false;
    }
    std::vector<std::string> columns;
    {
      std::string pragma = "PRAGMA table_info(" + table + ")";  // one of the two names above
      Statement s(db, pragma.c_str());
      while (s.Ok() && s.Step() == SQLITE_ROW) columns.push_back(s.Text(1));
    }
    std::vector<std::string> wanted = Split(expected);
    std::vector<std::string> have = columns;
    std::sort(wanted.begin(), wanted.end());
    std::sort(have.begin(), have.end());
    if (have != wanted) {
      error = "the table " + table + " is not this server's: it has the columns (" + Joined(columns) +
              "), this server keeps (" + expected + ")";
      return false;
    }
  }
  return true;
}

// The file's schema version, or -1 with the reason when this server cannot use it (a newer file among
// them). Only reads, so a refused file is left exactly as it was.
int64_t UsableVersion(sqlite3* db, std::string& error) {
  // Stays -1 unless a row is read, so a failed read cannot pass for version 0, the value of a new
  // file.
  int64_t version = -1;
  {
    Statement s(db, "PRAGMA user_version");
    if (s.Ok() && s.Step() == SQLITE_ROW) version = s.Int(0);
  }
  if (version < 0) {
    error = std::string("cannot read the schema version: ") + sqlite3_errmsg(db);
    return -1;
  }
  if (version > kKnownVersion) {
    error = "the database has schema version " + std::to_string(version) + ", newer than this server's " +
            std::to_string(kKnownVersion);
    return -1;
  }
  return version;
}

// Runs the steps the file has not had yet, each in its own transaction with its version number.
bool Migrate(sqlite3* db, std::string& error) {
  int64_t version = UsableVersion(db, error);
  if (version < 0) return false;
  for (int64_t v = version; v < kKnownVersion; ++v) {
    const SchemaStep& step = kMigrations[v];
    std::string next = "PRAGMA user_version = " + std::to_string(v + 1) + ";";
    bool done = Exec(db, "BEGIN IMMEDIATE;", error) && (step.sql == nullptr || Exec(db, step.sql, error)) &&
                (step.code == nullptr || step.code(db, error)) && Exec(db, next.c_str(), error) &&
                Exec(db, "COMMIT;", error);
    if (!done) {
      std::string ignored;
      Exec(db, "ROLLBACK;", ignored);
      error = "schema step " + std::to_string(v + 1) + " failed: " + error;
      return false;
    }
    LogInfo("database schema now at version " + std::to_string(v + 1));
  }
  return true;
}

// Also handed to StoreWriter along with the saving connection, so it must work through the db it
// is given. uid selects the row; name and create_time are not in the update and keep their
// inserted values.
bool WriteUser(sqlite3* db, const UserRecord& u) {
  Statement s(
      db,
      "UPDATE users SET head_url=?2, province=?3, finish_guide=?4, day=?5, vigor=?6, vigor_grants=?7, "
      "score=?8, win_score=?9, hell_score=?10, win_times=?11, clear_times=?12, all_score=?13, "
      "all_win_score=?14, all_hell_score=?15, all_win_times=?16, all_clear_times=?17 WHERE uid=?1");
  if (!s.Ok()) return false;
  s.Bind(1, u.uid);
  s.Bind(2, u.headUrl);
  s.Bind(3, u.province);
  s.Bind(4, u.finishGuide);
  s.Bind(5, u.day);
  s.Bind(6, u.vigor);
  s.Bind(7, u.vigorGrants);
  s.Bind(8, u.score);
  s.Bind(9, u.winScore);
  s.Bind(10, u.hellScore);
  s.Bind(11, u.winTimes);
  s.Bind(12, u.clearTimes);
  s.Bind(13, u.allScore);
  s.Bind(14, u.allWinScore);
  s.Bind(15, u.allHellScore);
  s.Bind(16, u.allWinTimes);
  s.Bind(17, u.allClearTimes);
  if (s.Step() != SQLITE_DONE) {
    LogError(std::string("sqlite update failed: ") + sqlite3_errmsg(db));
    return false;
  }
  return true;
}

// Commits a batch of saved records in one transaction on the writer's connection.
bool CommitUsers(sqlite3* db, const std::map<uint32_t, UserRecord>& batch, std::string& why) {
  bool ok = Exec(db, "BEGIN IMMEDIATE", why);
  for (auto it = batch.begin(); ok && it != batch.end(); ++it) {
    ok = WriteUser(db, it->second);
    if (!ok) why = sqlite3_errmsg(db);
  }
  if (ok) ok = Exec(db, "COMMIT", why);
  if (!ok) {
    std::string ignored;
    Exec(db, "ROLLBACK", ignored);
  }
  return ok;
}

}  // namespace

bool Store::IsPostgresAddress(const std::string& address) {
  return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> Store::Open(const std::string& address, std::string& error) {
  return IsPostgresAddress(address) ? PostgresStore::Open(address, error) : SqliteStore::Open(address, error);
}

std::optional<UserRecord> Store::LoadOrCreate(const std::string& name, int64_t now) {
  std::optional<UserRecord> found;
  if (!Load(name, found)) return std::nullopt;
  return found ? found : Create(name, now);
}

struct SqliteStore::Saves {
  ~Saves() {
    writer.reset();  // commits what is still queued
    // Closing may move the journal into the database; on files that cannot be written that would crash.
    if (files->Problem()) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
  }
  sqlite3* db = nullptr;
  std::shared_ptr<DatabaseFiles> files;
  std::unique_ptr<StoreWriter> writer;
};

std::unique_ptr<Store> SqliteStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=2000;";
  // The version and the tables are checked before anything is written: a newer server's file may not
  // hold our tables, and another program's file is no place for them.
  if (UsableVersion(db, error) < 0 || !OwnSchema(db, error) || !Exec(db, setup, error) ||
      !Exec(db, kSchema, error) || !Migrate(db, error)) {
    error = "cannot set up the database " + path + ": " + error;
    sqlite3_close(db);
    return nullptr;
  }
  auto latency = std::make_shared<StoreLatency>();
  std::unique_ptr<Saves> saving;
  std::shared_ptr<DatabaseFiles> files;
  if (path != ":memory:" && !path.empty()) {
    files = std::make_shared<DatabaseFiles>(path);
    // The saves get a connection of their own on a thread of their own, and the checkpoints that
    // flush the journal to the disk happen there too, never on the caller's.
    sqlite3* saves = nullptr;
    if (sqlite3_open_v2(path.c_str(), &saves, flags, nullptr) != SQLITE_OK || !Exec(saves, setup, error) ||
        !Exec(db, "PRAGMA wal_autocheckpoint=0;", error)) {
      error = "cannot open the database " + path + " for saving: " + (saves ? sqlite3_errmsg(saves) : error);
      sqlite3_close(saves);
      sqlite3_close(db);
      return nullptr;
    }
    saving = std::make_unique<Saves>();
    saving->db = saves;
    saving->files = files;
    saving->writer = std::make_unique<StoreWriter>(
        [saves, latency](const std::map<uint32_t, UserRecord>& batch, std::string& why) {
          StoreLatency::Clock::time_point start = StoreLatency::Clock::now();
          bool ok = CommitUsers(saves, batch, why);
          latency->Record(start, ok);
          return ok;
        },
        [files] { return files->Problem(); });
  }
  return std::unique_ptr<Store>(
      new SqliteStore(path, db, std::move(saving), std::move(files), std::move(latency)));
}

SqliteStore::SqliteStore(std::string path, sqlite3* db, std::unique_ptr<Saves> saves,
                         std::shared_ptr<DatabaseFiles> files, std::shared_ptr<StoreLatency> latency)
    : _path(std::move(path)),
      _db(db),
      _latency(std::move(latency)),
      _saves(std::move(saves)),
      _files(std::move(files)),
      _totals(std::make_unique<ProvinceTotals>()),
      _unusable(std::make_unique<RepeatedLog>(LogLevel::kError, 60'000)) {
  Statement s(_db, "SELECT uid, province, all_score, all_hell_score FROM users");
  while (s.Ok() && s.Step() == SQLITE_ROW)
    _totals->Set(static_cast<uint32_t>(s.Int(0)), s.Text(1), s.Int(2), s.Int(3));
}

SqliteStore::~SqliteStore() {
  _saves.reset();  // commits what is still queued
  if (std::optional<std::string> problem = _files ? _files->Problem() : std::nullopt) {
    // The last connection would move the journal into the database on closing: it stays where it is.
    LogError("database left as it is at stop: " + *problem);
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  sqlite3_close(_db);
}

bool SqliteStore::Usable() {
  std::optional<std::string> problem = _files ? _files->Problem() : std::nullopt;
  if (!problem) return true;
  _unusable->Note(SteadyNowMs(), "database not used: " + *problem);
  return false;
}

bool SqliteStore::Load(const std::string& name, std::optional<UserRecord>& found) {
  found.reset();
  // A record still being saved is newer than its row; once it is not, its row is committed.
  if (_saves) {
    if ((found = _saves->writer->UnsavedByName(name))) return true;
  }
  if (!Usable()) return false;
  StoreLatency::Clock::time_point start = StoreLatency::Clock::now();
  std::string select = std::string("SELECT ") + kColumns + " FROM users WHERE name = ?1";
  Statement s(_db, select.c_str());
  if (!s.Ok()) return false;
  s.Bind(1, name);
  int rc = s.Step();
  if (rc == SQLITE_ROW) found = ReadUser(s);
  bool answered = rc == SQLITE_ROW || rc == SQLITE_DONE;
  _latency->Record(start, answered);
  return answered;
}

std::optional<UserRecord> SqliteStore::Create(const std::string& name, int64_t now) {
  if (!Usable()) return std::nullopt;
  std::string select = std::string("SELECT ") + kColumns + " FROM users WHERE name = ?1";
  Statement insert(_db, "INSERT INTO users (name, create_time, day) VALUES (?1, ?2, ?3)");
  if (!insert.Ok()) return std::nullopt;
  insert.Bind(1, name);
  insert.Bind(2, now);
  insert.Bind(3, DayOf(now));
  if (insert.Step() != SQLITE_DONE) {
    LogError(std::string("sqlite insert failed: ") + sqlite3_errmsg(_db));
    return std::nullopt;
  }
  Statement s(_db, select.c_str());
  s.Bind(1, name);
  if (s.Step() == SQLITE_ROW) return ReadUser(s);
  return std::nullopt;
}

bool SqliteStore::Save(const UserRecord& u) {
  _totals->Set(u.uid, u.province, u.allScore, u.allHellScore);
  if (_saves) {
    _saves->writer->Queue(u);
    return true;
  }
  return WriteUser(_db, u);
}

bool SqliteStore::SaveMatch(const std::vector<UserRecord>& players) {
  for (const UserRecord& u : players) _totals->Set(u.uid, u.province, u.allScore, u.allHellScore);
  if (_saves) {
    _saves->writer->Queue(players);
    return true;
  }
  std::map<uint32_t, UserRecord> batch;
  for (const UserRecord& u : players) batch[u.uid] = u;
  std::string why;
  if (CommitUsers(_db, batch, why)) return true;
  LogError("could not save a match's " + std::to_string(batch.size()) + " accounts: " + why);
  return false;
}

void SqliteStore::Flush() {
  if (_saves) _saves->writer->Flush();
}

std::vector<ProvinceScore> SqliteStore::ProvinceRanking(bool hell, int32_t limit) {
  return _totals->Ranking(hell, limit);
}

bool SqliteStore::LoadSecret(uint32_t uid, std::optional<AccountSecret>& secret) {
  secret.reset();
  if (!Usable()) return false;
  Statement s(_db, "SELECT salt, digest FROM account_secrets WHERE uid = ?1");
  if (!s.Ok()) return false;
  s.Bind(1, uid);
  int rc = s.Step();
  if (rc == SQLITE_DONE) return true;
  AccountSecret kept;
  if (rc != SQLITE_ROW || !s.Blob(0, kept.salt) || !s.Blob(1, kept.digest)) {
    LogError("account " + std::to_string(uid) + ": its secret cannot be read");
    return false;
  }
  secret = kept;
  return true;
}

bool SqliteStore::BindSecret(uint32_t uid, const AccountSecret& secret, int64_t now) {
  if (!Usable()) return false;
  Statement s(_db,
              "INSERT INTO account_secrets (uid, salt, digest, bound_time) VALUES (?1, ?2, ?3, ?4) "
              "ON CONFLICT(uid) DO NOTHING");
  if (!s.Ok()) return false;
  s.Bind(1, uid);
  s.Bind(2, secret.salt.data(), secret.salt.size());
  s.Bind(3, secret.digest.data(), secret.digest.size());
  s.Bind(4, now);
  if (s.Step() != SQLITE_DONE) {
    LogError(std::string("sqlite insert failed: ") + sqlite3_errmsg(_db));
    return false;
  }
  return sqlite3_changes(_db) == 1;
}

}  // namespace BriskoServer
