// brisko-server: the reference game server. Serves the game over WebSocket and the notice pages over
// HTTP on one port until SIGINT or SIGTERM; run with --help for the options.

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandLine.h"
#include "server/Server.h"
#include "server/core/Log.h"
#include "server/core/Store.h"

namespace {

using BriskoCli::CommandLine;

// Set by the signal handler and polled by main's wait loop. The type matters: a handler may write
// a volatile sig_atomic_t, while an ordinary variable gives no such guarantee, and without
// volatile the loop could go on using an old value.
volatile std::sig_atomic_t g_stop = 0;

// Only raises the flag. Very little may be called inside a signal handler, so stopping the server
// is left to main, on its own thread.
void OnSignal(int) {
  g_stop = 1;
}

// The initial values are the defaults in force when an option is absent, and capture_default_str
// prints them in the help, so changing one here changes both. Numbers are held in 64 bits and
// narrowed in main once the option ranges have bounded them.
struct Arguments {
  std::string listen = "127.0.0.1:8080";
  std::string db = "brisko.db";
  std::string store;
  std::string webRoot;
  int64_t seed = 0;
  bool quiet = false;
  int64_t maxConnections = 0;
  int64_t maxConnectionsPerAddress = 64;
  int64_t loginTimeout = 15;
  int64_t wrongJoinsPerMinute = 5;
  int64_t newAccountsPerAddress = 10;
  int64_t maxWatchersPerRoom = 20;
  int64_t rejoinGrace = 30;
  int64_t replaysPerAccount = 20;
  int64_t ioThreads = 0;
  int64_t roomStrands = 0;
  std::vector<std::string> allowedOrigins;
};

// Binds each option to a field of a by reference, so a must stay alive until parsing is over.
// Fields must hold their defaults before this runs, because capture_default_str reads them at the
// moment it is called.
void Describe(CLI::App& app, Arguments& a) {
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.add_option("--listen", a.listen, "Address and port to serve on (port 0: any free port)")
      ->type_name("ADDRESS:PORT")
      ->check(CommandLine::HostPort(true))
      ->capture_default_str();
  app.add_option("--db", a.db, "SQLite database of accounts, vigor and scores (:memory: keeps nothing)")
      ->type_name("FILE")
      ->check(CommandLine::Word())
      ->capture_default_str();
  CLI::Option* store =
      app.add_option("--store", a.store,
                     "A PostgreSQL database that several servers share, in place of the SQLite file of --db: "
                     "a libpq address (postgresql://USER@HOST:PORT/DB, or ?host=SOCKET-FOLDER); a password "
                     "comes from PGPASSFILE or PGPASSWORD, never from here")
          ->type_name("postgresql://...")
          ->check(CLI::Validator(
              [](std::string& value) {
                // A CLI11 validator answers with an empty string to accept the value; other text
                // is the error shown to the user.
                return BriskoServer::Store::IsPostgresAddress(value)
                           ? std::string()
                           : std::string("--store takes a postgresql:// address; a SQLite file goes to --db");
              },
              "", "PostgreSQL address"));
  // Giving both options is a parse error. The default of --db does not count as given, so --store
  // alone is accepted.
  app.get_option("--db")->excludes(store);
  app.add_option("--web-root", a.webRoot, "Folder of the notice pages (brisko/UpdateLog.html, ...)")
      ->type_name("DIR")
      ->check(CommandLine::Word());
  // The range ends at INT64_MAX because the field is signed; no negative seed reaches the unsigned
  // conversion in main.
  app.add_option("--seed", a.seed, "Seed of the deals and bots (0: a random one)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, INT64_MAX));
  app.add_flag("--quiet", a.quiet, "Log warnings and errors only");
  app.add_option("--max-connections", a.maxConnections,
                 "Connections held at once (0: as many as the descriptor limit allows)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 1'000'000))
      ->capture_default_str();
  app.add_option("--max-connections-per-address", a.maxConnectionsPerAddress,
                 "Connections held at once from one address (0: no such cap)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 1'000'000))
      ->capture_default_str();
  app.add_option("--login-timeout", a.loginTimeout,
                 "Seconds a connection may stay open without logging in (0: for ever)")
      ->type_name("SECONDS")
      ->check(CommandLine::Integer(0, 86'400))
      ->capture_default_str();
  app.add_option("--wrong-joins-per-minute", a.wrongJoinsPerMinute,
                 "Wrong room numbers or passwords an account or address may send in a minute before its "
                 "joins wait (0: no limit)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 1'000'000))
      ->capture_default_str();
  app.add_option("--new-accounts-per-address", a.newAccountsPerAddress,
                 "New accounts one address may make in 10 minutes before it waits (0: no limit)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 1'000'000))
      ->capture_default_str();
  // Unlike the other limits, this one has no 0 for "off": the shortest wait is 10 seconds.
  app.add_option("--rejoin-grace-seconds", a.rejoinGrace,
                 "Seconds the seat of a player dropped mid-match waits for the account to log in again")
      ->type_name("SECONDS")
      ->check(CommandLine::Integer(10, 3'600))
      ->capture_default_str();
  app.add_option("--max-watchers-per-room", a.maxWatchersPerRoom,
                 "Accounts that may watch one private room at once (0: nobody may watch)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 1'000))
      ->capture_default_str();
  app.add_option("--replays-per-account", a.replaysPerAccount,
                 "Finished matches kept per account to watch again, next to the database (0: none recorded)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 1'000))
      ->capture_default_str();
  app.add_option("--io-threads", a.ioThreads,
                 "Threads that run the connections and the game (0: one per core the server may run on)")
      ->type_name("N")
      ->check(CommandLine::Integer(0, 64))
      ->capture_default_str();
  // These numbers differ from RoomHost::RoomStrands, where 0 means that every room stays in the
  // lobby; here that is -1, and 0 asks for one strand per core.
  app.add_option("--room-strands", a.roomStrands,
                 "Strands that run started queue and mode matches beside the lobby (0: one per core the "
                 "server may run on; -1: none, every room in the lobby)")
      ->type_name("N")
      ->check(CommandLine::Integer(-1, 64))
      ->capture_default_str();
  app.add_option("--allowed-origin", a.allowedOrigins,
                 "Web pages that may open a WebSocket (https://example.org; repeat or separate with commas; "
                 "none given: any page). Clients that send no Origin, as the game does, are always let in")
      ->type_name("ORIGIN")
      ->delimiter(',')
      ->check(CommandLine::Word());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("The Brisko reference game server.", "brisko-server");
  Arguments a;
  Describe(app, a);
  // A value means the program ends here with that exit code, as after --help or a bad argument.
  // The fields of a are read only after this.
  if (std::optional<int> exit = CommandLine::Run(app, argc, argv)) return *exit;
  // Set before the server exists, so that its start is already logged at this level. The web root
  // warnings below still appear.
  if (a.quiet) BriskoServer::SetLogLevel(BriskoServer::LogLevel::kWarning);

  BriskoServer::ServerOptions options;
  CommandLine::SplitHostPort(a.listen, true, &options.address, &options.port, nullptr);
  // One field carries either kind of store, since Store::Open tells them apart by the address
  // text. With --store given, the default "brisko.db" is left unused.
  options.dbPath = a.store.empty() ? a.db : a.store;
  options.webRoot = a.webRoot;
  options.seed = static_cast<uint64_t>(a.seed);
  // The option's lower bound of 0 matters here: -1 would turn into an enormous size_t.
  options.maxConnections = static_cast<size_t>(a.maxConnections);
  options.maxConnectionsPerAddress = static_cast<size_t>(a.maxConnectionsPerAddress);
  // The narrowing to 32 bits loses nothing: the largest value the ranges let through is 1,000,000.
  options.game.loginTimeoutSec = static_cast<int32_t>(a.loginTimeout);
  options.game.wrongJoinsPerMinute = static_cast<int32_t>(a.wrongJoinsPerMinute);
  options.game.newAccountsPerAddress = static_cast<int32_t>(a.newAccountsPerAddress);
  options.game.maxWatchersPerRoom = static_cast<int32_t>(a.maxWatchersPerRoom);
  options.ioThreads = static_cast<int32_t>(a.ioThreads);
  options.game.rejoinGraceSec = static_cast<int32_t>(a.rejoinGrace);
  options.replaysPerAccount = static_cast<int32_t>(a.replaysPerAccount);
  options.roomStrands = static_cast<int32_t>(a.roomStrands);
  // Naming a single origin turns the open policy off, and from then on only listed pages may
  // connect.
  options.origins.anyOrigin = a.allowedOrigins.empty();
  options.origins.allowed = a.allowedOrigins;
  // With an error code passed, is_directory returns false instead of throwing when the path cannot
  // be examined. Either way the server goes on and only a warning is logged.
  std::error_code ec;
  if (options.webRoot.empty()) {
    BriskoServer::LogWarning("no --web-root given; the notice pages are not served");
  } else if (!std::filesystem::is_directory(options.webRoot, ec)) {
    BriskoServer::LogWarning("web root " + options.webRoot +
                             " is not a folder; the notice pages are not served");
  }

  BriskoServer::Server server(options);
  std::string error;
  const uint16_t port = server.Start(error);
  // Port 0 is free to mean failure, because a started server reports the port it really got, even
  // when --listen asked for port 0.
  if (port == 0) {
    std::cerr << "brisko-server: " << error << "\n";
    return 1;
  }
  std::cout << "brisko-server listening on " << options.address << ":" << port << std::endl;
  // The handlers go in only after a successful start; before that, the signals keep the effect
  // they had when the process was launched.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Reached about 200 ms after a signal at the latest, the length of one sleep in the loop.
  server.Stop();
  return 0;
}
