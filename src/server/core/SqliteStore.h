#pragma once

// The store in one SQLite file of this process (WAL journal): the default for one server, the
// embedded server and brisko-play. A file database saves on a connection and a thread of its own; the
// province totals are kept in memory, brought up to date by every save, since summing the accounts at
// every profile sync held the game up.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StoreLatency.h"
#include "server/core/Store.h"

struct sqlite3;

namespace BriskoServer {

class DatabaseFiles;
class ProvinceTotals;
class RepeatedLog;
class StoreWriter;

class SqliteStore : public Store {
 public:
  // Opens or creates the file (":memory:" keeps it in memory) and brings an older file's schema up to
  // date; nothing on failure, with the reason.
  static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
  ~SqliteStore() override;

  bool Load(const std::string& name, std::optional<UserRecord>& found) override;
  std::optional<UserRecord> Create(const std::string& name, int64_t now) override;
  bool Save(const UserRecord& user) override;
  bool SaveMatch(const std::vector<UserRecord>& players) override;
  void Flush() override;
  bool LoadSecret(uint32_t uid, std::optional<AccountSecret>& secret) override;
  bool BindSecret(uint32_t uid, const AccountSecret& secret, int64_t now) override;
  std::vector<ProvinceScore> ProvinceRanking(bool hell, int32_t limit) override;
  bool Reachable() override { return Usable(); }
  StoreStats Stats() const override { return _latency->Snapshot(); }
  std::string Describe() const override { return "SQLite " + (_path == ":memory:" ? std::string("database in memory") : "file " + _path); }

 private:
  // The connection the writer's thread saves on, closed once the writer has stopped.
  struct Saves;

  SqliteStore(std::string path, sqlite3* db, std::unique_ptr<Saves> saves,
              std::shared_ptr<DatabaseFiles> files, std::shared_ptr<StoreLatency> latency);
  // Whether SQLite may touch the files now: not once they became read-only or vanished, where it would
  // crash (said once a minute at most).
  bool Usable();

  std::string _path;
  sqlite3* _db;
  std::shared_ptr<StoreLatency> _latency;  // shared with the writer's thread
  std::unique_ptr<Saves> _saves;           // none for a database in memory
  std::shared_ptr<DatabaseFiles> _files;   // shared with the writer's thread; none in memory
  std::unique_ptr<ProvinceTotals> _totals;
  std::unique_ptr<RepeatedLog> _unusable;
};

}  // namespace BriskoServer
