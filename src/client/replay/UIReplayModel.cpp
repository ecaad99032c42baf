/*
 * Drives the playback bar: its buttons and scrubber become calls on ReplaySystem, and the player's
 * state is drawn back onto the bar. Refresh does the drawing, once when the screen is shown and
 * again whenever ReplaySystem raises Moved. The click handlers change no label themselves.
 * ReplaySystem or its player may be absent, so both are looked up anew on each use.
 */
#include "client/replay/UIReplayModel.h"

#include "battle/BattleWidgets.h"
#include "client/framework/GameContext.h"
#include "client/replay/ReplaySystem.h"
#include "client/replay/UIReplayView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Brisko {

namespace {

std::string Clock(uint32_t ms) {
  const uint32_t s = ms / 1000;
  const std::string secs = std::to_string(s % 60);
  // Seconds are padded to two digits and minutes never roll into hours: 65000 ms gives "1:05",
  // 3725000 ms gives "62:05".
  return std::to_string(s / 60) + ":" + (secs.size() < 2 ? "0" : "") + secs;
}

// The chosen speed's button wears the orange face.
void MarkSpeed(Engine::UI::Button* button, bool chosen) {
  if (button) BattleWidgets::SetShown(button->Owner()->Find("Chosen"), chosen);
}

}  // namespace

UIReplayModel::UIReplayModel() {
  Flags = Velmora::Core::UI::UIFlags::kNone;
  if (ReplaySystem* replay = ReplaySystem::Instance())
    replay->Moved.Add(Engine::Delegate<void()>::Bind(this, &UIReplayModel::Refresh));
}

UIReplayModel::~UIReplayModel() {
  // Moved must not keep a delegate to a destroyed model, so the pair bound in the constructor is
  // taken out again.
  if (ReplaySystem* replay = ReplaySystem::Instance())
    replay->Moved.Remove(Engine::Delegate<void()>::Bind(this, &UIReplayModel::Refresh));
}

std::string UIReplayModel::TimeLabel(uint32_t positionMs, uint32_t lengthMs) {
  return Clock(positionMs) + " / " + Clock(lengthMs);
}

void UIReplayModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  auto* view = GetView<UIReplayView>();
  if (view && view->Scrubber)
    view->Scrubber->OnValueChanged.Add(
        Engine::Delegate<void(float)>::FromCallable([this](float value) { OnScrub(value); }));
  Refresh();
}

void UIReplayModel::OnScrub(float value) {
  // The bar's own following of the timeline is no choice of the player's.
  if (_refreshing) return;
  ReplaySystem* replay = ReplaySystem::Instance();
  if (!replay || !replay->Player()) return;
  // The bar's value is a fraction of the length, as Refresh sets it: 0.25 of 120000 ms seeks to
  // 30000 ms.
  replay->Seek(static_cast<uint32_t>(value * static_cast<float>(replay->Player()->LengthMs())));
}

void UIReplayModel::Refresh() {
  auto* view = GetView<UIReplayView>();
  ReplaySystem* replay = ReplaySystem::Instance();
  ReplayPlayer* player = replay ? replay->Player() : nullptr;
  // Leaving before _refreshing is set matters: a return after it would leave the flag on and
  // OnScrub deaf.
  if (!view || !player) return;
  _refreshing = true;
  // A replay of length 0 would divide by zero, so the bar then stays where it is.
  if (view->Scrubber && player->LengthMs() > 0)
    view->Scrubber->SetValueWithoutNotify(static_cast<float>(player->PositionMs()) /
                                          static_cast<float>(player->LengthMs()));
  if (view->TimeText) view->TimeText->Value = TimeLabel(player->PositionMs(), player->LengthMs());
  // The label names what a tap will do, not the present state: "播放" (play) while paused, "暂停"
  // (pause) otherwise.
  if (view->PauseText) view->PauseText->Value = player->Paused() ? "播放" : "暂停";
  MarkSpeed(view->BtnSpeed1, player->Speed() == 1);
  MarkSpeed(view->BtnSpeed2, player->Speed() == 2);
  MarkSpeed(view->BtnSpeed4, player->Speed() == 4);
  _refreshing = false;
}

void UIReplayModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIReplayView>();
  ReplaySystem* replay = ReplaySystem::Instance();
  if (!view || !button || !replay) return;
  ReplayPlayer* player = replay->Player();
  if (button == view->BtnExit) {
    // Stopping closes this screen: nothing of it is touched after.
    replay->Stop();
    return;
  }
  // Checked after the exit button, so that the screen can be left even when there is no player.
  if (!player) return;
  if (button == view->BtnPause) {
    // At the end, play starts over from the beginning.
    if (player->Paused() || !player->Finished()) {
      replay->SetPaused(!player->Paused());
    } else {
      replay->Seek(0);
    }
  } else if (button == view->BtnSpeed1) {
    replay->SetSpeed(1);
  } else if (button == view->BtnSpeed2) {
    replay->SetSpeed(2);
  } else if (button == view->BtnSpeed4) {
    replay->SetSpeed(4);
  }
}

}  // namespace Brisko
