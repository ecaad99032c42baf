/*
 * Makes the game's own types known to the engine and the UI framework. RegisterGame installs the
 * engine configuration, hands the context a function to install it again, registers the settings
 * types and passes RegisterViews on as a callback. Views and widget behaviours are registered
 * under text names, which tie a name to a C++ class. It has to run before the first context is
 * created, as the context relies on the installer given here.
 */
#include "client/RegisterGame.h"

#include "client/GameEngineConfig.h"
#include "client/ads/AdSetting.h"
#include "client/battle/UIBattleResultView.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/UITipPanelView.h"
#include "client/battle/chat/BarrageClone.h"
#include "client/battle/chat/WidgetPool.h"
#include "client/battle/guide/GuideController.h"
#include "client/battle/guide/GuideMask.h"
#include "client/battle/guide/GuidePanel.h"
#include "client/battle/guide/RectGuide.h"
#include "client/common/ProductSetting.h"
#include "client/framework/GameContext.h"
#include "client/framework/SettingsFactory.h"
#include "client/replay/UIReplayListView.h"
#include "client/replay/UIReplayView.h"
#include "client/rooms/UICreateRoomView.h"
#include "client/rooms/UIJoinRoomView.h"
#include "client/rooms/UILoadingView.h"
#include "client/ui/dialogs/UIAnnouncementView.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "client/ui/dialogs/UIPrivacyPolicyView.h"
#include "client/ui/dialogs/UITipsView.h"
#include "client/ui/framework/UIViewRegistry.h"
#include "client/ui/screens/login/UILoginView.h"
#include "client/ui/screens/main/UIMainView.h"
#include "client/ui/screens/rank/UIRankView.h"
#include "client/ui/screens/setting/UISettingView.h"
#include "client/ui/screens/userinfo/UIUserInfoView.h"
#include "client/ui/widgets/MyButton.h"
#include "client/ui/widgets/ShowFPS.h"
#include "engine/scene/ComponentRegistry.h"

namespace Brisko {

namespace {

// Not called here but handed to the view registry by RegisterGame. Every name repeats its class
// name as plain text, so the compiler does not notice a misspelt one; renaming a class means
// changing its string as well as whatever refers to it by that name.
void RegisterViews() {
  using Velmora::Core::UI::UIViewRegistry;
  // Screens of the game, one line each.
  UIViewRegistry::Add<UIConfirmBoxView>("UIConfirmBoxView");
  // A new screen needs its header included above and a line here; the template argument picks the
  // class and the string the name it is found under.
  UIViewRegistry::Add<UIBattleView>("UIBattleView");
  UIViewRegistry::Add<UIBattleResultView>("UIBattleResultView");
  UIViewRegistry::Add<UICreateRoomView>("UICreateRoomView");
  UIViewRegistry::Add<UIJoinRoomView>("UIJoinRoomView");
  UIViewRegistry::Add<UILoadingView>("UILoadingView");
  UIViewRegistry::Add<UIUserInfoView>("UIUserInfoView");
  UIViewRegistry::Add<UIRankView>("UIRankView");
  UIViewRegistry::Add<UISettingView>("UISettingView");
  UIViewRegistry::Add<UIPrivacyPolicyView>("UIPrivacyPolicyView");
  UIViewRegistry::Add<UIAnnouncementView>("UIAnnouncementView");
  UIViewRegistry::Add<UITipsView>("UITipsView");
  UIViewRegistry::Add<UILoginView>("UILoginView");
  UIViewRegistry::Add<UIMainView>("UIMainView");
  UIViewRegistry::Add<UITipPanelView>("UITipPanelView");
  UIViewRegistry::Add<UIReplayView>("UIReplayView");
  UIViewRegistry::Add<UIReplayListView>("UIReplayListView");
  // Widget behaviours that layouts place.
  Engine::ComponentRegistry::Register<MyButton>("MyButton");
  // These go to the engine's component registry, not the view registry, because they are parts
  // placed inside a layout and not screens of their own.
  Engine::ComponentRegistry::Register<ShowFPS>("ShowFPS");
  // The chat lines over the battle screen and the pool that keeps them.
  Engine::ComponentRegistry::Register<BarrageClone>("BarrageClone");
  Engine::ComponentRegistry::Register<WidgetPool>("WidgetPool");
  // The highlight mask: its picture, the rectangle highlight, the controller and its demonstration.
  Engine::ComponentRegistry::Register<GuideMask>("GuideMask");
  Engine::ComponentRegistry::Register<RectGuide>("RectGuide");
  Engine::ComponentRegistry::Register<GuideController>("GuideController");
  Engine::ComponentRegistry::Register<GuidePanel>("GuidePanel");
}

}  // namespace

void RegisterGame() {
  // Now, for what runs before the first context (the data folder and its lock), and again with every
  // context made.
  GameEngineConfig::Install();
  // The same function as called just above, passed as a pointer, so every installation builds its
  // configuration afresh through Make.
  Velmora::Core::GameContext::SetEngineConfigInstaller(&GameEngineConfig::Install);
  Velmora::Core::SettingsFactory& settings = Velmora::Core::SettingsFactory::Shared();
  // Settings types go into the one shared factory, so this registration is not tied to a
  // particular context.
  settings.Register<ProductSetting>();
  settings.Register<AdSetting>();
  // RegisterViews has internal linkage, so this pointer is how code outside reaches it.
  Velmora::Core::UI::UIViewRegistry::SetGameViews(&RegisterViews);
}

}  // namespace Brisko
