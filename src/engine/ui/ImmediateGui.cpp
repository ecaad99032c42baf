#include "engine/ui/ImmediateGui.h"

namespace Engine::UI {

namespace {
ImmediateGui::LabelSink& Sink() {
  static ImmediateGui::LabelSink sink;
  return sink;
}
}  // namespace

void ImmediateGui::Label(const RectF& screenRect, const std::string& text, int fontSize, Color color) {
  if (Sink()) Sink()(screenRect, text, fontSize, color);
}

bool ImmediateGui::Drawing() {
  return static_cast<bool>(Sink());
}

void ImmediateGui::SetSink(LabelSink sink) {
  Sink() = std::move(sink);
}

}  // namespace Engine::UI
