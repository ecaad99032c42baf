#pragma once

#include <cstdint>
#include <functional>

#include "server/core/Game.h"

namespace BriskoServer {

// Where the rules of rooms run besides the lobby. A server with several strands hosts each queue or
// mode room, once its match has started, on one of its room strands, so that matches play on several
// cores at once. The lobby (sessions, logins, the queue, the directory of rooms, the online table
// with every player's record, and the store) stays on one strand; a hosted room is touched only on its
// own strand until that strand hands it back. Work handed from one strand to another runs after
// everything the first one sent in the same pass, so no frame overtakes an earlier one.
class RoomHost {
 public:
  virtual ~RoomHost() = default;
  // How many room strands there are; 0 keeps every room in the lobby.
  virtual int RoomStrands() const = 0;
  // Lobby: the room strand writes to this connection from now on, until it gives it back.
  virtual void Lend(int strand, SessionId session) = 0;
  // Room strand: it no longer writes to this connection; the lobby does again.
  virtual void GiveBack(int strand, SessionId session) = 0;
  // Runs work on a room strand.
  virtual void OnRoomStrand(int strand, std::function<void()> work) = 0;
  // Runs work in the lobby.
  virtual void InLobby(std::function<void()> work) = 0;
};

}  // namespace BriskoServer
