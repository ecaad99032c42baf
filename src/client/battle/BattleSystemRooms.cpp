// The queue, hell and solo entry, readiness and leaving.
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleView.h"
#include "client/framework/GameContext.h"
#include "client/net/SocketSystem.h"
#include "client/rooms/RefusalNotice.h"
#include "client/rooms/UILoadingModel.h"
#include "client/ui/framework/UISystem.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::UI::UISystem;

namespace {

template <typename T>
void SendInRoom(const T& req, const AccountSystem* account) {
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, account ? account->User.RoomId : 1);
}

template <typename T>
const T& OrEmpty(const T* message) {
  return message ? *message : T::default_instance();
}

}  // namespace

void BattleSystem::JoinGameQueue() {
  SendInRoom(quarn::PBAddQueueREQ(), account);
}

void BattleSystem::OnJoinGameQueue(int, const quarn::PBAddQueueACK* message) {
  // A refusal (no vigor, say, after the tutorial was skipped without a vigor test) is told to the
  // player; a waiting screen would claim a place in the queue that the server did not give.
  if (const int32_t ret = OrEmpty(message).ret(); ret != 0) {
    ShowConfirm(ret);
    return;
  }
  auto* ui = UISystem::Instance();
  // One queue screen at most: a second answer (a re-login joins again) keeps the one on screen.
  if (ui && !ui->GetTop<UILoadingModel>()) ui->Show<UILoadingModel>();
}

void BattleSystem::OnQueueState(int, const quarn::PBQueueStateNotify* message) {
  const quarn::PBQueueStateNotify& notify = OrEmpty(message);
  auto* ui = UISystem::Instance();
  if (auto* queue = ui ? ui->GetTop<UILoadingModel>() : nullptr)
    queue->SetCount(notify.maxcount(), notify.nowcount());
}

void BattleSystem::ExitGameQueue() {
  SendInRoom(quarn::PBDelQueueREQ(), account);
  CloseQueueScreen();
}

void BattleSystem::CloseQueueScreen() {
  if (auto* ui = UISystem::Instance()) ui->Close<UILoadingModel>();
}

void BattleSystem::TryHellMode() {
  SendInRoom(quarn::PBTryHellModeREQ(), account);
}

void BattleSystem::TrySoloMode() {
  SendInRoom(quarn::PBSoloRoomREQ(), account);
}

void BattleSystem::SetPlayerState(int32_t state) {
  quarn::PBPlayerStateREQ req;
  req.set_room_id(account ? account->User.RoomId : 1);
  req.set_state(state);
  SendInRoom(req, account);
}

void BattleSystem::OnSetPlayerState(int, const quarn::PBPlayerStateACK* message) {
  const quarn::PBPlayerStateACK& ack = OrEmpty(message);
  if (ack.ret() != 0) {
    ShowConfirm(ack.ret());
    return;
  }
  if (!account || account->User.RoomId == 1) return;
  if (UIBattleView* view = View.Get(); view && view->PreparePanel) view->PreparePanel->SetActive(false);
}

void BattleSystem::LeaveRoom() {
  const uint32_t left = account ? account->User.RoomId : 1;
  quarn::PBLeaveRoomREQ req;
  req.set_room_id(left);
  SendInRoom(req, account);
  if (account) account->User.RoomId = 1;
  if (auto* ui = UISystem::Instance()) ui->Close<UIBattleModel>();
  ClearAllData();
  if (left != 1) _leftRoom = left;
}

void BattleSystem::OnLeaveRoom(int, const quarn::PBLeaveRoomACK* message) {
  // The server sends its answer after everything it sent for that room: none of it is still coming.
  _leftRoom = 0;
  const quarn::PBLeaveRoomACK& ack = OrEmpty(message);
  if (ack.ret() != 0) ShowConfirm(ack.ret());
}

void BattleSystem::ShowConfirm(int32_t code) {
  RefusalNotice::Show(code);
}

}  // namespace Brisko
