#include "engine/ui/Shadow.h"

#include "engine/scene/LayoutReader.h"
#include "ui/DarkCopyCanvas.h"

namespace Engine::UI {

void Shadow::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  Offset = reader.Vector(entry, "offset", Offset);
  Colour = reader.ColorValue(entry, "color", Colour);
}

void Shadow::Draw(Canvas& canvas, const Widget::Geometry& at) const {
  if (!Owner() || Colour.A == 0) return;
  DarkCopyCanvas shadow(canvas, {Offset.X * at.Content.Scale.X, Offset.Y * at.Content.Scale.Y}, Colour);
  shadow.DrawOthers<Shadow>(*Owner(), at);
}

}  // namespace Engine::UI
