/*
 * Judges a screenshot against its stored reference and turns the outcome into a googletest result.
 * The shot is read and halved, the reference of the same file name is read, and the two are
 * compared pixel by pixel. A missing, unreadable or differing reference leads either to a rewrite,
 * when updating is on, or to a failure that says how to refresh it. Only a failed comparison also
 * leaves a picture of the differences.
 */
#include "support/pictures/ReferenceCheck.h"

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "support/pictures/PictureDifference.h"
#include "support/pictures/PictureFiles.h"

namespace BriskoTestSupport {

namespace fs = std::filesystem;

namespace {

// Two decimals are kept, so the default allowance of 0.002 reads as "0.20%" and not as zero.
std::string Percent(double share) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(2) << share * 100 << "%";
  return out.str();
}

std::string Size(const Engine::Image& image) {
  return std::to_string(image.Width) + "x" + std::to_string(image.Height);
}

::testing::AssertionResult Rewrite(const Engine::Image& half, const fs::path& reference, const std::string& why) {
  std::string error;
  if (!WritePng(half, reference, &error)) return ::testing::AssertionFailure() << error;
  // Printed here because googletest shows no message for an assertion that succeeds, and a rewrite
  // should be seen in the test output.
  std::cout << "[reference] " << why << ": wrote " << reference.string() << "\n";
  return ::testing::AssertionSuccess() << "wrote " << reference.string();
}

std::string RefreshHint() {
  return std::string("If the new look is meant, refresh the references: ") + kRefreshReferences +
         " (or BRISKO_UPDATE_REFERENCES=1 with ctest), look at them, and commit them.";
}

// The failure of a shot that differs: how much and where, and the picture of it written to diff.
::testing::AssertionResult Differs(const fs::path& shot, const fs::path& reference, const fs::path& diff,
                                   const Engine::Image& expected, const Engine::Image& half,
                                   const PictureDifference& difference, double allowedShare) {
  std::string error;
  // Whether this picture can be written changes only the end of the message; the result is a
  // failure either way.
  const bool wrote = WritePng(difference.Picture(expected, half), diff, &error);
  auto failure = ::testing::AssertionFailure();
  failure << shot.filename().string();
  // Pictures of different sizes were not compared, so there is no count or rectangle to report.
  // Otherwise the rectangle is in half-size pixels, and the factor 2 brings it back to the shot's
  // own: a left edge at 12 is reported as 24.
  if (!difference.SameSize)
    failure << " is " << Size(half) << " at half size, its reference " << Size(expected) << ".";
  else
    failure << " differs from its reference in " << difference.Differing << " of " << Size(half) << " pixels ("
            << Percent(difference.Share()) << "; at most " << Percent(allowedShare) << " may), within "
            << difference.Where(2) << " of the shot.";
  failure << "\n  shot:        " << shot.string() << "\n  reference:   " << reference.string();
  if (wrote)
    failure << "\n  differences: " << diff.string() << " (reference | shot | differences in red)";
  else
    failure << "\n  no picture of the differences: " << error;
  return failure << "\n" << RefreshHint();
}

}  // namespace

fs::path ReferenceCheck::DefaultFolder() {
  return fs::path(BRISKO_SOURCE_DIR) / "tests" / "client" / "screenshots" / "reference";
}

// An unset variable gives a null pointer, which must be ruled out before a string is made from it.
// Values such as "0" or "true" do not count as a request.
bool ReferenceCheck::UpdateRequested() {
  const char* value = std::getenv("BRISKO_UPDATE_REFERENCES");
  return value && std::string(value) == "1";
}

::testing::AssertionResult MatchesReference(const fs::path& shot, const ReferenceCheck& check) {
  std::string error;
  const auto full = ReadPng(shot, &error);
  if (!full) return ::testing::AssertionFailure() << "cannot read the shot: " << error;
  // References are stored already halved, so only the shot is halved; every rewrite below
  // therefore gets this picture and not the full one.
  const Engine::Image half = HalfSize(*full);
  // Only the file name picks the reference, so shots of the same name from different folders share
  // one.
  const fs::path reference = check.Folder / shot.filename();
  // A picture of differences left by an earlier failure would tell of a fault no longer there.
  const fs::path diff = shot.parent_path() / (shot.stem().string() + ".diff.png");
  std::error_code ec;
  fs::remove(diff, ec);

  if (!fs::exists(reference)) {
    if (check.Update) return Rewrite(half, reference, "new");
    return ::testing::AssertionFailure() << "no reference picture " << reference.string() << " for "
                                         << shot.string() << ". " << RefreshHint();
  }
  const auto expected = ReadPng(reference, &error);
  if (!expected) {
    if (check.Update) return Rewrite(half, reference, "unreadable before");
    return ::testing::AssertionFailure() << "cannot read the reference: " << error << ". " << RefreshHint();
  }
  const PictureDifference difference = PictureDifference::Between(*expected, half, check.Threshold);
  // For a shot of 1280x720 the half picture has 230400 pixels, so at the default share 460
  // differing pixels pass and 461 do not. This comes before the update branch so that small
  // rendering noise does not rewrite a reference.
  if (difference.SameSize && difference.Share() <= check.AllowedShare) return ::testing::AssertionSuccess();
  if (check.Update) return Rewrite(half, reference, "changed");

  return Differs(shot, reference, diff, *expected, half, difference, check.AllowedShare);
}

}  // namespace BriskoTestSupport
