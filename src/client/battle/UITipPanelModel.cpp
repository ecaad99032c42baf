/*
 * Shows a guide tip: each show writes the message and sets the panel's height from the index in
 * its parameters.
 */
#include "client/battle/UITipPanelModel.h"

#include "client/battle/UITipPanelView.h"
#include "engine/ui/Text.h"

namespace Brisko {

UITipPanelModel::UITipPanelModel() {
  Flags = Velmora::Core::UI::UIFlags::kMask;
  RegisterShow<GuideTipParams>(Velmora::Core::Event::EventHandler<GuideTipParams>::Bind(
      this, static_cast<void (UITipPanelModel::*)(const GuideTipParams&)>(&UITipPanelModel::OnShow)));
}

void UITipPanelModel::OnShow(const GuideTipParams& params) {
  auto* view = GetView<UITipPanelView>();
  if (!view) return;
  if (view->TipMessage) view->TipMessage->Value = params.messageText;
  if (Engine::Widget* panel = view->Panel) {
    // Measured up from the bottom edge; the engine measures y downwards from the anchor.
    panel->Rect.AnchorMin = panel->Rect.AnchorMax = {0.5f, 1.0f};
    // Index 4 gives y = -1080, which is 1080 units above the parent's bottom edge; x stays as the
    // layout set it.
    panel->Rect.AnchoredPosition = {panel->Rect.AnchoredPosition.X, static_cast<float>(-GetY(params.index))};
  }
}

int32_t UITipPanelModel::GetY(int32_t index) {
  switch (index) {
    case 4:
      return 1080;
    case 2:
      return 1300;
    // Every index other than 2 and 4 shares this lowest place.
    default:
      return 542;
  }
}

}  // namespace Brisko
