/*
 * Wraps CLI11 parsing so that a program gets either an exit code or leave to go on, and supplies
 * validators for option values. Run calls TryParse, prints help or the error, and returns a value
 * only when the program should stop. The validators share the plain parsing functions, so a value
 * can be checked during parsing and split or converted later by the same rules. They follow
 * CLI11's convention that an empty string accepts the value and other text is the error message.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "cli/ServerUrl.h"

namespace BriskoCli {

bool CommandLine::TryParse(CLI::App& app, const std::vector<std::string>& args, bool* help,
                           std::string* error) {
  if (help) *help = false;
  // CLI11 consumes a vector from its back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // CLI11 reports a help request by throwing, and its help exceptions derive from ParseError, so
  // they must be caught before it. Help counts as success here, with the flag set.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    if (help) *help = true;
  } catch (const CLI::CallForAllHelp&) {
    if (help) *help = true;
  } catch (const CLI::ParseError& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

// Empty means go on; 0 follows printed help, and kUsageExit follows an error written to err.
std::optional<int> CommandLine::Run(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err) {
  bool help = false;
  std::string error;
  if (!TryParse(app, args, &help, &error)) {
    err << app.get_name() << ": " << error << "\nRun with --help for the options.\n";
    return kUsageExit;
  }
  if (help) {
    out << app.help();
    return 0;
  }
  return std::nullopt;
}

// Skips the program name; the min keeps the range valid and empty when argc is 0.
std::optional<int> CommandLine::Run(CLI::App& app, int argc, char** argv) {
  return Run(app, std::vector<std::string>(argv + std::min(argc, 1), argv + argc), std::cout, std::cerr);
}

// The whole text must be the number: "80x" stops short of the end, and " 80" or "+80" doesn't
// start one. Overflow is refused through ec, and out is written only on success.
bool CommandLine::ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) return false;
  *out = value;
  return true;
}

// Splits at the last colon, so "[::1]:8080" gives host "::1" and port 8080. Either output may be
// null, and neither is written unless both parts pass.
bool CommandLine::SplitHostPort(const std::string& text, bool allowZero, std::string* host, uint16_t* port,
                                std::string* error) {
  const size_t colon = text.rfind(':');
  std::string name = colon == std::string::npos ? std::string() : text.substr(0, colon);
  // Brackets are removed before the emptiness test, so "[]:80" is refused as having no host.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  int64_t number = 0;
  if (colon == std::string::npos || name.empty()) {
    if (error) *error = "'" + text + "' is not HOST:PORT";
    return false;
  }
  if (!ParseInteger(text.substr(colon + 1), allowZero ? 0 : 1, 65535, &number)) {
    if (error) *error = "'" + text + "' has no port from " + (allowZero ? "0" : "1") + " to 65535";
    return false;
  }
  if (host) *host = name;
  if (port) *port = static_cast<uint16_t>(number);
  return true;
}

// Refuses a value that begins with two dashes, such as another option's name; a single dash, as in
// "-5", passes.
CLI::Validator CommandLine::Word() {
  return CLI::Validator(
      [](std::string& value) {
        if (value.empty()) return std::string("needs a value, not an empty one");
        if (value.rfind("--", 0) == 0) return "needs a value, not the option " + value;
        return std::string();
      },
      "", "WORD");
}

// Null outputs make this a pure check; the text itself stays unsplit.
CLI::Validator CommandLine::HostPort(bool allowZero) {
  return CLI::Validator(
      [allowZero](std::string& value) {
        std::string error;
        return SplitHostPort(value, allowZero, nullptr, nullptr, &error) ? std::string() : error;
      },
      "", "HOSTPORT");
}

// The listed words are matched exactly and first, so they need not be URLs. The list is captured
// by copy because the validator outlives this call.
CLI::Validator CommandLine::ServerAddress(std::vector<std::string> alsoAccepted) {
  return CLI::Validator(
      [alsoAccepted](std::string& value) {
        if (std::find(alsoAccepted.begin(), alsoAccepted.end(), value) != alsoAccepted.end())
          return std::string();
        std::string error;
        return ServerUrl::Parse(value, nullptr, &error) ? std::string() : error;
      },
      "", "URL");
}

// Both bounds are inclusive, and the option's text is left unchanged.
CLI::Validator CommandLine::Integer(int64_t lo, int64_t hi) {
  return CLI::Validator(
      [lo, hi](std::string& value) {
        int64_t ignored = 0;
        return ParseInteger(value, lo, hi, &ignored) ? std::string()
                                                     : "'" + value + "' is not a whole number from " +
                                                           std::to_string(lo) + " to " + std::to_string(hi);
      },
      "", "INTEGER");
}

}  // namespace BriskoCli
