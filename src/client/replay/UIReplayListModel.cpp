/*
 * Fills the list of replays and starts the one whose play button is tapped. OnShow clones a row
 * for each replay and keeps its button beside the replay's token in _rows. OnBtnClick finds the
 * token again by comparing button pointers, closes the list and hands the token to ReplaySystem.
 */
#include "client/replay/UIReplayListModel.h"

#include <ctime>

#include "battle/BattleWidgets.h"
#include "client/replay/ReplaySystem.h"
#include "client/replay/UIReplayListView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Brisko {

namespace W = BattleWidgets;

namespace {
constexpr float kRowGap = 12;
constexpr int64_t kChinaOffsetSeconds = 8 * 3600;
}  // namespace

UIReplayListModel::UIReplayListModel() {
  // The cast picks the OnShow that takes ReplayListParams, since a bare member name could mean
  // another overload.
  RegisterShow<ReplayListParams>(Velmora::Core::Event::EventHandler<ReplayListParams>::Bind(
      this, static_cast<void (UIReplayListModel::*)(const ReplayListParams&)>(&UIReplayListModel::OnShow)));
}

// The player count matters for type 1 alone: one player or fewer reads as a solo challenge, more
// as a queued match.
std::string UIReplayListModel::ModeName(int32_t roomType, int32_t players) {
  switch (roomType) {
    case 1:
      return players <= 1 ? "单人挑战" : "排队赛";
    case 2:
      return "私人房";
    case 3:
      return "地狱模式";
    default:
      return "对局";
  }
}

std::string UIReplayListModel::When(int64_t unixSeconds) {
  // The offset is added before a UTC conversion, so the device's own time zone plays no part: 0
  // gives "01-01 08:00".
  const std::time_t t = static_cast<std::time_t>(unixSeconds + kChinaOffsetSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%m-%d %H:%M", &tm);
  return text;
}

void UIReplayListModel::OnShow(const ReplayListParams& params) {
  auto* view = GetView<UIReplayListView>();
  if (!view) return;
  _rows.clear();
  W::SetShown(view->Empty ? view->Empty->Owner() : nullptr, params.replays.empty());
  for (size_t i = 0; i < params.replays.size(); ++i) {
    const quarn::PBReplayInfo& r = params.replays[i];
    Engine::Widget* row = W::CloneUnder(view->Row, view->Layout);
    if (!row) continue;
    W::PlaceInGrid(row, static_cast<int>(i), 1, kRowGap);
    W::SetText(row, "Rank", "第" + std::to_string(r.rank()) + "名");
    W::SetText(row, "Mode", ModeName(r.room_type(), r.players()));
    W::SetText(row, "Score", std::to_string(r.score()) + "分");
    W::SetText(row, "When", When(r.start_time()));
    Engine::Widget* play = row->Find("BtnPlay");
    auto* button = play ? play->GetComponent<Engine::UI::Button>() : nullptr;
    // A row without a play button stays visible with its texts but gets no entry in _rows.
    if (!button) continue;
    view->AddBtnEvent(button);
    _rows.emplace_back(button, r.token());
  }
}

void UIReplayListModel::OnBtnClick(Engine::UI::Button* button) {
  for (const auto& [rowButton, token] : _rows) {
    if (rowButton != button) continue;
    // Playing closes the menus' screens, this one with them: the token is copied first.
    const std::string chosen = token;
    Close();
    if (ReplaySystem* replay = ReplaySystem::Instance()) replay->Open(chosen);
    return;
  }
  UIModel::OnBtnClick(button);
}

}  // namespace Brisko
