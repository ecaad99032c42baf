#pragma once

// The store in a PostgreSQL database that several server processes share. The game's reads go over a
// connection of the game's own; saves are committed behind its back on another connection, by a thread
// of the store's own, in batches of one transaction each, and retried until the database answers again.
// Province rankings are summed by the database, so that every process sees every process's accounts.
// The address is a libpq URI whose password, if any, comes from PGPASSFILE or the environment.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StoreLatency.h"
#include "server/core/Store.h"

namespace BriskoServer {

class PgConnection;
class RepeatedLog;
class StoreWriter;

class PostgresStore : public Store {
 public:
  // Connects and brings an older schema up to date; nothing on failure, with the reason: a database
  // of a newer server or of another program is refused before anything is written to it, and so is
  // an address that holds a password.
  static std::unique_ptr<Store> Open(const std::string& address, std::string& error);
  ~PostgresStore() override;

  bool Load(const std::string& name, std::optional<UserRecord>& found) override;
  std::optional<UserRecord> Create(const std::string& name, int64_t now) override;
  bool Save(const UserRecord& user) override;
  bool SaveMatch(const std::vector<UserRecord>& players) override;
  void Flush() override;
  bool LoadSecret(uint32_t uid, std::optional<AccountSecret>& secret) override;
  bool BindSecret(uint32_t uid, const AccountSecret& secret, int64_t now) override;
  std::vector<ProvinceScore> ProvinceRanking(bool hell, int32_t limit) override;
  bool Reachable() override;
  StoreStats Stats() const override { return _latency->Snapshot(); }
  std::string Describe() const override { return _described; }

 private:
  PostgresStore(std::string conninfo, std::string described, std::unique_ptr<PgConnection> reads);
  // Notes a failed round trip of the game's connection (said once a minute at most).
  void Failed(const std::string& what, const std::string& why);

  std::string _described;
  std::shared_ptr<StoreLatency> _latency;  // shared with the writer's thread
  std::unique_ptr<PgConnection> _reads;    // the game's thread only
  std::unique_ptr<RepeatedLog> _failures;
  std::unique_ptr<StoreWriter> _writer;
  std::vector<ProvinceScore> _lastRanking[2];  // shown while the database does not answer
};

}  // namespace BriskoServer
