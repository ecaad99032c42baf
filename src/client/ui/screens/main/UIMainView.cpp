#include "client/ui/screens/main/UIMainView.h"

#include "client/common/Constant.h"
#include "client/net/SocketSystem.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "engine/core/Time.h"

namespace Brisko {

void UIMainView::BindFields(Velmora::Core::UI::ViewBinder& binder) {
  binder.Bind("BtnCreateRoom", BtnCreateRoom);
  binder.Bind("BtnStartGame", BtnStartGame);
  binder.Bind("UserInfo", UserInfo);
  binder.Bind("Rank", Rank);
  binder.Bind("Share", Share);
  binder.Bind("Setting", Setting);
  binder.Bind("BtnHellMode", BtnHellMode);
  binder.Bind("BtnMasterMode", BtnMasterMode);
  binder.Bind("BtnJoin", BtnJoin);
  binder.Bind("BtnGuide", BtnGuide);
  binder.Bind("BtnAD", BtnAD);
  binder.Bind("BtnPcAD", BtnPcAD);
  binder.Bind("BtnSoloMode", BtnSoloMode);
  binder.Bind("Information", Information);
  binder.Bind("PowerTotal", PowerTotal);
  binder.Bind("HellCostPower", HellCostPower);
  binder.Bind("CostPower", CostPower);
  binder.Bind("PlayerName", PlayerName);
  binder.Bind("MainUI", MainUI);
  binder.Bind("ParentUI", ParentUI);
  binder.Bind("Content", Content);
  binder.Bind("RankPanel", RankPanel);
  binder.Bind("Layout", Layout);
}

void UIMainView::OnStart() {
  AddBtnEvent(BtnCreateRoom);
  AddBtnEvent(BtnStartGame);
  AddBtnEvent(UserInfo);
  AddBtnEvent(Rank);
  AddBtnEvent(Share);
  AddBtnEvent(Setting);
  AddBtnEvent(BtnHellMode);
  AddBtnEvent(BtnMasterMode);
  AddBtnEvent(BtnJoin);
  AddBtnEvent(BtnGuide);
  AddBtnEvent(BtnAD);
  AddBtnEvent(BtnPcAD);
  AddBtnEvent(BtnSoloMode);
}

void UIMainView::SetEnabled(Engine::UI::Button* button, bool enabled) {
  if (!button) return;
  button->Interactable = enabled;
  if (Engine::Widget* w = button->Owner()) w->Alpha = enabled ? 1.0f : 0.5f;
}

void UIMainView::SetButton(Engine::UI::Button* button, bool enabled, bool shown) {
  if (!button) return;
  SetEnabled(button, enabled);
  if (Engine::Widget* w = button->Owner()) w->SetActive(shown);
}

bool UIMainView::Shown(const Engine::UI::Button* button) {
  return button && button->Owner() && button->Owner()->ActiveSelf();
}

bool UIMainView::Enabled(const Engine::UI::Button* button) {
  return button && button->Interactable;
}

bool UIMainView::OwnModel() const {
  // Only while this view still belongs to the model that introduced itself.
  return mainModel && Model() == static_cast<Velmora::Core::UI::UIModel*>(mainModel);
}

void UIMainView::Update() {
  const int64_t now = Engine::Time::UnixSeconds();
  ReloadTimer(now);
  if (load) VideoCycle(now);
  PcCycle(now);
  // A reward kept from a closed line goes out once the line is open again (only then: a send on a
  // closed line would start another re-login every frame).
  if (adReward == 1 && mainModel && Model() == static_cast<Velmora::Core::UI::UIModel*>(mainModel))
    if (SocketSystem* socket = SocketSystem::Instance(); socket && socket->IsConnected())
      mainModel->SendOwedVigor();
}

// An ad is asked for anew once its reload is due (or no video cycle runs) and the last request is
// more than 30 seconds old, as long as no video waits on its button. A video on screen is not
// swept away by the new request: the reload waits until it has closed.
void UIMainView::ReloadTimer(int64_t now) {
  if (!(loadADCD > 0 || !load)) return;
  if (now - tick_time <= kReloadSeconds || Shown(BtnAD)) return;
  // Nor is a ready video that waits for its button (withheld while vigor is full).
  if (CsjADMain* ad = Ad(); ad && (ad->ShowingVideo() || (load && ad->isLoad == 2))) return;
  tick_time = now;
  loadADCD = 0;
  if (OwnModel()) mainModel->LoadAD();
}

void UIMainView::VideoCycle(int64_t now) {
  CsjADMain* ad = Ad();
  if (!ad) return;
  // A video earns vigor: with vigor full it is not offered, and waits ready until vigor is spent.
  const bool full = OwnModel() && mainModel->VigorFull();
  if (ad->isLoad == 2 && !full) {
    SetButton(BtnAD, true, true);
    ad->isLoad = -1;
  } else if (full && Shown(BtnAD)) {
    SetButton(BtnAD, false, false);
    ad->isLoad = 2;
  }
  if (ad->isLoad == 1 && !Enabled(BtnAD) && now - tick_time > Constant::AD_TRY_CD) {
    tick_time = now;
    ad->LoadExpressRewardAd();
  }
  if (ad->result == 1) {
    ad->result = -1;
    adReward = 1;
    if (OwnModel()) mainModel->IsSendADReward();
  }
  // The ready video was taken from its button and is gone without a reward (closed early, or the
  // press found none): arm the reload, or the button would stay hidden until the next login.
  if (load && loadADCD == 0 && ad->isLoad == -1 && !ad->rewardAd && !Shown(BtnAD)) loadADCD = now;
}

void UIMainView::PcCycle(int64_t now) {
  CsjADMain* ad = Ad();
  if (!ad || ad->isPC != 1) return;
  if (!Enabled(BtnPcAD) && now - pcTickTime > kReloadSeconds) SetEnabled(BtnPcAD, true);
}

}  // namespace Brisko
