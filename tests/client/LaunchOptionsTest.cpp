/*
 * Feeds argument lists straight to LaunchOptions::Parse, without starting the game. Good lists are
 * checked field by field, bad ones by the error text and by a Server value that must survive the
 * refusal. The last two tests cover which server values are kept as written and what the debug
 * text flag defaults to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/LaunchOptions.h"

namespace {

using Brisko::LaunchOptions;

TEST(LaunchOptionsTest, ReadsEveryOption) {
  LaunchOptions o;
  std::string error;
  ASSERT_TRUE(LaunchOptions::Parse(
      {"--server", "ws://10.0.0.2:9000", "--data-dir", "/tmp/d", "--headless", "--automation", "0",
       "--manual-clock", "--platform-account", "玩家", "--window", "720x1280", "--log-all"},
      &o, &error))
      << error;
  EXPECT_EQ(o.Server, "ws://10.0.0.2:9000");
  EXPECT_EQ(o.DataDir, "/tmp/d");
  EXPECT_TRUE(o.Headless);
  // Zero is a valid port here, while the refusal table below turns away -1 and 65536, the values
  // just outside the 16-bit range.
  EXPECT_EQ(o.AutomationPort, uint16_t{0});
  EXPECT_TRUE(o.ManualClock);
  EXPECT_EQ(o.PlatformAccount, "玩家");
  // The width comes before the x: 720x1280 gives 720 and 1280.
  EXPECT_EQ(o.WindowWidth, 720);
  EXPECT_EQ(o.WindowHeight, 1280);
  EXPECT_TRUE(o.WindowSizeGiven);
  EXPECT_TRUE(o.LogAll);
}

// A bad command line is refused with the option named, and nothing of it is taken.
TEST(LaunchOptionsTest, RefusesBadValuesNamingTheOption) {
  struct Case {
    // Needs at least one argument, because the failure messages print args[0].
    std::vector<std::string> args;
    std::string named;
  };
  // An option followed by another option counts as lacking its value, so --server --headless is
  // refused under --server. Numbers must match to the last character: "80 " fails for its trailing
  // space and 540x960x2 for its extra part.
  const Case cases[] = {
      {{"--server"}, "--server"},
      {{"--server", ""}, "--server"},
      {{"--server", "--headless"}, "--server"},
      {{"--server", "127.0.0.1:7000"}, "'127.0.0.1:7000' is not a game server address"},
      {{"--server", "http://127.0.0.1:7000/"}, "'http://127.0.0.1:7000/'"},
      {{"--server", "ws://:7000/"}, "'ws://:7000/' names no host"},
      {{"--server", "ws://127.0.0.1:0/"}, "'ws://127.0.0.1:0/' has no port"},
      {{"--server", "ws://127.0.0.1:99999/"}, "'ws://127.0.0.1:99999/' has no port"},
      {{"--server", "Embedded"}, "'Embedded'"},
      {{"--data-dir", "--headless"}, "--data-dir"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--platform-account", "--log-all"}, "--platform-account"},
      {{"--automation", "http"}, "--automation"},
      {{"--automation", "65536"}, "--automation"},
      {{"--automation", "-1"}, "--automation"},
      {{"--automation", "80 "}, "--automation"},
      {{"--window", "540"}, "--window"},
      {{"--window", "540x"}, "--window"},
      {{"--window", "10x10"}, "--window"},
      {{"--window", "540x960x2"}, "--window"},
      {{"--fullscreen"}, "--fullscreen"},
  };
  for (const Case& c : cases) {
    LaunchOptions o;
    // A marker that shows whether a refused parse wrote to the caller's options.
    o.Server = "untouched";
    std::string error;
    EXPECT_FALSE(LaunchOptions::Parse(c.args, &o, &error)) << c.args[0];
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(o.Server, "untouched") << c.args[0];
  }
}

// The shipped setting's word names the in-process server on the command line too; a real address is
// taken as written.
TEST(LaunchOptionsTest, TakesTheEmbeddedServerAndWebSocketAddresses) {
  for (const std::string server :
       {"embedded", "ws://127.0.0.1:7000/", "ws://[::1]:7000", "wss://play.example.org/", "wss://h:8443/g"}) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchOptions::Parse({"--server", server}, &o, &error)) << server << ": " << error;
    EXPECT_EQ(o.Server, server);
  }
}

// The debug status texts stay off the screen unless asked for.
TEST(LaunchOptionsTest, DebugTextIsOffUnlessAsked) {
  for (const bool asked : {false, true}) {
    LaunchOptions o;
    std::string error;
    // Stays empty when the flag is not asked for, so that pass also proves an empty command line
    // is accepted.
    std::vector<std::string> args;
    if (asked) args.push_back("--debug-text");
    ASSERT_TRUE(LaunchOptions::Parse(args, &o, &error)) << error;
    EXPECT_EQ(o.DebugText, asked);
  }
}

}  // namespace
