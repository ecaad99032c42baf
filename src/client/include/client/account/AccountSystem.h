#pragma once

// The player's account for the whole run: it logs the player in (platform login, play-time check,
// game server login), holds the profile, keeps the connection alive and restores it.
//
// Sections: start-up; login flow (AccountSystem.cpp); heartbeat, connection watch and re-login
// (AccountSession.cpp); profile, rankings and tutorial flags (AccountProfile.cpp); menus and music.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/account/AccountType.h"
#include "client/account/GameUserInfo.h"
#include "client/account/LatencyMeter.h"
#include "client/account/LoginPos.h"
#include "client/account/MainMenuChange.h"
#include "client/account/ReloginOutcome.h"
#include "client/account/SessionJournal.h"
#include "client/account/VigorGrantNotice.h"
#include "client/framework/BaseSystem.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineRunner.h"
#include "engine/scene/WidgetHandle.h"

// The messages are only named here; the files that read them include protocol.pb.h.
namespace google::protobuf {
template <typename Element>
class RepeatedPtrField;
}  // namespace google::protobuf

namespace quarn {
class PBGetUserInfoACK;
class PBHeartbeatACK;
class PBLoginACK;
class PBLoginREQ;
class PBProvinceInfo;
class PBRoomEndNotify;
class PBRoomStartNotify;
class PBSyncUserInfoNotify;
class PBUserInfo;
}  // namespace quarn

namespace sheet {
class Table;
}

namespace Velmora::Core::UI {
class UIModel;
}

namespace Brisko {

class AudioManager;
class LoadConfigSystem;
class UIMainModel;
class UIMainView;

class AccountSystem : public Velmora::Core::BaseSystem {
 public:
  static constexpr int64_t kHeartbeatSeconds = 5;
  static constexpr int64_t kSilenceSeconds = 10;
  // A login request unanswered for more than kSilenceSeconds is sent once more before the player is told.
  static constexpr int kLoginResends = 1;
  // This many accepted re-logins within kUnstableWindowSeconds tell the player that the server keeps
  // dropping the connection; a quiet window starts the count again.
  static constexpr int kUnstableRelogins = 3;
  static constexpr int64_t kUnstableWindowSeconds = 60;
  // A server that holds a dropped player's seat sends the match right after its login answer; one
  // that does not answers the heartbeat sent with the re-login. Without either within this long the
  // match counts as lost.
  static constexpr int64_t kRejoinWaitSeconds = 3;
  static constexpr const char* kChannel = "taptap";
  static constexpr const char* kVersion = "1.1.0";

  AccountSystem();
  ~AccountSystem() override;
  static AccountSystem* Instance();

  // --- start-up ---
  // Raises LoginAwaited (the main menu and the login screen open on it), listens for the login answer
  // and the profile messages, finds the audio manager. The boot goes on only once a login is accepted.
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // --- login flow ---
  // The login screen's button: the platform login, then the play-time check, then the server login.
  void TapLogin();
  void BtnLogin(const std::string& name) { (void)name, TapLogin(); }
  void AntiAddiction(const std::string& tapUid, const std::string& userName);
  // Builds the login request and sends it; at game entry it raises LoginWaiting instead.
  void Login(::Brisko::AccountType accountType, std::string userName);
  // Connects (when needed) and sends.
  void SendLoginReq(const quarn::PBLoginREQ& loginReq);
  void OnLogin(int code, const quarn::PBLoginACK* ack);
  void DealLoginAck(const quarn::PBLoginACK& ack);
  // Starts a re-login; callback(bool) runs when its answer arrives.
  void PostLogin(std::function<void(bool)> callback);
  // How many re-logins PostLogin has started in this run.
  int PostLoginCount() const { return _postLoginCount; }
  // The login request a login of this kind and name makes now.
  quarn::PBLoginREQ BuildLoginReq(const std::string& userName) const;

  // A stable GUID for a user id (the MD5 of its text), remembered so it maps back.
  std::string UidToGuid(const std::string& uid);
  std::optional<std::string> GuidToUid(const std::string& guid) const;

  // --- heartbeat, connection watch and re-login ---
  // Sends an empty heartbeat every 5 seconds, for ever.
  Engine::Routine HandleHeartbeat();
  // Once a second: a heartbeat sent more than 10 seconds after the last frame received raises the
  // connection-lost notice.
  void DetectConnectStatus();
  // Shows err with an OK that logs in again. At most one such box is on screen at a time.
  void RetryLogin(const std::string& err);
  // After an accepted re-login: clears a match, closes the dialogs, rejoins the queue, and tells the
  // player what was lost and whether the connection keeps dropping.
  void RetryConnectSuccess();
  // The restoring part of RetryConnectSuccess, saying what could not be restored.
  ReloginOutcome RestoreAfterRelogin();
  // Whether a connection box of RetryLogin is open.
  bool ConnectionBoxOpen() const;
  // The answer to a heartbeat: the round trip, and the end of a wait for a rejoin.
  void OnHeartbeatAck(int code, const quarn::PBHeartbeatACK* ack);
  // The round trip of the last answered heartbeat, in milliseconds of real time; nothing before one.
  std::optional<int64_t> RoundTripMs() const { return _latency.LastMs(); }
  // Whether an accepted re-login that found a match running still waits for the server to bring it
  // back.
  bool AwaitingRejoin() const { return _rejoinAwaitedSince.has_value(); }
  // Once a second, before the connection watch: a login request unanswered for more than
  // kSilenceSeconds is sent again, and when that one goes unanswered too the player is told, with the
  // server's address. The re-login's flag is cleared then, so the watch is not silenced for good.
  void CheckLoginDeadline();
  // Whether a login is under way: connecting for it, or its request sent and not answered yet.
  bool LoginPending() const { return _loginConnecting || _loginSentAt.has_value(); }

  // The bug-report lines of this run (SessionJournal.h).
  SessionJournal& Journal() { return _journal; }
  void JournalRoomStart(int code, const quarn::PBRoomStartNotify* notify);
  void JournalRoomEnd(int code, const quarn::PBRoomEndNotify* notify);

  // --- profile, rankings and tutorial flags ---
  void OnSyncUserInfoNotify(int code, const quarn::PBSyncUserInfoNotify* notify);
  void OnPBGetUserInfo(int code, const quarn::PBGetUserInfoACK* ack);
  void ReLoadUserData(const quarn::PBUserInfo& info);
  void LoadProvinceRankInfo(const google::protobuf::RepeatedPtrField<quarn::PBProvinceInfo>& infos);
  void LoadProvinceHellModeRankInfo(const google::protobuf::RepeatedPtrField<quarn::PBProvinceInfo>& infos);
  void SendPositionUserInfoReq();
  void SetForceGuide(bool flag) { forceGuideMode = flag; }
  void SetUserFinishGuide(bool flag);
  bool IsGuide() const { return !User.FinishGuide || forceGuideMode; }
  // Asks the server for vigor (share, rewarded video, PC button); its answer is told to the player.
  // False when the request could not be handed to the connection (closed line): nothing was asked.
  bool AskForVigor();
  // Whether the player holds all the vigor he can: a grant would give him nothing.
  bool VigorFull() const { return User.MaxPower > 0 && User.NowPower >= User.MaxPower; }
  // Once the pictures have loaded, shows the main menu view's hell-mode button.
  Engine::Routine ShowHellModeBtn(Engine::WeakWidget view);

  // --- menus and music ---
  // Tell the main menu to show / hide its content (MainMenuChanged).
  void OpenMainUI();
  void CloseMainUI();

  // What the main menu is told; the open main menu's model acts on it.
  Engine::Event<MainMenuChange> MainMenuChanged;
  // Raised first on an accepted login answer: the login screen closes on it.
  Engine::Event<> LoginAccepted;
  // Raised in start-up, when the boot begins to wait for the first login: the screens for it open.
  Engine::Event<> LoginAwaited;
  // A login at game entry goes out only once the login screen is ready: raised with what sends it,
  // for the open login screen to run then. With no login screen open nobody runs it: nothing is sent.
  Engine::Event<const std::function<void()>&> LoginWaiting;
  void PlayMainAudio();
  void PlayBattleAudio();

  // --- state ---
  const sheet::Table* table = nullptr;
  ::Brisko::LoginPos LoginPos = ::Brisko::LoginPos::kGameEntry;
  // The logged-in player's profile: one object for the whole run, updated in place.
  GameUserInfo User;
  ::Brisko::AccountType AccountType = ::Brisko::AccountType::kInvalid;
  int64_t heartBeatTime = 0;
  int64_t lastAckTime = 0;
  AudioManager* audioManager = nullptr;
  LoadConfigSystem* configSystem = nullptr;
  UIMainModel* MainModel = nullptr;  // never set: the province rows are not refreshed through it
  std::string AccountName;
  bool loginFlag = false;
  bool forceGuideMode = false;
  int weight = 0;
  bool isWXPlateform = false;

 protected:
  Velmora::Core::InitCallback _bootCallback;
  std::function<void(bool)> _postLoginCallback;
  std::map<std::string, std::string> _guid2Uids;
  Velmora::Core::BootContextPtr _bootContext;

 private:
  AudioManager* Audio();
  void ReleaseBoot();

  void LoginRequestSent(const quarn::PBLoginREQ& req, const std::string& url);
  void TellReloginOutcome(ReloginOutcome outcome);
  // Counts an accepted re-login; true when the player should now hear that the line keeps dropping.
  bool CountRelogin();
  // Sends a heartbeat, timed for the round trip; false when the line is closed.
  bool SendHeartbeat();
  // After a re-login that lost a match: waits for the server to bring it back (a start notice) or to
  // show it will not (the heartbeat's answer, or kRejoinWaitSeconds); false when it cannot ask.
  bool AwaitRejoin();
  void EndRejoinWait(bool rejoined);

  SessionJournal _journal;
  // The unanswered login request: when it went, to where, and how often it was sent again.
  std::optional<int64_t> _loginSentAt;
  bool _loginConnecting = false;
  std::unique_ptr<quarn::PBLoginREQ> _pendingLogin;
  std::string _pendingLoginUrl;
  int _loginResends = 0;
  // Times of the accepted re-logins within the last kUnstableWindowSeconds.
  std::vector<int64_t> _relogins;
  bool _unstableTold = false;
  bool _journalHooked = false;
  int _postLoginCount = 0;
  bool _bootReleased = false;
  std::optional<Engine::RoutineId> _heartbeat;
  std::weak_ptr<Velmora::Core::UI::UIModel> _connectionBox;
  LatencyMeter _latency;
  std::optional<int64_t> _rejoinAwaitedSince;  // Unix seconds
  VigorGrantNotice _vigorGrants;
};

}  // namespace Brisko
