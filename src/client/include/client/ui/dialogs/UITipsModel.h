#pragma once

#include "client/ui/framework/UIModel.h"

namespace Brisko {

// An empty tips panel; nothing in the game opens it yet.
class UITipsModel final : public Velmora::Core::UI::UIModel {
 public:
  std::string PrefabPath() const override { return "Tips/Tips"; }
};

}  // namespace Brisko
