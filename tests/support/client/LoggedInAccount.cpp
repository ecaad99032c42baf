/*
 * Provides an account system whose login is already done, for boots that skip the login screen.
 * Its start fills in the user, subscribes to two server messages and reports success before it
 * returns, and the boot list entry files it under the real account system's type.
 */
#include "support/client/LoggedInAccount.h"

#include "client/audio/AudioManager.h"
#include "client/net/SocketSystem.h"
#include "protocol.pb.h"

namespace BriskoTestSupport {

void LoggedInAccount::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  Init(ctx ? ctx->GameContext : nullptr);
  User.Uid = _uid;
  User.Name = _name;
  User.NowPower = 5;
  User.MaxPower = 5;
  audioManager = Brisko::AudioManager::Find();
  // The profile syncs reach the account as they do after a real login.
  if (auto* socket = Brisko::SocketSystem::Instance())
    socket->AddListener<quarn::PBSyncUserInfoNotify>(
        Brisko::SocketSystem::Handler<quarn::PBSyncUserInfoNotify>::FromCallable(
            [](int code, const quarn::PBSyncUserInfoNotify* notify) {
              // The account is looked up when the message arrives rather than captured, so a
              // message that finds no account is ignored.
              if (auto* account = Brisko::AccountSystem::Instance())
                account->OnSyncUserInfoNotify(code, notify);
            }));
  // So do the heartbeat's answers, which time the round trip.
  if (auto* socket = Brisko::SocketSystem::Instance())
    socket->AddListener<quarn::PBHeartbeatACK>(
        Brisko::SocketSystem::Handler<quarn::PBHeartbeatACK>::FromCallable(
            [](int code, const quarn::PBHeartbeatACK* ack) {
              if (auto* account = Brisko::AccountSystem::Instance()) account->OnHeartbeatAck(code, ack);
            }));
  // Called last, so systems started after this one find the user filled in.
  callback(true, ctx);
}

Velmora::Core::SystemType LoggedInAccount::Type(uint32_t uid, const std::string& name) {
  // Player and name are captured by value, because the factory runs after this function has
  // returned.
  return Velmora::Core::SystemType{typeid(Brisko::AccountSystem), "AccountSystem",
                                   [uid, name] { return std::make_unique<LoggedInAccount>(uid, name); }};
}

}  // namespace BriskoTestSupport
