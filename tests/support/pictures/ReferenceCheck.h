#pragma once

// Screenshot tests compare what they draw with a committed reference picture of the same name, at
// half the shot's size. On a failure the message says how much differs and where, and a picture of
// the reference, the shot and their differences side by side is written beside the shot.
//
// References are refreshed by running the tests with BRISKO_UPDATE_REFERENCES=1
// (bash scripts/refresh_references.sh): a missing or differing reference is then rewritten from the
// shot, and one within the tolerance is left as it is, so only pictures that changed show in git.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace BriskoTestSupport {

struct ReferenceCheck {
  // Where the references are kept: tests/client/screenshots/reference in the source tree.
  std::filesystem::path Folder = DefaultFolder();
  // Rewrite a missing or differing reference instead of failing.
  bool Update = UpdateRequested();
  // Share of the largest colour distance above which two pixels differ (see PictureDifference).
  double Threshold = 0.1;
  // Share of the pixels that may differ: room for a few glyphs drawn another way, none for a moved
  // or missing widget.
  double AllowedShare = 0.002;

  static std::filesystem::path DefaultFolder();
  // True when BRISKO_UPDATE_REFERENCES is set to 1.
  static bool UpdateRequested();
};

// The command that refreshes the references, as the failure messages name it.
inline constexpr const char* kRefreshReferences = "bash scripts/refresh_references.sh";

// Compares the PNG shot with the reference of its file name.
::testing::AssertionResult MatchesReference(const std::filesystem::path& shot,
                                            const ReferenceCheck& check = {});

}  // namespace BriskoTestSupport
