/*
 * Draws text straight onto the current canvas, a borrowed pointer shared by the whole file. Label
 * does nothing until SetCanvas supplies a canvas, or after it is given null.
 */
#include "engine/ui/ImmediateGui.h"

namespace Engine::UI {

namespace {
Canvas* g_canvas = nullptr;
}  // namespace

void ImmediateGui::Label(const RectF& screenRect, const std::string& text, int fontSize, Color color) {
  if (!g_canvas || text.empty()) return;
  g_canvas->DrawText({text, fontSize, HorizontalAlign::kLeft, VerticalAlign::kTop, false, color}, screenRect,
                     {1, 1});
}

bool ImmediateGui::Drawing() {
  return g_canvas != nullptr;
}

void ImmediateGui::SetCanvas(Canvas* canvas) {
  g_canvas = canvas;
}

}  // namespace Engine::UI
