// brisko-play: plays Brisko from a terminal against a game server (or one it starts in this process),
// on its own or by typed commands, printing a readable account of the match. Run with --help.

#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "cli/CommandLine.h"
#include "cli/ServerUrl.h"
#include "client/RegisterGame.h"
#include "engine/platform/Paths.h"
#include "server/Server.h"
#include "server/core/Log.h"
#include "tools/PlayCredential.h"
#include "tools/ReplayText.h"
#include "tools/SheetDump.h"
#include "tools/TerminalPlay.h"

namespace {

using BriskoCli::CommandLine;

// Standard input, read a line at a time with a bounded wait.
class StdinLines final : public BriskoTools::LineSource {
 public:
  // Hands out one line per call from text kept between calls, reading more only when no whole line
  // is held. Nothing comes back either when the wait passes or when the input has ended; AtEnd()
  // tells the two apart. An empty line is still a line and comes back as an empty string.
  std::optional<std::string> Next(std::chrono::milliseconds wait) override {
    while (true) {
      // Searched before any polling, because one read can bring several lines: after
      // "free\nhand\n" the second call finds "hand" here, with nothing left on the descriptor for
      // poll to report.
      const size_t nl = _buffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = _buffer.substr(0, nl);
        _buffer.erase(0, nl + 1);
        return line;
      }
      // A last line without a newline still counts. Input "hand\nquit" gives "hand", then "quit"
      // from here, then nothing, and the exchange empties the buffer so that AtEnd() turns true.
      if (_eof) {
        if (_buffer.empty()) return std::nullopt;
        return std::exchange(_buffer, std::string());
      }
      pollfd p{STDIN_FILENO, POLLIN, 0};
      // A timeout gives 0 and a failed poll -1; both end this call with nothing, while a
      // half-typed line stays in the buffer for the next one.
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
      char chunk[4096];
      // After poll reports the descriptor, read returns what is there without waiting to fill the
      // chunk. A closed pipe also wakes poll, and read then gives 0, which marks the end.
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0)
        _eof = true;
      else
        _buffer.append(chunk, static_cast<size_t>(n));
    }
  }
  bool AtEnd() const override { return _eof && _buffer.empty(); }

 private:
  std::string _buffer;
  bool _eof = false;
};

// The server as it prints itself (HOST:PORT) or as the game names it (ws://HOST:PORT/); false with the
// reason. The terminal player speaks plain WebSocket only.
bool ReadServer(const std::string& text, std::string* host, uint16_t* port, std::string* error) {
  // The scheme separator alone decides which parser takes the text. Both paths accept null
  // outputs, so the same function serves to check an address and to read it.
  if (text.find("://") == std::string::npos)
    return CommandLine::SplitHostPort(text, false, host, port, error);
  BriskoCli::ServerUrl url;
  if (!BriskoCli::ServerUrl::Parse(text, &url, error)) return false;
  if (url.Secure) {
    if (error) *error = "'" + text + "' is a wss:// address; brisko-play speaks plain ws:// only";
    return false;
  }
  if (host) *host = url.Host;
  if (port) *port = url.Port;
  return true;
}

// CLI11 takes an empty string as acceptance and any other text as the message to show. The value
// itself is left as typed, so it is parsed again where host and port are needed.
CLI::Validator ServerValidator() {
  return CLI::Validator(
      [](std::string& value) {
        std::string error;
        return ReadServer(value, nullptr, nullptr, &error) ? std::string() : error;
      },
      "", "SERVER");
}

// The tables that name cards, items and refusals; without them the numbers are shown.
sheet::Table LoadTable(const std::string& file) {
  sheet::Table table;
  std::ifstream in(file, std::ios::binary);
  // Stream buffer iterators do not touch the stream's own state, so the test of in below still
  // tells a file that did not open from one whose contents were refused.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int header = 0;
  std::string error;
  if (!in || !BriskoTools::SheetDump::Read(bytes, &header, &table, &error)) {
    std::cerr << "brisko-play: no tables from " << file << " (" << (in ? error : "cannot open it")
              << "); cards, items and refusals are shown by number\n";
    // A fresh table, so that nothing a failed read left behind is used for names.
    return sheet::Table();
  }
  return table;
}

// --replay: the recording as text; 0 when it was printed, 1 when it could not be had or read.
int PrintReplay(const std::string& source, const std::string& address, const sheet::Table& table) {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  // The result can be ignored: the option's validator has already accepted this same text. Without
  // an address the port stays 0.
  if (!address.empty()) ReadServer(address, &host, &port, nullptr);
  std::string error;
  // Fetching and decoding share one error string, and decoding runs only on fetched bytes, so the
  // message below belongs to the step that failed.
  const std::optional<std::string> bytes = BriskoTools::ReplayText::Fetch(source, host, port, error);
  std::optional<BriskoServer::MatchRecording> recording;
  if (bytes) recording = BriskoServer::DecodeRecording(*bytes, error);
  if (!recording) {
    std::cerr << "brisko-play: no recording: " << error << "\n";
    return 1;
  }
  const BriskoTools::PlayText text(table);
  BriskoTools::ReplayText(text).Print(*recording, std::cout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the default of --tables is worked out below, since that path is built from
  // the data folder.
  Brisko::RegisterGame();  // the game's data folder is the one holding its tables
  CLI::App app("Plays Brisko from a terminal against a game server.", "brisko-play");
  app.set_help_flag("-h,--help", "Print this help and exit");
  std::string address;
  std::string name = "terminal";
  std::string tables = (Engine::Paths::StreamingAssetsPath() / "SheetData.bin").string();
  std::string dataDir = BriskoTools::PlayCredential::DefaultFolder().string();
  BriskoTools::PlayOptions options;
  // Wider than the room number it ends up as, so the range check sees the typed value before it is
  // narrowed: 4294967296 is refused instead of wrapping to 0. As the range starts at 2, 0 can
  // stand for "not given".
  int64_t room = 0;
  bool embeddedFlag = false;
  std::string replay;
  app.add_option("--server", address,
                 "Game server to play on, as HOST:PORT or ws://HOST:PORT/ (default: one started in this "
                 "process)")
      ->type_name("HOST:PORT")
      ->check(ServerValidator());
  app.add_flag("--embedded", embeddedFlag,
               "Start a server in this process with an in-memory database (the default)");
  app.add_option("--name", name, "Account name to log in with")
      ->check(CommandLine::Word())
      ->capture_default_str();
  app.add_option("--mode", options.mode,
                 "queue (a room of ten, filled with bots), solo, hell (needs today's gold medal), tutorial "
                 "(or guide), create (a private room), join (one, with --room)")
      ->check(CLI::IsMember({"queue", "solo", "hell", "tutorial", "guide", "create", "join"}))
      ->capture_default_str();
  app.add_option("--room", room, "Private room to join")
      ->type_name("ID")
      ->check(CommandLine::Integer(2, UINT32_MAX));
  app.add_option("--password", options.password, "Password of the private room to create or join");
  app.add_flag("--manual", options.manual,
               "Pick by typed commands: free, hand, pick INDEX, item ID, say TEXT, ready, quit");
  app.add_flag("--raw", options.raw, "Also print every message received, whole");
  app.add_option("--data-dir", dataDir,
                 "Folder that keeps the device secret every login brings, so that the accounts made here "
                 "open only from here")
      ->type_name("DIR")
      ->check(CommandLine::Word())
      ->capture_default_str();
  app.add_option("--replay", replay,
                 "Print a recorded match instead of playing: a file, or a token from the server's list "
                 "(fetched from --server)")
      ->type_name("FILE-or-TOKEN");
  app.add_option("--tables", tables, "SheetData.bin that names cards, items and refusals")
      ->type_name("FILE")
      ->capture_default_str();
  // A value here means the program ends now with that exit code; the code below runs only on
  // options that passed their checks.
  if (std::optional<int> exit = CommandLine::Run(app, argc, argv)) return *exit;
  if (options.mode == "guide") options.mode = "tutorial";
  if (options.mode == "join" && room == 0) {
    std::cerr << "brisko-play: --mode join needs --room ID\nRun with --help for the options.\n";
    return CommandLine::kUsageExit;
  }
  options.room = static_cast<uint32_t>(room);
  // Taken before the device secret is loaded and before a server could be started, as printing a
  // recording needs neither.
  if (!replay.empty()) return PrintReplay(replay, address, LoadTable(tables));

  std::string credentialError;
  const std::optional<std::string> secret =
      BriskoTools::PlayCredential::Load(dataDir, name, &credentialError);
  if (!secret) {
    std::cerr << "brisko-play: no device secret: " << credentialError << "\n";
    return 1;
  }
  options.secret = *secret;

  const sheet::Table table = LoadTable(tables);
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  // Stays empty when an address was given. Declared ahead of the loop and the player, so it is
  // destroyed after them and an embedded server outlives its client.
  std::unique_ptr<BriskoServer::Server> server;
  if (!address.empty()) {
    ReadServer(address, &host, &port, nullptr);
  } else {
    // Set before the server starts, to keep its routine log lines out of the account of the match.
    BriskoServer::SetLogLevel(BriskoServer::LogLevel::kWarning);
    server = std::make_unique<BriskoServer::Server>(BriskoServer::ServerOptions{});
    std::string error;
    // The port to connect to comes from the server itself, as no port is chosen here; 0 means that
    // it did not start.
    port = server->Start(error);
    if (port == 0) {
      std::cerr << "brisko-play: cannot start the embedded server: " << error << "\n";
      return 1;
    }
    std::cout << "embedded server on 127.0.0.1:" << port << std::endl;
  }
  BriskoServer::ClientLoop loop;
  StdinLines input;
  BriskoTools::TerminalPlay play(table, std::cout, std::cerr);
  return static_cast<int>(play.Run(loop, host, port, name, options, &input));
}
