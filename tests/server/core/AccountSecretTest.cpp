/*
 * Checks how an account's secret is parsed, stored and kept out of the log. A text of 64
 * lower-case hex digits becomes the 32 bytes of a Secret; MakeAccountSecret turns those into a
 * salt and a digest, and Matches tests a presented secret against that pair. The last test takes
 * the same path through a whole Game with an in-memory store, then compares the captured log with
 * what the store kept.
 */
#include <gtest/gtest.h>

#include "protocol.pb.h"
#include "server/core/AccountSecret.h"
#include "server/core/Game.h"
#include "server/core/Log.h"
#include "server/core/Store.h"
#include "server/core/Wire.h"
#include "support/LogCapture.h"

namespace BriskoServer {
namespace {

TEST(AccountSecret, OnlySixtyFourLowerCaseHexDigitsAreASecret) {
  const struct {
    std::string hex;
    bool valid;
  } cases[] = {
      {std::string(64, '0'), true},
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", true},
      {std::string(63, 'a'), false},
      {std::string(65, 'a'), false},
      {std::string(64, 'A'), false},
      {std::string(62, 'a') + "g0", false},
      {std::string(62, 'a') + " a", false},
      {std::string(62, 'a') + std::string("\0a", 2), false},
      {"", false},
  };
  // The texts with capitals, a g, a space or a zero byte are all 64 characters long, so only the
  // check of each character can refuse them.
  for (const auto& c : cases) EXPECT_EQ(ParseSecret(c.hex).has_value(), c.valid) << c.hex;
  std::optional<Secret> s = ParseSecret("ff01" + std::string(60, '0'));
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)[0], 0xff);
  EXPECT_EQ((*s)[1], 0x01);
}

TEST(AccountSecret, TheKeptDigestMatchesOnlyItsSecretAndIsSaltedAfresh) {
  Secret mine = *ParseSecret(std::string(64, '7'));
  Secret other = mine;
  // Flips the lowest bit of the last byte, 0x77 to 0x76, so a comparison that stopped short of the
  // end would wrongly match.
  other[31] ^= 1;
  std::optional<AccountSecret> a = MakeAccountSecret(mine);
  std::optional<AccountSecret> b = MakeAccountSecret(mine);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(Matches(*a, mine));
  EXPECT_TRUE(Matches(*b, mine));
  EXPECT_FALSE(Matches(*a, other));
  EXPECT_NE(a->salt, b->salt);
  EXPECT_NE(a->digest, b->digest);
}

class SilentTransport final : public GameTransport {
 public:
  void Send(SessionId, std::string) override {}
  void Close(SessionId) override {}
};

std::string Hex(const unsigned char* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
  }
  return out;
}

// Binding, a refused takeover and a malformed secret are all logged, and none of the lines shows the
// secret a login brought, nor the salt or digest kept of it, in any part that could be matched.
TEST(AccountSecret, LoginsNeverLogTheSecretTheSaltOrTheDigest) {
  BriskoTestSupport::LogCapture capture;
  SetLogLevel(LogLevel::kInfo);
  ManualClock clock;
  std::string error;
  auto store = Store::Open(":memory:", error);
  ASSERT_TRUE(store) << error;
  SilentTransport transport;
  Game game(GameOptions{}, clock, *store, transport);
  const std::string secret = "0123456789abcdef" + std::string(48, '9');
  const std::string wrong = "fedcba9876543210" + std::string(48, '8');
  const std::string malformed = "FEDCBA9876543210" + std::string(48, '7');
  SessionId session = 0;
  // All three logins name the same user, each on a new session: the first binds the account, the
  // second brings another valid secret, and the third fails only for its capitals.
  for (const std::string& js : {secret, wrong, malformed}) {
    game.OnOpen(++session);
    quarn::PBLoginREQ login;
    login.set_user_name("owner");
    login.set_js_code(js);
    game.OnFrame(session, EncodeClientFrame(login, 1));
  }
  SetLogLevel(LogLevel::kWarning);
  std::optional<AccountSecret> kept;
  ASSERT_TRUE(store->LoadSecret(1, kept));
  ASSERT_TRUE(kept);
  // These lines must be present first, or the search below would pass on an empty log.
  ASSERT_TRUE(capture.Contains("bound to the secret"));
  ASSERT_TRUE(capture.Contains("refused: another secret"));
  ASSERT_TRUE(capture.Contains("not 64 hex digits"));
  const std::string keptSalt = Hex(kept->salt.data(), kept->salt.size());
  const std::string keptDigest = Hex(kept->digest.data(), kept->digest.size());
  for (const auto& line : capture.Lines()) {
    for (const std::string& hidden : {secret, wrong, malformed, keptSalt, keptDigest}) {
      // Looking for the first 12 digits alone also catches a line that prints a shortened value.
      EXPECT_EQ(line.text.find(hidden.substr(0, 12)), std::string::npos) << line.text;
    }
  }
}

}  // namespace
}  // namespace BriskoServer
