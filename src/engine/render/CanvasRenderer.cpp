#include "engine/render/CanvasRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/EmojiRuns.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
constexpr size_t kTextCacheSoftLimit = 256;
constexpr uint64_t kTextIdleFrames = 120;

struct TextureEntry {
  std::weak_ptr<const Image> source;
  SDL_Texture* texture = nullptr;
  bool opaque = false;
};

// A picture without any transparent pixel is copied, not blended: the software renderer's blended
// scaling is several times slower.
bool IsOpaque(const Image& image) {
  for (size_t i = 3; i < image.Pixels.size(); i += 4)
    if (image.Pixels[i] != 255) return false;
  return true;
}

struct TextEntry {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  uint64_t lastUsed = 0;
  bool coloured = false;  // drawn in its final colours (it holds emoji): no colour modulation
};

constexpr const char* kEmojiFontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int kEmojiStrike = 109;  // the font's only bitmap size

uint8_t MulAlpha(uint8_t a, float alpha) {
  return static_cast<uint8_t>(std::clamp(static_cast<float>(a) * alpha, 0.0f, 255.0f));
}
}  // namespace

struct CanvasRenderer::Impl {
  SDL_Renderer* renderer = nullptr;
  Transform2D fit;
  float scale = 1;
  uint64_t frame = 0;
  bool fontTried = false;
  bool fontOk = false;
  std::map<int, TTF_Font*> fonts;
  TTF_Font* emojiFont = nullptr;
  bool emojiTried = false;
  std::map<const Image*, TextureEntry> textures;
  std::map<std::string, TextEntry> texts;
  // Software rendering only: translucent pictures kept at the size they are drawn at, because
  // blending while scaling is the slow path of SDL's software renderer.
  struct ScaledKey {
    const Image* image;
    int x, y, sw, sh, w, h;
    auto operator<=>(const ScaledKey&) const = default;
  };
  struct ScaledEntry {
    std::weak_ptr<const Image> source;
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<ScaledKey, ScaledEntry> scaled;
  bool software = false;
  std::vector<SDL_Rect> clips;

  ~Impl() {
    for (auto& [k, e] : textures) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : scaled) SDL_DestroyTexture(e.texture);
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    if (emojiFont) TTF_CloseFont(emojiFont);
    if (fontTried && TTF_WasInit()) TTF_Quit();
  }

  bool EnsureFontSystem() {
    if (fontTried) return fontOk;
    fontTried = true;
    if (TTF_Init() != 0) {
      Log::Error(std::string("[Render] SDL_ttf unavailable: ") + TTF_GetError());
      return fontOk = false;
    }
    TTF_Font* probe = TTF_OpenFontIndex(DefaultFontPath().c_str(), 16, kDefaultFontFace);
    if (!probe) {
      Log::Error("[Render] cannot open font " + DefaultFontPath() + ": " + TTF_GetError());
      return fontOk = false;
    }
    fonts[16] = probe;
    return fontOk = true;
  }

  TTF_Font* Font(int pixelSize) {
    if (!EnsureFontSystem()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(DefaultFontPath().c_str(), pixelSize, kDefaultFontFace);
    fonts[pixelSize] = font;
    return font;
  }

  SDL_Texture* TextureOf(const std::shared_ptr<const Image>& image) {
    if (!image || image->Width <= 0 || image->Height <= 0 ||
        image->Pixels.size() < static_cast<size_t>(image->Width) * image->Height * 4)
      return nullptr;
    auto it = textures.find(image.get());
    if (it != textures.end()) {
      if (it->second.source.lock() == image) return it->second.texture;
      SDL_DestroyTexture(it->second.texture);  // the address was reused by another picture
      textures.erase(it);
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         image->Width, image->Height);
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, image->Pixels.data(), image->Width * 4);
    const bool opaque = IsOpaque(*image);
    SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    textures[image.get()] = {image, tex, opaque};
    return tex;
  }

  void DropDeadTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.source.expired()) {
        SDL_DestroyTexture(it->second.texture);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (it->second.source.expired() ||
          (scaled.size() > kTextCacheSoftLimit && frame - it->second.lastUsed > kTextIdleFrames)) {
        SDL_DestroyTexture(it->second.texture);
        it = scaled.erase(it);
      } else {
        ++it;
      }
    }
    if (texts.size() <= kTextCacheSoftLimit) return;
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > kTextIdleFrames) {
        SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  TTF_Font* EmojiFont() {
    if (!emojiTried && EnsureFontSystem()) {
      emojiTried = true;
      emojiFont = TTF_OpenFont(kEmojiFontPath, kEmojiStrike);
      if (!emojiFont) Log::Warning(std::string("[Render] no emoji font: ") + TTF_GetError());
    }
    return emojiFont;
  }

  // One line mixing text and emoji, composed in its final colours; nullptr when it cannot be made.
  SDL_Surface* ComposeLine(TTF_Font* font, const std::vector<TextPiece>& pieces, int pixelSize,
                           SDL_Color colour) {
    TTF_Font* emoji = EmojiFont();
    if (!emoji) return nullptr;
    const int lineHeight = TTF_FontHeight(font);
    const int emojiHeight = std::max(1, pixelSize * 23 / 20);
    std::vector<std::pair<SDL_Surface*, SDL_Rect>> parts;
    int width = 0;
    for (const TextPiece& piece : pieces) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(piece.Emoji ? emoji : font, piece.Utf8.c_str(),
                                              piece.Emoji ? SDL_Color{255, 255, 255, 255} : colour);
      if (!s) continue;
      // The emoji strike is 109 px whatever size is asked for: scale it to the line.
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

  const TextEntry* TextRun(const UI::Text& text, int pixelSize, int wrapPixels) {
    const std::vector<TextPiece> pieces = SplitEmoji(text.Value);
    const bool hasEmoji =
        std::any_of(pieces.begin(), pieces.end(), [](const TextPiece& p) { return p.Emoji; });
    // Emoji are composed on single lines; wrapped text keeps to the text font.
    const bool compose = hasEmoji && wrapPixels == 0 && text.Value.find('\n') == std::string::npos;
    std::string key = std::to_string(pixelSize) + "|" + std::to_string(wrapPixels) + "|" +
                      std::to_string(static_cast<int>(text.Align)) + "|";
    if (compose)
      key += std::to_string(text.Tint.R) + "," + std::to_string(text.Tint.G) + "," +
             std::to_string(text.Tint.B) + "|";
    key += text.Value;
    auto it = texts.find(key);
    if (it != texts.end()) {
      it->second.lastUsed = frame;
      return &it->second;
    }
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    TTF_SetFontWrappedAlign(font, text.Align == UI::HorizontalAlign::kLeft    ? TTF_WRAPPED_ALIGN_LEFT
                                  : text.Align == UI::HorizontalAlign::kRight ? TTF_WRAPPED_ALIGN_RIGHT
                                                                              : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surface =
        compose ? ComposeLine(font, pieces, pixelSize, SDL_Color{text.Tint.R, text.Tint.G, text.Tint.B, 255})
                : nullptr;
    const bool coloured = surface != nullptr;
    // Otherwise white glyphs, tinted by colour modulation, so one run serves every colour.
    if (!surface)
      surface = TTF_RenderUTF8_Blended_Wrapped(font, text.Value.c_str(), SDL_Color{255, 255, 255, 255},
                                               static_cast<Uint32>(std::max(0, wrapPixels)));
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, surface);
    TextEntry entry{tex, surface->w, surface->h, frame, coloured};
    SDL_FreeSurface(surface);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return &texts.emplace(std::move(key), entry).first->second;
  }

  SDL_FRect ToPixels(const RectF& r) const {
    const RectF p = fit.Apply(r);
    return {p.X, p.Y, p.W, p.H};
  }

  // The sprite pre-scaled to w x h pixels, or nullptr to draw it scaled as usual.
  SDL_Texture* ScaledTexture(const Sprite& sprite, int w, int h) {
    const Image& image = *sprite.Texture;
    const int sw = sprite.W > 0 ? sprite.W : image.Width, sh = sprite.H > 0 ? sprite.H : image.Height;
    if (w <= 0 || h <= 0 || (w == sw && h == sh) || static_cast<int64_t>(w) * h > 4'000'000) return nullptr;
    const ScaledKey key{&image, sprite.X, sprite.Y, sw, sh, w, h};
    auto it = scaled.find(key);
    if (it != scaled.end() && it->second.source.lock() == sprite.Texture) {
      it->second.lastUsed = frame;
      return it->second.texture;
    }
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.Pixels.data()), image.Width,
                                           image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* tex = nullptr;
    const SDL_Rect from{sprite.X, sprite.Y, sw, sh};
    if (src && dst && SDL_SoftStretchLinear(src, &from, dst, nullptr) == 0) {
      tex = SDL_CreateTextureFromSurface(renderer, dst);
      if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    if (src) SDL_FreeSurface(src);
    if (dst) SDL_FreeSurface(dst);
    if (!tex) return nullptr;
    if (it != scaled.end()) SDL_DestroyTexture(it->second.texture);
    scaled[key] = {sprite.Texture, tex, frame};
    return tex;
  }

  void DrawImage(const UI::Image& image, const RectF& world, float alpha) {
    const uint8_t a = MulAlpha(image.Tint.A, alpha);
    if (a == 0) return;
    const Sprite* sprite = image.SpriteRef.get();
    SDL_Texture* tex = sprite ? TextureOf(sprite->Texture) : nullptr;
    if (!tex) {
      const SDL_FRect dst = ToPixels(world);
      SDL_SetRenderDrawBlendMode(renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, image.Tint.R, image.Tint.G, image.Tint.B, a);
      SDL_RenderFillRectF(renderer, &dst);
      return;
    }
    if (image.Sliced()) {
      DrawSliced(*sprite, tex, image, world, a);
      return;
    }
    DrawSprite(*sprite, tex, image.Tint, world, a);
  }

  // The nine pieces of a sliced picture: corners at their own size (shrunk together when the rect
  // is smaller than the borders), edges stretched along one axis, the centre over the rest.
  void DrawSliced(const Sprite& sprite, SDL_Texture* tex, const UI::Image& image, const RectF& world,
                  uint8_t a) {
    const float sw = static_cast<float>(sprite.W > 0 ? sprite.W : sprite.Texture->Width);
    const float sh = static_cast<float>(sprite.H > 0 ? sprite.H : sprite.Texture->Height);
    const float l = std::min(image.Slice[0], sw), t = std::min(image.Slice[1], sh);
    const float r = std::min(image.Slice[2], sw - l), b = std::min(image.Slice[3], sh - t);
    const float fitX = l + r > world.W && l + r > 0 ? world.W / (l + r) : 1;
    const float fitY = t + b > world.H && t + b > 0 ? world.H / (t + b) : 1;
    const float srcX[4] = {0, l, sw - r, sw}, srcY[4] = {0, t, sh - b, sh};
    const float dstX[4] = {world.X, world.X + l * fitX, world.X + world.W - r * fitX, world.X + world.W};
    const float dstY[4] = {world.Y, world.Y + t * fitY, world.Y + world.H - b * fitY, world.Y + world.H};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const float pw = srcX[col + 1] - srcX[col], ph = srcY[row + 1] - srcY[row];
        const RectF to{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
        if (pw < 1 || ph < 1 || to.W <= 0 || to.H <= 0) continue;
        Sprite piece = sprite;
        piece.X = sprite.X + static_cast<int>(srcX[col]);
        piece.Y = sprite.Y + static_cast<int>(srcY[row]);
        piece.W = static_cast<int>(pw);
        piece.H = static_cast<int>(ph);
        DrawSprite(piece, tex, image.Tint, to, a);
      }
  }

  void DrawSprite(const Sprite& sprite, SDL_Texture* tex, Color tint, const RectF& world, uint8_t a) {
    const SDL_FRect dst = ToPixels(world);
    // Fading an opaque picture needs blending for as long as it is not fully opaque.
    const bool opaque = textures[sprite.Texture.get()].opaque;
    if (opaque) SDL_SetTextureBlendMode(tex, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if ((!opaque || a != 255) && software) {
      // Edges rounded, not sizes, so that pieces drawn side by side leave no seam between them.
      const long x0 = std::lround(dst.x), y0 = std::lround(dst.y);
      const SDL_Rect at{static_cast<int>(x0), static_cast<int>(y0),
                        static_cast<int>(std::lround(dst.x + dst.w) - x0),
                        static_cast<int>(std::lround(dst.y + dst.h) - y0)};
      if (SDL_Texture* pre = ScaledTexture(sprite, at.w, at.h)) {
        SDL_SetTextureColorMod(pre, tint.R, tint.G, tint.B);
        SDL_SetTextureAlphaMod(pre, a);
        SDL_RenderCopy(renderer, pre, nullptr, &at);
        return;
      }
    }
    SDL_SetTextureColorMod(tex, tint.R, tint.G, tint.B);
    SDL_SetTextureAlphaMod(tex, a);
    const SDL_Rect src{sprite.X, sprite.Y, sprite.W, sprite.H};
    SDL_RenderCopyF(renderer, tex, sprite.W > 0 && sprite.H > 0 ? &src : nullptr, &dst);
  }

  void DrawText(const UI::Text& text, const RectF& world, const Transform2D& content, float alpha) {
    const uint8_t a = MulAlpha(text.Tint.A, alpha);
    if (a == 0 || text.Value.empty()) return;
    // Glyphs are made at the size the widget has without its own (animated) scale, which then
    // stretches the run: a bouncing card does not make a new text texture every frame. A widget
    // at rest (scale 1) gets glyphs at exactly its pixel size.
    const float grow = content.Scale.Y > 0 ? content.Scale.Y : 1;
    const int pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(text.FontSize) * scale)));
    const SDL_FRect box = ToPixels(world);
    const int wrap = text.Wrap ? static_cast<int>(box.w / (content.Scale.X > 0 ? content.Scale.X : 1)) : 0;
    const TextEntry* run = TextRun(text, pixelSize, wrap);
    if (!run) return;
    float x = box.x, y = box.y;
    const float w = static_cast<float>(run->w) * grow, h = static_cast<float>(run->h) * grow;
    if (text.Align == UI::HorizontalAlign::kCenter) x += (box.w - w) / 2;
    if (text.Align == UI::HorizontalAlign::kRight) x += box.w - w;
    if (text.VAlign == UI::VerticalAlign::kMiddle) y += (box.h - h) / 2;
    if (text.VAlign == UI::VerticalAlign::kBottom) y += box.h - h;
    if (run->coloured)
      SDL_SetTextureColorMod(run->texture, 255, 255, 255);
    else
      SDL_SetTextureColorMod(run->texture, text.Tint.R, text.Tint.G, text.Tint.B);
    SDL_SetTextureAlphaMod(run->texture, a);
    const SDL_FRect dst{std::round(x), std::round(y), w, h};
    SDL_RenderCopyF(renderer, run->texture, nullptr, &dst);
  }

  void PushClip(const RectF& world) {
    const SDL_FRect f = ToPixels(world);
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
               static_cast<int>(std::ceil(f.w)), static_cast<int>(std::ceil(f.h))};
    if (!clips.empty()) {
      SDL_Rect both;
      if (!SDL_IntersectRect(&clips.back(), &r, &both)) both = {0, 0, 0, 0};
      r = both;
    }
    clips.push_back(r);
    SDL_RenderSetClipRect(renderer, &r);
  }

  void PopClip() {
    clips.pop_back();
    SDL_RenderSetClipRect(renderer, clips.empty() ? nullptr : &clips.back());
  }

  void DrawGuiLabel(const RectF& screen, const std::string& value, int fontSize, Color colour) {
    UI::Text text;
    text.Value = value;
    text.Align = UI::HorizontalAlign::kLeft;
    const TextEntry* run = TextRun(text, std::max(1, fontSize), 0);
    if (!run) return;
    SDL_SetTextureColorMod(run->texture, colour.R, colour.G, colour.B);
    SDL_SetTextureAlphaMod(run->texture, colour.A);
    const SDL_FRect dst{screen.X, screen.Y, static_cast<float>(run->w), static_cast<float>(run->h)};
    SDL_RenderCopyF(renderer, run->texture, nullptr, &dst);
  }

  void GuiPass(const Widget& w) {
    if (!w.ActiveSelf() || w.PendingDestroy()) return;
    for (const auto& c : w.Components())
      if (c->Enabled) c->OnGui();
    for (const auto& child : w.Children()) GuiPass(*child);
  }

  void DrawWidget(const Widget& w, const RectF& parentLocal, const Transform2D& parentContent, float alpha) {
    if (!w.ActiveSelf() || w.PendingDestroy()) return;
    alpha *= w.Alpha;
    if (alpha <= 0.001f) return;
    const Widget::Geometry g = w.GeometryIn(parentLocal, parentContent);
    bool clipped = false;
    for (const auto& c : w.Components()) {
      if (!c->Enabled) continue;
      if (auto* image = dynamic_cast<const UI::Image*>(c.get()))
        DrawImage(*image, g.World, alpha);
      else if (auto* text = dynamic_cast<const UI::Text*>(c.get()))
        DrawText(*text, g.World, g.Content, alpha);
      else if (dynamic_cast<const UI::ScrollRect*>(c.get()))
        clipped = true;
    }
    if (clipped) PushClip(g.World);
    for (const auto& child : w.Children()) DrawWidget(*child, g.Local, g.Content, alpha);
    if (clipped) PopClip();
  }
};

CanvasRenderer::CanvasRenderer(void* sdlRenderer) : _impl(std::make_unique<Impl>()) {
  _impl->renderer = static_cast<SDL_Renderer*>(sdlRenderer);
  SDL_RendererInfo info{};
  if (_impl->renderer && SDL_GetRendererInfo(_impl->renderer, &info) == 0)
    _impl->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

CanvasRenderer::~CanvasRenderer() = default;

std::string CanvasRenderer::DefaultFontPath() {
  return "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
}

bool CanvasRenderer::FontAvailable() {
  return _impl->EnsureFontSystem();
}

void CanvasRenderer::DrawFrame(const std::vector<const Widget*>& roots, int pixelWidth, int pixelHeight) {
  Impl& m = *_impl;
  ++m.frame;
  m.fit = CanvasScaler::Fit(pixelWidth, pixelHeight);
  m.scale = m.fit.Scale.X;
  SDL_RenderSetClipRect(m.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
  SDL_RenderClear(m.renderer);
  for (const Widget* root : roots)
    if (root) m.DrawWidget(*root, Widget::CanvasRect(), Transform2D{}, 1.0f);
  m.clips.clear();
  SDL_RenderSetClipRect(m.renderer, nullptr);
  UI::ImmediateGui::SetSink(
      [&m](const RectF& r, const std::string& t, int size, Color c) { m.DrawGuiLabel(r, t, size, c); });
  for (const Widget* root : roots)
    if (root) m.GuiPass(*root);
  UI::ImmediateGui::SetSink(nullptr);
  m.DropDeadTextures();
}

size_t CanvasRenderer::CachedTextures() const {
  return _impl->textures.size();
}

size_t CanvasRenderer::CachedTextRuns() const {
  return _impl->texts.size();
}

}  // namespace Engine
