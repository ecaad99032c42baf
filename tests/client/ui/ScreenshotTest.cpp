#include <gtest/gtest.h>

#include <filesystem>

#include "client/ui/framework/CatalogueLayouts.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/render/HeadlessBackend.h"
#include "support/TempDir.h"
#include "support/pictures/PictureDifference.h"
#include "support/pictures/PictureFiles.h"
#include "support/pictures/ReferenceCheck.h"
#include "support/ui/LogLines.h"
#include "support/ui/TestScreens.h"
#include "support/ui/UiTestWorld.h"

namespace {

using namespace BriskoTestSupport;
namespace fs = std::filesystem;

uint32_t Rgb(uint32_t rgba) {
  return rgba >> 8;
}
int Channel(uint32_t rgba, int shift) {
  return static_cast<int>((rgba >> shift) & 0xFF);
}
bool Near(uint32_t rgba, uint32_t rgb, int tolerance = 12) {
  for (int shift : {24, 16, 8})
    if (std::abs(Channel(rgba, shift) - static_cast<int>((rgb << 8) >> shift & 0xFF)) > tolerance)
      return false;
  return true;
}

// The demo screen from the shipped assets, through the real catalogue, its view started.
UIDemoView* ShowDemo(UiTestWorld& world) {
  Engine::AssetCatalogue::Shared().SetRoot(fs::path(BRISKO_SOURCE_DIR) / "assets");
  world.ui->SetLayoutLoader(Velmora::Core::UI::CatalogueLayouts::Loader());
  Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
  auto* model = world.ui->Show<UIDemoModel>();
  const bool placed = world.app->RunUntil(
      [&] {
        Engine::AssetCatalogue::Shared().WaitForWorkers();
        return model->View() != nullptr;
      },
      200);
  if (!placed) return nullptr;
  world.Frames(1);  // the view starts and binds
  return model->GetView<UIDemoView>();
}

// The demo screen (Chinese text, a picture, a button, a field) drawn without a window and written as
// a PNG.
TEST(ScreenshotTest, DemoScreenRendersHeadlessToPng) {
  UiTestWorld world;
  LogLines log;
  auto* view = ShowDemo(world);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Icon, nullptr);
  ASSERT_NE(view->Icon->SpriteRef, nullptr) << "the picture must come from the catalogue";
  EXPECT_FALSE(log.Contains("[Layout]"));

  Engine::HeadlessBackend backend(540, 960);
  const fs::path out = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / "ui_demo.png";
  fs::create_directories(out.parent_path());
  std::string error;
  ASSERT_TRUE(backend.SaveScreenshot(out.string(), &error)) << error;
  EXPECT_GT(fs::file_size(out), 1000u);
  EXPECT_TRUE(MatchesReference(out));

  // Half scale: canvas point (x, y) is pixel (x / 2, y / 2).
  EXPECT_TRUE(Near(backend.PixelAt(20, 480), 0xFFF4E0)) << std::hex << Rgb(backend.PixelAt(20, 480));
  const Engine::RectF button = view->BtnStart->Owner()->WorldRect();
  EXPECT_TRUE(Near(backend.PixelAt(static_cast<int>(button.X / 2) + 8, static_cast<int>(button.Y / 2) + 8),
                   0xE8742A));
  // The icon's white centre, and dark title glyphs somewhere in the title's band.
  const Engine::RectF icon = view->Icon->Owner()->WorldRect();
  EXPECT_TRUE(
      Near(backend.PixelAt(static_cast<int>(icon.Center().X / 2), static_cast<int>(icon.Center().Y / 2)),
           0xFFFAEB));
  const Engine::RectF title = view->Title->Owner()->WorldRect();
  int dark = 0;
  for (int y = static_cast<int>(title.Y / 2); y < static_cast<int>((title.Y + title.H) / 2); ++y)
    for (int x = static_cast<int>(title.X / 2); x < static_cast<int>((title.X + title.W) / 2); ++x)
      if (Channel(backend.PixelAt(x, y), 24) < 140) ++dark;
  EXPECT_GT(dark, 300) << "the Chinese title was not drawn";
}

// The same screen with its button moved down by a little more than its height, as a broken layout
// would leave it: the check against the demo's reference fails, and its rectangle of differences
// holds the button's old and new places.
TEST(ScreenshotTest, AMovedButtonFailsTheReferenceCheckWhereItWasAndWhereItIs) {
  UiTestWorld world;
  auto* view = ShowDemo(world);
  ASSERT_NE(view, nullptr);
  Engine::Widget* button = view->BtnStart->Owner();
  const Engine::RectF was = button->WorldRect();
  button->Rect.AnchoredPosition.Y += was.H + 20;
  const Engine::RectF is = button->WorldRect();
  ASSERT_GT(is.Y, was.Y + was.H);

  TempDir shots;
  const fs::path shot = shots.Path() / "ui_demo.png";
  Engine::HeadlessBackend backend(540, 960);
  std::string error;
  ASSERT_TRUE(backend.SaveScreenshot(shot.string(), &error)) << error;
  ReferenceCheck check;
  check.Update = false;  // a refresh run must not take the broken layout as the new look
  EXPECT_FALSE(MatchesReference(shot, check));
  EXPECT_TRUE(fs::exists(shots.Path() / "ui_demo.diff.png"));

  const auto reference = ReadPng(check.Folder / "ui_demo.png", &error);
  ASSERT_NE(reference, nullptr) << error;
  const PictureDifference difference =
      PictureDifference::Between(*reference, HalfSize(*ReadPng(shot, nullptr)), check.Threshold);
  // Canvas points are quarter pixels at the compared size.
  EXPECT_LE(difference.Left, static_cast<int>(was.X / 4) + 1);
  EXPECT_GE(difference.Right, static_cast<int>((was.X + was.W) / 4) - 1);
  EXPECT_LE(difference.Top, static_cast<int>(was.Y / 4) + 1);
  EXPECT_GE(difference.Bottom, static_cast<int>((is.Y + is.H) / 4) - 1);
  EXPECT_GT(difference.Share(), check.AllowedShare * 5);
}

}  // namespace
