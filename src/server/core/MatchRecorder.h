#pragma once

// The recording of one running match: every frame each human seat's connection is sent, with the
// time since the match began. Bots and anyone else in the room (who is no seat of it) are not noted.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/Match.h"
#include "recording/MatchRecording.h"

namespace BriskoServer {

class MatchRecorder {
 public:
  MatchRecorder(MatchRecording header, int64_t startMs, const std::vector<Seat>& seats)
      : _header(std::move(header)), _startMs(startMs) {
    for (const Seat& seat : seats)
      if (!seat.bot) _seats[seat.uid].name = seat.name;
  }
  // Notes a frame that uid's connection is sent now.
  void Note(uint32_t uid, int64_t nowMs, std::string_view frame) {
    auto it = _seats.find(uid);
    if (it == _seats.end()) return;
    it->second.frames.push_back(
        {static_cast<uint32_t>(std::max<int64_t>(0, nowMs - _startMs)), std::string(frame)});
  }
  // One recording for each seat that was sent anything, with its place in the standings.
  std::vector<MatchRecording> Finish(int64_t nowMs, const std::vector<Standing>& standings) {
    std::vector<MatchRecording> out;
    for (auto& [uid, seat] : _seats) {
      if (seat.frames.empty()) continue;
      MatchRecording r = _header;
      r.durationMs = static_cast<uint32_t>(std::max<int64_t>(0, nowMs - _startMs));
      r.players = static_cast<int32_t>(standings.size());
      seat.uid = uid;
      for (const Standing& st : standings) {
        if (st.uid != uid) continue;
        seat.score = st.score;
        seat.rank = st.rank;
      }
      r.seats.push_back(std::move(seat));
      out.push_back(std::move(r));
    }
    _seats.clear();
    return out;
  }

 private:
  MatchRecording _header;
  int64_t _startMs;
  std::map<uint32_t, RecordedSeat> _seats;
};

}  // namespace BriskoServer
