#include "client/account/AccountSystem.h"

#include "client/LaunchOptions.h"
#include "client/account/LoginNotices.h"
#include "client/account/loginsdk/SDKHelper.h"
#include "client/audio/AudioManager.h"
#include "client/common/Constant.h"
#include "client/common/Functions.h"
#include "client/common/GamePlayHelperCS.h"
#include "client/config/LoadConfigSystem.h"
#include "client/framework/Crypto.h"
#include "client/framework/GameContext.h"
#include "client/framework/MetaInfo.h"
#include "client/net/GameServerAddress.h"
#include "client/net/SocketSystem.h"
#include "engine/core/Time.h"
#include "engine/sdk/PlatformAccount.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {
template <typename T>
SocketSystem::Handler<T> Listener(void (AccountSystem::*method)(int, const T*)) {
  // Looked up at delivery: the listener outlives nothing, whatever order the systems go in.
  return SocketSystem::Handler<T>::FromCallable([method](int code, const T* message) {
    // With no AccountSystem in the context the message is dropped.
    if (AccountSystem* account = AccountSystem::Instance()) (account->*method)(code, message);
  });
}

std::string DeviceIdentity() {
  GameContext* context = GameContext::Instance();
  if (auto* meta = context ? context->GetSystem<Velmora::Core::MetaInfo>() : nullptr) return meta->UUID();
  // A MetaInfo made on the spot answers when there is no context or the context holds no such
  // system.
  return Velmora::Core::MetaInfo().UUID();
}
}  // namespace

AccountSystem::AccountSystem() : _pendingLogin(std::make_unique<quarn::PBLoginREQ>()) {
  GameContext* context = GameContext::Instance();
  configSystem = context ? context->GetSystem<LoadConfigSystem>() : nullptr;
  AccountName = "";
  weight = LaunchOptions::Current().WindowWidth;
}

AccountSystem::~AccountSystem() {
  // A context that is already gone took its events with it.
  if (_journalHooked && _context && GameContext::Instance() == _context)
    _context->PostLateUpdateEvent.Remove(Engine::Delegate<void()>::Bind(&_journal, &SessionJournal::Observe));
}

AccountSystem* AccountSystem::Instance() {
  GameContext* context = GameContext::Instance();
  return context ? context->GetSystem<AccountSystem>() : nullptr;
}

void AccountSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  Init(ctx ? ctx->GameContext : GameContext::Instance());
  table = configSystem ? &configSystem->table : nullptr;
  _bootContext = std::move(ctx);
  _bootCallback = std::move(callback);
  _guid2Uids.clear();
  LoginPos = ::Brisko::LoginPos::kGameEntry;
  // The embedded server starts now, so the notice pages' web host is known before they open.
  if (GameServerAddress::Configured() == GameServerAddress::kEmbedded) GameServerAddress::Resolve();
  LoginAwaited.Raise();
  if (SocketSystem* socket = SocketSystem::Instance()) {
    socket->AddListener<quarn::PBLoginACK>(Listener(&AccountSystem::OnLogin));
    socket->AddListener<quarn::PBSyncUserInfoNotify>(Listener(&AccountSystem::OnSyncUserInfoNotify));
    socket->AddListener<quarn::PBGetUserInfoACK>(Listener(&AccountSystem::OnPBGetUserInfo));
    socket->AddListener<quarn::PBRoomStartNotify>(Listener(&AccountSystem::JournalRoomStart));
    socket->AddListener<quarn::PBRoomEndNotify>(Listener(&AccountSystem::JournalRoomEnd));
    socket->AddListener<quarn::PBHeartbeatACK>(Listener(&AccountSystem::OnHeartbeatAck));
  }
  if (_context && !_journalHooked) {
    _context->PostLateUpdateEvent.Add(Engine::Delegate<void()>::Bind(&_journal, &SessionJournal::Observe));
    _journalHooked = true;
  }
  audioManager = AudioManager::Find();
}

void AccountSystem::TapLogin() {
  SDKHelper::Login(
      [](const std::string& tapUid, const std::string& name, const std::string& url) {
        GamePlayHelperCS::ShowAndroidToastMessage(name + "，欢迎进入游戏");
        AccountSystem* self = AccountSystem::Instance();
        if (!self) return;
        // The profile is stored before the anti-addiction check starts, because BuildLoginReq
        // reads the name and picture from User.
        self->User.Name = name;
        self->User.HeadUrl = url;
        self->User.PlatFormId = tapUid;
        self->AntiAddiction(tapUid, name);
      },
      [] { Functions::ShowConfirmBox(Constant::TapTapLoginFailMessage, nullptr, nullptr); });
}

// The id goes to the check, the name becomes the account name of a guest login. The name is
// captured by value since the callback may run after this call has returned.
void AccountSystem::AntiAddiction(const std::string& tapUid, const std::string& userName) {
  SDKHelper::StartupAntiAddiction(tapUid, [userName] {
    if (AccountSystem* self = AccountSystem::Instance()) self->Login(::Brisko::AccountType::kGuest, userName);
  });
}

quarn::PBLoginREQ AccountSystem::BuildLoginReq(const std::string& userName) const {
  quarn::PBLoginREQ req;
  req.set_user_name(userName);
  req.set_sdk_user_name("");
  req.set_channel(kChannel);
  req.set_version(kVersion);
  // Name and picture stay unset while unknown. After DealLoginAck User.Name holds the name from
  // the server's answer, so a re-login sends that one.
  if (!User.Name.empty()) req.set_wx_name(User.Name);
  if (!User.HeadUrl.empty()) req.set_wx_head_url(User.HeadUrl);
  // The platform account's device credential, which the server binds to the account on first use.
  const std::string& credential = TapSDKHelper::Credential();
  if (Engine::Sdk::PlatformAccountStore::IsSecret(credential)) req.set_js_code(credential);
  return req;
}

void AccountSystem::Login(::Brisko::AccountType accountType, std::string userName) {
  if (userName.empty() && accountType == ::Brisko::AccountType::kGuest) userName = DeviceIdentity();
  AccountName = userName;
  AccountType = accountType;
  if (userName.empty()) {
    // Nobody has logged in in this run: there is no account to log in again (not a fault).
    VELMORA_LOG("[Account] no user name to log in with");
    return;
  }
  const quarn::PBLoginREQ req = BuildLoginReq(userName);
  if (LoginPos == ::Brisko::LoginPos::kPostLogin) {
    SendLoginReq(req);
    return;
  }
  if (!_context) return;
  LoginWaiting.Raise([req] {
    if (AccountSystem* self = AccountSystem::Instance()) self->SendLoginReq(req);
  });
}

void AccountSystem::SendLoginReq(const quarn::PBLoginREQ& loginReq) {
  SocketSystem* socket = SocketSystem::Instance();
  const std::string url = GameServerAddress::Resolve();
  heartBeatTime = lastAckTime = Engine::Time::UnixSeconds();
  if (!socket) return;
  // From here until the answer the server does not know the player on this line, even in the frames
  // where the socket is already open but the connect callback has not run yet.
  _loginConnecting = true;
  socket->TryConnect(url, [loginReq, url](int code, const std::string& err) {
    AccountSystem* self = AccountSystem::Instance();
    if (!self) return;
    self->_loginConnecting = false;
    if (code != 0) {
      // Nothing went out, so no answer is awaited; the box below says what happened.
      self->_loginSentAt.reset();
      self->RetryLogin(LoginNotices::Unreachable(url, err));
      return;
    }
    self->LoginRequestSent(loginReq, url);
    if (SocketSystem* s = SocketSystem::Instance()) s->Send(loginReq, 1);
  });
}

void AccountSystem::LoginRequestSent(const quarn::PBLoginREQ& req, const std::string& url) {
  _journal.LoginSent(url, req.user_name());
  // Heartbeats still out belonged to a connection this login may have replaced.
  _latency.Reset();
  *_pendingLogin = req;
  _pendingLoginUrl = url;
  // The deadline runs from the first unanswered request: re-logins started by sends on a closed
  // line while one is pending do not push it back.
  if (!_loginSentAt) _loginSentAt = Engine::Time::UnixSeconds();
}

void AccountSystem::OnLogin(int, const quarn::PBLoginACK* ack) {
  _loginSentAt.reset();
  _loginConnecting = false;
  _loginResends = 0;
  const quarn::PBLoginACK answer = ack ? *ack : quarn::PBLoginACK();
  if (LoginPos == ::Brisko::LoginPos::kGameEntry) {
    if (answer.error_msg().empty()) {
      _journal.LoginAccepted(answer.info().uid(), answer.info().name(), false);
      DealLoginAck(answer);
      return;
    }
    _journal.LoginRefused(answer.error_msg());
    Functions::ShowConfirmBox(
        answer.error_msg(),
        [] {
          if (AccountSystem* self = AccountSystem::Instance())
            self->Login(::Brisko::AccountType::kGuest, self->AccountName);
        },
        nullptr);
    return;
  }
  if (!answer.has_info() && !answer.error_msg().empty()) {
    // A refused re-login: the player is told why and may try again.
    _journal.LoginRefused(answer.error_msg());
    RetryLogin(answer.error_msg());
  } else if (User.Uid != 0) {
    _journal.LoginAccepted(answer.info().uid(), answer.info().name(), true);
    RetryConnectSuccess();
  } else {
    _journal.LoginAccepted(answer.info().uid(), answer.info().name(), false);
    DealLoginAck(answer);
  }
  std::function<void(bool)> done = std::move(_postLoginCallback);
  _postLoginCallback = nullptr;
  if (done) done(true);
}

void AccountSystem::DealLoginAck(const quarn::PBLoginACK& ack) {
  LoginAccepted.Raise();
  const quarn::PBUserInfo& info = ack.info();
  // A new session: what was asked for on an old one is not coming.
  _vigorGrants.Forget();
  User.Uid = info.uid();
  User.Name = info.name();
  User.NowPower = info.now_vigor();
  User.MaxPower = info.max_vigor();
  User.Province = info.wx_province();
  User.FinishGuide = info.finish_guide() == 1;
  LoadProvinceRankInfo(info.province_score());
  if (!_heartbeat || !_context || !_context->Routines().IsRunning(*_heartbeat))
    if (_context) _heartbeat = _context->StartRoutine(HandleHeartbeat());
  ReleaseBoot();
  MainMenuChanged.Raise(MainMenuChange::kSessionStarted);
}

void AccountSystem::ReleaseBoot() {
  // The systems after this one are created once: a second accepted answer must not create them again.
  if (_bootReleased || !_bootCallback) return;
  // Set before the call, so a nested ReleaseBoot returns at the test above.
  _bootReleased = true;
  _bootCallback(true, _bootContext);
}

// LoginPos is set before Login reads it. A callback still waiting from an earlier request is
// replaced.
void AccountSystem::PostLogin(std::function<void(bool)> callback) {
  ++_postLoginCount;
  LoginPos = ::Brisko::LoginPos::kPostLogin;
  _postLoginCallback = std::move(callback);
  Login(AccountType, AccountName);
}

// Cuts the 32 hex digits of the MD5 into groups of 8, 4, 4, 4 and 12. The same uid gives the same
// guid, so a repeated emplace changes nothing. The hash cannot be turned back, hence the map.
std::string AccountSystem::UidToGuid(const std::string& uid) {
  const std::string hex = Velmora::Core::Crypto::MD5(uid);
  const std::string guid = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                           hex.substr(16, 4) + "-" + hex.substr(20, 12);
  _guid2Uids.emplace(guid, uid);
  return guid;
}

// Finds only guids that UidToGuid has made since InitAsync last cleared the map; others give
// nullopt.
std::optional<std::string> AccountSystem::GuidToUid(const std::string& guid) const {
  auto it = _guid2Uids.find(guid);
  if (it == _guid2Uids.end()) return std::nullopt;
  return it->second;
}

void AccountSystem::OpenMainUI() {
  MainMenuChanged.Raise(MainMenuChange::kShown);
}

void AccountSystem::CloseMainUI() {
  MainMenuChanged.Raise(MainMenuChange::kHidden);
}

AudioManager* AccountSystem::Audio() {
  // Found afresh: the sound object may have been replaced since the last time.
  audioManager = AudioManager::Find();
  return audioManager;
}

void AccountSystem::PlayMainAudio() {
  if (AudioManager* audio = Audio()) {
    // Stopped first because a clip that still has to load would otherwise leave the old music
    // playing until it arrives.
    audio->StopPlayAudioBackGround();
    audio->PlayBackground("MainAudio");
  }
}

void AccountSystem::PlayBattleAudio() {
  if (AudioManager* audio = Audio()) {
    audio->StopPlayAudioBackGround();
    audio->PlayBackground("BattleAudio");
  }
}

}  // namespace Brisko
