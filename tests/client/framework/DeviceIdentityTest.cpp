/*
 * Checks how a device identity is hashed and how a screen point becomes a ground cell. The
 * identity tests set a device id override and a context holding a GameSetting, then read through
 * MetaInfo, which takes the MD5 of the device id followed by FakeUUID. The cell tests aim the
 * shared main camera so that the expected cells can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <regex>

#include "client/framework/Crypto.h"
#include "client/framework/GameContext.h"
#include "client/framework/GameSetting.h"
#include "client/framework/MetaInfo.h"
#include "client/framework/MetaInfoInternal.h"
#include "client/framework/TouchUtil.h"
#include "engine/platform/DeviceId.h"
#include "engine/scene/Camera.h"
#include "support/LogCapture.h"

namespace {

using namespace Velmora::Core;

class DeviceIdentityTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Engine::DeviceId::SetOverride(std::nullopt);
    GameContext::Destroy();
  }
  // Call this only when no context is alive. Create would hand back the existing context, and
  // adding a second GameSetting to it throws.
  GameContext* WithSetting(const std::string& fakeUuid) {
    GameContext* context = GameContext::Create();
    auto setting = std::make_shared<GameSetting>();
    setting->FakeUUID = fakeUuid;
    setting->Version = "1.2.3";
    context->AddSetting(setting);
    return context;
  }
  Engine::Application app{std::make_shared<Engine::ManualClock>()};
  BriskoTestSupport::LogCapture log;
};

TEST_F(DeviceIdentityTest, UuidIsTheStableMd5OfDeviceIdPlusFakeUuid) {
  Engine::DeviceId::SetOverride("abc");
  WithSetting("");
  MetaInfo meta;
  EXPECT_EQ(meta.UUID(), "900150983cd24fb0d6963f7d28e17f72") << "MD5 of the bare device id";
  EXPECT_EQ(meta.UUID(), meta.UUID());
  EXPECT_EQ(meta.Version(), "1.2.3");
  // The old context has to go before WithSetting can add another GameSetting. Keeping the same
  // meta shows that the identity follows the current setting and is not remembered: "abc" plus "x"
  // is hashed as "abcx".
  GameContext::Destroy();

  WithSetting("x");
  EXPECT_EQ(meta.UUID(), Crypto::MD5("abcx"));
  EXPECT_NE(meta.UUID(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(DeviceIdentityTest, WithoutDeviceIdEveryCallIsAFreshGuidIdentity) {
  Engine::DeviceId::SetOverride("");
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const std::string a = MetaInfoInternal::UUID(), b = MetaInfoInternal::UUID();
  EXPECT_TRUE(std::regex_match(a, guid)) << a;
  EXPECT_NE(a, b);
  WithSetting("");
  MetaInfo meta;
  const std::string id = meta.UUID();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  EXPECT_NE(id, meta.UUID());
}

TEST_F(DeviceIdentityTest, MissingSettingLogsAndStillHashesTheDeviceId) {
  Engine::DeviceId::SetOverride("abc");
  // The context exists but holds no GameSetting, so the lookup logs an error, nothing is appended
  // to "abc", and the version comes back empty.
  GameContext::Create();
  MetaInfo meta;
  EXPECT_EQ(meta.UUID(), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(meta.Version(), "");
  EXPECT_GE(log.Count(Engine::LogLevel::kError, "GameSetting Cant be here!"), 1u);
}

TEST(CryptoTest, Md5OfTextIsLowerCaseHex) {
  EXPECT_EQ(Crypto::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Crypto::MD5("\xe4\xbd\xa0\xe5\xa5\xbd"), "7eca689f0d3389d9dea66ae112e5cfd7");  // "你好" in UTF-8
}

// A camera straight above the origin looking down, screen top = +z: the screen point maps onto the
// ground linearly, which lets a case name the exact point the ray meets.
class ScreenToBlockTest : public ::testing::Test {
 protected:
  // The main camera is shared between tests, so these fields are set again each time, which undoes
  // changes such as the switch to perspective below.
  void SetUp() override {
    Engine::Camera& cam = Engine::Camera::Main();
    cam.Position = {0.0f, 10.0f, 0.0f};
    cam.Forward = {0.0f, -1.0f, 0.0f};
    cam.Up = {0.0f, 0.0f, 1.0f};
    cam.Orthographic = true;
    cam.OrthographicSize = 10.0f;  // 20 world units over the screen height
    cam.PixelWidth = 1000.0f;
    cam.PixelHeight = 1000.0f;
  }
  // Screen pixel of a ground point for this camera.
  static std::pair<float, float> PixelOf(float x, float z) {
    // Twenty units over 1000 pixels make 50 pixels per unit, with -10 to 10 visible on both axes.
    // The point (2.7, -0.2) gives pixel (635, 510); z is subtracted because pixel y grows
    // downwards while +z is at the top.
    return {(x + 10.0f) * 50.0f, (10.0f - z) * 50.0f};
  }
  Engine::Application app{std::make_shared<Engine::ManualClock>()};
};

TEST_F(ScreenToBlockTest, FloorsBothCoordinates) {
  struct Case {
    float x, z;
    int32_t cellX, cellZ;
  };
  // The negative values tell flooring from truncation: -0.2 must land in cell -1 and -3.5 in cell
  // -4, where a plain cast to int would give 0 and -3.
  const Case cases[] = {{2.7f, -0.2f, 2, -1}, {0.1f, 0.1f, 0, 0}, {-3.5f, 4.9f, -4, 4}};
  for (const Case& c : cases) {
    const auto [sx, sy] = PixelOf(c.x, c.z);
    EXPECT_EQ(TouchUtil::ScreenToBlock(sx, sy), std::make_pair(c.cellX, c.cellZ)) << c.x << "," << c.z;
  }
}

TEST_F(ScreenToBlockTest, PerspectiveRayAndParallelRay) {
  Engine::Camera& cam = Engine::Camera::Main();
  // Both checks use the centre pixel, whose ray runs along Forward whatever the field of view is.
  cam.Orthographic = false;
  cam.Position = {2.7f, 5.0f, -0.2f};
  // The centre of the screen looks straight down from above (2.7, -0.2).
  EXPECT_EQ(TouchUtil::ScreenToBlock(500.0f, 500.0f), std::make_pair(2, -1));
  // Looking along the ground the ray never meets it: the camera's own cell.
  cam.Position = {5.5f, 0.0f, -7.5f};
  cam.Forward = {0.0f, 0.0f, 1.0f};
  // Up has to turn together with Forward. The value from SetUp is +z, which would now be parallel
  // to the view direction and leave the camera without a usable orientation.
  cam.Up = {0.0f, 1.0f, 0.0f};
  EXPECT_EQ(TouchUtil::ScreenToBlock(500.0f, 500.0f), std::make_pair(5, -8));
}

}  // namespace
