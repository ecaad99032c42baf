/*
 * Ties the settings screen's close button and two sound sliders to their layout names.
 */
#include "client/ui/screens/setting/UISettingView.h"

namespace Brisko {

void UISettingView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnClose", BtnClose);
  binder.Bind("MusicToggle", MusicToggle);
  binder.Bind("AudioEffectToggle", AudioEffectToggle);
}

}  // namespace Brisko
