#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "server/core/Replay.h"
#include "support/BuiltProgram.h"

namespace BriskoServer {
namespace {

// Every frame of the scripted replay, hashed. Changing any rule or message changes this value: update
// it deliberately, together with the reason in the commit.
constexpr const char* kExpectedHash = "403a52a87864277b";

std::string Hex(uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof(buffer), "%016llx", static_cast<unsigned long long>(v));
  return buffer;
}

TEST(Determinism, TheReplayHashIsFixed) {
  ReplayResult r = Replay(kReplaySeed);
  EXPECT_EQ(Hex(r.hash), kExpectedHash);
  EXPECT_GE(r.matchEnds, 4u);  // the private room, the queue room and the tutorial all ended
  EXPECT_NE(Replay(kReplaySeed + 1).hash, r.hash);
}

// The rules core compiled again at -O0 and at -O2 gives the same hash (the programs are built beside
// the suite).
TEST(Determinism, TheSameHashAtEveryOptimisationLevel) {
  for (const char* level : {"O0", "O2"}) {
    const std::filesystem::path program =
        BriskoTestSupport::BuiltProgram(std::string("src/server/brisko-replay-") + level);
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    std::string command = program.string() + " " + kExpectedHash + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << level;
  }
}

}  // namespace
}  // namespace BriskoServer
