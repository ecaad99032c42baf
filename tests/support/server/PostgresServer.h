#pragma once

// A PostgreSQL server of the test's own: initdb and pg_ctl in a fresh folder, reached through a Unix
// socket in that folder only (no port to collide with). PostgreSQL refuses to run as root, so a test
// run as root (as CI does) runs it as the postgres user that Debian's package creates, on a folder that
// user owns. It is stopped whatever happens: by the destructor, and, should the test process die
// first, by a watchdog that wakes when the process's end of a pipe closes; folders a dead test left
// are stopped and removed by the next server started.

#include <filesystem>
#include <memory>
#include <string>

#include "support/Watchdog.h"

namespace BriskoTestSupport {

class PostgresServer {
 public:
  // Makes and starts the server; Problem() says why when it could not.
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Empty when the server runs; otherwise what went wrong (the server's log included).
  const std::string& Problem() const { return _problem; }
  // The libpq address of a database of this server.
  std::string Address(const std::string& database = "postgres") const;
  // Makes a fresh database; false with Problem() set when it cannot.
  bool CreateDatabase(const std::string& database);
  // Runs statements on a database, as the server's superuser; false with Problem() set when they fail.
  bool Sql(const std::string& database, const std::string& statements);
  // The first column of the first row of a query, or "" with Problem() set.
  std::string Query(const std::string& database, const std::string& query);
  // Stops it (a fast shutdown) and starts it again on the same data: the database gone for a moment.
  bool Stop();
  bool Start();
  const std::filesystem::path& Folder() const { return _folder; }

 private:
  void StartWatchdog();
  std::string ServerLog() const;

  std::filesystem::path _folder;
  std::string _problem;
  std::unique_ptr<Watchdog> _watchdog;
};

// The folder of PostgreSQL's programs (initdb, pg_ctl), or empty when it is not installed.
std::filesystem::path PostgresPrograms();
// The command prefix that runs a program as the user PostgreSQL runs as ("" unless we are root).
std::string AsPostgresUser();
// Stops and removes the folders of PostgreSQL servers whose test process is gone.
void RemoveStalePostgresFolders();

}  // namespace BriskoTestSupport
