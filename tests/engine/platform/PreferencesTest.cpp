/*
 * Checks that preferences reach their file and come back from it, and that a damaged file or entry
 * costs only itself. Reloading is done by building a second Preferences on the same path; one
 * built without a path serves for the checks that need no file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Preferences.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using Engine::Preferences;

TEST(PreferencesTest, ValuesSurviveAReload) {
  BriskoTestSupport::TempDir dir;
  const auto file = dir.Path() / "prefs.json";
  {
    Preferences prefs(file);
    prefs.SetInt("Music", 2);
    prefs.SetFloat("AudioEffectVolumns", 0.5f);
  }
  Preferences again(file);
  EXPECT_EQ(again.GetInt("Music"), 2);
  EXPECT_FLOAT_EQ(again.GetFloat("AudioEffectVolumns"), 0.5f);
  EXPECT_FALSE(again.HasKey("Privacy"));
  EXPECT_EQ(again.GetInt("Privacy", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "prefs.json.tmp"));
}

TEST(PreferencesTest, IntAndFloatKeepTheirKinds) {
  Preferences prefs;
  prefs.SetInt("a", 3);
  prefs.SetFloat("b", 1.0f);
  // A value stored as the other kind counts as absent, so the fallback comes back: -1, not 3.
  EXPECT_FLOAT_EQ(prefs.GetFloat("a", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetInt("b", -1), -1);
}

TEST(PreferencesTest, CorruptFileIsKeptAsideAndTheGameGoesOn) {
  BriskoTestSupport::TempDir dir;
  const auto file = dir.Path() / "prefs.json";
  // The temporary stream closes at the end of the statement, so the text is on file before
  // Preferences reads it.
  std::ofstream(file) << "{ not json";
  BriskoTestSupport::LogCapture log;
  Preferences prefs(file);
  EXPECT_FALSE(prefs.HasKey("Music"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "prefs.json.corrupt"));
  EXPECT_TRUE(log.Contains("prefs.json"));
  prefs.SetInt("Music", 1);
  // Reads through a new object while prefs still exists, so SetInt must have written the file
  // itself.
  EXPECT_EQ(Preferences(file).GetInt("Music"), 1);
}

TEST(PreferencesTest, NonNumericEntriesAreSkipped) {
  BriskoTestSupport::TempDir dir;
  const auto file = dir.Path() / "prefs.json";
  std::ofstream(file) << R"({"Music": 2, "Name": "x", "Vol": 0.25})";
  BriskoTestSupport::LogCapture log;
  Preferences prefs(file);
  EXPECT_EQ(prefs.GetInt("Music"), 2);
  EXPECT_FLOAT_EQ(prefs.GetFloat("Vol"), 0.25f);
  EXPECT_FALSE(prefs.HasKey("Name"));
  EXPECT_TRUE(log.Contains("Name"));
}

}  // namespace
