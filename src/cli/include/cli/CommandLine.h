#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace BriskoCli {

// How every Brisko program reads its command line: one parser (CLI11), the same checks of numbers,
// ports and addresses, the same --help on standard output with exit 0 and the same refusal (the reason
// on standard error, exit 2).
class CommandLine {
 public:
  // Exit code of a refused command line.
  static constexpr int kUsageExit = 2;

  // Parses args (without the program name) into app. Empty to go on; otherwise the exit code, after
  // printing the help to out or the reason to err.
  static std::optional<int> Run(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err);
  static std::optional<int> Run(CLI::App& app, int argc, char** argv);

  // Parses args into app; false with a one-line reason naming the option in *error. *help is set
  // instead of parsing on when --help was asked for.
  static bool TryParse(CLI::App& app, const std::vector<std::string>& args, bool* help, std::string* error);

  // Splits "HOST:PORT" (the port last, so an IPv6 literal in brackets keeps its colons); false with the
  // reason. A port of 0 is accepted only with allowZero (a server asking for any free port).
  static bool SplitHostPort(const std::string& text, bool allowZero, std::string* host, uint16_t* port,
                            std::string* error);

  // A value that is neither empty nor another option: taking "--headless" as a folder would drop the
  // option and leave a folder of that name behind.
  static CLI::Validator Word();
  // "HOST:PORT" as SplitHostPort reads it.
  static CLI::Validator HostPort(bool allowZero);
  // A game server address as ServerUrl reads it, or one of the words in alsoAccepted.
  static CLI::Validator ServerAddress(std::vector<std::string> alsoAccepted = {});
  // A whole decimal number from lo to hi, nothing before or after it.
  static CLI::Validator Integer(int64_t lo, int64_t hi);
  // Reads a whole decimal number from lo to hi; false when text is anything else.
  static bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* out);
};

}  // namespace BriskoCli
