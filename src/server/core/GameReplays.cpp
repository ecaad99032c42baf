// Recording the matches as their humans receive them, and telling a player which of them they may
// watch again. The recordings themselves are served over HTTP by their tokens (net/HttpSession.cpp).

#include "core/GameImpl.h"
#include "server/core/RecordingStore.h"

namespace BriskoServer {

void Game::Impl::BeginRecording(Room& room, uint64_t dealSeed) {
  room.recorder.reset();
  if (!options.recordings || options.recordings->KeepPerAccount() == 0) return;
  MatchRecording header;
  header.roomId = room.id;
  header.roomType = static_cast<int32_t>(room.type);
  header.dealSeed = dealSeed;
  header.startUnix = clock.UnixSeconds();
  std::vector<Seat> seats;
  for (const MatchPlayer& p : room.match->Players()) seats.push_back(p.seat);
  room.recorder = std::make_unique<MatchRecorder>(std::move(header), clock.MonotonicMs(), seats);
}

void Game::Impl::NoteSent(const Room& room, uint32_t uid, std::string_view frame) {
  if (room.recorder) room.recorder->Note(uid, clock.MonotonicMs(), frame);
}

void Game::Impl::NoteSent(SessionId id, uint32_t serverId, std::string_view frame) {
  if (!options.recordings) return;
  // A room strand knows its rooms' members by session and nothing of the lobby's tables.
  if (std::optional<std::vector<Room*>> mine = RoomsHere(serverId)) {
    for (Room* room : *mine) {
      for (const Member& m : room->members) {
        if (!m.bot && m.session == id) return NoteSent(*room, m.uid, frame);
      }
    }
    return;
  }
  auto s = sessions.find(id);
  if (s == sessions.end() || s->second.uid == 0) return;
  Online* o = FindOnline(s->second.uid);
  if (o == nullptr || o->room == 0) return;
  auto r = rooms.find(o->room);
  if (r == rooms.end()) return;
  if (!HostedElsewhere(*r->second)) return NoteSent(*r->second, s->second.uid, frame);
  // The lobby's frame for a player whose room is away reaches the room strand after what it already
  // sent him, and so does its note, which that strand alone may write.
  OnRoom(*r->second, [this, uid = s->second.uid, copy = std::string(frame)](Room& room) {
    NoteSent(room, uid, copy);
  });
}

void Game::Impl::FinishRecording(Room& room) {
  if (!room.recorder || !room.match) return;
  std::vector<MatchRecording> seats = room.recorder->Finish(clock.MonotonicMs(), room.match->Standings());
  room.recorder.reset();
  for (const MatchRecording& one : seats) options.recordings->Add(one);
}

void Game::Impl::HandleReplayList(Session& s, const quarn::PBReplayListREQ& req) {
  quarn::PBReplayListACK ack;
  ack.set_ret(0);
  if (options.recordings) {
    size_t keep = static_cast<size_t>(options.recordings->KeepPerAccount());
    size_t limit =
        req.has_limit() && req.limit() > 0 ? std::min(static_cast<size_t>(req.limit()), keep) : keep;
    for (const ReplaySummary& r : options.recordings->List(s.uid, limit)) {
      quarn::PBReplayInfo* info = ack.add_replays();
      info->set_token(r.token);
      info->set_room_id(r.roomId);
      info->set_room_type(r.roomType);
      info->set_start_time(r.startUnix);
      info->set_duration_ms(static_cast<int32_t>(r.durationMs));
      info->set_score(r.score);
      info->set_rank(r.rank);
      info->set_players(r.players);
    }
  }
  SendFrame(s.id, ack, kNoRoom);
}

}  // namespace BriskoServer
