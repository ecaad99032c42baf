#pragma once

// One connection to PostgreSQL through libpq, made again whenever it is found broken (the database
// restarted, the network dropped). Only parametrised statements take values: nothing becomes SQL text.
// Not thread-safe: each thread that talks to the database has a connection of its own.

#include <libpq-fe.h>

#include <memory>
#include <string>

#include "core/PgParams.h"
#include "core/PgResult.h"

namespace BriskoServer {

class PgConnection {
 public:
  // Connects with the libpq connection string or URI; nothing happens until the first statement.
  explicit PgConnection(std::string conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Connected, or connects (again); false with the reason when the database does not answer.
  bool Ready(std::string& why);
  // Runs one statement; its rows (text, or binary with binaryRows) on success, nothing with the reason
  // otherwise. A statement outside a transaction that finds the connection broken is sent once more on
  // a new connection (retry).
  std::unique_ptr<PgResult> Run(const char* sql, const PgParams& params, std::string& why, bool retry = true,
                                bool binaryRows = false);
  // Runs statements that take no values (several may be separated by semicolons).
  bool Exec(const char* sql, std::string& why);

 private:
  std::unique_ptr<PgResult> Once(const char* sql, const PgParams& params, std::string& why, bool binaryRows);

  std::string _conninfo;
  PGconn* _conn = nullptr;
};

}  // namespace BriskoServer
