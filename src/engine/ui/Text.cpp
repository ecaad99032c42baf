#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/scene/LayoutReader.h"

namespace Engine::UI {

void Text::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  Tint = {0, 0, 0, 255};
  ConfigureGraphic(entry, reader, false);
  Value = reader.String(entry, "text", "");
  FontSize = reader.Int(entry, "fontSize", FontSize);
  if (FontSize < 1 || FontSize > 512) {
    reader.Error("fontSize must be 1 to 512");
    FontSize = 36;
  }
  Wrap = reader.Bool(entry, "wrap", false);
  BestFit = reader.Bool(entry, "bestFit", false);
  MinFontSize = reader.Int(entry, "minFontSize", BestFit ? std::max(1, FontSize / 2) : 1);
  if (MinFontSize < 1 || MinFontSize > FontSize) {
    reader.Error("minFontSize must be 1 to fontSize");
    MinFontSize = std::max(1, FontSize / 2);
  }
  const std::string align = reader.String(entry, "align", "center");
  if (align == "left")
    Align = HorizontalAlign::kLeft;
  else if (align == "right")
    Align = HorizontalAlign::kRight;
  else if (align == "center")
    Align = HorizontalAlign::kCenter;
  else
    reader.Error("align must be left, center or right");
  const std::string valign = reader.String(entry, "valign", "middle");
  if (valign == "top")
    VAlign = VerticalAlign::kTop;
  else if (valign == "bottom")
    VAlign = VerticalAlign::kBottom;
  else if (valign == "middle")
    VAlign = VerticalAlign::kMiddle;
  else
    reader.Error("valign must be top, middle or bottom");
}

void Text::Draw(Canvas& canvas, const Widget::Geometry& at) const {
  if (Value.empty() || Tint.A == 0) return;
  canvas.DrawText(Block(), at.World, at.Content.Scale);
}

TextBlock Text::Block() const {
  return {Value, FontSize, Align, VAlign, Wrap, Tint, BestFit, MinFontSize};
}

}  // namespace Engine::UI
