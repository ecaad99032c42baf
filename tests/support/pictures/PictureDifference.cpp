/*
 * Compares two pictures pixel by pixel, forgiving differences that neighbouring pixels can account
 * for, and reports what is left. Between does the comparison and fills the size, mask, count and
 * bounding box, which Share, Where and Picture then read. Colours are blended over white before
 * they are compared, and distances are squared, so limits are squared as well.
 */
#include "support/pictures/PictureDifference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace BriskoTestSupport {

namespace {

// Rows are packed, four bytes to a pixel. There is no bounds check, so callers must pass a
// position inside the image.
const uint8_t* PixelOf(const Engine::Image& image, int x, int y) {
  return image.Pixels.data() +
         (static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)) * 4;
}

// Over white, so a transparent pixel reads as the page it would be seen on.
double Blended(const uint8_t* p, int channel) {
  // Black with alpha 128 gives 255 - 255 * 128 / 255 = 127, a mid grey.
  const double alpha = p[3] / 255.0;
  return 255.0 + (p[channel] - 255.0) * alpha;
}

// The colour on the line from a to b nearest to c, in RGB over white.
std::array<uint8_t, 4> NearestMix(const uint8_t* c, const uint8_t* a, const uint8_t* b) {
  double along = 0, length = 0;
  for (int i = 0; i < 3; ++i) {
    const double ab = Blended(b, i) - Blended(a, i);
    along += (Blended(c, i) - Blended(a, i)) * ab;
    length += ab * ab;
  }
  // The projection of c onto the line, clamped so the mix never goes beyond a or b. Equal colours
  // give length 0 and would divide by zero, so t is 0 and the mix is a itself. With a black, b
  // white and c a grey of 100, t is 100 / 255 and the mix is that same grey.
  const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
  std::array<uint8_t, 4> mix{0, 0, 0, 255};
  for (int i = 0; i < 3; ++i)
    mix[static_cast<size_t>(i)] =
        static_cast<uint8_t>(std::lround(Blended(a, i) + (Blended(b, i) - Blended(a, i)) * t));
  return mix;
}

// True when colour is explained by the 3x3 pixels round (x, y) of other: it is within limit of one
// of them (the same thing a pixel over), or of a mix of two of them (an edge anti-aliased another
// way, a glyph rasterised another way).
bool Explained(const uint8_t* colour, const Engine::Image& other, int x, int y, double limit) {
  std::array<const uint8_t*, 9> near{};
  size_t count = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx;
      const int ny = y + dy;
      // Neighbours outside the image are skipped, so a corner pixel has four candidates rather
      // than nine.
      if (nx < 0 || ny < 0 || nx >= other.Width || ny >= other.Height) continue;
      near[count] = PixelOf(other, nx, ny);
      if (PictureDifference::Distance(colour, near[count]) <= limit) return true;
      ++count;
    }
  // Reached only when no single neighbour matched; tries each unordered pair once, at most 36 of
  // them.
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (PictureDifference::Distance(colour, NearestMix(colour, near[i], near[j]).data()) <= limit) return true;
  return false;
}

// Writes outside the image are dropped, which Picture relies on for frame rows above or below the
// canvas.
void Put(Engine::Image& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
  uint8_t* p = image.Pixels.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)) * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = 255;
}

void CopyInto(Engine::Image& canvas, const Engine::Image& part, int left) {
  for (int y = 0; y < part.Height; ++y)
    for (int x = 0; x < part.Width; ++x) {
      const uint8_t* p = PixelOf(part, x, y);
      Put(canvas, left + x, y, static_cast<uint8_t>(Blended(p, 0)), static_cast<uint8_t>(Blended(p, 1)),
          static_cast<uint8_t>(Blended(p, 2)));
    }
}

}  // namespace

// A squared, weighted difference in YIQ, where brightness counts for more than hue. Black against
// white differs in y alone, by 255, which gives 0.5053 * 255 * 255, about 32857.
double PictureDifference::Distance(const uint8_t* a, const uint8_t* b) {
  const double dr = Blended(a, 0) - Blended(b, 0);
  const double dg = Blended(a, 1) - Blended(b, 1);
  const double db = Blended(a, 2) - Blended(b, 2);
  const double y = 0.29889531 * dr + 0.58662247 * dg + 0.11448223 * db;
  const double i = 0.59597799 * dr - 0.27417610 * dg - 0.32180189 * db;
  const double q = 0.21147017 * dr - 0.52261711 * dg + 0.31114694 * db;
  return 0.5053 * y * y + 0.299 * i * i + 0.1957 * q * q;
}

PictureDifference PictureDifference::Between(const Engine::Image& reference, const Engine::Image& actual,
                                             double threshold) {
  PictureDifference out;
  out.Width = actual.Width;
  out.Height = actual.Height;
  out.SameSize = reference.Width == actual.Width && reference.Height == actual.Height;
  // The mask stays empty here, so whatever reads it has to check SameSize first.
  if (!out.SameSize) return out;
  // Distance is squared, so the threshold is too: 0.1 allows one hundredth of kLargestDistance.
  const double limit = threshold * threshold * kLargestDistance;
  out.Mask.assign(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height), false);
  // Start beyond the far edges so that the first differing pixel pulls them in. Without one they
  // keep these values, hence the Differing checks in Where and Picture.
  out.Left = out.Width;
  out.Top = out.Height;
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x) {
      const uint8_t* mine = PixelOf(actual, x, y);
      const uint8_t* theirs = PixelOf(reference, x, y);
      if (Distance(mine, theirs) <= limit) continue;
      // Both directions are needed. If a black dot on white is missing from actual, the white
      // pixel there is explained by the reference's white neighbours, but the dot finds no match
      // in actual and so counts.
      if (Explained(mine, reference, x, y, limit) && Explained(theirs, actual, x, y, limit)) continue;
      out.Mask[static_cast<size_t>(y) * static_cast<size_t>(out.Width) + static_cast<size_t>(x)] = true;
      ++out.Differing;
      out.Left = std::min(out.Left, x);
      out.Top = std::min(out.Top, y);
      out.Right = std::max(out.Right, x);
      out.Bottom = std::max(out.Bottom, y);
    }
  return out;
}

double PictureDifference::Share() const {
  // Pictures of different sizes count as wholly different, while two empty ones of equal size give
  // 0.
  if (!SameSize) return 1.0;
  const double total = static_cast<double>(Width) * Height;
  return total > 0 ? static_cast<double>(Differing) / total : 0.0;
}

std::string PictureDifference::Where(int factor) const {
  if (Differing == 0) return "nowhere";
  // Scales the box up by factor with inclusive ends: Left 3 and Right 5 with factor 2 give 6..11.
  return "x " + std::to_string(Left * factor) + ".." + std::to_string((Right + 1) * factor - 1) + ", y " +
         std::to_string(Top * factor) + ".." + std::to_string((Bottom + 1) * factor - 1);
}

// Lays out three panels: reference, actual, and a pale reference with the differing pixels in red
// and a blue frame round them. Pictures 100 wide give a canvas of 308 with panels at 0, 104 and
// 208. The arguments should be the pair given to Between, since the mask is indexed by their size.
Engine::Image PictureDifference::Picture(const Engine::Image& reference, const Engine::Image& actual) const {
  constexpr int kGap = 4;
  const int width = std::max(reference.Width, actual.Width);
  const int height = std::max(reference.Height, actual.Height);
  Engine::Image out;
  out.Width = width * 3 + kGap * 2;
  out.Height = height;
  out.Pixels.assign(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height) * 4, 0);
  for (size_t i = 3; i < out.Pixels.size(); i += 4) out.Pixels[i] = 255;  // opaque black gaps
  CopyInto(out, reference, 0);
  CopyInto(out, actual, width + kGap);
  const int left = (width + kGap) * 2;
  // The reference as a pale grey page, so the red stands out and the screen is still recognisable.
  for (int y = 0; y < reference.Height; ++y)
    for (int x = 0; x < reference.Width; ++x) {
      const uint8_t* p = PixelOf(reference, x, y);
      const double luma = 0.299 * Blended(p, 0) + 0.587 * Blended(p, 1) + 0.114 * Blended(p, 2);
      // Keeps a quarter of the contrast: black becomes 191 and white stays 255.
      const auto pale = static_cast<uint8_t>(255.0 - (255.0 - luma) * 0.25);
      Put(out, left + x, y, pale, pale, pale);
    }
  if (!SameSize) return out;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (Mask[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)])
        Put(out, left + x, y, 230, 0, 0);
  if (Differing == 0) return out;
  // The frame stays inside the third panel, where it would run off an edge it is left out.
  const int x0 = Left - 2, x1 = Right + 2, y0 = Top - 2, y1 = Bottom + 2;
  for (int x = std::max(0, x0); x <= std::min(Width - 1, x1); ++x) {
    Put(out, left + x, y0, 0, 90, 255);
    Put(out, left + x, y1, 0, 90, 255);
  }
  for (int y = std::max(0, y0); y <= std::min(Height - 1, y1); ++y) {
    // Put checks only the canvas, so without this test a column left of the panel would be drawn
    // in the gap beside it.
    if (x0 >= 0) Put(out, left + x0, y, 0, 90, 255);
    if (x1 < Width) Put(out, left + x1, y, 0, 90, 255);
  }
  return out;
}

}  // namespace BriskoTestSupport
