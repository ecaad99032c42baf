/*
 * Ties the controls under "Bar" to the view's fields by path and registers the five buttons for
 * clicks. The scrubber is not among them, because UIReplayModel listens to its value changes
 * instead.
 */
#include "client/replay/UIReplayView.h"

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Brisko {

void UIReplayView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("Bar/BtnExit", BtnExit);
  binder.Bind("Bar/BtnPause", BtnPause);
  binder.Bind("Bar/BtnPause/Text", PauseText);
  binder.Bind("Bar/BtnSpeed1", BtnSpeed1);
  binder.Bind("Bar/BtnSpeed2", BtnSpeed2);
  binder.Bind("Bar/BtnSpeed4", BtnSpeed4);
  binder.Bind("Bar/Scrubber", Scrubber);
  binder.Bind("Bar/TimeText", TimeText);
}

void UIReplayView::OnStart() {
  AddBtnEvent(BtnExit);
  AddBtnEvent(BtnPause);
  AddBtnEvent(BtnSpeed1);
  AddBtnEvent(BtnSpeed2);
  AddBtnEvent(BtnSpeed4);
}

}  // namespace Brisko
