// Compares a screenshot from the browser with one of the desktop client, as the screenshot tests compare
// a shot with its reference: both at half size, colours in YIQ, anti-aliasing forgiven.
//
//   brisko-web-shot-compare DESKTOP.png BROWSER.png
//
// Prints the share of differing pixels and where they lie; exits 0 when within the screenshot tests'
// tolerance, 1 when not, 2 when a picture cannot be read or the sizes differ.

#include <cstdio>
#include <string>

#include "support/pictures/PictureDifference.h"
#include "support/pictures/PictureFiles.h"
#include "support/pictures/ReferenceCheck.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DESKTOP.png BROWSER.png\n", argv[0]);
    return 2;
  }
  std::string error;
  auto desktop = BriskoTestSupport::ReadPng(argv[1], &error);
  auto browser = desktop ? BriskoTestSupport::ReadPng(argv[2], &error) : nullptr;
  if (!desktop || !browser) {
    std::fprintf(stderr, "shot compare: %s\n", error.c_str());
    return 2;
  }
  const BriskoTestSupport::ReferenceCheck check;
  const Engine::Image a = BriskoTestSupport::HalfSize(*desktop);
  const Engine::Image b = BriskoTestSupport::HalfSize(*browser);
  const auto difference = BriskoTestSupport::PictureDifference::Between(a, b, check.Threshold);
  if (!difference.SameSize) {
    std::printf("sizes differ: %dx%d on the desktop, %dx%d in the browser\n", desktop->Width, desktop->Height,
                browser->Width, browser->Height);
    return 2;
  }
  const double share = static_cast<double>(difference.Differing) / (static_cast<double>(a.Width) * a.Height);
  std::printf("%.4f%% of the pixels differ (allowed %.4f%%)", share * 100, check.AllowedShare * 100);
  if (difference.Differing > 0)
    std::printf(", within x %d..%d, y %d..%d of the half-size pictures", difference.Left, difference.Right,
                difference.Top, difference.Bottom);
  std::printf("\n");
  return share <= check.AllowedShare ? 0 : 1;
}
