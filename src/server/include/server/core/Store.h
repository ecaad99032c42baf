#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/core/AccountSecret.h"
#include "server/core/UserRecord.h"

struct sqlite3;

namespace BriskoServer {

class DatabaseFiles;
class ProvinceTotals;
class RepeatedLog;
class StoreWriter;

// One province's line of a ranking.
struct ProvinceScore {
  std::string province;
  int64_t score = 0;
};

// Accounts, vigor, scores and province rankings in one SQLite file (WAL journal). Every statement binds
// its values; nothing a client sends becomes SQL text. A file database saves records behind the
// caller's back (Save returns at once, a thread of its own commits them in batches); every read sees
// them all the same. The province totals are kept in memory, brought up to date by every save.
class Store {
 public:
  // Opens or creates the database and brings an older file's schema up to date; ":memory:" keeps it in
  // memory. Nothing on failure, with the reason: a file from a newer server, or one holding tables
  // that are not this server's, is refused before anything is written to it.
  static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The account of exactly this name, if there is one; false when the database cannot say.
  bool Load(const std::string& name, std::optional<UserRecord>& found);
  // A new account of this name with createTime = now; nothing when it cannot be made.
  std::optional<UserRecord> Create(const std::string& name, int64_t now);
  // The account of this name, made on first use with createTime = now.
  std::optional<UserRecord> LoadOrCreate(const std::string& name, int64_t now);
  // Writes every field of the record back (for a file database: queues it to be committed soon).
  bool Save(const UserRecord& user);
  // Returns once every record saved so far is committed.
  void Flush();
  // The secret the account is bound to, or none; false when the database cannot say.
  bool LoadSecret(uint32_t uid, std::optional<AccountSecret>& secret);
  // Binds the account to secret unless it is bound already; true when this call bound it.
  bool BindSecret(uint32_t uid, const AccountSecret& secret, int64_t now);
  // Province totals, best first (ties by name); accounts without a province count under "其他".
  std::vector<ProvinceScore> ProvinceRanking(bool hell, int32_t limit);

 private:
  Store(sqlite3* db, std::unique_ptr<StoreWriter> writer, std::shared_ptr<DatabaseFiles> files);
  // Whether SQLite may touch the files now: not once they became read-only or vanished, where it would
  // crash (said once a minute at most).
  bool Usable();

  sqlite3* _db;
  std::unique_ptr<StoreWriter> _writer;   // none for a database in memory
  std::shared_ptr<DatabaseFiles> _files;  // shared with the writer's thread; none in memory
  std::unique_ptr<ProvinceTotals> _totals;
  std::unique_ptr<RepeatedLog> _unusable;
};

}  // namespace BriskoServer
