/*
 * Fills the ranking screen from the province list in the user's account data when the screen is
 * shown. Each entry becomes a copy of a hidden template row, numbered by its place in the list, so
 * the list must already be sorted.
 */
#include "client/ui/screens/rank/UIRankModel.h"

#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/ui/screens/rank/UIRankView.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brisko {

UIRankModel::UIRankModel() {
  if (auto* context = Velmora::Core::GameContext::Instance()) account = context->GetSystem<AccountSystem>();
}

void UIRankModel::OnShow(const Velmora::Core::UI::GeneralShowEvent&) {
  if (!account || !account->User.PRankInfos) {
    ReloadRankInfo({});
    return;
  }
  // Held for the fill: a sync notice during it would replace the user's list.
  GameUserInfo::RankList ranks = account->User.PRankInfos;
  ReloadRankInfo(*ranks);
}

// The first three places have their own badge colour; from the fourth on all share the default.
Engine::Color UIRankModel::RankColor(int rank) {
  switch (rank) {
    case 1:
      return {253, 214, 0, 255};
    case 2:
      return {158, 245, 133, 255};
    case 3:
      return {140, 216, 216, 255};
    default:
      return {250, 250, 250, 255};
  }
}

namespace {

// A path that leads to no widget, or to one without a text, is skipped.
void Write(Engine::Widget* row, const char* path, std::string value) {
  Engine::Widget* w = row->Find(path);
  if (auto* label = w ? w->GetComponent<Engine::UI::Text>() : nullptr) label->Value = std::move(value);
}

}  // namespace

// Rows are only added, not reused, so this counts on a view whose Layout has none yet.
void UIRankModel::ReloadRankInfo(const std::vector<ProvinceRankInfo>& ranks) {
  auto* view = GetView<UIRankView>();
  if (!view || !view->RankInfo || !view->Layout) return;
  // The conditional yields a temporary string, which the reference keeps alive to the end of the
  // method.
  const std::string& own = account ? account->User.Province : std::string();
  int rank = 0;
  for (const ProvinceRankInfo& entry : ranks) {
    // Counted before a row can fail, so the entries after it keep their true place.
    ++rank;
    Engine::Widget* row = Engine::Scene::Instantiate(*view->RankInfo, view->Layout);
    if (!row) continue;
    row->SetActive(true);  // the template itself stays hidden
    row->Rect.AnchoredPosition = {0, 0};
    row->Rect.Scale = {1, 1};
    if (Engine::Widget* badge = row->Find("RankImage"))
      if (auto* image = badge->GetComponent<Engine::UI::Image>()) image->Tint = RankColor(rank);
    Write(row, "RankImage/Text", std::to_string(rank));
    Write(row, "Name", entry.Province);
    if (Engine::Widget* my = row->Find("My")) my->SetActive(own == entry.Province);
    Write(row, "Score", std::to_string(entry.Score));
  }
  // An empty ranking says so instead of showing a bare list.
  if (Engine::Widget* empty = view->Owner()->Find("ScrollView/Empty")) empty->SetActive(ranks.empty());
}

}  // namespace Brisko
