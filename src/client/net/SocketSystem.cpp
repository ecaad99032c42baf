/*
 * Turns received frames into typed messages for the listeners registered under their names, and
 * wraps outgoing requests in the same kind of envelope. InitAsync builds the socket, the table of
 * parsers and the hooks on the context; after that the context's early update drains the socket
 * into OnMessage, which parses the envelope, finds the route by name, parses the payload and
 * delivers it. A replay pushes its recorded frames through the same OnMessage, while the
 * connection is closed and sending is refused from BeginReplay to EndReplay. Envelope and payload
 * objects are reused between frames, so a nested delivery has to bring its own.
 */
#include "client/net/SocketSystem.h"

#include <algorithm>

#include "client/LaunchOptions.h"
#include "client/account/AccountSystem.h"
#include "client/framework/GameContext.h"
#include "client/net/WebSocketImpl.h"
#include "engine/core/Time.h"
#include "protocol.pb.h"

namespace Brisko {

using Velmora::Core::GameContext;

namespace {

// The path lives outside any SocketSystem, so it can be set before the first one is created.
std::string& TrustedCaFileSetting() {
  static std::string path;
  return path;
}

// A name taken from the wire, made safe for one log line.
std::string Printable(std::string_view name) {
  // Longer names are cut and marked: one of 70 bytes shows its first 64 and then "...".
  constexpr size_t kMaxShown = 64;
  std::string out;
  for (char c : name.substr(0, kMaxShown)) {
    // A plain char may be negative for bytes from 0x80 up, which would upset the range test below.
    const auto byte = static_cast<unsigned char>(c);
    out += (byte >= 0x20 && byte < 0x7F) ? c : '?';
  }
  if (name.size() > kMaxShown) out += "...";
  return out;
}

// Counts a delivery in progress for as long as it runs, however it ends.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
  ~DepthGuard() { --_depth; }
  // A copy would lower the counter twice for one raise.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& _depth;
};

}  // namespace

SocketSystem::SocketSystem() = default;

SocketSystem::~SocketSystem() {
  // Unhook still needs _impl to name the delegate it removes; the members are destroyed only after
  // this body.
  Unhook();
}

SocketSystem* SocketSystem::Instance() {
  auto* context = GameContext::Instance();
  return context ? context->GetSystem<SocketSystem>() : nullptr;
}

void SocketSystem::SetTrustedCaFile(std::string path) {
  TrustedCaFileSetting() = std::move(path);
}

const std::string& SocketSystem::TrustedCaFile() {
  return TrustedCaFileSetting();
}

void SocketSystem::InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) {
  Init(ctx ? ctx->GameContext : GameContext::Instance());
  // Routes point into _messageEvents. FillParsers rebuilds them below, so none keeps the address
  // of an entry erased here.
  _messageEvents.clear();
  _impl = std::make_unique<WebSocketImpl>();
  _impl->OnMessageHandler = [this](std::span<const uint8_t> bytes) { OnMessage(bytes); };
  FillParsers();
  if (_context) {
    _context->EarlyUpdateEvent.Add(Engine::Delegate<void()>::Bind(_impl.get(), &WebSocketImpl::Update));
    _context->DestroyEvent.Add(Engine::Delegate<void()>::Bind(this, &SocketSystem::OnContextDestroy));
    _hooked = true;
  }
  if (callback) callback(true, ctx);
}

void SocketSystem::Unhook() {
  if (!_hooked) return;
  // Cleared first, so a second call does nothing.
  _hooked = false;
  // A context that is already gone took its events with it.
  if (GameContext::Instance() != _context) return;
  // Removal names the same object and method as InitAsync did, so _impl must still be the instance
  // that was hooked.
  _context->EarlyUpdateEvent.Remove(Engine::Delegate<void()>::Bind(_impl.get(), &WebSocketImpl::Update));
  _context->DestroyEvent.Remove(Engine::Delegate<void()>::Bind(this, &SocketSystem::OnContextDestroy));
}

void SocketSystem::OnContextDestroy() {
  // The systems go after this event, the account system before this one.
  _contextGone = true;
  // With _contextGone set, Account() looks the system up on each call and no longer keeps the
  // pointer, so a late frame cannot use a stale one.
  _account = nullptr;
  Close();
}

// Keeps the pointer once found, since OnMessage asks for it on every frame. A null result is
// looked up again next time.
AccountSystem* SocketSystem::Account() {
  if (_account) return _account;
  AccountSystem* account = AccountSystem::Instance();
  // Systems are never taken out of a living context: one found in ours stays until it goes.
  if (_hooked && !_contextGone && GameContext::Instance() == _context) _account = account;
  return account;
}

// Makes one route for each top-level message type in the .proto file that declares PBMessage,
// keyed by the type's short name without its package. The prototypes belong to the generated
// factory; a route's own message is created from its prototype when the first payload arrives.
void SocketSystem::FillParsers() {
  _messageParsers.clear();
  const google::protobuf::FileDescriptor* file = quarn::PBMessage::descriptor()->file();
  google::protobuf::MessageFactory* factory = google::protobuf::MessageFactory::generated_factory();
  for (int i = 0; i < file->message_type_count(); ++i) {
    const google::protobuf::Descriptor* type = file->message_type(i);
    _messageParsers.emplace(type->name(), Route{factory->GetPrototype(type), nullptr, nullptr});
  }
  // Fresh routes have no listeners, so entries already registered must be linked again.
  for (auto entry = _messageEvents.begin(); entry != _messageEvents.end(); ++entry) LinkRoute(entry);
}

// Stores the address of the entry's callback in its route, so that Dispatch needs a single lookup
// by name. An entry whose name has no route stays unlinked.
void SocketSystem::LinkRoute(EventMap::iterator entry) {
  // The entries of an unordered_map stay where they are whatever is added later.
  auto route = _messageParsers.find(entry->first);
  if (route != _messageParsers.end()) route->second.listeners = &entry->second;
}

std::vector<std::string> SocketSystem::ParserNames() const {
  std::vector<const google::protobuf::Message*> prototypes;
  for (const auto& [name, route] : _messageParsers) prototypes.push_back(route.prototype);
  // The descriptor index is the position in the .proto file, so the names come out in declaration
  // order whatever order the map yields.
  std::sort(prototypes.begin(), prototypes.end(),
            [](auto* a, auto* b) { return a->GetDescriptor()->index() < b->GetDescriptor()->index(); });
  std::vector<std::string> names;
  for (const auto* prototype : prototypes) names.push_back(prototype->GetDescriptor()->name());
  return names;
}

bool SocketSystem::IsConnected() const {
  return _impl && _impl->IsConnected();
}

// Reports 0 for success and -1 with a text for failure. An open connection to the same address
// answers within this call; one that is still connecting is replaced, and its own callback is then
// not called.
void SocketSystem::TryConnect(const std::string& url, ConnectCallback callback) {
  if (!_impl) {
    GameContext::LogError(url + " Connect Err: the socket system has not started");
    if (callback) callback(-1, "the socket system has not started");
    return;
  }
  if (IsConnected() && url == _url) {
    if (callback) callback(0, "");
    return;
  }
  if (IsConnected()) _impl->Close();
  _url = url;
  // Must come before Connect, which hands the options to the client it creates. A changed CA file
  // therefore takes effect with the next connection.
  _impl->SetOptions(Engine::WebSocketOptions{TrustedCaFile()});
  _impl->Connect(
      url,
      [callback] {
        if (callback) callback(0, "");
      },
      [url, callback](const std::string& err) {
        GameContext::LogError(url + " Connect Err: " + err);
        if (callback) callback(-1, err);
      },
      [](uint16_t) {
        // A lost connection is found by the account system's connection watch, not reported here.
      });
}

void SocketSystem::Close() {
  if (_impl) _impl->Close();
}

void SocketSystem::BeginReplay() {
  // A second call during a replay keeps the running count of unsent requests.
  if (_replaying) return;
  _replaying = true;
  _droppedWhileReplaying = 0;
  GameContext::Log("[Socket] a replay begins: the connection is closed and nothing is sent until it ends");
  Close();
}

void SocketSystem::EndReplay() {
  if (!_replaying) return;
  _replaying = false;
  GameContext::LogFormat("[Socket] the replay has ended; {0} requests were not sent meanwhile",
                         _droppedWhileReplaying);
}

// Refuses during a replay, before any connection was opened, and when the connection is closed. A
// connection that is still being set up passes. A refused request is not kept for later: the login
// started below only helps the ones that follow.
bool SocketSystem::ReadyToSend(const std::string& name) {
  if (_replaying) {
    // Said once, then counted: a replay's heartbeats would write a line every five seconds.
    if (_droppedWhileReplaying++ == 0)
      GameContext::LogFormat("[Socket] {0} not sent: a replay is playing", name);
    return false;
  }
  if (!_impl || !_impl->HasConnection()) {
    GameContext::LogWarningFormat("[Socket] {0} dropped: no connection has been opened", name);
    return false;
  }
  if (_impl->State() != Engine::WebSocketState::Closed) return true;
  AccountSystem* account = AccountSystem::Instance();
  if (!account) {
    GameContext::LogWarningFormat("[Socket] {0} dropped: the connection is closed", name);
    return false;
  }
  GameContext::LogWarningFormat("[Socket] {0} dropped: the connection is closed; logging in again", name);
  // Captures nothing and looks the account system up again, because it may be gone when the login
  // ends.
  account->PostLogin([](bool) {
    if (AccountSystem* current = AccountSystem::Instance()) current->loginFlag = false;
  });
  return false;
}

// Needs a true answer from ReadyToSend first, since _impl is used here without a check. Returns
// false when the envelope is too large to send.
bool SocketSystem::SendEnvelope(const std::string& name, uint32_t roomId,
                                const google::protobuf::MessageLite& req) {
  // One envelope serves every request, so its strings can reuse their memory.
  if (!_outgoing) _outgoing = std::make_unique<quarn::PBMessage>();
  quarn::PBMessage& envelope = *_outgoing;
  envelope.set_proto(name);
  envelope.set_server_id(roomId);
  req.SerializePartialToString(envelope.mutable_payload());  // replaces what the last request left
  if (LaunchOptions::Current().LogAll)
    GameContext::LogFormat("[Socket] sent {0}, room {1}, {2} bytes", name, roomId, envelope.payload().size());
  return _impl->Send(envelope);
}

void SocketSystem::BadFrame(const std::string& line) {
  // A server sending nothing but bad frames would otherwise write a line for each, thousands a second.
  if (_badFramesLogged < kBadFrameLinesPerSecond) {
    ++_badFramesLogged;
    GameContext::LogError(line);
  } else {
    ++_badFramesUnlogged;
  }
}

void SocketSystem::RollBadFrameWindow() {
  const double now = Engine::Time::TimeSinceStart();
  // The window is rolled by arriving frames, not by a timer: the summary of a burst is written
  // with the first frame that comes at least one second after the window began. If 500 bad frames
  // arrive in a window that allows N lines, the summary counts 500 minus N.
  if (now - _badFrameWindowStart < 1.0) return;
  if (_badFramesUnlogged > 0)
    GameContext::LogErrorFormat("[Socket] {0} more bad frames dropped without a line of their own",
                                _badFramesUnlogged);
  _badFrameWindowStart = now;
  _badFramesLogged = 0;
  _badFramesUnlogged = 0;
}

void SocketSystem::OnMessage(std::span<const uint8_t> bytes) {
  // Any frame is a sign of life, whatever follows.
  if (AccountSystem* account = Account()) account->lastAckTime = Engine::Time::UnixSeconds();
  ++_receivedFrames;
  RollBadFrameWindow();
  // A listener may feed in another frame while one is being delivered, as a seek in a replay does.
  // The outer delivery still reads the shared envelope and message, so the nested frame is parsed
  // into objects of its own.
  if (_dispatchDepth > 0) {
    quarn::PBMessage envelope;
    Dispatch(envelope, bytes, false);
    return;
  }
  if (!_envelope) _envelope = std::make_unique<quarn::PBMessage>();
  {
    // The guard ends with this block, before the envelope may be released below.
    const DepthGuard guard(_dispatchDepth);
    Dispatch(*_envelope, bytes, true);
  }
  // A rare large frame does not keep its size in memory for the rest of the run.
  if (bytes.size() > kKeptFrameBytes) _envelope.reset();
}

void SocketSystem::Dispatch(quarn::PBMessage& envelope, std::span<const uint8_t> bytes, bool reuse) {
  // Parsing clears the message first: nothing of the previous frame stays in a reused one.
  if (!envelope.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    BadFrame(Engine::Format("[Socket] dropped a frame of {0} bytes: it is not an envelope", bytes.size()));
    return;
  }
  const std::string& name = envelope.proto();
  if (LaunchOptions::Current().LogAll)
    GameContext::LogFormat("[Socket] received {0}, room {1}, {2} bytes", Printable(name),
                           envelope.server_id(), envelope.payload().size());
  auto found = _messageParsers.find(name);
  if (found == _messageParsers.end()) {
    BadFrame(
        Engine::Format("[Socket] dropped a frame: no parser for the message name \"{0}\"", Printable(name)));
    return;
  }
  Route& route = found->second;
  // Listeners get null when the payload field is absent, and must accept that. A payload that is
  // present but empty parses into a message with default values instead.
  if (!envelope.has_payload()) {
    Deliver(route.listeners, nullptr);
    return;
  }
  std::unique_ptr<google::protobuf::Message> own;
  google::protobuf::Message* message;
  if (reuse) {
    // Each route keeps one message, and the next frame of its type overwrites it. A listener must
    // copy whatever it wants to hold beyond the call.
    if (!route.message) route.message.reset(route.prototype->New());
    message = route.message.get();
  } else {
    own.reset(route.prototype->New());
    message = own.get();
  }
  if (!message->ParsePartialFromString(envelope.payload()))
    BadFrame(Engine::Format("[Socket] dropped a {0}: its payload of {1} bytes does not parse", name,
                            envelope.payload().size()));
  else
    Deliver(route.listeners, message);
  // Same rule as for the envelope: a large payload gives up its message, and the next frame of
  // this type creates a new one.
  if (reuse && envelope.payload().size() > kKeptFrameBytes) route.message.reset();
}

void SocketSystem::Deliver(const NetCallback* entry, const google::protobuf::Message* message) {
  // The entry is null for a route that no listener was ever linked to; such messages are dropped
  // silently.
  if (!entry || !entry->HasBridge()) return;
  try {
    entry->Invoke(0, message);
  } catch (const std::exception& ex) {
    // One failing listener must not cost the frames queued behind it.
    GameContext::LogException(ex);
  }
}

}  // namespace Brisko
