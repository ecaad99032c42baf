#pragma once

#include "client/ui/framework/UIView.h"

namespace Brisko {

// The tips panel has no widgets of its own.
class UITipsView final : public Engine::ClonableComponent<UITipsView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UITipsView"; }
};

}  // namespace Brisko
