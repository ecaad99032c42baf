// Logins, the profile, vigor and province rankings.

#include "core/GameImpl.h"
#include "server/core/AccountSecret.h"
#include "server/core/Log.h"
#include "server/core/Names.h"
#include "server/core/Printable.h"

namespace BriskoServer {

namespace {
// A name as sent may carry invisible characters that its account's name has not; past this it is no
// name at all.
constexpr size_t kMaxSentNameBytes = 256;
constexpr size_t kMaxUrlBytes = 512;
constexpr size_t kMaxProvinceBytes = 48;
constexpr int32_t kRankingRows = 34;
constexpr int64_t kRankingRefreshMs = 5000;

bool LooksLikeHttpUrl(const std::string& url) {
  size_t n = 0;
  return url.size() <= kMaxUrlBytes && IsCleanText(url, n) &&
         (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
}
}  // namespace

void Game::Impl::SaveUser(const UserRecord& record) {
  if (!store.Save(record)) LogError("could not save account " + std::to_string(record.uid));
}

namespace {

// The text a refused login shows; the client shows error_msg as it is, so these are the TextZh of the
// matching ErrorMsg rows where there is one.
constexpr const char* kBadNameText = "用户名为空或无效，请重新登录";
constexpr const char* kBadSecretText = "请求参数错误";
constexpr const char* kBusyText = "服务器繁忙，请稍后重试";
constexpr const char* kOtherAccountText = "该连接已登录其他账号";
constexpr const char* kTooManyText = "操作过于频繁";

enum class SecretCheck { kAccepted, kRefused, kUnavailable };

// Trust on first use: an account that has never seen a secret is bound to the first one a login
// brings; from then on only that secret opens it. Accounts without one log in by name.
SecretCheck CheckSecret(Store& store, uint32_t uid, const std::optional<Secret>& secret, SessionId session,
                        int64_t now) {
  std::optional<AccountSecret> kept;
  if (!store.LoadSecret(uid, kept)) return SecretCheck::kUnavailable;
  if (kept) {
    if (secret && Matches(*kept, *secret)) return SecretCheck::kAccepted;
    LogWarning("session " + std::to_string(session) + ": login to uid " + std::to_string(uid) +
               " refused: " + (secret ? "another secret" : "no secret") + " than the one it is bound to");
    return SecretCheck::kRefused;
  }
  if (!secret) return SecretCheck::kAccepted;
  std::optional<AccountSecret> made = MakeAccountSecret(*secret);
  if (!made || !store.BindSecret(uid, *made, now)) {
    LogError("uid " + std::to_string(uid) + ": could not bind its secret");
    return SecretCheck::kUnavailable;
  }
  LogInfo("uid " + std::to_string(uid) + ": bound to the secret of its first login that brought one");
  return SecretCheck::kAccepted;
}

}  // namespace

void Game::Impl::HandleLogin(Session& s, const quarn::PBLoginREQ& req) {
  quarn::PBLoginACK ack;
  auto refuse = [&](const char* text) {
    ack.set_error_msg(text);
    SendFrame(s.id, ack, kNoRoom);
  };
  const std::string& sent = req.user_name();
  std::string why = "more than " + std::to_string(kMaxSentNameBytes) + " bytes";
  std::optional<std::string> name =
      sent.size() > kMaxSentNameBytes ? std::nullopt : CanonicalName(sent, &why);
  if (!name) {
    // An account made before names were read this way may hold one that is refused now; it still logs
    // in under it, and no new account gets such a name.
    std::optional<UserRecord> kept;
    if (sent.empty() || sent.size() > kMaxSentNameBytes || !store.Load(sent, kept) || !kept) {
      // A flood of bad names costs a line a minute, not one per login.
      refusedNames.Note(clock.MonotonicMs(), "logins refused: the name " + Printable(sent) + " has " + why);
      return refuse(kBadNameText);
    }
    name = sent;
  }
  std::optional<Secret> secret;
  if (!req.js_code().empty()) {
    secret = ParseSecret(req.js_code());
    if (!secret) {
      LogWarning("session " + std::to_string(s.id) + ": login refused: a secret of " +
                 std::to_string(req.js_code().size()) + " bytes that is not 64 hex digits");
      return refuse(kBadSecretText);
    }
  }
  int64_t now = clock.UnixSeconds();
  auto check = [&](uint32_t uid) {
    switch (CheckSecret(store, uid, secret, s.id, now)) {
      case SecretCheck::kAccepted:
        return true;
      case SecretCheck::kRefused:
        refuse(kAccountBoundElsewhereText);
        return false;
      case SecretCheck::kUnavailable:
        refuse(kBusyText);
        return false;
    }
    return false;
  };
  if (s.uid != 0) {
    Online* current = FindOnline(s.uid);
    if (current == nullptr || (current->record.name != *name && current->record.name != sent))
      return refuse(kOtherAccountText);
    if (!check(s.uid)) return;
    // A repeated login is the client starting over after it thought the connection lost: it has
    // dropped its match and its queue place, so the server does the same.
    LeaveAll(s.uid);
    RollDay(current->record, DayOf(now));
    FillUserInfo(current->record, *ack.mutable_info());
    SendFrame(s.id, ack, kNoRoom);
    return;
  }
  std::optional<UserRecord> record;
  if (!FindAccount(sent, *name, record)) return refuse(kBusyText);
  if (!record) {
    if (NewAccountWaitMs(s) > 0) return refuse(kTooManyText);
    record = store.Create(*name, now);
    if (!record) return refuse(kBusyText);
    NoteNewAccount(s);
  }
  // Checked before anything happens to a connection the account already has: a refused takeover
  // leaves that player's match alone.
  if (!check(record->uid)) return;
  if (ReplaceConnection(record->uid)) {
    // Reloaded: the old connection's play was saved as it went.
    std::string kept = record->name;
    if (!store.Load(kept, record) || !record) return refuse(kBusyText);
  }
  RollDay(*record, DayOf(now));
  if (req.has_wx_head_url() && LooksLikeHttpUrl(req.wx_head_url())) record->headUrl = req.wx_head_url();
  s.uid = record->uid;
  transport.LoggedIn(s.id);
  Online o;
  o.record = *record;
  o.session = s.id;
  online[record->uid] = o;
  SaveUser(*record);
  LogInfo("session " + std::to_string(s.id) + ": logged in as uid " + std::to_string(record->uid));
  FillUserInfo(*record, *ack.mutable_info());
  SendFrame(s.id, ack, kNoRoom);
  Rejoin(s, online[record->uid]);
}

// An account stored before names were read as they are now may keep a name that reads otherwise (when
// the new reading was another account's): it is found by the name exactly as sent, before the reading.
bool Game::Impl::FindAccount(const std::string& sent, const std::string& name,
                             std::optional<UserRecord>& found) {
  if (sent != name) {
    if (!store.Load(sent, found)) return false;
    if (found) return true;
  }
  return store.Load(name, found);
}

namespace {
std::string CreatorKey(const std::string& address) {
  return "address " + address;
}
}  // namespace

int64_t Game::Impl::NewAccountWaitMs(const Session& s) {
  if (s.address.empty()) return 0;
  int64_t nowMs = clock.MonotonicMs();
  int64_t wait = newAccounts.WaitMs(CreatorKey(s.address), nowMs);
  if (wait > 0) {
    newAccountRefusals.Note(nowMs, "new accounts refused: " + Printable(s.address) +
                                       " may make the next in " + std::to_string((wait + 999) / 1000) + " s");
  }
  return wait;
}

void Game::Impl::NoteNewAccount(const Session& s) {
  if (s.address.empty()) return;
  int64_t wait = newAccounts.Note(CreatorKey(s.address), clock.MonotonicMs());
  if (wait > 0) {
    LogWarning(Printable(s.address) + ": " + std::to_string(options.newAccountsPerAddress) +
               " new accounts within 10 minutes; the next from it waits " + std::to_string(wait / 1000) +
               " s");
  }
}

// The same account on a new connection replaces the old one, which is closed.
bool Game::Impl::ReplaceConnection(uint32_t uid) {
  Online* previous = FindOnline(uid);
  if (previous == nullptr) return false;
  SessionId old = previous->session;
  Detach(uid);
  auto it = sessions.find(old);
  if (it != sessions.end()) {
    it->second.uid = 0;
    it->second.closing = true;
    transport.CloseFor(old, CloseReason::kLoginElsewhere);
  }
  return true;
}

void Game::Impl::FillUserInfo(const UserRecord& r, quarn::PBUserInfo& info) {
  int64_t nowMs = clock.MonotonicMs();
  if (rankingAtMs < 0 || nowMs - rankingAtMs >= kRankingRefreshMs) {
    rankingNormal = store.ProvinceRanking(false, kRankingRows);
    rankingHell = store.ProvinceRanking(true, kRankingRows);
    rankingAtMs = nowMs;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
  info.set_uid(r.uid);
  info.set_name(r.name);
  info.set_score(r.score);
  info.set_all_score(clamp(r.allScore));
  info.set_hell_mode_score(r.hellScore);
  info.set_all_hell_mode_score(clamp(r.allHellScore));
  info.set_win_score(r.winScore);
  info.set_all_win_score(r.allWinScore);
  info.set_win_times(r.winTimes);
  info.set_all_win_times(r.allWinTimes);
  info.set_clear_times(r.clearTimes);
  info.set_all_clear_times(r.allClearTimes);
  info.set_create_time(clamp(r.createTime));
  info.set_wx_province(r.province);
  for (const ProvinceScore& p : rankingNormal) {
    quarn::PBProvinceInfo* row = info.add_province_score();
    row->set_province(p.province);
    row->set_score(clamp(p.score));
  }
  for (const ProvinceScore& p : rankingHell) {
    quarn::PBProvinceInfo* row = info.add_province_hell_mode_score();
    row->set_province(p.province);
    row->set_score(clamp(p.score));
  }
  info.set_now_vigor(r.vigor);
  info.set_max_vigor(kMaxVigor);
  info.set_finish_guide(r.finishGuide);
}

void Game::Impl::SyncUser(uint32_t uid) {
  Online* o = FindOnline(uid);
  if (o == nullptr) return;
  RollDay(o->record, DayOf(clock.UnixSeconds()));
  quarn::PBSyncUserInfoNotify sync;
  FillUserInfo(o->record, *sync.mutable_info());
  SendFrame(o->session, sync, kNoRoom);
}

void Game::Impl::HandleGetVigor(Session& s) {
  Online* o = FindOnline(s.uid);
  ResultCode code = GrantVigor(o->record, clock.UnixSeconds());
  if (code != ResultCode::kOk)
    LogInfo("uid " + std::to_string(s.uid) + ": vigor grant refused (daily limit)");
  SaveUser(o->record);
  SyncUser(s.uid);
}

void Game::Impl::HandleSetInfo(Session& s, const quarn::PBSetUserWxInfoREQ& req) {
  Online* o = FindOnline(s.uid);
  size_t n = 0;
  if (req.has_wx_province()) {
    const std::string& p = req.wx_province();
    if (p.size() <= kMaxProvinceBytes && IsCleanText(p, n)) {
      o->record.province = p;
      rankingAtMs = -1;
    } else {
      LogWarning("uid " + std::to_string(s.uid) + ": province refused");
    }
  }
  if (req.has_wx_head_url() && LooksLikeHttpUrl(req.wx_head_url())) o->record.headUrl = req.wx_head_url();
  SaveUser(o->record);
  SyncUser(s.uid);
}

void Game::Impl::HandleGetUserInfo(Session& s) {
  SyncUser(s.uid);
  SendFrame(s.id, quarn::PBGetUserInfoACK(), kNoRoom);
}

}  // namespace BriskoServer
