#include "engine/ui/Outline.h"

#include "engine/scene/LayoutReader.h"
#include "engine/ui/Shadow.h"
#include "ui/DarkCopyCanvas.h"

namespace Engine::UI {

namespace {
// The eight compass directions, the diagonals shortened so the rim is round.
constexpr float kDiagonal = 0.7071f;
constexpr Vec2 kDirections[] = {{1, 0},
                                {-1, 0},
                                {0, 1},
                                {0, -1},
                                {kDiagonal, kDiagonal},
                                {-kDiagonal, kDiagonal},
                                {kDiagonal, -kDiagonal},
                                {-kDiagonal, -kDiagonal}};
}  // namespace

void Outline::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  Width = reader.Float(entry, "width", Width);
  if (Width < 0 || Width > 64) {
    reader.Error("width must be 0 to 64");
    Width = 3;
  }
  Colour = reader.ColorValue(entry, "color", Colour);
}

void Outline::Draw(Canvas& canvas, const Widget::Geometry& at) const {
  if (!Owner() || Colour.A == 0 || Width <= 0) return;
  for (const Vec2 d : kDirections) {
    DarkCopyCanvas copy(canvas, {d.X * Width * at.Content.Scale.X, d.Y * Width * at.Content.Scale.Y}, Colour);
    // A shadow beside it is not outlined: the rim goes round the label, not round its shadow.
    copy.DrawOthers<Outline, Shadow>(*Owner(), at);
  }
}

}  // namespace Engine::UI
