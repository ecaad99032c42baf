// The whole current state of a room for one session that has seen none of it (a player back after a
// drop), in the messages and the order a client already builds a match from at its start.

#include "core/GameImpl.h"

namespace BriskoServer {

void Game::Impl::SendRoomSnapshot(Room& room, SessionId session, uint32_t ownUid) {
  SendFrame(session, RoomStateOf(room), room.id);
  if (!room.match || !room.match->Started() || room.match->Ended()) return;
  const Match& match = *room.match;
  // The pile as it lies: every quarter the room has been sent of the cards still on it.
  quarn::PBRoomStartNotify start;
  start.set_room_id(room.id);
  start.set_all_height(static_cast<uint32_t>(match.GetBoard().AllHeight()));
  for (const Quarter& q : match.GetBoard().SentQuarters()) {
    quarn::PBPosInfo* pos = start.add_pos();
    pos->set_x(q.x);
    pos->set_y(q.y);
    pos->set_id(q.kind);
    pos->set_angle(q.angle);
    pos->set_index(q.index);
    pos->set_height(q.height);
  }
  SendFrame(session, start, room.id);
  const int64_t now = clock.UnixSeconds();
  if (const MatchPlayer* own = ownUid != 0 ? match.Find(ownUid) : nullptr) {
    quarn::PBUserStateNotify record;
    record.set_room_id(room.id);
    match.FillInfo(*own, now, true, *record.mutable_info());
    SendFrame(session, record, room.id);
  }
  // The room's notice already carries the scores, but a client draws a seat's points from the records
  // that follow a start, as it does during a match.
  for (const MatchPlayer& p : match.Players()) {
    if (p.seat.uid == ownUid) continue;
    quarn::PBUserStateNotify record;
    record.set_room_id(room.id);
    match.FillInfo(p, now, false, *record.mutable_info());
    SendFrame(session, record, room.id);
  }
}

}  // namespace BriskoServer
