#pragma once

// Small widget helpers the battle code shares: copying a template where it belongs, and writing the
// text, picture, width and visibility of a named child. Every helper takes a missing widget in its
// stride (a layout without the child only loses that detail of the display).

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Sprite.h"
#include "engine/scene/Widget.h"

namespace Engine::UI {
class Text;
}

namespace Brisko::BattleWidgets {

// A shown copy of templ as the last child of parent, at unit scale; nullptr when either is missing.
Engine::Widget* CloneUnder(const Engine::Widget* templ, Engine::Widget* parent);
// Puts w at a position measured from its parent's top-left corner to its own top-left corner.
void PlaceTopLeft(Engine::Widget* w, float x, float y);
// Puts the index-th of a parent's copies in a grid of columns, row by row from the top-left, each cell
// the copy's own size plus gap (what a grid layout of the parent would do).
void PlaceInGrid(Engine::Widget* w, int index, int columns, float gap);
// Shows or hides w.
void SetShown(Engine::Widget* w, bool shown);
bool IsShown(const Engine::Widget* w);
// The Text of the child at path below root ("" is root itself); nullptr when there is none.
Engine::UI::Text* TextAt(const Engine::Widget* root, std::string_view path);
void SetText(const Engine::Widget* root, std::string_view path, const std::string& value);
std::string GetText(const Engine::Widget* root, std::string_view path);
// Puts a picture on the Image of the child at path; with none the image draws nothing.
void SetSprite(const Engine::Widget* root, std::string_view path,
               std::shared_ptr<const Engine::Sprite> sprite);
// Sets the width of w, keeping its height.
void SetWidth(Engine::Widget* w, float width);

}  // namespace Brisko::BattleWidgets
