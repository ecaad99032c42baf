#pragma once

#include "client/ui/framework/UIView.h"

namespace Engine::UI {
class Button;
class Text;
}  // namespace Engine::UI

namespace Brisko {

// The list of recent matches: close, the list area, the text for an empty list, and the template of
// one row (Rank, Mode, Score, When, BtnPlay).
class UIReplayListView final : public Engine::ClonableComponent<UIReplayListView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIReplayListView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  void OnStart() override;

  Engine::UI::Button* BtnClose = nullptr;
  Engine::Widget* Layout = nullptr;
  Engine::Widget* Row = nullptr;
  Engine::UI::Text* Empty = nullptr;
};

}  // namespace Brisko
