/*
 * Turns text into SDL textures and caches them. Get looks a run up by its key and, on a miss,
 * renders the text to a surface, uploads it and stores the texture with the frame it was asked
 * for. The fonts belong to the TextMetrics member, so FollowConfig drops the runs when that member
 * drops its fonts, while Trim removes idle ones. Both hand a texture to the caller's forget before
 * destroying it, so that no reference to it need outlive it.
 */
#include "render/TextRuns.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/render/EmojiRuns.h"

namespace Engine {

namespace {
constexpr size_t kSoftLimit = 256;
constexpr uint64_t kIdleFrames = 120;
}  // namespace

TextRuns::~TextRuns() {
  // Nobody is told of the textures here, and destroying them needs the renderer to be still alive.
  CloseAll([](SDL_Texture*) {});
}

void TextRuns::CloseAll(const std::function<void(SDL_Texture*)>& forget) {
  for (auto& [key, run] : _runs) {
    forget(run.Texture);
    SDL_DestroyTexture(run.Texture);
  }
  _runs.clear();
  _metrics.Reset();
}

void TextRuns::FollowConfig(const std::function<void(SDL_Texture*)>& forget) {
  if (_metrics.FollowConfig()) CloseAll(forget);
}

bool TextRuns::FontAvailable() {
  return _metrics.FontAvailable();
}

// One line mixing text and emoji, composed in its final colours; nullptr when it cannot be made.
SDL_Surface* TextRuns::ComposeLine(TTF_Font* font, const std::vector<TextPiece>& pieces, int pixelSize,
                                   Color colour) {
  TTF_Font* emoji = _metrics.EmojiFont();
  if (!emoji) return nullptr;
  const int lineHeight = TTF_FontHeight(font);
  const int emojiHeight = std::max(1, pixelSize * 23 / 20);
  // The line's width is known only once the pieces are rendered, so their surfaces wait here with
  // their places.
  std::vector<std::pair<SDL_Surface*, SDL_Rect>> parts;
  int width = 0;
  for (const TextPiece& piece : pieces) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(
        piece.Emoji ? emoji : font, piece.Utf8.c_str(),
        piece.Emoji ? SDL_Color{255, 255, 255, 255} : SDL_Color{colour.R, colour.G, colour.B, 255});
    // A piece that cannot be rendered is left out and takes no width.
    if (!s) continue;
    // A bitmap emoji font has one size whatever is asked for: scale it to the line.
    const int h = piece.Emoji ? emojiHeight : s->h;
    const int w = piece.Emoji ? s->w * emojiHeight / std::max(1, s->h) : s->w;
    parts.push_back({s, SDL_Rect{width, (lineHeight - h) / 2, w, h}});
    width += w;
  }
  SDL_Surface* line =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), lineHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  for (auto& [s, at] : parts) {
    if (line) {
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      SDL_BlitScaled(s, nullptr, line, &at);
    }
    SDL_FreeSurface(s);
  }
  return line;
}

const TextRuns::Run* TextRuns::Get(const TextBlock& text, int pixelSize, int wrapPixels, uint64_t frame) {
  const std::string value(text.Utf8);
  const std::vector<TextPiece> pieces = SplitEmoji(value);
  const bool hasEmoji = std::any_of(pieces.begin(), pieces.end(), [](const TextPiece& p) { return p.Emoji; });
  // Emoji are composed on single lines; wrapped text keeps to the text font.
  const bool compose = hasEmoji && wrapPixels == 0 && value.find('\n') == std::string::npos;
  std::string key = std::to_string(pixelSize) + "|" + std::to_string(wrapPixels) + "|" +
                    std::to_string(static_cast<int>(text.Align)) + "|";
  // A composed line has its colour baked in, so the same text in red and in blue needs two runs.
  if (compose)
    key += std::to_string(text.Colour.R) + "," + std::to_string(text.Colour.G) + "," +
           std::to_string(text.Colour.B) + "|";
  key += value;
  auto it = _runs.find(key);
  if (it != _runs.end()) {
    it->second.LastUsed = frame;
    return &it->second;
  }
  TTF_Font* font = _metrics.Font(pixelSize);
  if (!font) return nullptr;
  // Alignment is a setting of the shared font, so it is set again before each new render.
  TTF_SetFontWrappedAlign(font, text.Align == HorizontalAlign::kLeft    ? TTF_WRAPPED_ALIGN_LEFT
                                : text.Align == HorizontalAlign::kRight ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
  SDL_Surface* surface = compose ? ComposeLine(font, pieces, pixelSize, text.Colour) : nullptr;
  // If composing failed, the text font renders the whole text in white below, and the run still
  // takes its colour by modulation.
  const bool coloured = surface != nullptr;
  if (!surface)
    surface = TTF_RenderUTF8_Blended_Wrapped(font, value.c_str(), SDL_Color{255, 255, 255, 255},
                                             static_cast<Uint32>(std::max(0, wrapPixels)));
  if (!surface) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(_renderer, surface);
  const Run run{tex, surface->w, surface->h, frame, coloured};
  SDL_FreeSurface(surface);
  // Checked only after the surface is freed, so a failed upload does not leak it. Nothing is
  // cached, and the next Get tries again.
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // Map nodes do not move, so the pointer holds until Trim or CloseAll removes this run.
  return &_runs.emplace(std::move(key), run).first->second;
}

void TextRuns::Trim(uint64_t frame, const std::function<void(SDL_Texture*)>& forget) {
  if (_runs.size() <= kSoftLimit) return;
  for (auto it = _runs.begin(); it != _runs.end();) {
    // The difference is unsigned, so frame must not be behind LastUsed. A run last used at frame
    // 100 stays through frame 220 and goes at 221.
    if (frame - it->second.LastUsed > kIdleFrames) {
      forget(it->second.Texture);
      SDL_DestroyTexture(it->second.Texture);
      it = _runs.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Engine
