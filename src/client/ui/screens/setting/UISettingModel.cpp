/*
 * Keeps the two sound switches of the settings screen in step with the stored preferences. OnShow
 * loads both sliders from Preferences and then hooks their change events to OnSliderChange, which
 * stores the new state, starts or stops the menu music, and writes the stored value back to the
 * slider. A preference of 1 means on and 2 means off, while a slider shows the same states as 1.0
 * and 0.0.
 */
#include "client/ui/screens/setting/UISettingModel.h"

#include "client/account/AccountSystem.h"
#include "client/audio/AudioManager.h"
#include "client/common/Constant.h"
#include "client/framework/GameContext.h"
#include "client/ui/screens/setting/UISettingView.h"
#include "engine/platform/Preferences.h"

namespace Brisko {

namespace {

// A key that was never stored counts as 1, so sound starts switched on. Any stored number other
// than 1 reads as off.
float StoredSwitch(const char* key) {
  return Engine::Preferences::Shared().GetInt(key, 1) == 1 ? 1.0f : 0.0f;
}

}  // namespace

UISettingModel::UISettingModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) account = context->GetSystem<AccountSystem>();
}

void UISettingModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  auto* view = GetView<UISettingView>();
  if (!view) return;
  if (view->MusicToggle) view->MusicToggle->SetValue(StoredSwitch(kMusicKey));
  if (view->AudioEffectToggle) view->AudioEffectToggle->SetValue(StoredSwitch(kAudioEffectKey));
  // The view goes with the screen, and its sliders with it, so the handlers never outlive the model.
  if (view->MusicToggle)
    view->MusicToggle->OnValueChanged.Add(Engine::Delegate<void(float)>::FromCallable(
        [this](float) { OnSliderChange(static_cast<int>(Constant::GameAudioType::Audio)); }));
  if (view->AudioEffectToggle)
    view->AudioEffectToggle->OnValueChanged.Add(Engine::Delegate<void(float)>::FromCallable(
        [this](float) { OnSliderChange(static_cast<int>(Constant::GameAudioType::AudioEffect)); }));
}

void UISettingModel::OnSliderChange(int type) {
  auto* view = GetView<UISettingView>();
  if (!view) return;
  Engine::Preferences& prefs = Engine::Preferences::Shared();
  if (type == static_cast<int>(Constant::GameAudioType::AudioEffect)) {
    if (!view->AudioEffectToggle) return;
    prefs.SetInt(kAudioEffectKey, view->AudioEffectToggle->Value() == 1.0f ? 1 : 2);
    view->AudioEffectToggle->SetValue(StoredSwitch(kAudioEffectKey));
    return;
  }
  if (type != static_cast<int>(Constant::GameAudioType::Audio) || !view->MusicToggle) return;
  // Without an audio manager the choice is still stored.
  AudioManager* audio = AudioManager::Find();
  if (view->MusicToggle->Value() == 1.0f) {
    prefs.SetInt(kMusicKey, 1);
    if (audio) audio->PlayBackground(kMenuMusic);
  } else {
    if (audio) audio->StopPlayAudioBackGround();
    prefs.SetInt(kMusicKey, 2);
  }
  view->MusicToggle->SetValue(StoredSwitch(kMusicKey));
}

}  // namespace Brisko
