/*
 * Runs the built brisko-play program with real command lines and checks its exit code and printed
 * words: 1 for a mode that is refused, 2 for a command line lacking a needed option, 0 for a
 * manual session that quits.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"

namespace {

using BriskoTestSupport::BuiltProgram;
using BriskoTestSupport::RunProgram;

// The program as a person runs it, with its own embedded server and the build's tables.
TEST(BriskoPlayProgramTest, RefusalsAndTheManualModeEndWithTheRightCode) {
  const auto play = BuiltProgram("src/tools/brisko-play");

  const auto hell = RunProgram(play, "--mode hell");
  EXPECT_EQ(hell.exitCode, 1) << hell.out << hell.err;
  EXPECT_NE(hell.err.find("hell mode was refused: "), std::string::npos) << hell.err;
  EXPECT_NE(hell.err.find(" (1009)"), std::string::npos) << "the ErrorMsg text names it: " << hell.err;

  const auto join = RunProgram(play, "--mode join");
  EXPECT_EQ(join.exitCode, 2);
  EXPECT_NE(join.err.find("--mode join needs --room ID"), std::string::npos) << join.err;

  // The third argument is the typed input, one command per line; quit ends it.
  const auto manual = RunProgram(play, "--mode tutorial --manual", "hand\nquit\n");
  EXPECT_EQ(manual.exitCode, 0) << manual.out << manual.err;
  EXPECT_NE(manual.out.find("commands: free, hand, pick INDEX"), std::string::npos) << manual.out;
}

}  // namespace
