#pragma once

// Private rooms: the create and join requests and their answers. The main menu opens the dialogs; a
// dialog closes itself on the system's RoomCreated / RoomJoined. The server places the player in the
// room; its first room notice opens the battle screen (BattleSystem).

#include <cstdint>
#include <optional>
#include <string>

#include "client/framework/BaseSystem.h"
#include "engine/core/Event.h"

// The messages are only named here; the files that read them include protocol.pb.h.
namespace quarn {
class PBCreateRoomACK;
class PBJoinRoomACK;
class PBWatchRoomACK;
}  // namespace quarn

namespace Brisko {

class AccountSystem;

class RoomSystem : public Velmora::Core::BaseSystem {
 public:
  // Shown when the join dialog's number is not a decimal number that fits 32 bits.
  static inline const std::string kBadRoomNumberText = "请输入正确的房间号（只能是数字）";
  static inline const std::string kNoRoomNumberText = "请输入房间号";

  static RoomSystem* Instance();

  // Takes the account system and listens for the create and join answers; reports at once.
  void InitAsync(Velmora::Core::BootContextPtr ctx, Velmora::Core::InitCallback callback) override;

  // Asks for a new private room; the password goes along only when it is not empty.
  void CreateRoom(const std::string& passwd);
  void OnCreateRoom(int code, const quarn::PBCreateRoomACK* ack);

  // Asks to join room roomId (decimal text). An empty or malformed number is told to the player and
  // nothing is sent.
  void JoinRoom(const std::string& roomId, const std::string& pwd);
  void OnJoinRoom(int code, const quarn::PBJoinRoomACK* ack);

  // Asks to watch room roomId without a seat, as the join does with the same number and password; sent
  // only when the player asks to watch.
  void WatchRoom(const std::string& roomId, const std::string& pwd);
  // Accepted: the room is the player's, watched (the battle system draws it without a hand).
  void OnWatchRoom(int code, const quarn::PBWatchRoomACK* ack);

  // The room number in text, when it is one to ten decimal digits and fits in 32 bits.
  static std::optional<uint32_t> ParseRoomNumber(const std::string& text);

  AccountSystem* account = nullptr;
  // Raised once the server has accepted a new room / the player into a room (RoomId is set).
  Engine::Event<> RoomCreated;
  Engine::Event<> RoomJoined;
};

}  // namespace Brisko
