#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/core/UserRecord.h"

struct sqlite3;

namespace BriskoServer {

// One province's line of a ranking.
struct ProvinceScore {
  std::string province;
  int64_t score = 0;
};

// Accounts, vigor, scores and province rankings in one SQLite file (WAL journal). Every statement binds
// its values; nothing a client sends becomes SQL text.
class Store {
 public:
  // Opens or creates the database; ":memory:" keeps it in memory. Nothing on failure, with the reason.
  static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The account of this name, made on first use with createTime = now.
  std::optional<UserRecord> LoadOrCreate(const std::string& name, int64_t now);
  // Writes every field of the record back.
  bool Save(const UserRecord& user);
  // Province totals, best first (ties by name); accounts without a province count under "其他".
  std::vector<ProvinceScore> ProvinceRanking(bool hell, int32_t limit);

 private:
  explicit Store(sqlite3* db) : _db(db) {}
  sqlite3* _db;
};

}  // namespace BriskoServer
