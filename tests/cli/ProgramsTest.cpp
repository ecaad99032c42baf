#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"

namespace {

using BriskoTestSupport::BuiltProgram;
using BriskoTestSupport::RunProgram;

// Every program reads its command line the same way: --help on stdout with exit 0; a bad value refused
// on stderr with exit 2, naming the option, before anything starts.
TEST(ProgramsTest, EveryProgramHelpsAndRefusesTheSameWay) {
  struct Case {
    std::string program;
    std::string badArgs;
    std::string named;
  };
  const Case cases[] = {
      {"src/client/brisko", "--automation 70000", "--automation"},
      {"src/server/brisko-server", "--listen 127.0.0.1:abc", "--listen"},
      {"src/tools/brisko-play", "--server 127.0.0.1:abc", "--server"},
      {"src/tools/brisko-play", "--mode hell-and-back", "--mode"},
      {"src/tools/sheetc", "dump", "FILE"},
  };
  for (const Case& c : cases) {
    const auto help = RunProgram(BuiltProgram(c.program), "--help");
    EXPECT_EQ(help.exitCode, 0) << c.program << help.err;
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << c.program << help.out;
    EXPECT_EQ(help.err, "") << c.program;

    const auto bad = RunProgram(BuiltProgram(c.program), c.badArgs);
    EXPECT_EQ(bad.exitCode, 2) << c.program << " " << c.badArgs;
    EXPECT_EQ(bad.out, "") << c.program;
    EXPECT_NE(bad.err.find(c.named), std::string::npos) << c.program << ": " << bad.err;
  }
}

}  // namespace
