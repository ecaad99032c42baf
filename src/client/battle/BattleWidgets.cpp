/*
 * Small helpers that clone, place, show and fill widgets for the battle screens. Each accepts a
 * null widget and does nothing or returns an empty result, so callers can pass on a failed Find
 * unchecked. Text access goes through TextAt, and grid placement through PlaceTopLeft.
 */
#include "battle/BattleWidgets.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brisko::BattleWidgets {

Engine::Widget* CloneUnder(const Engine::Widget* templ, Engine::Widget* parent) {
  if (!templ || !parent) return nullptr;
  Engine::Widget* copy = Engine::Scene::Instantiate(*templ, parent);
  if (!copy) return nullptr;
  // The copy is switched on here, so a template may itself be hidden.
  copy->SetActive(true);
  copy->Rect.Scale = {1, 1};
  return copy;
}

void PlaceTopLeft(Engine::Widget* w, float x, float y) {
  if (!w) return;
  w->Rect.AnchorMin = {0, 0};
  w->Rect.AnchorMax = {0, 0};
  w->Rect.Pivot = {0, 0};
  w->Rect.AnchoredPosition = {x, y};
}

// Cells are filled row by row with half a gap at the edge. Index 7 in 5 columns, size 100 by 50
// and gap 10, lands at x 225, y 65.
void PlaceInGrid(Engine::Widget* w, int index, int columns, float gap) {
  if (!w || columns <= 0) return;
  const Engine::Vec2 size = w->Rect.SizeDelta;
  PlaceTopLeft(w, gap / 2 + static_cast<float>(index % columns) * (size.X + gap),
               gap / 2 + static_cast<float>(index / columns) * (size.Y + gap));
}

void SetShown(Engine::Widget* w, bool shown) {
  if (w) w->SetActive(shown);
}

bool IsShown(const Engine::Widget* w) {
  return w && w->ActiveSelf();
}

Engine::UI::Text* TextAt(const Engine::Widget* root, std::string_view path) {
  const Engine::Widget* w = root ? root->Find(path) : nullptr;
  return w ? w->GetComponent<Engine::UI::Text>() : nullptr;
}

void SetText(const Engine::Widget* root, std::string_view path, const std::string& value) {
  if (auto* text = TextAt(root, path)) text->Value = value;
}

// A missing text and an empty one look the same to the caller.
std::string GetText(const Engine::Widget* root, std::string_view path) {
  const auto* text = TextAt(root, path);
  return text ? text->Value : std::string();
}

void SetSprite(const Engine::Widget* root, std::string_view path,
               std::shared_ptr<const Engine::Sprite> sprite) {
  const Engine::Widget* w = root ? root->Find(path) : nullptr;
  if (auto* image = w ? w->GetComponent<Engine::UI::Image>() : nullptr) {
    // An image without a picture would draw a plain rectangle: no picture draws nothing.
    image->Enabled = sprite != nullptr;
    image->SpriteRef = std::move(sprite);
  }
}

void SetWidth(Engine::Widget* w, float width) {
  if (w) w->Rect.SizeDelta.X = width;
}

}  // namespace Brisko::BattleWidgets
