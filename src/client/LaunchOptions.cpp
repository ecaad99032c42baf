/*
 * Turns the command line into LaunchOptions and holds the set in force for the whole process.
 * Describe is the single description of the options; Usage prints it and Parse reads with it, so
 * the help and the accepted options stay in step. Values that need converting pass through
 * Described and are moved into the result after parsing.
 */
#include "client/LaunchOptions.h"

#include <memory>

#include "cli/CommandLine.h"
#include "client/net/GameServerAddress.h"

namespace Brisko {

namespace {
using BriskoCli::CommandLine;

// A local static is built on first use, so Current gives the defaults until SetCurrent has run.
LaunchOptions& CurrentSlot() {
  static LaunchOptions options;
  return options;
}

// "WxH" with both sides from 64 to 16384.
CLI::Validator WindowSize() {
  // CLI11 takes an empty string from a validator as acceptance and any other text as the reason
  // for refusal.
  return CLI::Validator(
      [](std::string& value) {
        // Splits at the first x: 540x960x2 leaves 960x2 as the height, which is no whole number
        // and is refused.
        const size_t x = value.find('x');
        int64_t ignored = 0;
        if (x != std::string::npos && CommandLine::ParseInteger(value.substr(0, x), 64, 16384, &ignored) &&
            CommandLine::ParseInteger(value.substr(x + 1), 64, 16384, &ignored))
          return std::string();
        return std::string("needs WIDTHxHEIGHT, for example 540x960");
      },
      "", "WINDOW");
}

// The options of the game; the text fields are written straight into o, the rest into the locals.
struct Described {
  std::unique_ptr<CLI::App> app = std::make_unique<CLI::App>("The Brisko game client.", "brisko");
  // -1 stands for not given, because 0 is a value the option accepts.
  int automation = -1;
  std::string window;
};

// The app keeps references to the fields of d and o, so both must stay alive and in place until
// parsing is over.
void Describe(Described& d, LaunchOptions& o) {
  CLI::App& app = *d.app;
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.footer(
      "The game server: with the shipped settings (Server \"embedded\" in assets/settings/GameSetting.json)\n"
      "the client starts its own server on 127.0.0.1 and plays against it. To play on another server, give\n"
      "--server ws://HOST:PORT/ (or wss://), or put that address in GameSetting.json; nothing is started "
      "then.");
  app.add_option("--server", o.Server, "Game server address (ws://HOST:PORT/ or wss://...), or embedded")
      ->type_name("URL")
      ->check(CommandLine::Word())
      ->check(CommandLine::ServerAddress({GameServerAddress::kEmbedded}));
  app.add_option("--data-dir", o.DataDir, "Folder of preferences, accounts and the log")
      ->type_name("DIR")
      ->check(CommandLine::Word());
  app.add_flag("--headless", o.Headless, "Run without a window");
  app.add_option("--automation", d.automation, "Serve the automation driver on this loopback port")
      ->type_name("PORT")
      ->check(CommandLine::Integer(0, 65535));
  app.add_flag("--manual-clock", o.ManualClock, "Time moves only when the automation driver advances it");
  app.add_option("--platform-account", o.PlatformAccount, "Pre-cache this platform account")
      ->type_name("NAME")
      ->check(CommandLine::Word());
  app.add_option("--window", d.window, "Window size")->type_name("WxH")->check(WindowSize());
  app.add_flag("--log-all", o.LogAll, "Log every message sent to and received from the server too");
  app.add_flag("--debug-text", o.DebugText,
               "Show the debug status texts (login steps, ad events) on screen too, not only in the log");
}
}  // namespace

const char* LaunchOptions::Usage() {
  // Static, so the returned pointer stays valid after the call; the text is built once.
  static const std::string usage = [] {
    Described d;
    LaunchOptions ignored;
    Describe(d, ignored);
    return d.app->help();
  }();
  return usage.c_str();
}

bool LaunchOptions::Parse(const std::vector<std::string>& args, LaunchOptions* out, std::string* error) {
  LaunchOptions o;
  Described d;
  Describe(d, o);
  bool help = false;
  // On a refusal *out keeps its old content. A request for help is a success with Help set.
  if (!CommandLine::TryParse(*d.app, args, &help, error)) return false;
  o.Help = help;
  // The option's range check makes the cast lossless, and a given 0 still fills AutomationPort.
  if (d.automation >= 0) o.AutomationPort = static_cast<uint16_t>(d.automation);
  if (!d.window.empty()) {
    const size_t x = d.window.find('x');
    // std::stoi cannot throw here: WindowSize has already held both sides to 64 to 16384.
    o.WindowWidth = std::stoi(d.window.substr(0, x));
    o.WindowHeight = std::stoi(d.window.substr(x + 1));
    o.WindowSizeGiven = true;
  }
  *out = o;
  return true;
}

const LaunchOptions& LaunchOptions::Current() {
  return CurrentSlot();
}

void LaunchOptions::SetCurrent(const LaunchOptions& options) {
  CurrentSlot() = options;
}

}  // namespace Brisko
