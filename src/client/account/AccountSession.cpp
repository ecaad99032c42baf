#include "client/account/AccountSystem.h"
#include "client/account/LoginNotices.h"
#include "client/battle/BattleSystem.h"
#include "client/common/Constant.h"
#include "client/common/Functions.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/UILoadingModel.h"
#include "client/ui/dialogs/UIConfirmBoxModel.h"
#include "client/ui/framework/UISystem.h"
#include "engine/core/Time.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::UI::UISystem;

Engine::Routine AccountSystem::HandleHeartbeat() {
  while (true) {
    co_await Engine::WaitSeconds{static_cast<double>(kHeartbeatSeconds)};
    SocketSystem* replaying = SocketSystem::Instance();
    if (replaying && replaying->Replaying()) {
      // No heartbeat goes out during a replay, and the connection watch has nothing to miss.
      heartBeatTime = lastAckTime = Engine::Time::UnixSeconds();
      continue;
    }
    // On a closed connection the socket system starts a re-login instead; the time is set anyway.
    SendHeartbeat();
    heartBeatTime = Engine::Time::UnixSeconds();
  }
}

namespace {
int64_t RealMs() {
  return static_cast<int64_t>(Engine::Time::RealTimeSinceStartup() * 1000.0);
}
}  // namespace

bool AccountSystem::SendHeartbeat() {
  SocketSystem* socket = SocketSystem::Instance();
  if (!socket || !socket->Send(quarn::PBHeartbeatREQ(), 1)) return false;
  _latency.Sent(RealMs());
  return true;
}

void AccountSystem::OnHeartbeatAck(int, const quarn::PBHeartbeatACK*) {
  if (_latency.Answered(RealMs()))
    if (std::optional<std::string> line = _latency.LogLine(RealMs())) Velmora::Core::GameContext::Log(*line);
  // The server answers in order: whatever it had to send after the re-login's answer has come.
  if (AwaitingRejoin()) EndRejoinWait(false);
}

void AccountSystem::CheckLoginDeadline() {
  if (!_loginSentAt) return;
  const int64_t now = Engine::Time::UnixSeconds();
  if (now - *_loginSentAt <= kSilenceSeconds) return;
  if (_loginResends < kLoginResends) {
    ++_loginResends;
    _loginSentAt = now;
    Velmora::Core::GameContext::LogWarningFormat(
        "[Account] no answer to the login from {0} in {1} s; asking again", _pendingLoginUrl,
        kSilenceSeconds);
    SendLoginReq(*_pendingLogin);
    return;
  }
  Velmora::Core::GameContext::LogWarningFormat(
      "[Account] no answer to the login from {0}; telling the player", _pendingLoginUrl);
  _loginSentAt.reset();
  _loginResends = 0;
  // The answer will not come: the re-login is over, and the watch may speak again.
  _postLoginCallback = nullptr;
  loginFlag = false;
  RetryLogin(LoginNotices::NoLoginAnswer(_pendingLoginUrl));
}

void AccountSystem::DetectConnectStatus() {
  if (SocketSystem* socket = SocketSystem::Instance(); socket && socket->Replaying()) return;
  CheckLoginDeadline();
  if (_rejoinAwaitedSince && Engine::Time::UnixSeconds() - *_rejoinAwaitedSince >= kRejoinWaitSeconds)
    EndRejoinWait(false);
  if (loginFlag) return;
  // Measured at the last heartbeat, not now: the notice comes with the first heartbeat sent more
  // than 10 seconds after the last frame received.
  if (heartBeatTime - lastAckTime <= kSilenceSeconds) return;
  loginFlag = true;
  RetryLogin(Constant::ConnectFailMessage);
}

bool AccountSystem::ConnectionBoxOpen() const {
  std::shared_ptr<Velmora::Core::UI::UIModel> box = _connectionBox.lock();
  return box && box->State != Velmora::Core::UI::UIState::kDestory;
}

void AccountSystem::RetryLogin(const std::string& err) {
  lastAckTime = Engine::Time::UnixSeconds();
  // While the server stays away every heartbeat's re-login fails again: one box says so, not a pile.
  // It says the newest reason, though: a refusal that comes while the box is open must not be lost.
  if (ConnectionBoxOpen()) {
    auto* box = static_cast<UIConfirmBoxModel*>(_connectionBox.lock().get());
    if (box->MessageText() == err) return;
    _journal.PlayerTold(err);
    box->SetMessage(err);
    return;
  }
  _journal.PlayerTold(err);
  Functions::ShowConfirmBox(
      err,
      [] {
        AccountSystem* self = AccountSystem::Instance();
        if (!self) return;
        self->LoginPos = ::Brisko::LoginPos::kPostLogin;
        self->_postLoginCallback = [](bool) {
          if (AccountSystem* account = AccountSystem::Instance()) account->loginFlag = false;
        };
        self->Login(self->AccountType, self->AccountName);
      },
      nullptr);
  UISystem* ui = UISystem::Instance();
  if (auto* box = ui ? ui->GetTop<UIConfirmBoxModel>() : nullptr) _connectionBox = box->weak_from_this();
}

void AccountSystem::JournalRoomStart(int, const quarn::PBRoomStartNotify* notify) {
  if (!notify || User.RoomId == 1 || notify->room_id() != User.RoomId) return;
  _journal.MatchStarted(notify->room_id(), notify->pos_size());
  if (AwaitingRejoin()) EndRejoinWait(true);
}

void AccountSystem::JournalRoomEnd(int, const quarn::PBRoomEndNotify* notify) {
  if (!notify || User.RoomId == 1 || notify->room_id() != User.RoomId) return;
  int32_t mine = 0;
  for (const auto& info : notify->info())
    if (info.uid() == User.Uid) mine = info.score();
  _journal.MatchEnded(notify->room_id(), notify->info_size(), mine);
}

void AccountSystem::RetryConnectSuccess() {
  const ReloginOutcome outcome = RestoreAfterRelogin();
  if (outcome == ReloginOutcome::kMatchLost && AwaitRejoin()) return;
  TellReloginOutcome(outcome);
}

bool AccountSystem::AwaitRejoin() {
  if (!SendHeartbeat()) return false;
  _rejoinAwaitedSince = Engine::Time::UnixSeconds();
  return true;
}

void AccountSystem::EndRejoinWait(bool rejoined) {
  _rejoinAwaitedSince.reset();
  if (rejoined)
    Velmora::Core::GameContext::LogFormat("[Account] back in the running match of room {0}", User.RoomId);
  TellReloginOutcome(rejoined ? ReloginOutcome::kNothingLost : ReloginOutcome::kMatchLost);
}

ReloginOutcome AccountSystem::RestoreAfterRelogin() {
  UISystem* ui = UISystem::Instance();
  const bool queueOpen = ui && ui->GetTop<UILoadingModel>() != nullptr;
  BattleSystem* battle = BattleSystem::Instance();
  ReloginOutcome outcome = ReloginOutcome::kNothingLost;
  if (battle && User.RoomId != 1) {
    const bool matchRunning =
        battle->CurrentRoomState == static_cast<int32_t>(Constant::RoomState::RoomState2);
    outcome = matchRunning ? ReloginOutcome::kMatchLost : ReloginOutcome::kRoomLost;
    battle->ClearAllData();
  }
  if (ui) ui->BackToBaseLayer();
  if (queueOpen && battle) {
    battle->JoinGameQueue();
    if (outcome == ReloginOutcome::kNothingLost) outcome = ReloginOutcome::kQueueRejoined;
  }
  return outcome;
}

void AccountSystem::TellReloginOutcome(ReloginOutcome outcome) {
  const bool unstable = CountRelogin();
  std::string notice;
  if (outcome == ReloginOutcome::kMatchLost)
    notice = LoginNotices::MatchLost();
  else if (outcome == ReloginOutcome::kRoomLost)
    notice = LoginNotices::RoomLost();
  else if (unstable) {
    SocketSystem* socket = SocketSystem::Instance();
    notice = LoginNotices::KeepsDropping(socket ? socket->Url() : _pendingLoginUrl);
    // Told only when actually shown: a lost match's notice takes the box first.
    _unstableTold = true;
  }
  if (notice.empty()) return;
  _journal.PlayerTold(notice);
  Functions::ShowConfirmBox(notice, nullptr, nullptr);
}

bool AccountSystem::CountRelogin() {
  const int64_t now = Engine::Time::UnixSeconds();
  std::erase_if(_relogins, [now](int64_t at) { return now - at > kUnstableWindowSeconds; });
  // A quiet window: whatever comes next is a new run of drops, told anew.
  if (_relogins.empty()) _unstableTold = false;
  _relogins.push_back(now);
  return !_unstableTold && static_cast<int>(_relogins.size()) >= kUnstableRelogins;
}

}  // namespace Brisko
