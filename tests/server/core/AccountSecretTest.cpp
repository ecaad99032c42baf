#include <gtest/gtest.h>

#include "server/core/AccountSecret.h"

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
  for (const auto& c : cases) EXPECT_EQ(ParseSecret(c.hex).has_value(), c.valid) << c.hex;
  std::optional<Secret> s = ParseSecret("ff01" + std::string(60, '0'));
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)[0], 0xff);
  EXPECT_EQ((*s)[1], 0x01);
}

TEST(AccountSecret, TheKeptDigestMatchesOnlyItsSecretAndIsSaltedAfresh) {
  Secret mine = *ParseSecret(std::string(64, '7'));
  Secret other = mine;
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

}  // namespace
}  // namespace BriskoServer
