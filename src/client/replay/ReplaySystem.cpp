/*
 * Lists, downloads and plays recorded matches by pushing their frames through
 * SocketSystem::OnMessage, so the listeners receive them like live ones. OpenNewest asks for the
 * list, Open fetches a recording over HTTP, and Play decodes it, closes the live connection and
 * starts Run, which advances the ReplayPlayer once a frame. Stop undoes this and logs in again.
 * Routines may outlast what started them, so they look the system up again after each wait; the
 * list deadline and Run also compare a counter to learn whether they are still wanted.
 */
#include "client/replay/ReplaySystem.h"

#include "client/account/AccountSystem.h"
#include "client/battle/BattleSystem.h"
#include "client/battle/UIBattleModel.h"
#include "client/battle/UIBattleResultModel.h"
#include "client/common/Functions.h"
#include "client/framework/GameContext.h"
#include "client/net/GameServerAddress.h"
#include "client/net/SocketSystem.h"
#include "client/replay/ReplayTimes.h"
#include "client/replay/UIReplayModel.h"
#include "client/ui/framework/UISystem.h"
#include "client/ui/screens/userinfo/UIUserInfoModel.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "protocol.pb.h"
#include "recording/MatchRecording.h"

// Sections: boot; the list; fetching; playing; the timeline.

namespace Brisko {

using Velmora::Core::GameContext;
using Velmora::Core::UI::UISystem;

namespace {
constexpr const char* kNoReplayText = "没有可回放的对局";
constexpr const char* kFetchFailedText = "回放加载失败，请稍后再试";
}  // namespace

// --- boot ---

ReplaySystem::ReplaySystem() = default;
ReplaySystem::~ReplaySystem() = default;

ReplaySystem* ReplaySystem::Instance() {
  auto* context = GameContext::Instance();
  return context ? context->GetSystem<ReplaySystem>() : nullptr;
}

void ReplaySystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  Init(ctx ? ctx->GameContext : GameContext::Instance());
  if (auto* socket = SocketSystem::Instance())
    socket->AddListener<quarn::PBReplayListACK>(
        SocketSystem::Handler<quarn::PBReplayListACK>::Bind(this, &ReplaySystem::OnReplayList));
  if (callback) callback(true, ctx);
}

// --- the list ---

bool ReplaySystem::AskList(ListCallback done, int32_t limit) {
  SocketSystem* socket = SocketSystem::Instance();
  if (!socket) return false;
  // One question is open at a time: a new one replaces the callback of an unanswered one, which is
  // then not called.
  _pendingList = std::move(done);
  quarn::PBReplayListREQ req;
  if (limit > 0) req.set_limit(limit);
  if (socket->Send(req, 1)) {
    if (_context) _context->StartRoutine(ListDeadline(++_question));
    return true;
  }
  _pendingList = nullptr;
  return false;
}

void ReplaySystem::OnReplayList(int, const quarn::PBReplayListACK* ack) {
  // An answer that a replay itself brings (the list asked for during a recorded match) is not ours.
  if (Playing() || !_pendingList) return;
  ListCallback done = std::move(_pendingList);
  // A moved-from std::function has no specified state, so it is emptied explicitly. This comes
  // before the call because done may ask for a new list.
  _pendingList = nullptr;
  std::vector<quarn::PBReplayInfo> list;
  // A null answer becomes an empty list, which is also what the deadline reports.
  if (ack) list.assign(ack->replays().begin(), ack->replays().end());
  done(list);
}

Engine::Routine ReplaySystem::ListDeadline(uint64_t question) {
  co_await Engine::WaitSeconds{kListWaitSeconds};
  ReplaySystem* self = ReplaySystem::Instance();
  // Ends if the question was answered or a newer one was asked. With question 2 open, the timer of
  // question 1 sees 2 in _question and leaves the new callback alone.
  if (!self || self->_question != question || !self->_pendingList) co_return;
  GameContext::LogWarningFormat(
      "[Replay] no answer to the list of recordings in {0} s: the server keeps none", kListWaitSeconds);
  ListCallback done = std::move(self->_pendingList);
  self->_pendingList = nullptr;
  done({});
}

bool ReplaySystem::OpenNewest() {
  return AskList(
      [](const std::vector<quarn::PBReplayInfo>& list) {
        ReplaySystem* self = ReplaySystem::Instance();
        if (!self) return;
        if (list.empty()) {
          Functions::ShowConfirmBox(kNoReplayText);
          return;
        }
        // Takes the first entry as the newest, so this depends on the order in which the server
        // lists them.
        self->Open(list.front().token());
      },
      1);
}

// --- fetching ---

std::string ReplaySystem::ReplayUrl(const std::string& serverUrl, const std::string& token) {
  // ws://host:port/path -> http://host:port/replay/TOKEN (wss -> https): the same server and port.
  std::string url = serverUrl;
  const bool secure = url.rfind("wss://", 0) == 0;
  const size_t schemeEnd = url.find("://");
  std::string rest = schemeEnd == std::string::npos ? url : url.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find('/'));
  return std::string(secure ? "https://" : "http://") + rest + "/replay/" + token;
}

void ReplaySystem::Open(const std::string& token) {
  if (_context) _context->StartRoutine(Fetch(token));
}

// The token is taken by value so that the coroutine owns it and does not depend on the reference
// given to Open.
Engine::Routine ReplaySystem::Fetch(std::string token) {
  SocketSystem* socket = SocketSystem::Instance();
  // Prefers the address the socket last used, and resolves one only when there is none.
  const std::string server = socket && !socket->Url().empty() ? socket->Url() : GameServerAddress::Resolve();
  std::shared_ptr<Engine::HttpRequest> request = Engine::HttpClient::Shared().Get(ReplayUrl(server, token));
  co_await *request;
  if (!request->Succeeded()) {
    // The token is the recording's only key: neither it nor the address that holds it is logged.
    GameContext::LogWarningFormat(
        "[Replay] the recording could not be fetched from {0}: HTTP status {1}, "
        "transfer result {2}",
        server, request->ResponseCode(), request->TransferResult());
    Functions::ShowConfirmBox(kFetchFailedText);
    co_return;
  }
  const std::vector<uint8_t>& body = request->Body();
  if (ReplaySystem* self = ReplaySystem::Instance()) self->Play(std::string(body.begin(), body.end()));
}

// --- playing ---

void ReplaySystem::ForgetMatch() {
  // The windows close before the battle data is cleared, so none of them stays open over emptied
  // data.
  if (UISystem* ui = UISystem::Instance()) {
    if (ui->GetTop<UIBattleResultModel>()) ui->Close<UIBattleResultModel>();
    if (ui->GetTop<UIBattleModel>()) ui->Close<UIBattleModel>();
    if (ui->GetTop<UIUserInfoModel>()) ui->Close<UIUserInfoModel>();
  }
  if (BattleSystem* battle = BattleSystem::Instance()) battle->ClearAllData();
}

// Decodes before touching anything: bytes that are no recording leave a running replay as it was.
bool ReplaySystem::Play(const std::string& bytes) {
  std::string error;
  std::optional<BriskoServer::MatchRecording> recording = BriskoServer::DecodeRecording(bytes, error);
  if (!recording || recording->seats.empty()) {
    GameContext::LogErrorFormat("[Replay] {0} bytes are not a recording: {1}", bytes.size(),
                                recording ? "it has no seat" : error);
    Functions::ShowConfirmBox(kFetchFailedText);
    return false;
  }
  if (Playing()) Stop();
  const AccountSystem* account = AccountSystem::Instance();
  // The first seat is the fallback when there is no account or the player was not in this match.
  BriskoServer::RecordedSeat* seat = &recording->seats.front();
  for (BriskoServer::RecordedSeat& s : recording->seats)
    if (account && s.uid == account->User.Uid) seat = &s;
  GameContext::LogFormat("[Replay] room {0}: {1} frames over {2} ms", recording->roomId, seat->frames.size(),
                         recording->durationMs);
  // Comes before the windows close and the first frame is delivered, so requests made by either
  // are already refused.
  if (SocketSystem* socket = SocketSystem::Instance()) socket->BeginReplay();
  ForgetMatch();
  _player = std::make_unique<ReplayPlayer>(std::move(seat->frames), recording->durationMs);
  _recordedStartUnix = recording->startUnix;
  // The new number also ends a Run left over from an earlier replay.
  if (_context) _routine = _context->StartRoutine(Run(++_generation));
  if (UISystem* ui = UISystem::Instance()) ui->Show<UIReplayModel>();
  Moved.Raise();
  return true;
}

void ReplaySystem::Stop() {
  if (!_player) return;
  // With the player gone first, a second Stop from anything called below returns at once.
  _player.reset();
  ++_generation;
  ForgetMatch();
  if (UISystem* ui = UISystem::Instance(); ui && ui->GetTop<UIReplayModel>()) ui->Close<UIReplayModel>();
  // Must precede the login, because ReadyToSend refuses requests while a replay is on.
  if (SocketSystem* socket = SocketSystem::Instance()) socket->EndReplay();
  // The live connection was closed for the replay: the menu gets it back at once.
  if (AccountSystem* account = AccountSystem::Instance(); account && account->User.Uid != 0) {
    account->PostLogin([](bool) {
      if (AccountSystem* current = AccountSystem::Instance()) current->loginFlag = false;
    });
  }
  Moved.Raise();
}

// --- the timeline ---

void ReplaySystem::DeliverFrame(const BriskoServer::RecordedFrame& frame) {
  SocketSystem* socket = SocketSystem::Instance();
  if (!socket) return;
  // The recorded time of the frame is in whole seconds: a start of 1000 and an atMs of 2500 give
  // 1002. It is passed along with the present time and the playback speed.
  const std::string envelope =
      ReplayTimes::Rebase(frame.envelope, _recordedStartUnix + frame.atMs / 1000, Engine::Time::UnixSeconds(),
                          _player ? _player->Speed() : 1);
  // The span views the local string, which is enough because OnMessage finishes with the bytes
  // before it returns.
  socket->OnMessage(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(envelope.data()), envelope.size()));
}

Engine::Routine ReplaySystem::Run(uint64_t generation) {
  while (true) {
    // Waiting first means that no frame is delivered until Play has returned.
    co_await Engine::NextFrame{};
    ReplaySystem* self = ReplaySystem::Instance();
    if (!self || self->_generation != generation || !self->_player) co_return;
    // DeltaTime is in seconds and the player scales it by the speed: 0.016 s at speed 2 moves the
    // position by 32 ms.
    self->_player->Advance(Engine::Time::DeltaTime(),
                           [self](const BriskoServer::RecordedFrame& f) { self->DeliverFrame(f); });
    self->Moved.Raise();
  }
}

// From 5000 ms, a seek to 8000 delivers only the frames in between, while a seek to 3000 forgets
// the match and delivers again from the first frame up to 3000. A target past the end is cut to
// the length.
void ReplaySystem::Seek(uint32_t atMs) {
  if (!_player) return;
  // Back: the match is forgotten as at a new start, then every frame up to there goes through in this
  // one frame; nothing of it is drawn until the next.
  _player->SeekTo(
      atMs, [this] { ForgetMatch(); }, [this](const BriskoServer::RecordedFrame& f) { DeliverFrame(f); });
  Moved.Raise();
}

void ReplaySystem::SetSpeed(int speed) {
  if (!_player) return;
  _player->SetSpeed(speed);
  Moved.Raise();
}

// Pausing stops only the clock: Run goes on, and a seek still delivers its frames.
void ReplaySystem::SetPaused(bool paused) {
  if (!_player) return;
  _player->SetPaused(paused);
  Moved.Raise();
}

}  // namespace Brisko
