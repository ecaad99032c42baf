/*
 * Plays one match over the network and prints it as it happens. Run logs in, fetches the profile,
 * hooks OnEnvelope to the connection, sends the mode's request through Enter and then polls until
 * an outcome is set. Messages arrive on the loop thread while Run and the typed commands work on
 * the caller's thread, so both sides share Impl under its mutex. Whatever ends the match, be it
 * the end notice, a refusal, a quit, a lost connection or the timeout, is recorded as the outcome,
 * which Run turns into the exit code. Callbacks hold Impl by shared pointer, so a late one still
 * finds it alive.
 */
#include "tools/TerminalPlay.h"

// Sections: shared state and printing; what each message prints; entering the mode; the commands of
// the manual mode; the run.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include "protocol.pb.h"
#include "server/ProtocolClient.h"
#include "server/ResultCode.h"
#include "server/WireBot.h"
#include "server/core/ClientBoard.h"
#include "server/core/Constants.h"
#include "server/core/UserRecord.h"
#include "tools/PlayText.h"

namespace BriskoTools {

namespace {
using BriskoServer::Envelope;
using BriskoServer::ResultCode;
using BriskoServer::ToWire;
using namespace std::chrono_literals;

constexpr auto kHeartbeat = 5000;  // ms, as the game sends them
constexpr auto kAnswerWait = 20s;
// Seconds left on the pick countdown at which a manual player is reminded once.
constexpr int64_t kCountdownReminder = 5;

// kPlaying is the one state that keeps Run's loop going. kRefused also stands for a match that ran
// out of time, since both report the text in failure; kEnded and kQuit count as success.
enum class Outcome { kPlaying, kEnded, kRefused, kDropped, kQuit };

// The parse result is not looked at: fields absent from the payload read as their defaults, so
// callers see 0 or an empty string for them.
template <typename T>
T Parse(const Envelope& e) {
  T m;
  m.ParsePartialFromString(e.payload);
  return m;
}

// The whole message in protobuf's one-line text form.
std::string RawText(const Envelope& e) {
  // The pool of all generated types knows messages by full name, hence the package prefix before
  // the name from the envelope.
  const google::protobuf::Descriptor* d =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName("quarn." + e.proto);
  if (d == nullptr) return "(unknown type)";
  std::unique_ptr<google::protobuf::Message> m(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.SetUseUtf8StringEscaping(true);
  std::string text;
  if (!m->ParsePartialFromString(e.payload) || !printer.PrintToString(*m, &text))
    return "(payload does not parse)";
  return text;
}
}  // namespace

// --- shared state and printing ---

struct TerminalPlay::Impl {
  Impl(const sheet::Table& table, std::ostream& o, std::ostream& e) : text(table), out(o), err(e) {}

  void Say(const std::string& line) {
    // Printing has its own lock because Say is called both with the state mutex held, as in the
    // message handlers, and without it, as in Run. The order is the state mutex first and then
    // this one; code holding printMutex must not take the other.
    std::lock_guard lock(printMutex);
    out << line << std::endl;
  }
  // The first outcome stands. Callers hold the mutex.
  void Finish(Outcome o) {
    if (outcome == Outcome::kPlaying) outcome = o;
    // Wakes Run at once when it waits on the condition variable, instead of at its next 200 ms
    // check.
    changed.notify_all();
  }
  // Ends the whole run, so it is for a refused entry into the mode; a refusal during play goes
  // through OnAnswer, which only prints. Callers hold the mutex.
  void Refused(const std::string& what, int32_t code) {
    Say("refused: " + what + ": " + text.Refusal(code));
    failure = what + " was refused: " + text.Refusal(code);
    Finish(Outcome::kRefused);
  }
  std::string NameOf(uint32_t who) const {
    auto it = names.find(who);
    return it != names.end() ? it->second : "uid " + std::to_string(who);
  }

  void OnEnvelope(const Envelope& e);
  void OnProfile(const quarn::PBUserInfo& user);
  void OnAnswer(const std::string& proto, int32_t ret);
  void OnRoomState(const quarn::PBRoomStateNotify& m);
  void OnPlayer(const quarn::PBPlayerInfo& p);
  void OnEnd(const quarn::PBRoomEndNotify& m);
  void Enter();
  void SendReady();
  bool Command(const std::string& line);
  void Heartbeat(std::shared_ptr<Impl> self);
  int64_t NowUnix() const { return options.clock ? options.clock->UnixSeconds() : systemClock.UnixSeconds(); }
  // " | pick within 12 s" while the manual player's own countdown runs; "" otherwise.
  std::string Countdown(const quarn::PBPlayerInfo& p) const;
  // Says once per countdown, near its end, that the hand limit is about to drop. Callers hold the mutex.
  void RemindCountdown();

  PlayText text;
  std::ostream& out;
  std::ostream& err;
  std::mutex printMutex;
  BriskoServer::ClientLoop* loop = nullptr;
  // Borrowed from the player that lives inside Run. It is null before the login and again once the
  // run is over, and callbacks test it under the mutex before they send.
  BriskoServer::ProtocolClient* client = nullptr;
  PlayOptions options;
  BriskoServer::SystemClock systemClock;

  // Below: written on the loop thread, read under the mutex by the commands.
  std::mutex mutex;
  std::condition_variable changed;
  Outcome outcome = Outcome::kPlaying;
  std::string failure;
  uint32_t uid = 0;
  // Filled by the create or join answer, or else by the first room state. Requests made inside a
  // room carry it, so it must be set before SendReady.
  uint32_t roomId = BriskoServer::kNoRoom;
  bool entered = false;  // a room holds us
  // The vigor just before the entry request, against which OnProfile tells an accepted entry from
  // a refused one.
  int32_t vigorAtEntry = 0;
  quarn::PBUserInfo profile;
  BriskoServer::ClientBoard board;
  // The last state received for this seat. Its uid stays 0 until the first one arrives, which is
  // how the "hand" command knows that there is nothing to show yet.
  quarn::PBPlayerInfo own;
  std::map<uint32_t, std::string> names;
  std::map<uint32_t, std::string> lastSeen;  // what was last printed of each player
  std::string lastRoom;
  int32_t remindedFor = 0;  // the countdown end last reminded of
};

// --- what each message prints ---

void TerminalPlay::Impl::OnEnvelope(const Envelope& e) {
  // Printed before the state mutex is taken, since it needs only the envelope and the print lock.
  if (options.raw) Say("<- " + e.proto + " " + RawText(e));
  std::lock_guard lock(mutex);
  if (client == nullptr) return;  // the run is over; the connection is closing
  const std::string& p = e.proto;
  if (p == "PBSyncUserInfoNotify") {
    OnProfile(Parse<quarn::PBSyncUserInfoNotify>(e).info());
  } else if (p == "PBQueueStateNotify") {
    const auto m = Parse<quarn::PBQueueStateNotify>(e);
    Say("queue: " + std::to_string(m.nowcount()) + " of " + std::to_string(m.maxcount()) + " players");
  } else if (p == "PBRoomStateNotify") {
    OnRoomState(Parse<quarn::PBRoomStateNotify>(e));
  } else if (p == "PBRoomStartNotify") {
    // The start notice begins a new board, so cards known from before must go first or they would
    // be counted and offered as free.
    board.Clear();
    board.Apply(Parse<quarn::PBRoomStartNotify>(e));
    entered = true;
    Say("match starts: " + std::to_string(board.KnownCards()) + " cards on the board, " +
        std::to_string(board.FreeCards().size()) + " free");
  } else if (p == "PBRoomCardUpdateNotify") {
    board.Apply(Parse<quarn::PBRoomCardUpdateNotify>(e));
  } else if (p == "PBUserStateNotify") {
    OnPlayer(Parse<quarn::PBUserStateNotify>(e).info());
  } else if (p == "PBRemoveCardNotify") {
    const auto m = Parse<quarn::PBRemoveCardNotify>(e);
    Say((m.uid() == uid ? std::string("you") : NameOf(m.uid())) + " cleared three " + text.Card(m.card_id()));
  } else if (p == "PBUserUseItemNotify") {
    const auto m = Parse<quarn::PBUserUseItemNotify>(e);
    Say(m.uidname() + " used " + text.Item(m.item_id()) +
        (m.target() != 0 && m.target() != m.uid() ? " on " + m.targetname() : ""));
  } else if (p == "PBUserMsgNotify") {
    const auto m = Parse<quarn::PBUserMsgNotify>(e);
    Say("chat " + m.name() + ": " + m.msg());
  } else if (p == "PBLeaveRoomNotify") {
    Say(NameOf(Parse<quarn::PBLeaveRoomNotify>(e).uid()) + " left the room");
  } else if (p == "PBRoomEndNotify") {
    OnEnd(Parse<quarn::PBRoomEndNotify>(e));
  } else if (p == "PBCreateRoomACK") {
    const auto m = Parse<quarn::PBCreateRoomACK>(e);
    // A refusal returns before SendReady, so no ready request goes out for a room that was not
    // entered.
    if (m.ret() != ToWire(ResultCode::kOk)) return Refused("creating a room", m.ret());
    roomId = m.room_id();
    Say("room " + std::to_string(m.room_id()) + " created; others join it with --mode join --room " +
        std::to_string(m.room_id()) + (options.password.empty() ? "" : " --password " + options.password));
    SendReady();
  } else if (p == "PBJoinRoomACK") {
    const auto m = Parse<quarn::PBJoinRoomACK>(e);
    if (m.ret() != ToWire(ResultCode::kOk))
      return Refused("joining room " + std::to_string(options.room), m.ret());
    // An answer without a room id reads as 0; the number the player asked for is used then.
    roomId = m.room_id() != 0 ? m.room_id() : options.room;
    Say("joined room " + std::to_string(roomId));
    SendReady();
  } else if (p == "PBAddQueueACK") {
    const auto m = Parse<quarn::PBAddQueueACK>(e);
    if (m.ret() != ToWire(ResultCode::kOk)) return Refused("the queue", m.ret());
    // Being queued is not yet being in a room: entered stays false until a room state or the start
    // notice arrives. The specific answers have to be tested before the general "ACK" branch
    // below, which would otherwise take them.
    Say("in the queue; bots fill the room after a short wait");
  } else if (p.size() > 3 && p.compare(p.size() - 3, 3, "ACK") == 0) {
    // Every other answer: only a refusal is worth a line.
    quarn::PBPickCardACK generic;  // every answer with a result code carries it as field 1, an int32
    generic.ParsePartialFromString(e.payload);
    if (generic.has_ret()) OnAnswer(p, generic.ret());
  }
}

void TerminalPlay::Impl::OnProfile(const quarn::PBUserInfo& user) {
  const bool first = profile.uid() == 0;
  profile = user;
  Say(text.Profile(user));
  // The first profile is the one asked for at login and says nothing about an entry. Once a room
  // holds the player, a profile is plain news, so neither may be judged as a refusal.
  if (first || entered) return;
  // The solo, hell and tutorial requests have no answer of their own: a profile without a room tells
  // that the server refused (an accepted solo or hell entry spends one vigor first).
  const bool spends = options.mode == "solo" || options.mode == "hell";
  // For solo and hell the vigor decides: entered with 5, a profile showing 4 means accepted and
  // one still showing 5 means refused. The tutorial spends none, so a profile that arrives before
  // its room state is taken as a refusal. Queue, create and join are settled by their own answers.
  if (options.mode == "tutorial" || (spends && user.now_vigor() == vigorAtEntry)) {
    // The server gives no code here, so the reason is worked out from the profile in order: no
    // vigor, then for hell a best score below the gold medal, and otherwise already being in a
    // room.
    const ResultCode why = user.now_vigor() <= 0 && spends ? ResultCode::kNoVigor
                           : options.mode == "hell" && user.win_score() < BriskoServer::kGoldMedalScore
                               ? ResultCode::kNeedGoldMedal
                               : ResultCode::kAlreadyInRoom;
    Refused("the " + options.mode + " room", ToWire(why));
  }
}

void TerminalPlay::Impl::OnAnswer(const std::string& proto, int32_t ret) {
  if (ret == ToWire(ResultCode::kOk)) return;
  // The automatic player simply tries again; only a person needs to hear why a pick failed.
  if (proto == "PBPickCardACK" && !options.manual) return;
  const std::string what = proto.substr(2, proto.size() - 5);  // PBPickCardACK -> PickCard
  Say("refused " + what + ": " + text.Refusal(ret));
}

void TerminalPlay::Impl::OnRoomState(const quarn::PBRoomStateNotify& m) {
  // Fills the id for modes whose answer carries none, such as queue and solo; an id set by a
  // create or join answer is kept.
  if (roomId == BriskoServer::kNoRoom) roomId = m.room_id();
  entered = true;
  std::string line = "room " + std::to_string(m.room_id()) + " (" + PlayText::RoomType(m.room_type()) + "):";
  for (int i = 0; i < m.players_size(); ++i) {
    const quarn::PBPlayerInfo& p = m.players(i);
    // Later messages may carry only a uid, so the names are remembered here for NameOf.
    names[p.uid()] = p.name();
    line += (i ? ", " : " ") + p.name() + " (" + PlayText::PlayerState(p.state()) + ")";
  }
  // The same state can arrive repeatedly; a line is printed only when its text differs from the
  // last one.
  if (line != lastRoom) Say(line);
  lastRoom = line;
}

void TerminalPlay::Impl::OnPlayer(const quarn::PBPlayerInfo& p) {
  std::string line;
  if (p.uid() == uid) {
    // Stored before the line is built and even when nothing is printed, because the hand and item
    // commands and the countdown reminder read it.
    own = p;
    line = "you: score " + std::to_string(p.score()) + ", " + text.Hand(p, NowUnix()) + Countdown(p);
    if (p.state() == static_cast<int32_t>(BriskoServer::PlayerState::kOut)) line += " | you are out";
  } else {
    int32_t held = 0;
    for (const quarn::PBCardInfo& c : p.cards()) held += c.count();
    line = NameOf(p.uid()) + ": score " + std::to_string(p.score()) + ", " + std::to_string(held) +
           " cards, " + PlayText::PlayerState(p.state());
  }
  // A player not seen before gets an empty entry here, which differs from any line built above, so
  // the first state is printed.
  if (lastSeen[p.uid()] != line) Say(line);
  lastSeen[p.uid()] = line;
}

std::string TerminalPlay::Impl::Countdown(const quarn::PBPlayerInfo& p) const {
  // The automatic player keeps its own pace; only a person typing needs the time left.
  if (!options.manual || p.nextpicktime() <= 0 ||
      p.state() != static_cast<int32_t>(BriskoServer::PlayerState::kPlaying))
    return "";
  return " | pick within " + std::to_string(std::max<int64_t>(0, p.nextpicktime() - NowUnix())) + " s";
}

void TerminalPlay::Impl::RemindCountdown() {
  // The countdown's end time serves as its identity: a new pick deadline has another end and may
  // be reminded of again. Without a running countdown, or in automatic mode, Countdown is empty
  // and nothing is said.
  if (Countdown(own).empty() || own.nextpicktime() == remindedFor) return;
  const int64_t left = own.nextpicktime() - NowUnix();
  // With the end at 1000 nothing is said at 994, where 6 seconds are left, and the reminder comes
  // at 995. If the loop gets here after the end, the clamp below prints 0 rather than a negative
  // number.
  if (left > kCountdownReminder) return;
  remindedFor = own.nextpicktime();
  Say(std::to_string(std::max<int64_t>(0, left)) +
      " s left to pick a card; then the hand limit drops by one (\"free\" lists the free cards)");
}

void TerminalPlay::Impl::OnEnd(const quarn::PBRoomEndNotify& m) {
  std::ostringstream block;
  block << "match over (" << PlayText::RoomType(m.room_type()) << "). standings:";
  for (const std::string& line : text.Standings(m)) block << "\n" << line;
  Say(block.str());
  Finish(Outcome::kEnded);
}

// --- entering the mode ---

void TerminalPlay::Impl::Enter() {
  const std::string& mode = options.mode;
  // Must be taken before any request goes out, because the answering profile is compared with it.
  // Callers hold the mutex and have stored the profile already.
  vigorAtEntry = profile.now_vigor();
  // What the game itself checks before it asks: vigor for the queue, solo and hell, today's gold
  // medal for hell.
  if ((mode == "queue" || mode == "solo" || mode == "hell") && profile.now_vigor() <= 0)
    return Refused("the " + mode, ToWire(ResultCode::kNoVigor));
  if (mode == "hell" && profile.win_score() < BriskoServer::kGoldMedalScore)
    return Refused("hell mode", ToWire(ResultCode::kNeedGoldMedal));
  const uint32_t none = BriskoServer::kNoRoom;
  if (mode == "queue") {
    client->Send(quarn::PBAddQueueREQ(), none);
  } else if (mode == "solo") {
    client->Send(quarn::PBSoloRoomREQ(), none);
  } else if (mode == "hell") {
    client->Send(quarn::PBTryHellModeREQ(), none);
  } else if (mode == "tutorial") {
    client->Send(quarn::PBGuideRoomREQ(), none);
  } else if (mode == "create") {
    quarn::PBCreateRoomREQ create;
    create.set_password(options.password);
    client->Send(create, none);
  } else if (mode == "join") {
    quarn::PBJoinRoomREQ join;
    join.set_room_id(options.room);
    join.set_password(options.password);
    client->Send(join, none);
  }
}

// Used after creating or joining a private room. The automatic player reports ready at once,
// whereas a manual one is told to type it, so that others have time to join.
void TerminalPlay::Impl::SendReady() {
  if (options.manual) {
    Say("type \"ready\" when everyone is in; the match starts once all players are ready");
    return;
  }
  quarn::PBPlayerStateREQ ready;
  ready.set_room_id(roomId);
  ready.set_state(static_cast<int32_t>(BriskoServer::PlayerState::kReady));
  client->Send(ready, roomId);
  Say("ready; the match starts once every player in the room is ready");
}

// --- the commands of the manual mode ---

bool TerminalPlay::Impl::Command(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  // Held for the whole command, so the board and the hand cannot change between the check and the
  // request. Say may still be called, as it uses the other lock.
  std::unique_lock lock(mutex);
  if (command.empty()) return true;
  // The only way to return false; an unknown command or a mistaken one prints a hint and the run
  // goes on.
  if (command == "quit") return false;
  if (command == "free") {
    std::ostringstream list;
    list << board.FreeCards().size() << " free cards:";
    for (const BriskoServer::FreeCard& c : board.FreeCards())
      list << "\n  card " << c.index << "  " << text.Card(c.kind) << "  at (" << c.x << "," << c.y << ")";
    Say(list.str());
  } else if (command == "hand") {
    Say(own.uid() == 0 ? "no hand yet: the match has not started"
                       : text.Hand(own, NowUnix()) + Countdown(own));
  } else if (command == "pick") {
    // Typing "pick" without a number makes the read fail and leaves -1, which is then looked up
    // like any other index.
    int32_t index = -1;
    in >> index;
    for (const BriskoServer::FreeCard& c : board.FreeCards()) {
      if (c.index != index) continue;
      // The request repeats the position and index from the board's own entry. The board is not
      // altered here; it changes when the server's card update arrives, and a refusal comes back
      // through OnAnswer.
      quarn::PBPickCardREQ pick;
      pick.set_x(c.x);
      pick.set_y(c.y);
      pick.set_index(c.index);
      client->Send(pick, roomId);
      return true;
    }
    Say("card " + std::to_string(index) + " is not free; \"free\" lists the free cards");
  } else if (command == "item") {
    quarn::PBUseItemREQ use;
    int32_t id = 0;
    in >> id;
    // The server answers no item request, so one the player does not hold would pass in silence.
    const auto& held = own.items();
    if (std::none_of(held.begin(), held.end(), [id](const quarn::PBItemInfo& i) { return i.id() == id; })) {
      Say("you hold no item " + std::to_string(id) + "; \"hand\" lists yours");
      return true;
    }
    use.set_item_id(id);
    client->Send(use, roomId);
  } else if (command == "say") {
    quarn::PBSendMsgREQ say;
    std::string words;
    // Takes the rest of the line after the blanks, so spaces between the words are kept.
    std::getline(in >> std::ws, words);
    say.set_msg(words);
    client->Send(say, roomId);
  } else if (command == "ready") {
    quarn::PBPlayerStateREQ ready;
    ready.set_room_id(roomId);
    ready.set_state(static_cast<int32_t>(BriskoServer::PlayerState::kReady));
    client->Send(ready, roomId);
  } else {
    Say("commands: free, hand, pick INDEX, item ID, say TEXT, ready, quit");
  }
  return true;
}

// Runs on the loop and schedules itself again for as long as the match is on. The self pointer
// keeps Impl alive until the next call, and the chain stops at the first call that finds an
// outcome set or the client gone.
void TerminalPlay::Impl::Heartbeat(std::shared_ptr<Impl> self) {
  std::lock_guard lock(mutex);
  if (outcome != Outcome::kPlaying || client == nullptr) return;
  client->Send(quarn::PBHeartbeatREQ(), BriskoServer::kNoRoom);
  loop->After(kHeartbeat, [self] { self->Heartbeat(self); });
}

// --- the run ---

TerminalPlay::TerminalPlay(const sheet::Table& table, std::ostream& out, std::ostream& err)
    : _impl(std::make_shared<Impl>(table, out, err)) {}

// Callbacks may still hold Impl after this object is gone. With an outcome set and the client
// null, a late heartbeat or message returns without touching the connection.
TerminalPlay::~TerminalPlay() {
  std::lock_guard lock(_impl->mutex);
  if (_impl->outcome == Outcome::kPlaying) _impl->outcome = Outcome::kQuit;
  _impl->client = nullptr;
}

void TerminalPlay::Stop() {
  std::lock_guard lock(_impl->mutex);
  // May come before Run has reached its loop; the outcome is kept, and the loop then ends at its
  // first check.
  _impl->Finish(Outcome::kQuit);
}

// One object serves one run, because the outcome, the board and the names start out fresh in Impl
// and are not reset here. The call blocks the caller's thread until the match is over, and loop
// has to be running elsewhere for messages to arrive meanwhile.
PlayExit TerminalPlay::Run(BriskoServer::ClientLoop& loop, const std::string& host, uint16_t port,
                           const std::string& name, const PlayOptions& options, LineSource* input) {
  Impl& s = *_impl;
  s.options = options;
  s.loop = &loop;
  BriskoServer::BotStyle style;
  style.mistakePercent = 5;
  style.minThinkMs = options.minThinkMs;
  // Keeps the range from being inverted: a minimum of 800 with a maximum of 600 gives 800 for
  // both.
  style.maxThinkMs = std::max(options.minThinkMs, options.maxThinkMs);
  BriskoServer::WireBot player(loop, name, style, 12345);
  // Has to be set before Connect, which performs the login that brings the secret.
  player.SetSecret(options.secret);
  std::string error;
  if (!player.Connect(host, port, error)) {
    s.err << "brisko-play: cannot log in on " << host << ":" << port << ": " << error << std::endl;
    return PlayExit::kFailed;
  }
  s.uid = player.Uid();
  s.client = &player.Client();
  s.Say("logged in as " + name + " (uid " + std::to_string(s.uid) + ")");
  // The profile first: the mode may need vigor or today's gold medal.
  s.client->Send(quarn::PBGetUserInfoREQ(), BriskoServer::kNoRoom);
  // Waited for directly, before any handler is installed, so that Enter can check vigor and medal
  // against a stored profile.
  if (auto sync = s.client->Wait<quarn::PBSyncUserInfoNotify>(kAnswerWait)) {
    std::lock_guard lock(s.mutex);
    s.OnProfile(sync->info());
  }
  auto impl = _impl;
  if (options.manual) {
    s.client->SetHandler([impl](const Envelope& e) { impl->OnEnvelope(e); });
    loop.After(kHeartbeat, [impl] { impl->Heartbeat(impl); });
    s.Say("commands: free, hand, pick INDEX, item ID, say TEXT, ready, quit");
  } else {
    player.SetObserver([impl](const Envelope& e) { impl->OnEnvelope(e); });
    // The bot starts idle because the entry request comes from Enter in both modes; the observer
    // is in place before it starts.
    player.Start(BriskoServer::WireBotMode::kIdle);
  }
  {
    // Enter reads the profile and may set the outcome, and messages can already be arriving on the
    // loop thread.
    std::lock_guard lock(s.mutex);
    s.Enter();
  }

  const auto deadline = std::chrono::steady_clock::now() + options.matchTimeout;
  while (true) {
    {
      std::unique_lock lock(s.mutex);
      // Checked only while the match is still on, so a connection that closes after the end notice
      // does not turn a finished match into a lost one.
      if (s.outcome == Outcome::kPlaying && !s.client->Connected()) s.outcome = Outcome::kDropped;
      if (s.outcome == Outcome::kPlaying && std::chrono::steady_clock::now() > deadline) {
        s.failure = "the match did not end in time";
        s.outcome = Outcome::kRefused;
      }
      if (s.outcome != Outcome::kPlaying) break;
      // A countdown runs down without any message, so it is polled on each pass, about every 200
      // ms while no input comes.
      if (options.manual) s.RemindCountdown();
      // Sets the pace of the loop when no input is read; otherwise the wait inside Next does. The
      // mutex is released while waiting, which lets the handlers run.
      if (!options.manual || input == nullptr) s.changed.wait_for(lock, 200ms);
    }
    if (options.manual && input != nullptr) {
      // The end of the input is a quit, after its last line.
      std::optional<std::string> line = input->AtEnd() ? std::nullopt : input->Next(200ms);
      // No line has two meanings: with the input still open it was just a quiet 200 ms and the
      // loop goes on, while at its end it counts as a quit.
      const bool goOn = line ? s.Command(*line) : !input->AtEnd();
      if (!goOn) {
        // Command has released the mutex by the time it returns, so it can be locked again here.
        std::lock_guard lock(s.mutex);
        s.Finish(Outcome::kQuit);
      }
    }
  }

  std::lock_guard lock(s.mutex);
  // The player is destroyed when Run returns, so the pointer into it must go first. The lock is
  // declared after the player and is therefore released before the player's destructor runs, which
  // leaves a handler waiting for the mutex free to finish.
  s.client = nullptr;
  switch (s.outcome) {
    case Outcome::kEnded:
    case Outcome::kQuit:
    // The loop is left only with another outcome; this case is listed to keep the switch complete.
    case Outcome::kPlaying:
      return PlayExit::kMatchOver;
    case Outcome::kDropped:
      s.err << "brisko-play: the connection to the server was lost" << std::endl;
      return PlayExit::kFailed;
    case Outcome::kRefused:
      s.err << "brisko-play: " << s.failure << std::endl;
      return PlayExit::kFailed;
  }
  return PlayExit::kFailed;
}

}  // namespace BriskoTools
