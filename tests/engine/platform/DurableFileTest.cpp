#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/platform/DurableFile.h"
#include "engine/platform/Preferences.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Engine::DurableFile;
using Engine::Preferences;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> Leftovers(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp.") != std::string::npos) found.push_back(entry.path());
  return found;
}

// The game is killed after the new preferences are on disk in their temporary file and before they
// replace the old ones: the old file is still whole, and the next start reads it and clears the litter.
TEST(DurableFileTest, AKillBetweenWritingAndRenamingLeavesTheOldPreferences) {
  BriskoTestSupport::TempDir dir;
  const fs::path file = dir.Path() / "preferences.json";
  Preferences(file).SetInt("Music", 1);
  const std::string before = ReadAll(file);
  EXPECT_EXIT(
      {
        DurableFile::SetBeforeRenameHook([](const fs::path&) { std::raise(SIGKILL); });
        Preferences prefs(file);
        prefs.SetInt("Music", 2);
      },
      testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(ReadAll(file), before);
  const std::vector<fs::path> left = Leftovers(dir.Path());
  ASSERT_EQ(left.size(), 1u);  // the killed write had got that far
  EXPECT_EQ(nlohmann::json::parse(ReadAll(left[0]))["Music"], 2);
  Preferences after(file);
  EXPECT_EQ(after.GetInt("Music"), 1);
  EXPECT_TRUE(Leftovers(dir.Path()).empty());
}

// Two games writing one file at once (each with its own temporary file): whatever a reader catches
// is one writer's whole contents, and the last complete write wins.
TEST(DurableFileTest, TwoWritersNeverProduceATornFile) {
  BriskoTestSupport::TempDir dir;
  const fs::path file = dir.Path() / "preferences.json";
  constexpr int kKeys = 40;
  constexpr int kWrites = 25;
  Preferences a(file), b(file);
  std::atomic<int> writersDone{0};
  auto write = [&](Preferences& prefs, const std::string& prefix) {
    for (int w = 1; w <= kWrites; ++w) {
      prefs.DeleteAll();
      for (int k = 0; k < kKeys; ++k) prefs.SetInt(prefix + std::to_string(k), w);
    }
    ++writersDone;
  };
  std::thread ta(write, std::ref(a), "a"), tb(write, std::ref(b), "b");
  // What a reader saw that was not one writer's whole contents, if anything.
  std::string torn;
  int reads = 0;
  while (torn.empty() && (writersDone.load() < 2 || reads == 0)) {
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;  // before the first write
    std::stringstream text;
    text << in.rdbuf();
    ++reads;
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!doc.is_object()) torn = text.str();
    if (!torn.empty() || doc.empty()) continue;  // empty: a writer's DeleteAll
    // A writer fills its own keys, all with the number of its current pass.
    const char prefix = doc.begin().key()[0];
    const int value = doc.begin().value().get<int>();
    for (const auto& [key, v] : doc.items())
      if (key[0] != prefix || v.get<int>() != value) torn = text.str();
  }
  ta.join();
  tb.join();
  EXPECT_EQ(torn, "");
  EXPECT_GT(reads, 0);
  const nlohmann::json last = nlohmann::json::parse(ReadAll(file));
  EXPECT_EQ(last.size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(last.begin().value().get<int>(), kWrites);
  EXPECT_TRUE(Leftovers(dir.Path()).empty());
}

TEST(DurableFileTest, AFailedWriteReportsWhyAndLeavesNoTemporaryFile) {
  BriskoTestSupport::TempDir dir;
  const fs::path folderInTheWay = dir.Path() / "taken";
  fs::create_directories(folderInTheWay / "inside");
  std::string error;
  EXPECT_FALSE(DurableFile::Replace(folderInTheWay, "{}", &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(Leftovers(dir.Path()).empty());
  EXPECT_TRUE(fs::is_directory(folderInTheWay / "inside"));
}

TEST(DurableFileTest, TheNewFileIsTheOwnersOnly) {
  BriskoTestSupport::TempDir dir;
  const fs::path file = dir.Path() / "secret";
  std::string error;
  ASSERT_TRUE(DurableFile::Replace(file, "x", &error)) << error;
  EXPECT_EQ(ReadAll(file), "x");
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

}  // namespace
