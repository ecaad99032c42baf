/*
 * Checks positional substitution on ready strings, the typed Format that turns its arguments into
 * text first, and type names without their namespace.
 */
#include <gtest/gtest.h>

#include "engine/core/Format.h"
#include "engine/core/TypeName.h"

namespace {

struct FormatCase {
  const char* format;
  std::vector<std::string> args;
  const char* expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, SubstitutesPositionally) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Engine::FormatPositional(c.format, c.args), c.expected);
}

// An index past the arguments and an unclosed brace stay as written. Doubled braces come out
// single and block substitution, so {{0}} with "a" gives {0}, not {a}.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTest,
                         ::testing::Values(FormatCase{"[System] {0} Init {1}.",
                                                      {"UISystem", "Failed"},
                                                      "[System] UISystem Init Failed."},
                                           FormatCase{"{1}{0}{1}", {"a", "b"}, "bab"},
                                           FormatCase{"missing {2}", {"a"}, "missing {2}"},
                                           FormatCase{"braces {{0}}", {"a"}, "braces {0}"},
                                           FormatCase{"unclosed {0", {"a"}, "unclosed {0"},
                                           FormatCase{"", {}, ""}));

TEST(FormatTest, ConvertsNumbersAndText) {
  // A char goes in as its number: 'c' is 99 in ASCII, while the std::string "x" stays text.
  EXPECT_EQ(Engine::Format("ID: {0} {1} {2}", 999, std::string("x"), 'c'), "ID: 999 x 99");
}

namespace Inner {
struct Widget {};
}  // namespace Inner

TEST(TypeNameTest, DropsNamespaces) {
  EXPECT_EQ(Engine::TypeName<Inner::Widget>(), "Widget");
}

}  // namespace
