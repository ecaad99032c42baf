#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/core/AccountSecret.h"
#include "server/core/UserRecord.h"

namespace BriskoServer {

// One province's line of a ranking.
struct ProvinceScore {
  std::string province;
  int64_t score = 0;
};

// How the database has answered so far: every round trip (a read, or a commit of saved records),
// how many failed, and how long they took, counted into the upper bounds of kLatencyBounds.
struct StoreStats {
  static constexpr std::array<double, 7> kLatencyBounds{0.0005, 0.001, 0.005, 0.025, 0.1, 0.5, 2.5};
  uint64_t calls = 0;
  uint64_t failures = 0;
  double seconds = 0;
  std::array<uint64_t, kLatencyBounds.size()> within{};  // calls that took at most each bound
};

// Accounts, secrets, vigor, scores and province rankings. Two kinds hold them: one SQLite file of this
// process (the default, for one server), or a PostgreSQL database that several servers share. Every
// statement binds its values; nothing a client sends becomes SQL text. Saves are written behind the
// caller's back (Save returns at once, a thread of the store's own commits them in batches); every
// read of this store sees them all the same.
class Store {
 public:
  // Opens the store at address: "postgresql://…" (or "postgres://…") for a PostgreSQL database, any
  // other text for a SQLite file (":memory:" keeps nothing). Brings an older schema up to date; nothing
  // on failure, with the reason: a database from a newer server, or one holding tables that are not
  // this server's, is refused before anything is written to it.
  static std::unique_ptr<Store> Open(const std::string& address, std::string& error);
  // Whether address names a PostgreSQL database.
  static bool IsPostgresAddress(const std::string& address);
  virtual ~Store() = default;

  // The account of exactly this name, if there is one; false when the database cannot say.
  virtual bool Load(const std::string& name, std::optional<UserRecord>& found) = 0;
  // A new account of this name with createTime = now; nothing when it cannot be made.
  virtual std::optional<UserRecord> Create(const std::string& name, int64_t now) = 0;
  // The account of this name, made on first use with createTime = now.
  std::optional<UserRecord> LoadOrCreate(const std::string& name, int64_t now);
  // Writes every field of the record back (queues it to be committed soon).
  virtual bool Save(const UserRecord& user) = 0;
  // Writes a finished match's players back together: committed in one transaction, all or none.
  virtual bool SaveMatch(const std::vector<UserRecord>& players) = 0;
  // Returns once every record saved so far is committed (or has failed for good).
  virtual void Flush() = 0;
  // The secret the account is bound to, or none; false when the database cannot say.
  virtual bool LoadSecret(uint32_t uid, std::optional<AccountSecret>& secret) = 0;
  // Binds the account to secret unless it is bound already; true when this call bound it.
  virtual bool BindSecret(uint32_t uid, const AccountSecret& secret, int64_t now) = 0;
  // Province totals, best first (ties by name in byte order); accounts without a province count under
  // "其他"; provinces without points are left out.
  virtual std::vector<ProvinceScore> ProvinceRanking(bool hell, int32_t limit) = 0;
  // Whether the database answers now, so that players can be taken.
  virtual bool Reachable() = 0;
  // The round trips so far; any thread.
  virtual StoreStats Stats() const = 0;
  // Where the store is, for logs and operators: never a password.
  virtual std::string Describe() const = 0;

 protected:
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
};

}  // namespace BriskoServer
