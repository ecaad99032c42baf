// Once a picture is a texture, its decoded pixels go when they can be made again: each renderer
// that uploads it later has them made again, and draws the same.

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderTestKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace {

using namespace RenderTestKit;

// A 40 x 40 picture of four quarters whose top-left quarter is see-through, over a white page: the
// see-through quarter shows white only when it is blended, the others only when their colours
// reached the texture.
class PicturePixelsTest : public ::testing::Test {
 protected:
  PicturePixelsTest() {
    Engine::Widget* page = scene.CreateRoot("Page");
    page->Rect = Engine::RectTransform::Stretch();
    page->AddComponent<Engine::UI::Image>()->Tint = kWhite;
    picture = RenderTestKit::Quarters(40);
    Paint(*picture, 0, 0, 20, 20, {255, 0, 0, 0});
    Engine::Widget* shown = scene.CreateRoot("Picture");
    shown->Rect = Engine::RectTransform::Stretch();
    shown->AddComponent<Engine::UI::Image>()->SpriteRef = WholeSprite(picture);
  }

  // A second renderer (what a test world, or a screenshot taken beside the window, makes) draws the
  // same scene: the colours at the middle of each quarter.
  static std::vector<std::string> Seen(const Engine::HeadlessBackend& backend) {
    std::vector<std::string> seen;
    for (auto [x, y] : {std::pair{50, 50}, {150, 50}, {50, 150}, {150, 150}})
      seen.push_back(Describe(At(backend, static_cast<float>(x), static_cast<float>(y))));
    return seen;
  }

  ScopedConfig config{200, 200, false};
  Engine::Scene scene{nullptr};
  std::shared_ptr<Engine::Image> picture;
};

const std::vector<std::string> kDrawn = {"(255, 255, 255)", "(0, 255, 0)", "(0, 0, 255)", "(255, 255, 0)"};

TEST_F(PicturePixelsTest, PixelsThatCanBeMadeAgainGoOnceUploadedAndEveryRendererDrawsAlike) {
  struct Case {
    const char* what;
    bool reloadable;
    bool pixelsKept;
    int reloads;  // after the second renderer's frame
  };
  for (const Case& c :
       {Case{"made again by its loader", true, false, 1}, Case{"made in memory", false, true, 0}}) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> decoded = picture->Pixels;
    int reloads = 0;
    picture->Reload = nullptr;
    if (c.reloadable)
      picture->Reload = [&](std::vector<uint8_t>& pixels) {
        ++reloads;
        pixels = decoded;
        return true;
      };
    {
      Engine::HeadlessBackend first(200, 200);
      first.DrawNow();
      EXPECT_EQ(Seen(first), kDrawn);
      EXPECT_EQ(picture->Pixels.empty(), !c.pixelsKept);
      EXPECT_EQ(reloads, 0);
      Engine::HeadlessBackend second(200, 200);
      second.DrawNow();
      EXPECT_EQ(Seen(second), kDrawn);
      EXPECT_EQ(reloads, c.reloads);
      EXPECT_EQ(picture->Pixels.empty(), !c.pixelsKept) << "let go again once the second texture is made";
      first.DrawNow();
      EXPECT_EQ(Seen(first), kDrawn);
      EXPECT_EQ(reloads, c.reloads) << "the first renderer keeps its texture";
    }
    picture->EnsurePixels();
    EXPECT_EQ(picture->Pixels, decoded);
  }
}

// The loader has said why (its file is gone, say); the renderer must not ask again every frame.
TEST_F(PicturePixelsTest, PixelsThatCannotBeMadeAgainLeaveOnlyThatPictureOutAndAreAskedForOnce) {
  int reloads = 0;
  picture->Reload = [&](std::vector<uint8_t>&) {
    ++reloads;
    return false;
  };
  Engine::HeadlessBackend first(200, 200);
  first.DrawNow();
  Engine::HeadlessBackend second(200, 200);
  second.DrawNow();
  second.DrawNow();
  EXPECT_EQ(Seen(second), (std::vector<std::string>(4, "(255, 255, 255)"))) << "the page is still drawn";
  EXPECT_EQ(reloads, 1);
  first.DrawNow();
  EXPECT_EQ(Seen(first), kDrawn);
}

}  // namespace
