// The chat barrage: sending a line, a refused line, and the lines the server relays to the room.
#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleView.h"
#include "client/battle/chat/BarrageClone.h"
#include "client/net/SocketSystem.h"
#include "engine/ui/InputField.h"
#include "protocol.pb.h"

namespace Brisko {

void BattleSystem::SendMessage() {
  UIBattleView* view = View.Get();
  if (!view || !view->InputMsg) return;
  const std::string text = view->InputMsg->Value();
  if (text.empty()) return;
  quarn::PBSendMsgREQ req;
  req.set_msg(text);
  if (auto* socket = SocketSystem::Instance()) socket->Send(req, account ? account->User.RoomId : 1);
  // The line shows when the server relays it back, like everyone else's.
  view->InputMsg->SetText("");
}

void BattleSystem::OnSendMsgACK(int, const quarn::PBSendMsgACK* ack) {
  if (ack && ack->ret() != 0) ShowConfirm(ack->ret());
}

void BattleSystem::OnUserMsgNotify(int, const quarn::PBUserMsgNotify* ack) {
  if (ack) ShowMessage(ack->msg());
}

void BattleSystem::ShowMessage(const std::string& msg) {
  UIBattleView* view = View.Get();
  if (msg.empty() || !view || !view->Layout) return;
  if (auto* barrage = view->Layout->GetComponent<BarrageClone>()) barrage->SendMsg(msg);
}

}  // namespace Brisko
