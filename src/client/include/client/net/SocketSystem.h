#pragma once

// All server traffic passes through SocketSystem: requests go out wrapped in the PBMessage envelope,
// and every incoming envelope is routed by its message name to the listeners registered for that type.
//
// Sections: NetCallback (the listeners of one message name); SocketSystem (connection, listeners,
// send, receive).

#include <google/protobuf/message.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "client/framework/BaseSystem.h"
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "log/Log.h"

namespace quarn {
class PBMessage;
}

namespace Brisko {

class AccountSystem;
class WebSocketImpl;

class SocketSystem : public Velmora::Core::BaseSystem {
 public:
  // A listener: the code (always 0) and the message, or nullptr when the envelope had no payload.
  template <typename T>
  using Handler = Engine::Delegate<void(int code, const T* message)>;
  using ConnectCallback = std::function<void(int code, const std::string& error)>;

  // The handlers of one message name, in the order added, behind an untyped bridge.
  class NetCallback {
   public:
    using Bridge = std::function<void(int code, const google::protobuf::Message* message)>;

    // An entry whose handler list holds handler and whose bridge calls that list.
    template <typename T>
    static NetCallback Create(Handler<T> handler) {
      NetCallback entry;
      auto handlers = std::make_shared<Engine::Event<int, const T*>>();
      handlers->Add(std::move(handler));
      entry._type = typeid(T);
      entry._handlers = handlers;
      // Reads the list at the moment of the call, so later additions and removals count.
      entry._bridge = [handlers](int code, const google::protobuf::Message* message) {
        // The exact type, not the descriptor: a dynamic message of the same schema is no T either.
        // Comparing type_info costs a pointer compare when they agree; the descriptor would not.
        if (message && typeid(*message) != typeid(T)) {
          Engine::Log::Error("[Socket] a " + message->GetDescriptor()->name() +
                             " cannot reach listeners of " + T::descriptor()->name());
          return;
        }
        handlers->Raise(code, static_cast<const T*>(message));
      };
      return entry;
    }

    // Appends a handler.
    template <typename T>
    NetCallback& operator+=(Handler<T> handler) {
      if (auto* handlers = List<T>()) handlers->Add(std::move(handler));
      return *this;
    }
    // Removes the most recently added occurrence of handler; an unknown handler changes nothing.
    template <typename T>
    NetCallback& operator-=(const Handler<T>& handler) {
      if (auto* handlers = List<T>()) handlers->Remove(handler);
      return *this;
    }
    // Calls the bridge, if there is one.
    void Invoke(int code, const google::protobuf::Message* message) const {
      if (_bridge) _bridge(code, message);
    }
    bool HasBridge() const { return static_cast<bool>(_bridge); }

   private:
    template <typename T>
    Engine::Event<int, const T*>* List() {
      if (_type != typeid(T)) {
        Engine::Log::Error("[Socket] a listener of another message type was offered to " +
                           std::string(T::descriptor()->name()));
        return nullptr;
      }
      return static_cast<Engine::Event<int, const T*>*>(_handlers.get());
    }

    std::type_index _type = typeid(void);
    std::shared_ptr<void> _handlers;  // an Engine::Event<int, const T*>
    Bridge _bridge;
  };

  SocketSystem();
  ~SocketSystem() override;

  // The socket system of the current game context, or nullptr.
  static SocketSystem* Instance();
  // A PEM file of CAs trusted for wss:// besides the system store; used by later connection attempts.
  static void SetTrustedCaFile(std::string path);
  static const std::string& TrustedCaFile();

  // Creates the transport and the parsers, hooks the frame pump and the destroy hook, reports at once.
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // True when the connection is open.
  bool IsConnected() const;
  // Opens a connection to url; callback(0, "") once open (at once if already open there), or
  // callback(-1, error) when the attempt fails. A lost connection is not reported here.
  void TryConnect(const std::string& url, ConnectCallback callback);
  // Closes the connection without waiting.
  void Close();

  // Registers handler for messages of type T.
  template <typename T>
  void AddListener(Handler<T> handler) {
    const std::string& name = T::descriptor()->name();
    auto it = _messageEvents.find(name);
    if (it == _messageEvents.end())
      LinkRoute(_messageEvents.emplace(name, NetCallback::Create<T>(std::move(handler))).first);
    else
      it->second += std::move(handler);
  }
  // Removes handler; the entry of the type stays, possibly empty.
  template <typename T>
  void RemoveListener(const Handler<T>& handler) {
    auto it = _messageEvents.find(T::descriptor()->name());
    if (it != _messageEvents.end()) it->second -= handler;
  }

  // Sends req in an envelope with server_id = roomId. On a closed connection the request is dropped and a
  // re-login starts instead. True when the envelope was handed to the transport.
  template <typename T>
  bool Send(const T& req, uint32_t roomId) {
    const std::string& name = T::descriptor()->name();
    if (!ReadyToSend(name)) return false;
    return SendEnvelope(name, roomId, req);
  }

  // Handles one received frame: stamps the account's last-answer time, parses the envelope and its
  // payload, and calls the listeners of its name. Bad frames are logged and dropped.
  void OnMessage(std::span<const uint8_t> bytes);

  // A replay plays through OnMessage as if the server sent it: from BeginReplay to EndReplay nothing is
  // sent (every request, the heartbeat included, is dropped with a line) and the live connection is
  // closed, so no frame of the server's mixes with the recording's. The next request after EndReplay
  // logs in again, as after any lost connection.
  void BeginReplay();
  void EndReplay();
  bool Replaying() const { return _replaying; }
  // Frames handed to OnMessage so far, whatever became of them.
  uint64_t ReceivedFrames() const { return _receivedFrames; }

  // The names that have a parser, in the schema's declaration order.
  std::vector<std::string> ParserNames() const;
  const std::string& Url() const { return _url; }

 private:
  using EventMap = std::unordered_map<std::string, NetCallback>;
  // What a received name leads to, so that a frame costs one lookup: the parser, the message its
  // payloads are parsed into (made on first use and kept, so a frame allocates nothing once the
  // message has grown to its size), and the listeners' entry (null until one is added).
  struct Route {
    const google::protobuf::Message* prototype = nullptr;
    std::unique_ptr<google::protobuf::Message> message;
    const NetCallback* listeners = nullptr;
  };

  bool ReadyToSend(const std::string& name);
  void LinkRoute(EventMap::iterator entry);
  // Parses one frame into envelope (and its payload into the route's own message when reuse is
  // allowed) and delivers it.
  void Dispatch(quarn::PBMessage& envelope, std::span<const uint8_t> bytes, bool reuse);
  // The account system to stamp with each frame's time: kept once found in this system's own
  // context, and forgotten when that context goes; looked up each time otherwise.
  AccountSystem* Account();
  void OnContextDestroy();
  bool SendEnvelope(const std::string& name, uint32_t roomId, const google::protobuf::MessageLite& req);
  void Deliver(const NetCallback* entry, const google::protobuf::Message* message);
  void FillParsers();
  void Unhook();
  // Logs a dropped frame's reason, up to a few lines a second; the rest are counted.
  void BadFrame(const std::string& line);
  // Once a second of game time has passed: says how many bad frames went without a line.
  void RollBadFrameWindow();

  std::unique_ptr<WebSocketImpl> _impl;
  EventMap _messageEvents;
  // Each name's parser and listeners; filled at start, never changed by a frame.
  std::unordered_map<std::string, Route> _messageParsers;
  // The envelope every frame is parsed into; a frame handed in while another is being delivered
  // (a listener pumping the transport) gets messages of its own, so the outer one is left intact.
  std::unique_ptr<quarn::PBMessage> _envelope;
  // The envelope every request is written into: its name and payload keep their storage.
  std::unique_ptr<quarn::PBMessage> _outgoing;
  int _dispatchDepth = 0;
  AccountSystem* _account = nullptr;
  bool _contextGone = false;
  std::string _url;
  bool _hooked = false;
  bool _replaying = false;
  uint64_t _receivedFrames = 0;
  uint64_t _droppedWhileReplaying = 0;
  static constexpr int kBadFrameLinesPerSecond = 10;
  // Frames (and payloads) larger than this do not leave their kept message at their size.
  static constexpr size_t kKeptFrameBytes = 16 * 1024;
  double _badFrameWindowStart = 0;
  int _badFramesLogged = 0;
  uint64_t _badFramesUnlogged = 0;
};

}  // namespace Brisko
