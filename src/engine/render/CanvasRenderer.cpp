#include "engine/render/CanvasRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>  // malloc_trim
#endif

#include "log/Log.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/Drawable.h"
#include "engine/scene/Orientation.h"
#include "engine/ui/ImmediateGui.h"
#include "render/BakeCache.h"
#include "render/DrawOpRunner.h"
#include "render/StillBackdrop.h"
#include "render/TextRuns.h"
#include "render/TextureCache.h"

namespace Engine {

namespace {
uint8_t Scale8(uint8_t a, uint8_t b) {
  return static_cast<uint8_t>((a * b + 127) / 255);
}
Color Multiply(Color a, Color b) {
  return {Scale8(a.R, b.R), Scale8(a.G, b.G), Scale8(a.B, b.B), Scale8(a.A, b.A)};
}
// Pixels let go after their upload were freed in the middle of the heap, where the allocator keeps
// them for later use; a frame that let go of a megabyte or more gives the free pages back at once.
void ReturnFreedPixels(size_t bytes) {
#ifdef __GLIBC__
  constexpr size_t kWorthATrim = 1024 * 1024;
  if (bytes >= kWorthATrim) malloc_trim(0);
#else
  (void)bytes;
#endif
}

uint8_t MulAlpha(uint8_t a, float alpha) {
  return static_cast<uint8_t>(std::clamp(std::lround(static_cast<float>(a) * alpha), 0L, 255L));
}
}  // namespace

// The widget walk, and the Canvas that drawables draw on. Each draw call is one textured quad (a
// rectangle of a texture laid on the canvas) or a filled rectangle, laid through the group state the
// walk carries down: orientation, tint and opacity, and made as one SDL call (DrawOp). A software
// renderer records the calls and makes them once the walk is over, the frame's still part from the
// picture StillBackdrop keeps.
struct CanvasRenderer::Impl final : Canvas {
  // What the widgets above the one being drawn ask of its drawing.
  struct Group {
    Orientation Orient;
    Color Tint;
    float Alpha = 1;
  };
  // One rectangle of a texture to lay on the canvas.
  struct Quad {
    SDL_Texture* Texture = nullptr;
    SDL_Rect Source{};
    bool Opaque = false;  // the source rectangle has no transparent pixel
    RectF Rect;           // where it lies as laid out (before the group's orientation)
    Color Colour;         // the final colour and opacity
  };

  SDL_Renderer* renderer = nullptr;
  bool software = false;
  uint32_t outputFormat = SDL_PIXELFORMAT_RGBA32;
  int outputWidth = 0, outputHeight = 0;
  Transform2D fit;
  uint64_t frame = 0;
  Group group;
  std::vector<PixelBox> clips;
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<TextRuns> texts;
  std::unique_ptr<BakeCache> bakes;
  std::unique_ptr<DrawOpRunner> runner;
  std::unique_ptr<StillBackdrop> backdrop;
  bool reuseStill = true;
  // Calls wait in ops until the walk is over, to be sorted into kept and redrawn ones (a software
  // renderer keeping still parts); otherwise they are made as they come, the output cleared just
  // before the first (which may paint all of it anyway).
  bool deferring = false;
  std::vector<DrawOp> ops;
  size_t calls = 0;
  int opIndex = 0;
  std::set<std::string> failedDrawables;
  // Which widget is drawing, and how many quads it has drawn so far this frame: together they name
  // a quad from one frame to the next.
  const Widget* drawing = nullptr;
  int quadIndex = 0;
  struct Slot {
    BakeCache::Key Last;
    uint64_t Seen = 0;
  };
  struct SlotHash {
    size_t operator()(const std::pair<const Widget*, int>& k) const {
      return std::hash<const void*>()(k.first) * 31 + static_cast<size_t>(k.second);
    }
  };
  std::unordered_map<std::pair<const Widget*, int>, Slot, SlotHash> slots;

  void Forget(SDL_Texture* texture) {
    if (bakes) bakes->Forget(texture);
    if (backdrop) backdrop->Forget(texture);
  }
  std::function<void(SDL_Texture*)> Forgetter() {
    return [this](SDL_Texture* t) { Forget(t); };
  }

  // --- Canvas ---

  Color Final(Color c) const {
    Color out = Multiply(c, group.Tint);
    out.A = MulAlpha(out.A, group.Alpha);
    return out;
  }

  void FillRect(const RectF& rect, Color color) override {
    const Color c = Final(color);
    if (c.A == 0 || rect.W <= 0 || rect.H <= 0) return;
    DrawOp::Look look;
    look.Blended = c.A != 255;
    look.Colour = c;
    if (group.Orient.Upright()) {
      const Vec2 at = group.Orient.Apply({rect.X, rect.Y});
      look.What = DrawOp::Kind::kFill;
      look.DestF = fit.Apply(RectF{at.X, at.Y, rect.W, rect.H});
      Record(look);
      return;
    }
    // A turned rectangle is two triangles.
    const Vec2 corners[4] = {{rect.X, rect.Y},
                             {rect.X + rect.W, rect.Y},
                             {rect.X + rect.W, rect.Y + rect.H},
                             {rect.X, rect.Y + rect.H}};
    look.What = DrawOp::Kind::kFillTurned;
    for (int i = 0; i < 4; ++i)
      look.Corners[static_cast<size_t>(i)] = fit.Apply(group.Orient.Apply(corners[i]));
    Record(look);
  }

  void DrawPicture(const std::shared_ptr<const Image>& picture, const PixelRect& part, const RectF& rect,
                   Color color) override {
    if (part.Empty() || rect.W <= 0 || rect.H <= 0) return;
    TextureCache::Entry* entry = textures->Of(picture);
    if (!entry) return;
    const PixelRect p{std::clamp(part.X, 0, picture->Width), std::clamp(part.Y, 0, picture->Height),
                      std::min(part.W, picture->Width - std::clamp(part.X, 0, picture->Width)),
                      std::min(part.H, picture->Height - std::clamp(part.Y, 0, picture->Height))};
    if (p.Empty()) return;
    // Opaque parts are copied, not blended: the middle of a rounded panel, a card without edges.
    const bool opaque = TextureCache::OpaqueIn(*entry, *picture, p.X, p.Y, p.W, p.H);
    DrawQuad({entry->Texture, {p.X, p.Y, p.W, p.H}, opaque, rect, Final(color)});
  }

  void DrawText(const TextBlock& text, const RectF& box, Vec2 scale) override {
    const Color colour = Final(text.Colour);
    if (colour.A == 0 || text.Utf8.empty()) return;
    // Glyphs are made at the size the widget has without its own (animated) scale, which then
    // stretches the run: a bouncing card does not make a new text texture every frame. A widget
    // at rest (scale 1) gets glyphs at exactly its pixel size.
    const float grow = scale.Y > 0 ? scale.Y : 1;
    const float s = fit.Scale.X > 0 ? fit.Scale.X : 1;
    // A best-fit label is fitted in canvas units, whatever the output's size, so it shrinks alike
    // in every window (and as the layout checks find it).
    const Vec2 unscaled{box.W / (scale.X > 0 ? scale.X : 1), box.H / grow};
    const int fontSize = texts->Metrics().FittedSize(text, unscaled);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * s)));
    const RectF px = fit.Apply(box);
    const int wrap = text.Wrap ? static_cast<int>(px.W / (scale.X > 0 ? scale.X : 1)) : 0;
    const TextRuns::Run* run = texts->Get(text, pixelSize, wrap, frame);
    if (!run) return;
    float x = px.X, y = px.Y;
    const float w = static_cast<float>(run->W) * grow, h = static_cast<float>(run->H) * grow;
    if (text.Align == HorizontalAlign::kCenter) x += (px.W - w) / 2;
    if (text.Align == HorizontalAlign::kRight) x += px.W - w;
    if (text.VAlign == VerticalAlign::kMiddle) y += (px.H - h) / 2;
    if (text.VAlign == VerticalAlign::kBottom) y += px.H - h;
    // Whole pixels keep glyphs sharp; back to canvas units for the quad.
    const Vec2 at = fit.Inverse({std::round(x), std::round(y)});
    const RectF rect{at.X, at.Y, w / s, h / s};
    const Color tint = run->Coloured ? Final(Color{255, 255, 255, text.Colour.A}) : colour;
    DrawQuad({run->Texture, {0, 0, run->W, run->H}, false, rect, tint});
  }

  // --- quads ---

  static bool Neutral(Color c) { return c.R == 255 && c.G == 255 && c.B == 255 && c.A == 255; }

  void Record(DrawOp::Look& look) {
    look.Clipped = !clips.empty();
    if (look.Clipped) look.Clip = clips.back();
    if (!deferring) {
      if (calls++ == 0) runner->Clear(&look, outputWidth, outputHeight);
      runner->Run(look);
      return;
    }
    ++calls;
    DrawOp& op = ops.emplace_back();
    op.Is = look;
    op.Bounds = BoundsOf(look);
    op.Owner = drawing;
    op.Index = opIndex++;
  }

  // An opaque picture scaled as it is (a panel's middle) is copied as SDL scales it, which a bake made
  // the same way holds pixel for pixel, so long as nothing cuts the copy: SDL works out the part of
  // the source to scale for a clipped copy on its own, and may start a pixel off.
  bool ScaledAsItIs(const PixelBox& dest) const {
    if (outputFormat != SDL_PIXELFORMAT_RGBA32) return false;  // the bakes' format
    const PixelBox inside = dest.Intersected({0, 0, outputWidth, outputHeight});
    return inside == dest && (clips.empty() || clips.back().Intersected(dest) == dest);
  }

  // A baked picture, copied plainly at its own size.
  void RecordBaked(const BakeCache::Baked& baked, int x, int y) {
    DrawOp::Look look;
    look.Texture = baked.Texture;
    look.WholeSource = true;
    look.Blended = !baked.Opaque;
    look.Dest = {x, y, baked.W, baked.H};
    Record(look);
  }

  void DrawQuad(const Quad& q) {
    if (q.Colour.A == 0) return;
    if (group.Orient.Upright())
      DrawUpright(q);
    else
      DrawTurned(q);
  }

  void DrawUpright(const Quad& q) {
    const Vec2 at = group.Orient.Apply({q.Rect.X, q.Rect.Y});
    const RectF px = fit.Apply(RectF{at.X, at.Y, q.Rect.W, q.Rect.H});
    // Edges, not sizes, are rounded, so that pieces laid side by side (a sliced panel) meet; a copy
    // at its own size keeps it exactly.
    const int x0 = static_cast<int>(std::lround(px.X)), y0 = static_cast<int>(std::lround(px.Y));
    int w = static_cast<int>(std::lround(px.X + px.W)) - x0,
        h = static_cast<int>(std::lround(px.Y + px.H)) - y0;
    if (std::abs(px.W - static_cast<float>(q.Source.w)) < 0.05f) w = q.Source.w;
    if (std::abs(px.H - static_cast<float>(q.Source.h)) < 0.05f) h = q.Source.h;
    if (w <= 0 || h <= 0) return;
    const bool scaled = w != q.Source.w || h != q.Source.h;
    const bool slow = !Neutral(q.Colour) || (!q.Opaque && scaled);
    if (software && (slow || (scaled && ScaledAsItIs({x0, y0, w, h})))) {
      BakeCache::Key key{q.Texture,  q.Source.x, q.Source.y, q.Source.w, q.Source.h, w,    h,
                         q.Colour.R, q.Colour.G, q.Colour.B, q.Colour.A, 0,          false};
      key.AsCopied = !slow;
      const BakeCache::Baked* baked = Steady(key) ? bakes->Get(key, q.Opaque, frame) : nullptr;
      if (baked) {
        RecordBaked(*baked, x0, y0);
        return;
      }
    }
    DrawOp::Look look = Direct(q);
    look.Dest = {x0, y0, w, h};
    Record(look);
  }

  void DrawTurned(const Quad& q) {
    const Orientation& o = group.Orient;
    const Vec2 centre = fit.Apply(o.Apply(q.Rect.Center()));
    const float w = q.Rect.W * fit.Scale.X, h = q.Rect.H * fit.Scale.Y;
    const float degrees = o.Degrees();
    const bool mirrored = o.Mirrored();
    if (software) {
      const BakeCache::Key key{q.Texture,
                               q.Source.x,
                               q.Source.y,
                               q.Source.w,
                               q.Source.h,
                               static_cast<int>(std::lround(w)),
                               static_cast<int>(std::lround(h)),
                               q.Colour.R,
                               q.Colour.G,
                               q.Colour.B,
                               q.Colour.A,
                               degrees,
                               mirrored};
      const BakeCache::Baked* baked = Steady(key) ? bakes->Get(key, q.Opaque, frame) : nullptr;
      if (baked) {
        RecordBaked(*baked, static_cast<int>(std::lround(centre.X - static_cast<float>(baked->W) / 2)),
                    static_cast<int>(std::lround(centre.Y - static_cast<float>(baked->H) / 2)));
        return;
      }
    }
    DrawOp::Look look = Direct(q);
    look.What = DrawOp::Kind::kCopyTurned;
    look.Blended = true;
    look.DestF = {centre.X - w / 2, centre.Y - h / 2, w, h};
    look.Degrees = degrees;
    look.Mirrored = mirrored;
    Record(look);
  }

  // A quad is baked while it holds still: the first time it is seen, or when it looks as it did
  // the frame before. One that changes every frame (turning, fading, growing) is drawn directly:
  // a bake it would use once costs more than SDL's slow path.
  bool Steady(const BakeCache::Key& key) {
    Slot& slot = slots[{drawing, quadIndex++}];
    const bool steady = slot.Seen == 0 || slot.Last == key;
    slot.Last = key;
    slot.Seen = frame;
    return steady;
  }

  void ForgetIdleSlots() {
    if (frame % 60 != 0) return;
    for (auto it = slots.begin(); it != slots.end();)
      it = frame - it->second.Seen > 60 ? slots.erase(it) : std::next(it);
  }

  // The quad copied as it is, colour-modulated by SDL.
  static DrawOp::Look Direct(const Quad& q) {
    DrawOp::Look look;
    look.Texture = q.Texture;
    look.Source = {q.Source.x, q.Source.y, q.Source.w, q.Source.h};
    look.Blended = !(q.Opaque && q.Colour.A == 255);
    look.Colour = q.Colour;
    return look;
  }

  // --- clipping ---

  void PushClip(const RectF& world) {
    // The bounding box of the turned rect: clips stay axis-aligned.
    const Vec2 corners[4] = {{world.X, world.Y},
                             {world.X + world.W, world.Y},
                             {world.X, world.Y + world.H},
                             {world.X + world.W, world.Y + world.H}};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec2& c : corners) {
      const Vec2 p = fit.Apply(group.Orient.Apply(c));
      x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
    }
    PixelBox r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
               static_cast<int>(std::ceil(x1 - std::floor(x0))),
               static_cast<int>(std::ceil(y1 - std::floor(y0)))};
    if (!clips.empty()) r = clips.back().Intersected(r);
    clips.push_back(r);
  }

  void PopClip() { clips.pop_back(); }

  // --- the walk ---

  // A drawable's failure is game code: it is logged once per component type and the frame goes on.
  void DrawOne(const Component& c, const Drawable& d, const Widget::Geometry& g) {
    try {
      d.Draw(*this, g);
    } catch (const std::exception& e) {
      if (failedDrawables.insert(c.TypeName()).second)
        Log::Error("[Render] drawing " + c.TypeName() + " failed: " + e.what());
    }
  }

  // --- what a later opaque full-canvas widget hides ---

  // Widgets are numbered in draw order; those before `coverFrom` are hidden by the last widget that
  // paints the whole canvas opaquely (a screen's solid background over the screens below it), so
  // their drawing is skipped. Their children are still walked: they may come after the cover.
  uint64_t walked = 0;
  uint64_t coverFrom = 0;

  void FindCover(const Widget& w, const RectF& parentLocal, const Transform2D& parentContent,
                 const Group& parent, bool clipped) {
    if (!w.ActiveSelf() || w.PendingDestroy()) return;
    const uint64_t number = walked++;
    Group g = parent;
    g.Alpha *= w.Alpha;
    g.Tint = Multiply(g.Tint, w.Tint);
    if (g.Alpha <= 0.001f || g.Tint.A == 0) return;
    const Widget::Geometry geo = w.GeometryIn(parentLocal, parentContent);
    if (w.Rect.Turned()) g.Orient = g.Orient.Then(TurnOf(w.Rect, geo.World));
    const bool plain = !clipped && g.Alpha >= 1.0f && g.Tint.A == 255 && g.Orient.IsIdentity();
    const RectF canvas = Widget::CanvasRect();
    const bool whole = geo.World.X <= canvas.X && geo.World.Y <= canvas.Y &&
                       geo.World.X + geo.World.W >= canvas.X + canvas.W &&
                       geo.World.Y + geo.World.H >= canvas.Y + canvas.H;
    bool clips = clipped;
    for (const auto& c : w.Components()) {
      if (!c->Enabled) continue;
      if (const Drawable* d = c->AsDrawable(); d && plain && whole && d->CoversOpaquely(geo))
        coverFrom = number;
      clips = clips || c->ClipsChildren();
    }
    for (const auto& child : w.Children()) FindCover(*child, geo.Local, geo.Content, g, clips);
  }

  void DrawWidget(const Widget& w, const RectF& parentLocal, const Transform2D& parentContent,
                  const Group& parent) {
    if (!w.ActiveSelf() || w.PendingDestroy()) return;
    const bool hidden = walked++ < coverFrom;
    Group g = parent;
    g.Alpha *= w.Alpha;
    g.Tint = Multiply(g.Tint, w.Tint);
    if (g.Alpha <= 0.001f || g.Tint.A == 0) return;
    const Widget::Geometry geo = w.GeometryIn(parentLocal, parentContent);
    if (w.Rect.Turned()) g.Orient = g.Orient.Then(TurnOf(w.Rect, geo.World));
    bool clipped = false;
    drawing = &w;
    quadIndex = 0;
    opIndex = 0;
    for (const auto& c : w.Components()) {
      if (!c->Enabled) continue;
      if (const Drawable* d = c->AsDrawable(); d && !hidden) {
        group = g;
        DrawOne(*c, *d, geo);
      }
      clipped = clipped || c->ClipsChildren();
    }
    if (clipped) {
      group = g;
      PushClip(geo.World);
    }
    for (const auto& child : w.Children()) DrawWidget(*child, geo.Local, geo.Content, g);
    if (clipped) PopClip();
  }

  void GuiPass(const Widget& w) {
    if (!w.ActiveSelf() || w.PendingDestroy()) return;
    for (const auto& c : w.Components())
      if (c->Enabled) c->OnGui();
    for (const auto& child : w.Children()) GuiPass(*child);
  }
};

CanvasRenderer::CanvasRenderer(void* sdlRenderer, uint32_t outputPixelFormat)
    : _impl(std::make_unique<Impl>()) {
  Impl& m = *_impl;
  m.renderer = static_cast<SDL_Renderer*>(sdlRenderer);
  SDL_RendererInfo info{};
  if (m.renderer && SDL_GetRendererInfo(m.renderer, &info) == 0)
    m.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (outputPixelFormat != 0)
    m.outputFormat = outputPixelFormat;
  else if (SDL_Window* window = m.renderer ? SDL_RenderGetWindow(m.renderer) : nullptr)
    m.outputFormat = SDL_GetWindowPixelFormat(window);
  m.textures = std::make_unique<TextureCache>(m.renderer, !m.software, m.Forgetter());
  m.texts = std::make_unique<TextRuns>(m.renderer);
  m.runner = std::make_unique<DrawOpRunner>(m.renderer);
  if (m.software) {
    m.bakes = std::make_unique<BakeCache>(m.renderer, [&m](SDL_Texture* t) {
      if (m.backdrop) m.backdrop->Forget(t);
    });
    m.backdrop = std::make_unique<StillBackdrop>(m.renderer, m.outputFormat, *m.runner);
  }
}

CanvasRenderer::~CanvasRenderer() {
  // The kept picture and bakes name other textures: they go first.
  _impl->backdrop.reset();
  _impl->bakes.reset();
}

bool CanvasRenderer::FontAvailable() {
  _impl->texts->FollowConfig(_impl->Forgetter());
  return _impl->texts->FontAvailable();
}

void CanvasRenderer::DrawFrame(const std::vector<const Widget*>& roots, int pixelWidth, int pixelHeight) {
  Impl& m = *_impl;
  ++m.frame;
  m.texts->FollowConfig(m.Forgetter());
  m.fit = CanvasScaler::Fit(pixelWidth, pixelHeight);
  m.outputWidth = pixelWidth;
  m.outputHeight = pixelHeight;
  m.ops.clear();
  m.calls = 0;
  m.deferring = m.backdrop && m.reuseStill;
  m.runner->Reset();
  m.walked = 0;
  m.coverFrom = 0;
  for (const Widget* root : roots)
    if (root) m.FindCover(*root, Widget::CanvasRect(), Transform2D{}, Impl::Group{}, false);
  m.walked = 0;
  for (const Widget* root : roots)
    if (root) m.DrawWidget(*root, Widget::CanvasRect(), Transform2D{}, Impl::Group{});
  m.clips.clear();
  // The GUI pass draws in screen pixels, with nothing turned or tinted.
  m.fit = Transform2D{};
  m.group = Impl::Group{};
  m.drawing = nullptr;
  m.quadIndex = 0;
  m.opIndex = 0;
  UI::ImmediateGui::SetCanvas(&m);
  for (const Widget* root : roots)
    if (root) m.GuiPass(*root);
  UI::ImmediateGui::SetCanvas(nullptr);
  if (m.deferring)
    m.backdrop->Draw(m.ops, pixelWidth, pixelHeight, m.frame);
  else if (m.calls == 0)
    m.runner->Clear(nullptr, pixelWidth, pixelHeight);
  m.runner->Unclip();
  m.textures->DropDead();
  ReturnFreedPixels(m.textures->TakeBytesLetGo());
  m.texts->Trim(m.frame, m.Forgetter());
  if (m.bakes) m.bakes->Trim(m.frame);
  m.ForgetIdleSlots();
}

size_t CanvasRenderer::CachedTextures() const {
  return _impl->textures->Size();
}

size_t CanvasRenderer::CachedTextRuns() const {
  return _impl->texts->Size();
}

size_t CanvasRenderer::CachedBakes() const {
  return _impl->bakes ? _impl->bakes->Size() : 0;
}

void CanvasRenderer::SetReuseStillParts(bool reuse) {
  Impl& m = *_impl;
  if (reuse == m.reuseStill) return;
  m.reuseStill = reuse;
  // What it kept and the history of calls are stale once frames are drawn without it.
  if (m.backdrop) m.backdrop = std::make_unique<StillBackdrop>(m.renderer, m.outputFormat, *m.runner);
}

CanvasRenderer::FrameStats CanvasRenderer::LastFrame() const {
  const Impl& m = *_impl;
  if (m.backdrop && m.reuseStill) {
    const StillBackdrop::Stats& s = m.backdrop->LastFrame();
    return {s.Calls, s.FromKept, s.Remade};
  }
  return {m.calls, 0, false};
}

}  // namespace Engine
