/*
 * Drives ServerUrl::Parse through two tables, one of addresses it must accept and one it must
 * refuse. Accepted rows compare the four parsed fields; refused rows check the error text and that
 * the caller's url keeps its host. Each row gets a fresh url and error, so nothing carries over
 * from one row to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/ServerUrl.h"

namespace {

using BriskoCli::ServerUrl;

TEST(ServerUrlTest, ReadsTheGamesAddressesAndTheSchemesOwnPorts) {
  struct Case {
    std::string text;
    bool secure;
    std::string host;
    uint16_t port;
    std::string target;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:7000/", false, "127.0.0.1", 7000, "/"},
      {"ws://127.0.0.1:7000", false, "127.0.0.1", 7000, "/"},
      {"wss://play.example.org/game?v=1", true, "play.example.org", 443, "/game?v=1"},
      {"ws://host?x", false, "host", 80, "/?x"},
      {"ws://[::1]:65535/", false, "::1", 65535, "/"},
      {"wss://[fe80::1]/", true, "fe80::1", 443, "/"},
  };
  for (const Case& c : cases) {
    ServerUrl url;
    std::string error;
    // Stops the test at the first refused row, since the fields compared below mean nothing
    // without a successful parse.
    ASSERT_TRUE(ServerUrl::Parse(c.text, &url, &error)) << c.text << ": " << error;
    EXPECT_EQ(url.Secure, c.secure) << c.text;
    EXPECT_EQ(url.Host, c.host) << c.text;
    EXPECT_EQ(url.Port, c.port) << c.text;
    EXPECT_EQ(url.Target, c.target) << c.text;
  }
}

// Each refusal names the text and says what is wrong with it.
TEST(ServerUrlTest, RefusesWhatNoConnectionCouldBeMadeToAndSaysWhy) {
  struct Case {
    std::string text;
    std::string why;
  };
  const Case cases[] = {
      {"127.0.0.1:7000", "give ws://HOST:PORT/"},
      {"http://127.0.0.1:7000/", "give ws://HOST:PORT/"},
      {"WS://host:7000/", "give ws://HOST:PORT/"},
      {"embedded", "give ws://HOST:PORT/"},
      {"", "give ws://HOST:PORT/"},
      {"ws://", "names no host"},
      {"ws://:7000/", "names no host"},
      {"ws:///", "names no host"},
      {"ws://host:/", "no port from 1 to 65535"},
      {"ws://host:0/", "no port from 1 to 65535"},
      {"ws://host:65536/", "no port from 1 to 65535"},
      {"ws://host:70a/", "no port from 1 to 65535"},
      {"ws://host:7000:8000/", "no port from 1 to 65535"},
      {"ws://ho st:7000/", "space"},
      {"ws://host:7000/ ", "space"},
      {"ws://user@host:7000/", "host name"},
      {"ws://[::1:7000/", "never closes"},
      {"ws://[]:7000/", "no IPv6 address"},
      {"ws://[::1]7000/", "after its ]"},
      {"ws://host:7000/#top", "fragment"},
  };
  for (const Case& c : cases) {
    ServerUrl url;
    url.Host = "untouched";
    std::string error;
    EXPECT_FALSE(ServerUrl::Parse(c.text, &url, &error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so the message must open
    // with the quoted text, even '' for the empty row.
    EXPECT_EQ(error.rfind("'" + c.text + "' ", 0), 0u) << c.text << ": " << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(url.Host, "untouched") << c.text;
  }
}

}  // namespace
