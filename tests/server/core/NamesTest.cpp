#include <gtest/gtest.h>

#include "server/core/Names.h"

namespace BriskoServer {
namespace {

// Names that look the same on a screen read the same; names that show nothing, or would disturb the
// text around them, are refused.
TEST(Names, ALoginNameIsReadAsItLooks) {
  const struct {
    std::string sent;
    std::string read;
  } cases[] = {
      {"同名玩家", "同名玩家"},
      {"bob", "bob"},
      {"bob ", "bob"},
      {"\xe3\x80\x80"
       "bob\xe3\x80\x80",
       "bob"},  // ideographic spaces
      {"b\xe2\x80\x8bo\xe2\x80\x8b"
       "b",
       "bob"},  // zero-width spaces
      {"\xef\xbb\xbf"
       "bob",
       "bob"},                     // a byte order mark
      {"bob\xe2\x80\xa8", "bob"},  // a line separator
      {"\xe2\x80\xae"
       "evil",
       "evil"},                                     // a right-to-left override
      {"e\xcc\x81", "\xc3\xa9"},                    // e + combining acute, composed
      {"Vie\xcc\xa3\xcc\x82t", "Vi\xe1\xbb\x87t"},  // two marks on one letter, composed
      {"a b", "a b"},                               // a space inside stays
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},     // an emoji is a visible character
      {std::string(32, 'a'), std::string(32, 'a')},
  };
  for (const auto& c : cases) {
    std::string why;
    std::optional<std::string> read = CanonicalName(c.sent, &why);
    ASSERT_TRUE(read) << c.sent << ": " << why;
    EXPECT_EQ(*read, c.read) << c.sent;
  }
}

TEST(Names, NamesThatShowNothingOrDisturbTheTextAroundThemAreRefused) {
  std::string marks = "a";
  for (int i = 0; i < 31; ++i) marks += "\xcc\x81";
  const struct {
    std::string sent;
    std::string why;
  } cases[] = {
      {"", "no visible character"},
      {"   ", "no visible character"},
      {"\xe3\x80\x80", "no visible character"},              // U+3000
      {"\xe2\x80\x8b\xe2\x80\x8b", "no visible character"},  // U+200B only
      {"\xe2\x80\xa8", "no visible character"},              // U+2028
      {"\xef\xbb\xbf", "no visible character"},              // U+FEFF
      {"\xe3\x85\xa4\xe3\x85\xa4", "no visible character"},  // Hangul fillers
      {"\xe2\xa0\x80", "no visible character"},              // blank Braille
      {marks, "too many combining marks on one character"},
      {"\xcc\x81"
       "a",
       "a combining mark on nothing"},
      {"\xee\x80\x80x", "a private-use or noncharacter code point"},  // U+E000
      {"x\xef\xb7\x90", "a private-use or noncharacter code point"},  // U+FDD0
      {"x\xef\xbf\xbe", "a private-use or noncharacter code point"},  // U+FFFE
      {"a\x01", "a control character"},
      {"a\xc2\x85", "a control character"},  // NEL (C1)
      {"\xff", "not UTF-8"},
      {"\xed\xa0\x80", "not UTF-8"},  // a surrogate
      {std::string(33, 'a'), "too long"},
      {std::string(33, 'a').insert(10, "\xe2\x80\x8b"), "too long"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(CanonicalName(c.sent, &why)) << c.sent;
    EXPECT_EQ(why, c.why) << c.sent;
  }
}

TEST(Names, AChatLineLosesTheInvisibleCodePointsAndKeepsTheRest) {
  const struct {
    std::string sent;
    std::string shown;
  } cases[] = {
      {"加油!", "加油!"},
      {"gg \xf0\x9f\x98\x80", "gg \xf0\x9f\x98\x80"},
      {"\xe2\x80\xae"
       "dlrow",
       "dlrow"},                                 // U+202E
      {"one\xe2\x80\xa8two", "onetwo"},          // U+2028
      {"in\xe2\x80\x8bvisible", "invisible"},    // U+200B
      {"\xee\x80\x80priv\xef\xb7\x90", "priv"},  // private use, a noncharacter
      {"\xe2\x80\x8b\xe2\x80\x8b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutInvisible(c.sent), c.shown) << c.sent;
}

}  // namespace
}  // namespace BriskoServer
