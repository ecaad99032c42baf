#include "client/ui/framework/UIViewRegistry.h"

#include "client/battle/UIBattleResultView.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/UITipPanelView.h"
#include "client/battle/chat/BarrageClone.h"
#include "client/battle/chat/WidgetPool.h"
#include "client/battle/guide/GuideController.h"
#include "client/battle/guide/GuideMask.h"
#include "client/battle/guide/GuidePanel.h"
#include "client/battle/guide/RectGuide.h"
#include "client/rooms/UICreateRoomView.h"
#include "client/rooms/UIJoinRoomView.h"
#include "client/rooms/UILoadingView.h"
#include "client/ui/dialogs/UIAnnouncementView.h"
#include "client/ui/dialogs/UIConfirmBoxView.h"
#include "client/ui/dialogs/UIPrivacyPolicyView.h"
#include "client/ui/dialogs/UITipsView.h"
#include "client/ui/screens/login/UILoginView.h"
#include "client/ui/screens/main/UIMainView.h"
#include "client/ui/screens/rank/UIRankView.h"
#include "client/ui/screens/setting/UISettingView.h"
#include "client/ui/screens/userinfo/UIUserInfoView.h"
#include "client/ui/widgets/MyButton.h"
#include "client/ui/widgets/ShowFPS.h"
#include "engine/ui/BuiltInComponents.h"

namespace Velmora::Core::UI {

void UIViewRegistry::RegisterAll() {
  Engine::UI::RegisterBuiltInComponents();
  // Screens of the game, one line each.
  Add<Brisko::UIConfirmBoxView>("UIConfirmBoxView");
  Add<Brisko::UIBattleView>("UIBattleView");
  Add<Brisko::UIBattleResultView>("UIBattleResultView");
  Add<Brisko::UICreateRoomView>("UICreateRoomView");
  Add<Brisko::UIJoinRoomView>("UIJoinRoomView");
  Add<Brisko::UILoadingView>("UILoadingView");
  Add<Brisko::UIUserInfoView>("UIUserInfoView");
  Add<Brisko::UIRankView>("UIRankView");
  Add<Brisko::UISettingView>("UISettingView");
  Add<Brisko::UIPrivacyPolicyView>("UIPrivacyPolicyView");
  Add<Brisko::UIAnnouncementView>("UIAnnouncementView");
  Add<Brisko::UITipsView>("UITipsView");
  Add<Brisko::UILoginView>("UILoginView");
  Add<Brisko::UIMainView>("UIMainView");
  Add<Brisko::UITipPanelView>("UITipPanelView");
  // Widget behaviours that layouts place.
  Engine::ComponentRegistry::Register<Brisko::MyButton>("MyButton");
  Engine::ComponentRegistry::Register<Brisko::ShowFPS>("ShowFPS");
  // The chat lines over the battle screen and the pool that keeps them.
  Engine::ComponentRegistry::Register<Brisko::BarrageClone>("BarrageClone");
  Engine::ComponentRegistry::Register<Brisko::WidgetPool>("WidgetPool");
  // The highlight mask: its picture, the rectangle highlight, the controller and its demonstration.
  Engine::ComponentRegistry::Register<Brisko::GuideMask>("GuideMask");
  Engine::ComponentRegistry::Register<Brisko::RectGuide>("RectGuide");
  Engine::ComponentRegistry::Register<Brisko::GuideController>("GuideController");
  Engine::ComponentRegistry::Register<Brisko::GuidePanel>("GuidePanel");
}

}  // namespace Velmora::Core::UI
