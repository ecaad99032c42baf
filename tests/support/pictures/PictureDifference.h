#pragma once

// How two pictures of one screen differ as a person sees it. Colours are compared in YIQ, where
// brightness weighs about twice as much as hue, so a change a player would notice counts and a
// rounding in one channel does not. A pixel is not counted either when, in both directions, its
// colour is found within one pixel around the same place in the other picture, or a mix of two
// colours found there: anti-aliased edges and glyphs rasterised or placed a little differently are
// forgiven, while a widget that moved, went missing or changed colour leaves areas that find no match.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Image.h"

namespace BriskoTestSupport {

struct PictureDifference {
  // The largest YIQ distance, that of black from white; thresholds are shares of it.
  static constexpr double kLargestDistance = 35215.0;

  int Width = 0;
  int Height = 0;
  bool SameSize = true;
  int64_t Differing = 0;
  // The smallest rectangle holding every differing pixel, edges included (meaningless when none).
  int Left = 0;
  int Top = 0;
  int Right = -1;
  int Bottom = -1;
  // One entry per pixel, row by row: true where the pixel differs.
  std::vector<bool> Mask;

  // Compares two pictures of one size; threshold is the share of the largest distance (0..1) above
  // which two colours count as different. Pictures of different sizes are not compared.
  static PictureDifference Between(const Engine::Image& reference, const Engine::Image& actual,
                                   double threshold);
  // The YIQ distance of two RGBA8 colours, each laid over white by its alpha first.
  static double Distance(const uint8_t* a, const uint8_t* b);

  // Share of the pixels that differ (0..1; 1 for pictures of different sizes).
  double Share() const;
  // "x 12..40, y 300..318" for the rectangle of the differences, scaled by factor.
  std::string Where(int factor = 1) const;
  // Reference, actual and differences side by side: the differences red over a faded reference,
  // inside a blue frame round their rectangle.
  Engine::Image Picture(const Engine::Image& reference, const Engine::Image& actual) const;
};

}  // namespace BriskoTestSupport
