/*
 * Connects a test world to the real asset catalogue, waits for a screen in two stages, placed and
 * then started, and checks screenshots against reference pictures. UseShippedAssets has to run
 * before the screen is requested, since it replaces the loader the world was using.
 */
#include "support/ui/ShippedScreens.h"

#include <filesystem>

#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIView.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/render/HeadlessBackend.h"
#include "support/pictures/ReferenceCheck.h"

namespace BriskoTestSupport {

namespace fs = std::filesystem;

void UseShippedAssets(UiTestWorld& world) {
  Engine::AssetCatalogue::Shared().SetRoot(fs::path(BRISKO_SOURCE_DIR) / "assets");
  world.ui->SetLayoutLoader(Velmora::Core::UI::CatalogueLayouts::Loader());
  Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
}

bool WaitForView(UiTestWorld& world, Velmora::Core::UI::UIModel* model, int maxFrames) {
  const bool placed = world.app->RunUntil(
      [&] {
        // Waiting for the workers at each check keeps background loading from using up the frame
        // limit.
        Engine::AssetCatalogue::Shared().WaitForWorkers();
        return model->View() != nullptr;
      },
      maxFrames);
  if (!placed) return false;
  // The view is looked up again on each check because it may have gone since it was placed. This
  // stage has its own limit, so the default of 300 allows up to 600 frames in all.
  return world.app->RunUntil([&] { return model->View() && model->View()->Started(); }, maxFrames);
}

::testing::AssertionResult SaveScreenshot(const std::string& name, int width, int height) {
  Engine::HeadlessBackend backend(width, height);
  const fs::path out = fs::path(BRISKO_DATA_DIR).parent_path() / "screenshots" / name;
  fs::create_directories(out.parent_path());
  std::string error;
  if (!backend.SaveScreenshot(out.string(), &error)) return ::testing::AssertionFailure() << error;
  return MatchesReference(out);
}

}  // namespace BriskoTestSupport
