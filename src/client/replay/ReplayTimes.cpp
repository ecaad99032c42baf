/*
 * Shifts the end times inside a recorded message to the clock of the playback, so that a countdown
 * keeps what it had left when recorded, divided by the speed. Rebase unpacks the envelope, a Mover
 * changes the player data in the payload, and both are packed again.
 */
#include "client/replay/ReplayTimes.h"

#include "protocol.pb.h"

namespace Brisko {

namespace {

// The effects whose value is an end time (docs/RULES.md, "Items" and "Start countdown").
bool IsTimed(int32_t effect) {
  return effect == 4 || effect == 5 || effect == 6 || effect == 7;
}

struct Mover {
  int64_t recordedNow;
  int64_t now;
  int speed;
  int32_t Move(int32_t endTime) const {
    if (endTime <= 0) return endTime;
    // With recordedNow 1000, now 5000 and speed 2, an end time of 1010 has 10 left and becomes
    // 5000 + 10 / 2 = 5005.
    return static_cast<int32_t>(now + (endTime - recordedNow) / std::max(speed, 1));
  }
  bool Apply(quarn::PBPlayerInfo& player) const {
    bool changed = false;
    if (player.has_nextpicktime()) {
      player.set_nextpicktime(Move(player.nextpicktime()));
      changed = true;
    }
    for (quarn::PBBuffInfo& buff : *player.mutable_buffs()) {
      if (!IsTimed(buff.id()) || !buff.has_value()) continue;
      buff.set_value(Move(buff.value()));
      changed = true;
    }
    return changed;
  }
};

}  // namespace

std::string ReplayTimes::Rebase(const std::string& envelope, int64_t recordedNow, int64_t now, int speed) {
  quarn::PBMessage message;
  if (!message.ParseFromString(envelope)) return envelope;
  const Mover mover{recordedNow, now, speed};
  bool changed = false;
  std::string payload;
  if (message.proto() == "PBUserStateNotify") {
    quarn::PBUserStateNotify notify;
    if (!notify.ParseFromString(message.payload())) return envelope;
    changed = notify.has_info() && mover.Apply(*notify.mutable_info());
    notify.SerializeToString(&payload);
  } else if (message.proto() == "PBRoomStateNotify") {
    quarn::PBRoomStateNotify notify;
    if (!notify.ParseFromString(message.payload())) return envelope;
    // Apply stands left of the ||, so a player is still moved after an earlier one has changed.
    for (quarn::PBPlayerInfo& player : *notify.mutable_players()) changed = mover.Apply(player) || changed;
    notify.SerializeToString(&payload);
  }
  // Message kinds not handled above leave here too, before the empty payload could replace theirs.
  if (!changed) return envelope;
  message.set_payload(payload);
  return message.SerializeAsString();
}

}  // namespace Brisko
