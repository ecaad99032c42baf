// The screenshot tests' comparison: what it forgives, what it catches, and what it says and writes.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/TempDir.h"
#include "support/pictures/PictureDifference.h"
#include "support/pictures/PictureFiles.h"
#include "support/pictures/ReferenceCheck.h"

namespace {

using namespace BriskoTestSupport;
namespace fs = std::filesystem;

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kPage{245, 235, 215};
constexpr Rgb kButton{232, 116, 42};
constexpr Rgb kInk{60, 40, 30};

// A rectangle by its top left corner and size. The last pixel it covers is x + w - 1 by y + h - 1.
struct Box {
  int x, y, w, h;
};

// Paints every pixel of the box opaque. There is no clipping, so the box must lie inside the
// image; a box of zero size paints nothing, which is how a case below removes the button.
void Fill(Engine::Image& image, Box box, Rgb colour) {
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) {
      // Pixels are rows of four bytes each, without padding between rows, so the offset is (y *
      // width + x) * 4.
      uint8_t* p = image.Pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.Width) +
                                          static_cast<size_t>(x)) * 4;
      p[0] = colour[0];
      p[1] = colour[1];
      p[2] = colour[2];
      p[3] = 255;
    }
}

// Goes from a at t = 0 to b at t = 1, and the added 0.5 rounds to the nearest value. Halfway from
// kPage to kButton the red is 245 - 6.5 = 238.5, which becomes 239, and the whole colour is {239,
// 176, 129}.
Rgb Mix(Rgb a, Rgb b, double t) {
  Rgb out{};
  for (size_t i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(a[i] + (b[i] - a[i]) * t + 0.5);
  return out;
}

// A small screen, scale times its 40x30: a page, an orange button and a one-pixel line of ink
// (a stroke of text).
Engine::Image Screen(int scale = 1, Box button = {10, 8, 12, 8}, bool withLine = true) {
  Engine::Image image;
  image.Width = 40 * scale;
  image.Height = 30 * scale;
  image.Pixels.assign(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4, 255);
  Fill(image, {0, 0, image.Width, image.Height}, kPage);
  Fill(image, {button.x * scale, button.y * scale, button.w * scale, button.h * scale}, kButton);
  if (withLine) Fill(image, {4 * scale, 24 * scale, 30 * scale, scale}, kInk);
  return image;
}

// The raw content of a file, for telling a file left alone from one written again. A file that
// can't be opened gives an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case alters the same small screen and compares it with the untouched one. The pairs mark
// the border: a button moved by one pixel passes and one moved by four doesn't, a fainter line
// passes and a missing one doesn't.
TEST(PictureDifferenceTest, CountsWhatAPersonSeesAndForgivesAntiAliasing) {
  struct Case {
    const char* what;
    std::function<Engine::Image()> actual;
    bool differs;
    Box where;  // must lie inside the rectangle of the differences
  };
  const Case cases[] = {
      {"the same picture", [] { return Screen(); }, false, {}},
      {"the page a shade lighter",
       [] {
         Engine::Image image = Screen();
         // Every fourth byte is alpha and stays at 255; only the colours get lighter.
         for (size_t i = 0; i < image.Pixels.size(); ++i)
           if (i % 4 != 3) image.Pixels[i] = static_cast<uint8_t>(std::min(255, image.Pixels[i] + 3));
         return image;
       },
       false, {}},
      {"the button's edges anti-aliased",
       [] {
         Engine::Image image = Screen();
         // The button covers x 10..21 and y 8..15, so these strips lie just outside it: the column
         // to its left, the column to its right and the row below.
         Fill(image, {9, 8, 1, 8}, Mix(kPage, kButton, 0.5));
         Fill(image, {22, 8, 1, 8}, Mix(kPage, kButton, 0.3));
         Fill(image, {10, 16, 12, 1}, Mix(kPage, kButton, 0.6));
         return image;
       },
       false, {}},
      {"the line of ink a little fainter, as another rasteriser draws it", [] {
         Engine::Image image = Screen();
         Fill(image, {4, 24, 30, 1}, Mix(kInk, kPage, 0.12));
         return image;
       },
       false, {}},
      {"the button a pixel to the right", [] { return Screen(1, {11, 8, 12, 8}); }, false, {}},
      {"the button four pixels down", [] { return Screen(1, {10, 12, 12, 8}); }, true, {10, 8, 12, 12}},
      {"the button gone", [] { return Screen(1, {0, 0, 0, 0}); }, true, {10, 8, 12, 8}},
      {"the button teal, as bright as orange", [] {
         Engine::Image image = Screen();
         Fill(image, {10, 8, 12, 8}, Rgb{60, 170, 150});
         return image;
       },
       true, {10, 8, 12, 8}},
      {"the line of ink gone", [] { return Screen(1, {10, 8, 12, 8}, false); }, true, {4, 24, 30, 1}},
  };
  const Engine::Image reference = Screen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureDifference difference = PictureDifference::Between(reference, c.actual(), 0.1);
    // The rectangle and count below mean something only for pictures of equal size, hence the
    // assertion first.
    ASSERT_TRUE(difference.SameSize);
    EXPECT_EQ(difference.Differing > 0, c.differs) << difference.Differing << " at " << difference.Where();
    if (!c.differs) continue;
    // The reported rectangle may be larger than the expected one but must contain it. Right and
    // Bottom are inclusive, hence the - 1: a button moved from y 8..15 to y 12..19 needs Top at
    // most 8 and Bottom at least 8 + 12 - 1 = 19.
    EXPECT_LE(difference.Left, c.where.x);
    EXPECT_LE(difference.Top, c.where.y);
    EXPECT_GE(difference.Right, c.where.x + c.where.w - 1);
    EXPECT_GE(difference.Bottom, c.where.y + c.where.h - 1);
  }
}

// Keeps shots and references in two temporary folders of their own. A shot finds its reference by
// having the same file name, so both are screen.png.
class ReferenceCheckTest : public ::testing::Test {
 protected:
  // A shot as the tests write one: full size, twice the compared size.
  fs::path Shot(const Engine::Image& image) {
    const fs::path file = shots.Path() / "screen.png";
    std::string error;
    EXPECT_TRUE(WritePng(image, file, &error)) << error;
    return file;
  }
  ReferenceCheck Check(bool update = false) {
    ReferenceCheck check;
    check.Folder = references.Path();
    check.Update = update;
    return check;
  }
  fs::path Reference() const { return references.Path() / "screen.png"; }

  TempDir shots;
  TempDir references;
};

// Runs the same shot three times: a plain check fails and writes nothing, an update writes the
// reference, and a plain check then passes against it.
TEST_F(ReferenceCheckTest, AMissingReferenceFailsNamingTheRefreshAndIsWrittenAtHalfSizeWhenAsked) {
  const fs::path shot = Shot(Screen(2));
  const auto failed = MatchesReference(shot, Check());
  EXPECT_FALSE(failed);
  EXPECT_NE(std::string(failed.message()).find("no reference picture " + Reference().string()), std::string::npos)
      << failed.message();
  EXPECT_NE(std::string(failed.message()).find(kRefreshReferences), std::string::npos);
  EXPECT_FALSE(fs::exists(Reference()));

  EXPECT_TRUE(MatchesReference(shot, Check(true)));
  const auto written = ReadPng(Reference(), nullptr);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->Width, 40);
  // The shot is 80x60 and each 2x2 block of it has one colour, so halving must give back the 40x30
  // screen exactly. The tolerance is therefore 0.01 instead of the 0.1 used above.
  EXPECT_EQ(PictureDifference::Between(Screen(), *written, 0.01).Differing, 0);
  EXPECT_TRUE(MatchesReference(shot, Check()));
}

TEST_F(ReferenceCheckTest, AMovedButtonFailsWithWhereAndAPictureOfTheDifferencesBesideTheShot) {
  std::string error;
  ASSERT_TRUE(WritePng(Screen(), Reference(), &error)) << error;
  // The button goes from x 10..21 to x 20..31 at half size, with y 8..15 unchanged. Together that
  // is x 10..31, and doubled to the shot's pixels it is x 20..63, y 16..31.
  const fs::path shot = Shot(Screen(2, {20, 8, 12, 8}));
  const std::string before = Bytes(Reference());

  const auto failed = MatchesReference(shot, Check());
  EXPECT_FALSE(failed);
  const std::string message = failed.message();
  // The old and the new place of the button, in the shot's pixels.
  EXPECT_NE(message.find("within x 20..63, y 16..31 of the shot"), std::string::npos) << message;
  const fs::path diff = shots.Path() / "screen.diff.png";
  EXPECT_NE(message.find("differences: " + diff.string()), std::string::npos) << message;
  EXPECT_EQ(Bytes(Reference()), before) << "a failing check leaves the reference alone";

  // Reference, shot and differences side by side; red where the button was, the page elsewhere.
  const auto picture = ReadPng(diff, &error);
  ASSERT_NE(picture, nullptr) << error;
  // Three panels of 40 pixels with a gap of 4 between neighbours make 128, the row width that the
  // lambda below relies on.
  EXPECT_EQ(picture->Width, 3 * 40 + 8);
  EXPECT_EQ(picture->Height, 30);
  const auto at = [&](int x, int y) {
    const uint8_t* p = picture->Pixels.data() + (static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4;
    return Rgb{p[0], p[1], p[2]};
  };
  // The third panel starts at x 88. Its column 12 lies only in the button's old place and column
  // 28 only in the new one, so both places must be marked.
  const int third = 2 * (40 + 4);
  EXPECT_EQ(at(third + 12, 10), (Rgb{230, 0, 0}));
  EXPECT_EQ(at(third + 28, 10), (Rgb{230, 0, 0}));
  EXPECT_NE(at(third + 2, 2), (Rgb{230, 0, 0}));
  EXPECT_EQ(at(12, 10), kButton) << "the reference panel";
  EXPECT_EQ(at(40 + 4 + 25, 10), kButton) << "the shot panel";

  // The order matters: the update makes the moved button the reference, and only then can the
  // plain check pass.
  EXPECT_TRUE(MatchesReference(shot, Check(true)));
  EXPECT_TRUE(MatchesReference(shot, Check())) << "the refreshed reference holds the new place";
  EXPECT_FALSE(fs::exists(diff)) << "a passing check removes the picture of an earlier failure";
}

// The reference has a blended column beside the button that the shot lacks, a difference within
// the tolerance. Writing it again would change its bytes, so equal bytes prove that an update
// skips a picture that still matches.
TEST_F(ReferenceCheckTest, ARefreshLeavesAReferenceWithinTheToleranceUntouched) {
  Engine::Image reference = Screen();
  Fill(reference, {9, 8, 1, 8}, Mix(kPage, kButton, 0.5));
  std::string error;
  ASSERT_TRUE(WritePng(reference, Reference(), &error)) << error;
  const std::string before = Bytes(Reference());
  EXPECT_TRUE(MatchesReference(Shot(Screen(2)), Check(true)));
  EXPECT_EQ(Bytes(Reference()), before);
}

TEST_F(ReferenceCheckTest, AReferenceOfAnotherSizeOrNotAPictureFailsSayingSo) {
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* says;
  };
  const Case cases[] = {
      {"another size", [&] { WritePng(Screen(), Reference(), nullptr); }, "is 80x60 at half size, its reference 40x30"},
      {"not a picture", [&] { std::ofstream(Reference()) << "not a png"; }, "cannot read the reference"},
  };
  // At scale 4 the shot is 160x120, which halves to 80x60 and can't match the 40x30 reference of
  // the first case.
  const fs::path shot = Shot(Screen(4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the reference of the one before. The stream in the second case is a
    // temporary, so its text is on disk before the check reads it.
    c.write();
    const auto failed = MatchesReference(shot, Check());
    EXPECT_FALSE(failed);
    EXPECT_NE(std::string(failed.message()).find(c.says), std::string::npos) << failed.message();
  }
}

}  // namespace
