/*
 * Runs the main menu: account events and button presses become view changes, dialogs and calls to
 * the battle, socket and ad code. A started session calls Init and then InitADScript; if the view
 * does not exist yet, each leaves a waiting flag and OnShow runs it later. The system pointers are
 * filled by LookUpSystems, so code that can run before Init looks them up itself or tests for
 * null. The ad methods share adReward, load and the time stamps with the view, whose per-frame
 * update calls back into LoadAD, IsSendADReward and SendOwedVigor.
 */
#include "client/ui/screens/main/UIMainModel.h"

#include "client/account/AccountSystem.h"
#include "client/ads/CsjADMain.h"
#include "client/battle/BattleSystem.h"
#include "client/common/Constant.h"
#include "client/common/Functions.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/RoomLink.h"
#include "client/rooms/RoomSystem.h"
#include "client/rooms/UICreateRoomModel.h"
#include "client/rooms/UIJoinRoomModel.h"
#include "client/ui/dialogs/ConfirmParams.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/main/UIMainView.h"
#include "client/ui/screens/rank/UIRankModel.h"
#include "client/ui/screens/setting/UISettingModel.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;
using Velmora::Core::UI::UISystem;

UIMainModel::UIMainModel() {
  Flags = Velmora::Core::UI::UIFlags::kNone;
  if (AccountSystem* system = AccountSystem::Instance())
    system->MainMenuChanged.Add(
        Engine::Delegate<void(MainMenuChange)>::Bind(this, &UIMainModel::OnMainMenuChanged));
}

// Asks for the account system again instead of using the account member, which stays null if
// LookUpSystems never ran although the constructor had subscribed.
UIMainModel::~UIMainModel() {
  if (AccountSystem* system = AccountSystem::Instance())
    system->MainMenuChanged.Remove(
        Engine::Delegate<void(MainMenuChange)>::Bind(this, &UIMainModel::OnMainMenuChanged));
}

void UIMainModel::OnMainMenuChanged(MainMenuChange change) {
  // The account speaks to the open main menu, the top one of its kind.
  UISystem* ui = GetUISystem();
  if (!ui || ui->GetTop<UIMainModel>() != this) return;
  switch (change) {
    case MainMenuChange::kSessionStarted:
      Init();
      InitADScript();
      break;
    case MainMenuChange::kPowerChanged:
      ReloadPower();
      break;
    case MainMenuChange::kGuideFinished:
      ShowGuideMode();
      break;
    case MainMenuChange::kShown:
      ShowMainUI();
      break;
    case MainMenuChange::kHidden:
      HideMainUI();
      break;
  }
}

// Without a context the pointers keep the values they had.
void UIMainModel::LookUpSystems() {
  GameContext* context = GameContext::Instance();
  if (!context) return;
  configSystem = context->GetSystem<LoadConfigSystem>();
  account = context->GetSystem<AccountSystem>();
  room = context->GetSystem<RoomSystem>();
  battle = context->GetSystem<BattleSystem>();
}

void UIMainModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  // Hiding comes first because a waiting Init shows ParentUI again; in the other order the menu of
  // a logged-in player would vanish.
  HideMainUI();
  if (auto* view = GetView<UIMainView>()) view->mainModel = this;
  // A login accepted while the layout was still loading takes effect now.
  if (_initWaiting) Init();
  if (_adScriptWaiting) InitADScript();
}

// May run before the layout exists. The steps that draw skip themselves without a view, and
// _initWaiting makes OnShow repeat the whole call. It also runs again on a later session start, so
// each step has to bear repetition.
void UIMainModel::Init() {
  LookUpSystems();
  auto* view = GetView<UIMainView>();
  _initWaiting = !view;
  if (view && view->ParentUI) view->ParentUI->SetActive(true);
  PlayMenuMusic();
  ShowGuideMode();
  ReloadPower();
  ShowRankRows();
  if (view && view->PlayerName && account) view->PlayerName->Value = account->User.Name;
  ShowOwnHead();
  // A page opened with a room link offers that room once the player is in.
  if (UISystem* ui = GetUISystem(); ui && RoomLink::TakeOffer()) ui->Show<UIJoinRoomModel>();
  if (!view || !view->MainUI) return;
  CsjADMain* ad = view->MainUI->GetComponent<CsjADMain>();
  // A repeated Init finds the component already attached and keeps it, so the label is handed over
  // only when it is created.
  if (!ad) {
    ad = view->MainUI->AddComponent<CsjADMain>();
    ad->information = view->Information;
  }
  view->csjAD = ad;
  // The component runs this once, on its first start; a re-login requests no new ad.
  ad->InitConfig([this] { LoadAD(); });
}

void UIMainModel::ShowOwnHead() {
  auto* view = GetView<UIMainView>();
  // A user with a HeadUrl is left alone here.
  if (!view || !view->UserInfo || !configSystem || !account || !account->User.HeadUrl.empty()) return;
  // Without a picture of his own the player sees the head the seats show him with.
  Engine::Widget* head = view->UserInfo->Owner()->Find("Head");
  auto* image = head ? head->GetComponent<Engine::UI::Image>() : nullptr;
  if (auto sprite = configSystem->DefaultHead(account->User.Uid); image && sprite) image->SpriteRef = sprite;
}

// Sends a reward still owed, then arms the reload: a positive loadADCD opens the first test of the
// view's ReloadTimer, which asks for an ad once the last request is old enough.
void UIMainModel::InitADScript() {
  auto* view = GetView<UIMainView>();
  _adScriptWaiting = !view;
  if (!view) return;
  IsSendADReward();
  view->loadADCD = Engine::Time::UnixSeconds();
}

void UIMainModel::PlayMenuMusic() {
  if (account) account->PlayMainAudio();
}

// With NowPower 3 and MaxPower 5 the label reads "3/5". A missing account leaves the old text
// standing.
void UIMainModel::ReloadPower() {
  auto* view = GetView<UIMainView>();
  if (!view || !view->PowerTotal || !account) return;
  view->PowerTotal->Value =
      std::to_string(account->User.NowPower) + "/" + std::to_string(account->User.MaxPower);
}

void UIMainModel::ShowGuideMode() {
  auto* view = GetView<UIMainView>();
  if (!view || !view->BtnGuide || !account) return;
  // This only ever shows the button. While the guide is unfinished, it stays in the state it
  // already has.
  if (account->User.FinishGuide) view->BtnGuide->Owner()->SetActive(true);
}

void UIMainModel::ShowMainUI() {
  auto* view = GetView<UIMainView>();
  if (!view || !view->ParentUI) return;
  view->ParentUI->SetActive(true);
  // Back from a match: the ranking may have moved.
  ShowRankRows();
}

void UIMainModel::HideMainUI() {
  if (auto* view = GetView<UIMainView>(); view && view->ParentUI) view->ParentUI->SetActive(false);
}

bool UIMainModel::MainUIShown() const {
  auto* view = GetView<UIMainView>();
  return view && view->ParentUI && view->ParentUI->ActiveSelf();
}

// --- province rows ---

void UIMainModel::ShowRankRows() {
  // The menu can be shown before Init has filled the pointers.
  if (!account) LookUpSystems();
  if (!account) return;
  GameUserInfo::RankList ranks = account->User.PRankInfos;  // held: a sync may replace the list
  // A missing list is treated like an empty one, so old rows are hidden and the empty notice
  // appears.
  ReloadRankInfo(ranks ? *ranks : std::vector<ProvinceRankInfo>{});
}

namespace {

// The number is the place shown to the player and counts from 1. Parts missing from the row
// template are skipped one by one, so a row without a picture still gets its text.
void FillRankRow(Engine::Widget* row, const ProvinceRankInfo& entry, size_t number,
                 const LoadConfigSystem* config) {
  if (Engine::Widget* picture = row->Find("Image"))
    if (auto* image = picture->GetComponent<Engine::UI::Image>(); image && config) {
      // A province not in the table uses the default icon. If the chosen id has no loaded sprite,
      // the row keeps the picture it has.
      auto known = Constant::RankImageath.find(entry.Province);
      const int32_t id = known != Constant::RankImageath.end() ? known->second : Constant::DefaultIconId;
      if (auto it = config->petsImageSprites.find(id); it != config->petsImageSprites.end())
        image->SpriteRef = it->second;
    }
  if (Engine::Widget* text = row->Find("Text"))
    if (auto* label = text->GetComponent<Engine::UI::Text>())
      label->Value =
          entry.Province + " 第 " + std::to_string(number) + " 名,分数：" + std::to_string(entry.Score);
}

}  // namespace

// Row i shows entry i, and rows are reused between calls. Dead rows are dropped first so that the
// indices close up. With 3 rows, a list of 5 refills rows 0 to 2 and makes two more; a following
// list of 2 refills rows 0 and 1 and hides rows 2 to 4.
void UIMainModel::ReloadRankInfo(const std::vector<ProvinceRankInfo>& ranks) {
  auto* view = GetView<UIMainView>();
  if (!view || !view->RankPanel || !view->Layout) return;
  // Rows that went with their screen are forgotten.
  std::erase_if(rankRows, [](const Engine::WeakWidget& row) { return !row.Get(); });
  for (size_t i = 0; i < ranks.size(); ++i) {
    Engine::Widget* row = i < rankRows.size() ? rankRows[i].Get() : nullptr;
    if (!row) {
      // The first call makes every row; a later, longer list gets rows for its new entries.
      row = Engine::Scene::Instantiate(*view->RankPanel, view->Layout);
      // Nothing is stored for a row that could not be made, so a later call tries again.
      if (!row) continue;
      row->Rect.AnchoredPosition = {0, 0};
      row->Rect.Scale = {1, 1};
      rankRows.emplace_back(row);
    }
    row->SetActive(true);  // the template stays hidden
    FillRankRow(row, ranks[i], i + 1, configSystem);
  }
  // A shorter list hides the rows it no longer fills.
  for (size_t i = ranks.size(); i < rankRows.size(); ++i)
    if (Engine::Widget* row = rankRows[i].Get()) row->SetActive(false);
  // The notice is switched on every call, on for an empty list and off otherwise.
  if (Engine::Widget* empty = view->Content ? view->Content->Find("ScrollView/Empty") : nullptr)
    empty->SetActive(ranks.empty());
}

// --- buttons ---

bool UIMainModel::HasVigor() const {
  // A missing account counts as no vigor, so the modes stay shut until a user is known.
  return account && account->User.NowPower > 0;
}

void UIMainModel::Notice(const std::string& text) {
  Functions::ShowConfirmBox(text, nullptr, nullptr);
}

void UIMainModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIMainView>();
  // A null button is turned away before the comparisons, since it would match the first view field
  // that is not bound.
  if (!view || !button) return;
  if (!account) LookUpSystems();
  // Without an account the score is 0.
  const int32_t best = account ? account->User.WinScore : 0;
  auto* ui = UISystem::Instance();
  if (button == view->BtnCreateRoom) {
    if (ui) ui->Show<UICreateRoomModel>();
  } else if (button == view->BtnJoin) {
    if (ui) ui->Show<UIJoinRoomModel>();
  } else if (button == view->BtnStartGame) {
    StartGame();
  } else if (button == view->BtnGuide) {
    Functions::ShowConfirmBox(
        kGuideQuestion, [this] { ForcedGuide(); }, nullptr);
  } else if (button == view->BtnHellMode) {
    // A score equal to kGoldScore is enough. The question comes first, and HellMode tests the
    // vigor after OK.
    if (best >= kGoldScore)
      Functions::ShowConfirmBox(
          kHellQuestion, [this] { HellMode(); }, nullptr);
    else
      Notice(kHellNeedsGoldNotice);
  } else if (button == view->BtnSoloMode) {
    Functions::ShowConfirmBox(
        kSoloQuestion, [this] { SoloMode(); }, nullptr);
  } else if (button == view->BtnMasterMode) {
    // Both outcomes are notices; the score only decides which one is shown.
    Notice(best < kGoldScore ? kMasterLockedNotice : kMasterNotOpenNotice);
  } else if (button == view->UserInfo) {
    if (auto* socket = SocketSystem::Instance())
      socket->Send(quarn::PBGetUserInfoREQ(), account ? account->User.RoomId : 1);
  } else if (button == view->Rank) {
    if (ui) ui->Show<UIRankModel>();
  } else if (button == view->Share) {
    if (battle) battle->ShareFriend(true, 0);
  } else if (button == view->BtnAD || button == view->BtnPcAD) {
    // Both ad buttons end here, and CSJADReward tells the two cases apart by isPC.
    CSJADReward();
  } else if (button == view->Setting) {
    if (ui) ui->Show<UISettingModel>();
  }
}

// The guide question comes before the vigor test. A user who has not finished the guide gets the
// box, where OK leads to GuideRoom and cancel to SkipGuide, and the method ends there. Without an
// account the guide test is passed over, but HasVigor is false, so the result is the no-vigor
// notice and no queue.
void UIMainModel::StartGame() {
  if (account && !account->User.FinishGuide) {
    ConfirmParams params;
    params.messageText = kGuideQuestion;
    params.OkCallback = [this] { GuideRoom(); };
    params.CancelCallback = [this] { SkipGuide(); };
    params.cancelText = kSkipGuideCaption;
    if (auto* ui = UISystem::Instance()) ui->Show<UIConfirmBoxModel, ConfirmParams>(std::move(params));
    return;
  }
  if (!HasVigor()) {
    Notice(kNoVigorNotice);
    return;
  }
  if (battle) battle->JoinGameQueue();
}

void UIMainModel::SendGuideRoom() {
  if (auto* socket = SocketSystem::Instance())
    socket->Send(quarn::PBGuideRoomREQ(), account ? account->User.RoomId : 1);
}

void UIMainModel::GuideRoom() {
  SendGuideRoom();
}

// Skipping counts as finishing: the tutorial button appears, and the queue is joined without a
// vigor test (the server refuses it when there is none).
void UIMainModel::SkipGuide() {
  if (account) account->SetUserFinishGuide(true);
  if (battle) battle->JoinGameQueue();
}

void UIMainModel::ForcedGuide() {
  // Set before the request goes out, so the flag already stands when the answer arrives.
  if (account) account->forceGuideMode = true;
  SendGuideRoom();
}

// The vigor tests of hell mode and solo run when OK is pressed; the server spends the vigor.
void UIMainModel::HellMode() {
  if (!HasVigor()) {
    Notice(kNoVigorNotice);
    return;
  }
  if (battle) battle->TryHellMode();
}

void UIMainModel::SoloMode() {
  if (!HasVigor()) {
    Notice(kNoVigorNotice);
    return;
  }
  if (battle) battle->TrySoloMode();
}

// --- rewarded-ad loop ---

void UIMainModel::LoadAD() {
  // Asks for an ad and prepares the button that goes with it. With isPC at 1 the PC button is
  // usable at once. Otherwise the ad button is hidden and load switches on the view's VideoCycle,
  // which shows the button when the video is ready.
  auto* view = GetView<UIMainView>();
  CsjADMain* ad = view ? view->Ad() : nullptr;
  if (!ad) return;
  ad->LoadExpressRewardAd();
  if (ad->isPC == 1) {
    UIMainView::SetButton(view->BtnPcAD, true, true);
  } else {
    UIMainView::SetButton(view->BtnAD, false, false);
    view->load = true;
  }
  // ReloadTimer measures the age of the last request from this stamp.
  view->tick_time = Engine::Time::UnixSeconds();
}

// On the PC path no video is played: the button is greyed, the time noted and the vigor asked for
// directly, and the view's PcCycle enables the button again after its wait. On the other path the
// video starts here and the reward follows later, when VideoCycle sees the ad's result.
void UIMainModel::CSJADReward() {
  auto* view = GetView<UIMainView>();
  if (!view) return;
  CsjADMain* ad = view->Ad();
  if (ad && ad->isPC == 1) {
    if (!account) LookUpSystems();
    UIMainView::SetEnabled(view->BtnPcAD, false);
    view->pcTickTime = Engine::Time::UnixSeconds();
    if (account) account->AskForVigor();
    return;
  }
  UIMainView::SetButton(view->BtnAD, false, false);
  if (ad) ad->ShowExpressRewardAd();
}

// Ends the video cycle after a reward. The cycle stops and the reload is armed even if the send
// did not go through; adReward then stays 1 and the view tries again.
void UIMainModel::IsSendADReward() {
  auto* view = GetView<UIMainView>();
  if (!view || view->adReward != 1) return;
  SendOwedVigor();
  view->load = false;
  view->loadADCD = Engine::Time::UnixSeconds();
}

// An unknown account counts as not full, so the view may still offer the video.
bool UIMainModel::VigorFull() const {
  return account && account->VigorFull();
}

// A request dropped on a closed line, or sent before a re-login is answered (the server does not know
// the player yet), would lose the vigor: the reward waits for a logged-in line, and the view tries
// again each frame while the line is open.
bool UIMainModel::SendOwedVigor() {
  auto* view = GetView<UIMainView>();
  if (!view || view->adReward != 1) return false;
  if (!account) LookUpSystems();
  // The order matters: AskForVigor is what sends, so it comes last and is not reached while a
  // login is pending.
  if (!account || account->LoginPending() || !account->AskForVigor()) return false;
  // Cleared only after the request was taken, so a failed try keeps the reward and a successful
  // one is not repeated.
  view->adReward = 0;
  return true;
}

// Judged by the visible button, not by the ad component: a video held back because vigor is full
// does not count.
bool UIMainModel::IsAdLoadSuccess() const {
  auto* view = GetView<UIMainView>();
  return view && UIMainView::Shown(view->BtnAD);
}

}  // namespace Brisko
