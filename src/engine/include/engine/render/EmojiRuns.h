#pragma once

#include <string>
#include <vector>

namespace Engine {

// A stretch of text drawn with one font: the CJK text font, or the colour emoji font.
struct TextPiece {
  std::string Utf8;
  bool Emoji = false;
};

// Splits UTF-8 text into text and emoji stretches (SDL_ttf has no font fallback, so emoji must be
// drawn with their own font). Joiners and variation selectors stay with the emoji they belong to.
std::vector<TextPiece> SplitEmoji(const std::string& utf8);

}  // namespace Engine
