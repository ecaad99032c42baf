/*
 * Walks the prefab folder of the shipped assets, builds each layout file from its text and asks
 * the view on its root to bind its fields. Build errors and unbound fields are reported with the
 * file they belong to, so one run can list problems from several layouts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/ui/framework/CatalogueLayouts.h"
#include "client/ui/framework/UIView.h"
#include "engine/assets/AssetCatalogue.h"
#include "engine/scene/LayoutBuilder.h"
#include "support/ui/TestScreens.h"

namespace {

namespace fs = std::filesystem;

bool IsLayoutFile(const fs::path& p) {
  const std::string name = p.filename().string();
  // The extension of "icons.sheet.json" is also ".json", so sheets have to be told apart by name.
  return p.extension() == ".json" && name.find(".sheet.json") == std::string::npos;
}

// Every layout the game ships builds cleanly, carries a view on its root, and that view finds a
// widget for every field it names.
TEST(LayoutFilesTest, EveryShippedLayoutBuildsAndItsViewBindsEveryField) {
  BriskoTestSupport::RegisterTestScreens();
  const fs::path assets = fs::path(BRISKO_SOURCE_DIR) / "assets";
  Engine::AssetCatalogue::Shared().SetRoot(assets);
  // The sprite source is shared state: it is set before the first build and cleared after the
  // last.
  Engine::LayoutReader::SetSpriteSource(Velmora::Core::UI::CatalogueLayouts::Sprites());
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets / "GameRes" / "Prefabs")) {
    if (!entry.is_regular_file() || !IsLayoutFile(entry.path())) continue;
    const std::string file = fs::relative(entry.path(), assets).string();
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    Engine::LayoutBuilder::Result built = Engine::LayoutBuilder::BuildFromText(text.str(), file);
    for (const auto& e : built.Errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(built.Root, nullptr) << file;
    auto* view = built.Root->GetComponent<Velmora::Core::UI::UIView>();
    ASSERT_NE(view, nullptr) << file << " has no view on its root";
    // BindAll returns what it could not bind, so an empty list means success.
    EXPECT_EQ(view->BindAll(), std::vector<std::string>{}) << file;
    ++checked;
  }
  // Without this an empty folder would pass with nothing checked.
  EXPECT_GT(checked, 0);
  Engine::LayoutReader::SetSpriteSource(nullptr);
}

}  // namespace
