#include <gtest/gtest.h>

#include <filesystem>

#include "client/ui/framework/CatalogueLayouts.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/render/HeadlessBackend.h"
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

// The demo screen from the shipped assets (Chinese text, a picture, a button, a field), through the
// real catalogue, drawn without a window and written as a PNG.
TEST(ScreenshotTest, DemoScreenRendersHeadlessToPng) {
  UiTestWorld world;
  Engine::AssetCatalogue::Shared().SetRoot(fs::path(BRISKO_SOURCE_DIR) / "assets");
  world.ui->SetLayoutLoader(Velmora::Core::UI::CatalogueLayouts::Loader());
  Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
  LogLines log;

  auto* model = world.ui->Show<UIDemoModel>();
  ASSERT_TRUE(world.app->RunUntil(
      [&] {
        Engine::AssetCatalogue::Shared().WaitForWorkers();
        return model->View() != nullptr;
      },
      200));
  world.Frames(1);  // the view starts and binds
  auto* view = model->GetView<UIDemoView>();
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

}  // namespace
