/*
 * Drives the shared command-line helpers in process: a table of host and port texts goes through
 * SplitHostPort, and a small CLI11 app goes through Run with string streams in place of the real
 * outputs. A success fills the bound variables, while a refusal has to quote the offending text.
 * The second test uses one app for help, refusals and a good line in turn, so Run has to cope with
 * repeated calls on the same app.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace {

using BriskoCli::CommandLine;

TEST(CommandLineTest, SplitsHostAndPortOrSaysWhyNot) {
  struct Case {
    std::string text;
    bool allowZero;
    bool ok;
    std::string host;
    uint16_t port;
  };
  // Port 0 depends on allowZero, and 65535 is the highest port accepted. The 65536 row sets
  // allowZero, so a value that wrapped to 0 in a uint16_t would be accepted and fail the test.
  const Case cases[] = {
      {"127.0.0.1:7000", false, true, "127.0.0.1", 7000},
      {"localhost:65535", false, true, "localhost", 65535},
      {"[::1]:7000", false, true, "::1", 7000},
      {"0.0.0.0:0", true, true, "0.0.0.0", 0},
      {"127.0.0.1:0", false, false, "", 0},
      {"127.0.0.1:abc", false, false, "", 0},
      {"127.0.0.1:65536", true, false, "", 0},
      {"127.0.0.1:-1", true, false, "", 0},
      {"127.0.0.1:80 ", true, false, "", 0},
      {"127.0.0.1:", true, false, "", 0},
      {":7000", true, false, "", 0},
      {"7000", true, false, "", 0},
  };
  for (const Case& c : cases) {
    // No row expects this host, so a refused call that wrote to it is noticed.
    std::string host = "untouched", error;
    uint16_t port = 1;
    const bool ok = CommandLine::SplitHostPort(c.text, c.allowZero, &host, &port, &error);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_EQ(host, "untouched") << c.text;
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

// The shape every program shares: help on stdout with exit 0, a refusal on stderr with exit 2.
TEST(CommandLineTest, HelpGoesToStandardOutputAndRefusalsToStandardError) {
  CLI::App app("A tool.", "tool");
  int count = 1;
  std::string where;
  app.add_option("--count", count)->check(CommandLine::Integer(1, 9));
  app.add_option("--where", where)->check(CommandLine::Word());

  std::ostringstream out, err;
  EXPECT_EQ(CommandLine::Run(app, {"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("--count"), std::string::npos);
  EXPECT_EQ(err.str(), "");

  // "9x" has to fail as a whole: read as 9, it would pass the 1 to 9 range.
  const std::vector<std::vector<std::string>> refused = {
      {"--count", "0"}, {"--count", "9x"}, {"--where", ""}, {"--where", "--count"}, {"--colour"}};
  for (const auto& args : refused) {
    std::ostringstream o, e;
    EXPECT_EQ(CommandLine::Run(app, args, o, e), CommandLine::kUsageExit) << args[0];
    EXPECT_EQ(o.str(), "") << args[0];
    EXPECT_EQ(e.str().rfind("tool: ", 0), 0u) << e.str();
    EXPECT_NE(e.str().find(args[0]), std::string::npos) << e.str();
  }

  std::ostringstream o, e;
  // An empty optional tells the program to go on; help gives 0 instead, which means exit now.
  EXPECT_EQ(CommandLine::Run(app, {"--count", "4", "--where", "here"}, o, e), std::nullopt) << e.str();
  EXPECT_EQ(count, 4);
  EXPECT_EQ(where, "here");
}

}  // namespace
