#pragma once

// The two kinds of store, each in a place of its own made for one test, with a way around the store to
// the database itself: to lay out what an older or newer server left, or to break a write on purpose.

#include <memory>
#include <string>

#include "support/TempDir.h"
#include "support/server/PostgresServer.h"

namespace BriskoServer::Testing {

class StoreKind {
 public:
  virtual ~StoreKind() = default;
  // Why this kind cannot run here, or "".
  virtual std::string Unavailable() const = 0;
  virtual std::string Address() const = 0;
  // Runs statements on the database directly; false with Problem() set when they fail.
  virtual bool Sql(const std::string& statements) = 0;
  // The database's tables, by name, comma-separated.
  virtual std::string Tables() = 0;
  virtual std::string Problem() const = 0;

  // Statements that make any save of an account whose all_score is 666 fail, and undo that again.
  virtual std::string FailingSaves() const = 0;
  virtual std::string WorkingSaves() const = 0;
  // A database a newer server left: version 99 and a table of its own.
  virtual std::string NewerDatabase() const = 0;
  // A database of the first schema (accounts without secrets) holding 老玩家 (uid 41, 广东, 900 points).
  virtual std::string FirstSchemaDatabase() const = 0;
};

// "sqlite" or "postgresql".
std::unique_ptr<StoreKind> MakeStoreKind(const std::string& name);

}  // namespace BriskoServer::Testing
