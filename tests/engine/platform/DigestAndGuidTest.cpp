/*
 * Checks digests against known values, the text form of new GUIDs, and the device id. The device
 * id override is state shared by the whole process, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/platform/DeviceId.h"
#include "engine/platform/Digest.h"
#include "engine/platform/Guid.h"

namespace {

using Engine::Digest;

TEST(DigestTest, Md5KnownVectors) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},  // embedded zero byte counts
  };
  // Comparing with Md5Hex of the whole string shows that its length counts, not a terminating
  // zero.
  for (const Case& c : cases) EXPECT_EQ(Digest::Md5Hex(c.input), c.hex) << c.input;
}

TEST(DigestTest, HexIsLowerCaseTwoDigitsPerByteInOrder) {
  // 0x00 and 0x0f would lose a digit if leading zeros were dropped.
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(Digest::ToHex(bytes, sizeof bytes), "000fa0ff");
}

TEST(GuidTest, StandardTextFormAndFreshEachCall) {
  // The fixed 4 is the version digit of a random GUID, and 8, 9, a or b marks the standard
  // variant. 32 digits and 4 hyphens make the 36 characters checked below.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string guid = Engine::Guid::NewGuid();
    ASSERT_EQ(guid.size(), 36u);
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(DeviceIdTest, OverrideReplacesThePlatformAnswerUntilCleared) {
  // Read before the override, to compare with after clearing. It may be empty, in which case its
  // form is not checked.
  const std::string platform = Engine::DeviceId::Get();
  Engine::DeviceId::SetOverride("device-1");
  EXPECT_EQ(Engine::DeviceId::Get(), "device-1");
  Engine::DeviceId::SetOverride(std::nullopt);
  EXPECT_EQ(Engine::DeviceId::Get(), platform);
  if (!platform.empty()) {
    EXPECT_TRUE(std::regex_match(platform, std::regex("[0-9a-f]{32}"))) << platform;
  }
}

TEST(DeviceIdTest, ApplicationIdIsAStableKeyedHashNotTheMachineId) {
  const std::string machine = "0123456789abcdef0123456789abcdef";
  const std::string id = Engine::DeviceId::ForApplication(machine);
  EXPECT_EQ(id, Engine::DeviceId::ForApplication(machine));
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  EXPECT_NE(id, machine);
  EXPECT_NE(id, Digest::Md5Hex(machine)) << "keyed: not computable from the machine id alone";
  // Differs from machine in its last digit only.
  EXPECT_NE(id, Engine::DeviceId::ForApplication("0123456789abcdef0123456789abcdee"));
  EXPECT_EQ(Engine::DeviceId::ForApplication(""), "");
}

}  // namespace
