#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayoutReader.h"

namespace {

using namespace Engine;

// What an application leaves in its services is gone with it: the next one starts clean, and the one
// it interrupted finds its own again.
TEST(ApplicationServicesTest, EachApplicationHasItsOwnServices) {
  Application outer(std::make_shared<ManualClock>());
  Preferences::Shared().SetInt("Music", 2);
  AssetCatalogue::Shared().SetRoot("/outer/assets");
  Camera::Main().Position = {1, 2, 3};
  LayoutReader::SetSpriteSource(
      [](const std::string&, std::string*) { return std::make_shared<const Sprite>(); });
  {
    Application inner(std::make_shared<ManualClock>());
    EXPECT_FALSE(Preferences::Shared().HasKey("Music"));
    EXPECT_NE(AssetCatalogue::Shared().Root(), std::filesystem::path("/outer/assets"));
    EXPECT_EQ(Camera::Main().Position, Camera().Position);
    EXPECT_FALSE(LayoutReader::GetSpriteSource());
    Preferences::Shared().SetInt("Music", 7);
    EXPECT_EQ(&Preferences::Shared(), &inner.Prefs());
  }
  EXPECT_EQ(Preferences::Shared().GetInt("Music"), 2);
  EXPECT_EQ(AssetCatalogue::Shared().Root(), std::filesystem::path("/outer/assets"));
  EXPECT_EQ(Camera::Main().Position, (Camera::Vec3{1, 2, 3}));
  EXPECT_TRUE(LayoutReader::GetSpriteSource());
}

// Code that runs with no application at all still has services, and no application sees them.
TEST(ApplicationServicesTest, WithoutAnApplicationTheDetachedOneServes) {
  ASSERT_EQ(Application::Current(), nullptr);
  Preferences::Shared().SetInt("Detached", 1);
  EXPECT_EQ(&Preferences::Shared(), &Application::CurrentOrDetached().Prefs());
  {
    Application app(std::make_shared<ManualClock>());
    EXPECT_FALSE(Preferences::Shared().HasKey("Detached"));
  }
  EXPECT_EQ(Preferences::Shared().GetInt("Detached"), 1);
  Preferences::Shared().DeleteKey("Detached");
}

struct Journal {
  std::vector<std::string> lines;
};

// Notes when it goes, and whether its application was still the current one then.
template <int N>
struct Noted {
  std::shared_ptr<Journal> journal;
  Application* owner = nullptr;
  ~Noted() {
    if (journal)
      journal->lines.push_back("drop " + std::to_string(N) +
                               (Application::Current() == owner ? " current" : ""));
  }
};

template <int N>
void Note(Application& app, const std::shared_ptr<Journal>& journal) {
  Noted<N>& noted = app.Service<Noted<N>>();
  noted.journal = journal;
  noted.owner = &app;
}

// Reaches for another service while it goes: the application must cope with one made that late.
struct Reaching {
  std::shared_ptr<Journal> journal;
  ~Reaching() {
    if (Application* app = Application::Current()) Note<9>(*app, journal);
  }
};

TEST(ApplicationServicesTest, ServicesGoNewestFirstWhileTheirApplicationIsCurrent) {
  auto journal = std::make_shared<Journal>();
  {
    Application app(std::make_shared<ManualClock>());
    Note<1>(app, journal);
    app.Service<Reaching>().journal = journal;
    Note<2>(app, journal);
    EXPECT_EQ(app.Service<Noted<1>>().owner, &app);  // found again, not made anew
  }
  EXPECT_EQ(journal->lines, (std::vector<std::string>{"drop 2 current", "drop 9 current", "drop 1 current"}));
}

TEST(ApplicationServicesTest, InstallingAServiceReplacesTheOneBefore) {
  auto journal = std::make_shared<Journal>();
  Application app(std::make_shared<ManualClock>());
  Note<1>(app, journal);
  app.InstallService(std::make_shared<Noted<1>>());
  EXPECT_EQ(journal->lines, (std::vector<std::string>{"drop 1 current"}));
  EXPECT_EQ(app.Service<Noted<1>>().journal, nullptr);
}

}  // namespace
