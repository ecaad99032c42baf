/*
 * Fills the user info screen from the account's user data and opens the replay list. The systems
 * are looked up once, in the constructor, and may be null, in which case the parts that need them
 * are left out. Each OnShow writes the fields anew, while a head picture with an address and the
 * medal are passed to the battle system to load.
 */
#include "client/ui/screens/userinfo/UIUserInfoModel.h"

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/common/Constant.h"
#include "client/common/DateTimeExtend.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/replay/ReplaySystem.h"
#include "client/replay/UIReplayListModel.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/userinfo/UIUserInfoView.h"

namespace Brisko {

UIUserInfoModel::UIUserInfoModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) {
    account = context->GetSystem<AccountSystem>();
    battle = context->GetSystem<BattleSystem>();
    configSystem = context->GetSystem<LoadConfigSystem>();
  }
}

void UIUserInfoModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  InitUserData();
}

void UIUserInfoModel::OnBtnClick(Engine::UI::Button* button) {
  auto* view = GetView<UIUserInfoView>();
  // Without a view, or for another button, the base class decides.
  if (!view || button != view->BtnReplays) {
    UIModel::OnBtnClick(button);
    return;
  }
  ReplaySystem* replay = ReplaySystem::Instance();
  if (!replay) return;
  // The callback captures nothing and looks up the UI system itself, so it does not depend on this
  // screen still being open when the list arrives.
  replay->AskList(
      [](const std::vector<quarn::PBReplayInfo>& list) {
        if (auto* ui = Velmora::Core::UI::UISystem::Instance()) {
          ReplayListParams params;
          params.replays = list;
          ui->Show<UIReplayListModel>(params);
        }
      },
      UIReplayListModel::kRows);
}

// The limits are tested from the top down: 85 fails 100 and passes 80, so the result is the medal
// sheet's key followed by "[GUI_5]". The brackets pick one sprite out of the sheet.
std::string UIUserInfoModel::GetRatingImage(int32_t score) {
  const char* name = score >= 100 ? "GUI_4" : score >= 80 ? "GUI_5" : score >= 50 ? "GUI_6" : "GUI_46";
  return std::string(kMedalSheet) + "[" + name + "]";
}

// Uses the same limits as GetRatingImage; change both together, or the text and the medal
// disagree.
std::string UIUserInfoModel::GetRatingText(int32_t score) {
  if (score >= 100) return "摘金";
  if (score >= 80) return "摘银，可以继续冲击金牌哦";
  if (score >= 50) return "摘铜，可以继续冲击银牌哦";
  return "50分铜牌，80分银牌，100分摘金";
}

namespace {

// Lets the caller write to labels the layout may not have.
void Write(Engine::UI::Text* label, std::string value) {
  if (label) label->Value = std::move(value);
}

}  // namespace

void UIUserInfoModel::InitUserData() {
  auto* view = GetView<UIUserInfoView>();
  if (!view || !account) return;
  const GameUserInfo& user = account->User;
  Write(view->UserID, std::to_string(user.Uid));
  Write(view->UserName, user.Name);
  Write(view->TodayMaxScore, std::to_string(user.WinScore));
  // A user with an address gets the download, others the default head for their Uid. When the
  // system needed is missing, the icon keeps what it shows.
  if (!user.HeadUrl.empty()) {
    if (battle) battle->DownLoadImgUserHead(user.HeadUrl, view->HeadIcon);
  } else if (configSystem && view->HeadIcon) {
    if (auto head = configSystem->DefaultHead(user.Uid)) view->HeadIcon->SpriteRef = head;
  }
  // No picture until the medal has loaded; one that cannot be loaded leaves none.
  if (view->Rating) view->Rating->Enabled = false;
  if (battle) battle->LoadTexture(GetRatingImage(user.WinScore), view->Rating, nullptr);
  Write(view->Birthday, "于" + DateTimeExtend::GetStringTime(user.CreateTime) + "诞生");
  Write(view->AllWinTimes, std::to_string(user.AllWinTimes));
  Write(view->AllClearTimes, std::to_string(user.AllClearTimes));
  Write(view->RatingText, GetRatingText(user.WinScore));
  Write(view->AllScore, std::to_string(user.AllScore));
}

}  // namespace Brisko
