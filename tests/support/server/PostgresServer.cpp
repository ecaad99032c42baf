/*
 * Runs a throwaway PostgreSQL server through shell commands and talks to it with libpq.
 * Construction clears up after dead tests, makes a folder named after this process, starts the
 * watchdog, then runs initdb and pg_ctl; a step that fails leaves its reason in _problem and ends
 * the construction. Each Sql or Query call opens a connection of its own, so none is held across a
 * Stop and Start. Of all these, only a successful Start clears _problem, so an old message
 * outlives later statements that succeed.
 */
#include "support/server/PostgresServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace BriskoTestSupport {

namespace fs = std::filesystem;

namespace {

// The constructor puts the process id right after this prefix, and RemoveStalePostgresFolders
// reads it back from there; the two must agree on the form.
constexpr const char* kPrefix = "brisko-pg-";
constexpr const char* kUser = "brisko";  // the superuser initdb makes
constexpr const char* kPort = "5432";    // only names the socket file, inside the server's own folder

// For one shell argument. The text goes in as it is, so it must hold no single quote itself.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// With -w pg_ctl waits, for up to 60 seconds, until the action is done, so after a successful
// start the server takes connections.
std::string PgCtl(const fs::path& folder, const std::string& action) {
  return AsPostgresUser() + (PostgresPrograms() / "pg_ctl").string() + " -D " +
         Quoted((folder / "data").string()) + " -w -t 60 " + action;
}

std::string StopNow(const fs::path& folder) {
  return PgCtl(folder, "-m immediate stop") + " >/dev/null 2>&1";
}

// True only for a normal exit with code 0; a shell that could not be started or was killed by a
// signal counts as failure.
bool Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A connection of its own for one statement; the problem with the server's words when it fails.
std::unique_ptr<PGconn, void (*)(PGconn*)> Connect(const std::string& address, std::string& problem) {
  std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(address.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK)
    problem = "cannot connect: " + std::string(PQerrorMessage(conn.get()));
  // Returned even when the connection failed, since libpq's object must still be released with
  // PQfinish; callers check the status again.
  return conn;
}

}  // namespace

fs::path PostgresPrograms() {
  std::error_code ec;
  fs::path best;
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // empty path returned means not installed.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb") && (best.empty() || bin.string() > best.string())) best = bin;
  }
  return best;
}

std::string AsPostgresUser() {
  return ::geteuid() == 0 ? "runuser -u postgres -- " : "";
}

void RemoveStalePostgresFolders() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    // Parsing stops at the second dash: "brisko-pg-4321-0" gives 4321, and a name without a number
    // gives 0.
    pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::char_traits<char>::length(kPrefix)));
    // Signal 0 only asks whether the process exists. Only ESRCH proves it gone; a refusal for lack
    // of rights means it is alive under another user. Ids of 0 or less are skipped first because
    // kill would take them as process groups.
    if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    // Stopped before its folder goes, as pg_ctl finds the server through the data folder.
    Shell(StopNow(entry.path()));
    fs::remove_all(entry.path(), ec);
  }
}

PostgresServer::PostgresServer() {
  if (PostgresPrograms().empty()) {
    _problem = "PostgreSQL is not installed (scripts/deps.sh installs it)";
    return;
  }
  RemoveStalePostgresFolders();
  static std::atomic<int> counter{0};
  // The counter keeps several servers of one test process apart.
  _folder =
      fs::temp_directory_path() / (kPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(_folder);
  if (::geteuid() == 0) {
    const passwd* postgres = ::getpwnam("postgres");
    // initdb and the server run as postgres here and must create files in this folder, so it has
    // to belong to that user.
    if (postgres == nullptr || ::chown(_folder.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
      _problem = "running as root, and there is no postgres user to run PostgreSQL as";
      return;
    }
  }
  // Started before initdb, so that a test dying during the setup is cleaned up after as well.
  StartWatchdog();
  std::string initdb = AsPostgresUser() + (PostgresPrograms() / "initdb").string() + " -D " +
                       Quoted((_folder / "data").string()) + " -A trust -U " + kUser +
                       " -E UTF8 --locale=C.UTF-8 --no-sync --no-instructions >" +
                       Quoted((_folder / "initdb.log").string()) + " 2>&1";
  if (!Shell(initdb)) {
    std::ifstream in(_folder / "initdb.log");
    std::stringstream text;
    text << in.rdbuf();
    _problem = "initdb failed: " + text.str();
    return;
  }
  Start();
}

PostgresServer::~PostgresServer() {
  // The watchdog stops the server and removes the folder once its pipe closes: the same path whether
  // the test ends or dies.
  _watchdog.reset();
  std::error_code ec;
  // Also covers a constructor that gave up before the watchdog started. The folder is empty when
  // PostgreSQL was not found.
  if (!_folder.empty()) fs::remove_all(_folder, ec);
}

void PostgresServer::StartWatchdog() {
  _watchdog = std::make_unique<Watchdog>(StopNow(_folder) + "; rm -rf " + Quoted(_folder.string()));
}

std::string PostgresServer::ServerLog() const {
  std::ifstream in(_folder / "server.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PostgresServer::Start() {
  // The socket goes into the server's folder, and the empty listen_addresses turns TCP off. The
  // other settings give up crash safety for speed, which is fine for data that is thrown away.
  std::string options =
      "-k " + _folder.string() + " -p " + kPort +
      " -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  if (!Shell(PgCtl(_folder, "-l " + Quoted((_folder / "server.log").string()) + " -o " + Quoted(options) +
                                " start >/dev/null 2>&1"))) {
    _problem = "pg_ctl start failed: " + ServerLog();
    return false;
  }
  _problem.clear();
  return true;
}

bool PostgresServer::Stop() {
  // A fast stop disconnects clients instead of waiting for them, and the data folder stays for the
  // next Start.
  if (!Shell(PgCtl(_folder, "-m fast stop") + " >/dev/null 2>&1")) {
    _problem = "pg_ctl stop failed: " + ServerLog();
    return false;
  }
  return true;
}

std::string PostgresServer::Address(const std::string& database) const {
  // A host that is a path makes libpq use the Unix socket in that folder.
  return "postgresql:///" + database + "?host=" + _folder.string() + "&port=" + kPort + "&user=" + kUser;
}

bool PostgresServer::CreateDatabase(const std::string& database) {
  return Sql("postgres", "CREATE DATABASE \"" + database + "\"");
}

bool PostgresServer::Sql(const std::string& database, const std::string& statements) {
  auto conn = Connect(Address(database), _problem);
  if (PQstatus(conn.get()) != CONNECTION_OK) return false;
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), statements.c_str()), &PQclear);
  ExecStatusType status = PQresultStatus(result.get());
  // Several statements in one string are fine: libpq returns the result of the last one run and
  // stops at the first that fails.
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  _problem = statements + ": " + PQresultErrorMessage(result.get());
  return false;
}

std::string PostgresServer::Query(const std::string& database, const std::string& query) {
  auto conn = Connect(Address(database), _problem);
  if (PQstatus(conn.get()) != CONNECTION_OK) return "";
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), query.c_str()), &PQclear);
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    _problem = query + ": " + PQresultErrorMessage(result.get());
    return "";
  }
  // No rows, a NULL and an empty value all give "" too, without touching _problem.
  return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
}

}  // namespace BriskoTestSupport
