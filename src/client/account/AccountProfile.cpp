/*
 * Keeps the player's profile in User in step with the server. A sync notice goes through
 * ReLoadUserData, which copies the numbers, rebuilds both province lists and then tells the main
 * menu. AskForVigor and that reload work as a pair through _vigorGrants: one notes the power at
 * the time of asking, the other reports the power that came back. The remaining methods send the
 * player's place, record the finished guide and reveal the hell mode button.
 */
#include <algorithm>

#include "client/account/AccountSystem.h"
#include "client/common/GamePlayHelperCS.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/main/UIMainModel.h"
#include "client/ui/screens/main/UIMainView.h"
#include "client/ui/screens/userinfo/UIUserInfoModel.h"
#include "protocol.pb.h"

namespace Brisko {

namespace {
// Keeps the order of the message; sorting is up to the caller.
std::vector<ProvinceRankInfo> Rows(const google::protobuf::RepeatedPtrField<quarn::PBProvinceInfo>& infos) {
  std::vector<ProvinceRankInfo> rows;
  rows.reserve(static_cast<size_t>(infos.size()));
  for (const quarn::PBProvinceInfo& info : infos) rows.push_back({info.province(), info.score()});
  return rows;
}
}  // namespace

void AccountSystem::OnSyncUserInfoNotify(int, const quarn::PBSyncUserInfoNotify* notify) {
  if (notify && notify->has_info()) ReLoadUserData(notify->info());
}

void AccountSystem::OnPBGetUserInfo(int, const quarn::PBGetUserInfoACK*) {
  // The answer carries nothing: the screen shows the profile as last synchronised.
  if (auto* ui = Velmora::Core::UI::UISystem::Instance()) ui->Show<UIUserInfoModel>();
}

void AccountSystem::ReLoadUserData(const quarn::PBUserInfo& info) {
  // Data for another uid is dropped, so User.Uid must be set before a sync can take effect.
  if (info.uid() != User.Uid) return;
  User.Score = info.score();
  User.AllScore = info.all_score();
  User.HellModeScore = info.hell_mode_score();
  User.AllHellModeScore = info.all_hell_mode_score();
  User.WinScore = info.win_score();
  User.AllWinScore = info.all_win_score();
  User.WinTimes = info.win_times();
  User.AllWinTimes = info.all_win_times();
  User.ClearTimes = info.clear_times();
  User.AllClearTimes = info.all_clear_times();
  LoadProvinceRankInfo(info.province_score());
  LoadProvinceHellModeRankInfo(info.province_hell_mode_score());
  User.NowPower = info.now_vigor();
  User.MaxPower = info.max_vigor();
  // Only 1 counts as finished; any other number reads as not finished.
  User.FinishGuide = info.finish_guide() == 1;
  // The first non-zero creation time stays; later syncs do not replace it.
  if (User.CreateTime == 0) User.CreateTime = info.create_time();
  // Raised after the fields are filled, so a handler reads the new values, and on every accepted
  // sync even if the power is unchanged.
  MainMenuChanged.Raise(MainMenuChange::kPowerChanged);
  if (std::optional<std::string> told = _vigorGrants.Answered(User.NowPower, User.MaxPower))
    GamePlayHelperCS::ShowAndroidToastMessage(*told);
}

bool AccountSystem::AskForVigor() {
  SocketSystem* socket = SocketSystem::Instance();
  if (!socket || !socket->Send(quarn::PBGetVigorREQ(), 1)) return false;
  // Noted only once the request was sent, so a failed send leaves no question open.
  _vigorGrants.Asked(User.NowPower);
  return true;
}

void AccountSystem::LoadProvinceRankInfo(
    const google::protobuf::RepeatedPtrField<quarn::PBProvinceInfo>& infos) {
  std::vector<ProvinceRankInfo> rows = Rows(infos);
  // Highest score first; equal scores keep the server's order, so 5, 9, 5 becomes 9 and then the
  // two fives as they came.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ProvinceRankInfo& a, const ProvinceRankInfo& b) { return a.Score > b.Score; });
  // A new read-only list replaces the old one, so whoever still holds the old pointer keeps an
  // unchanged list.
  User.PRankInfos = std::make_shared<const std::vector<ProvinceRankInfo>>(std::move(rows));
}

void AccountSystem::LoadProvinceHellModeRankInfo(
    const google::protobuf::RepeatedPtrField<quarn::PBProvinceInfo>& infos) {
  User.PHellModeRankInfos = std::make_shared<const std::vector<ProvinceRankInfo>>(Rows(infos));
}

void AccountSystem::SendPositionUserInfoReq() {
  quarn::PBSetUserWxInfoREQ req;
  // Empty parts are left out of the request, which is sent even if all three are empty.
  if (!User.Province.empty()) req.set_wx_province(User.Province);
  if (!User.Country.empty()) req.set_wx_country(User.Country);
  if (!User.City.empty()) req.set_wx_city(User.City);
  if (SocketSystem* socket = SocketSystem::Instance()) socket->Send(req, 1);
}

void AccountSystem::SetUserFinishGuide(bool flag) {
  User.FinishGuide = flag;
  if (!flag) return;
  MainMenuChanged.Raise(MainMenuChange::kGuideFinished);
}

Engine::Routine AccountSystem::ShowHellModeBtn(Engine::WeakWidget view) {
  // The view may be destroyed during this wait, hence the weak handle, resolved only afterwards.
  co_await Engine::WaitUntil{[this] { return configSystem && configSystem->ResourceLoadSuccess; }};
  Engine::Widget* root = view.Get();
  auto* main = root ? root->GetComponent<UIMainView>() : nullptr;
  if (main && main->BtnHellMode) main->BtnHellMode->Owner()->SetActive(true);
}

}  // namespace Brisko
