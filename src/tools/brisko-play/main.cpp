// brisko-play: a terminal client of the game server. Logs in, enters the queue (or the solo challenge,
// or the tutorial) and plays a match, printing every message it receives.
//
//   brisko-play [--server HOST:PORT | --embedded] [--name NAME] [--mode queue|solo|guide] [--manual]
//
// --embedded starts a server in this process (in-memory database). With --manual the program does not
// pick on its own; type "free" to list the free cards, "pick INDEX", "item ID", "say TEXT" or "quit".

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "protocol.pb.h"
#include "server/ProtocolClient.h"
#include "server/Server.h"
#include "server/WireBot.h"
#include "server/core/ClientBoard.h"
#include "server/core/Log.h"

namespace {

using namespace BriskoServer;

std::mutex g_print;

// One line per message: its name and its fields, long ones cut short.
void Print(const Envelope& e) {
  const google::protobuf::Descriptor* d =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("quarn." + e.proto);
  std::string text = "(unknown type)";
  if (d != nullptr) {
    std::unique_ptr<google::protobuf::Message> m(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
    google::protobuf::TextFormat::Printer printer;
    printer.SetSingleLineMode(true);
    printer.SetUseUtf8StringEscaping(true);
    if (!m->ParsePartialFromString(e.payload) || !printer.PrintToString(*m, &text))
      text = "(payload does not parse)";
  }
  if (text.size() > 240) text = text.substr(0, 240) + " ...";
  std::lock_guard<std::mutex> lock(g_print);
  std::cout << "<- " << e.proto << " " << text << std::endl;
}

// Follows the pile for the manual mode and answers the "free" command.
struct ManualState {
  std::mutex mutex;
  ClientBoard board;
  uint32_t roomId = 1;
  bool ended = false;
};

int RunManual(ProtocolClient& client, WireBotMode mode) {
  auto state = std::make_shared<ManualState>();
  client.SetHandler([state](const Envelope& e) {
    Print(e);
    std::lock_guard<std::mutex> lock(state->mutex);
    if (e.proto == "PBRoomStateNotify") {
      quarn::PBRoomStateNotify m;
      m.ParsePartialFromString(e.payload);
      state->roomId = m.room_id();
    } else if (e.proto == "PBRoomStartNotify") {
      quarn::PBRoomStartNotify m;
      m.ParsePartialFromString(e.payload);
      state->board.Apply(m);
    } else if (e.proto == "PBRoomCardUpdateNotify") {
      quarn::PBRoomCardUpdateNotify m;
      m.ParsePartialFromString(e.payload);
      state->board.Apply(m);
    } else if (e.proto == "PBRoomEndNotify") {
      state->ended = true;
    }
  });
  if (mode == WireBotMode::kQueue) client.Send(quarn::PBAddQueueREQ(), 1);
  if (mode == WireBotMode::kSolo) client.Send(quarn::PBSoloRoomREQ(), 1);
  if (mode == WireBotMode::kGuide) client.Send(quarn::PBGuideRoomREQ(), 1);
  std::string line;
  while (std::getline(std::cin, line) && client.Connected()) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (command == "quit") break;
    if (command == "free") {
      std::lock_guard<std::mutex> printLock(g_print);
      for (const FreeCard& c : state->board.FreeCards()) {
        std::cout << "   card " << c.index << " kind " << c.kind << " at (" << c.x << "," << c.y << ")\n";
      }
    } else if (command == "pick") {
      int32_t index = 0;
      in >> index;
      for (const FreeCard& c : state->board.FreeCards()) {
        if (c.index != index) continue;
        quarn::PBPickCardREQ pick;
        pick.set_x(c.x);
        pick.set_y(c.y);
        pick.set_index(c.index);
        client.Send(pick, state->roomId);
      }
    } else if (command == "item") {
      quarn::PBUseItemREQ use;
      int32_t id = 0;
      in >> id;
      use.set_item_id(id);
      client.Send(use, state->roomId);
    } else if (command == "say") {
      quarn::PBSendMsgREQ say;
      std::string text;
      std::getline(in >> std::ws, text);
      say.set_msg(text);
      client.Send(say, state->roomId);
    } else if (!command.empty()) {
      std::cout << "commands: free, pick INDEX, item ID, say TEXT, quit" << std::endl;
    }
    client.Send(quarn::PBHeartbeatREQ(), 1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Plays Brisko from a terminal against a game server.", "brisko-play");
  app.set_help_flag("-h,--help", "Print this help and exit");
  std::string address;
  std::string name = "terminal";
  std::string modeName = "queue";
  bool manual = false;
  app.add_option("--server", address, "Game server to play on (default: one started in this process)")
      ->type_name("HOST:PORT")
      ->check(BriskoCli::CommandLine::HostPort(false));
  bool embeddedFlag = false;
  app.add_flag("--embedded", embeddedFlag,
               "Start a server in this process with an in-memory database (the default)");
  app.add_option("--name", name, "Account name to log in with")->check(BriskoCli::CommandLine::Word());
  app.add_option("--mode", modeName, "What to play")
      ->check(CLI::IsMember({"queue", "solo", "guide", "tutorial"}))
      ->capture_default_str();
  app.add_flag("--manual", manual, "Pick by typed commands instead of playing on its own");
  if (std::optional<int> exit = BriskoCli::CommandLine::Run(app, argc, argv)) return *exit;
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  // --embedded is the default; it exists so that a script can say so.
  const bool embedded = address.empty();
  if (!embedded) BriskoCli::CommandLine::SplitHostPort(address, false, &host, &port, nullptr);
  const WireBotMode mode = modeName == "solo"                              ? WireBotMode::kSolo
                           : modeName == "guide" || modeName == "tutorial" ? WireBotMode::kGuide
                                                                           : WireBotMode::kQueue;
  std::unique_ptr<Server> server;
  if (embedded) {
    SetLogLevel(LogLevel::kWarning);
    server = std::make_unique<Server>(ServerOptions{});
    std::string error;
    port = server->Start(error);
    if (port == 0) {
      std::cerr << "brisko-play: cannot start the embedded server: " << error << "\n";
      return 1;
    }
    std::cout << "embedded server on 127.0.0.1:" << port << std::endl;
  }
  ClientLoop loop;
  BotStyle style;
  style.mistakePercent = 5;
  WireBot player(loop, name, style, 12345);
  std::string error;
  if (!player.Connect(host, port, error)) {
    std::cerr << "brisko-play: " << error << "\n";
    return 1;
  }
  std::cout << "logged in as " << name << " (uid " << player.Uid() << ")" << std::endl;
  if (manual) return RunManual(player.Client(), mode);
  player.SetObserver(Print);
  player.Start(mode);
  if (!player.WaitFinished(std::chrono::minutes(15))) {
    std::cerr << "brisko-play: the match did not end in time\n";
    return 1;
  }
  std::cout << "match over" << std::endl;
  return 0;
}
