/*
 * Keeps an account's daily allowance and its match statistics, daily and all-time. Spending,
 * granting and recording each call RollDay first, so daily values reset on the first use in a new
 * day and need no timer.
 */
#include "server/core/UserRecord.h"

#include <algorithm>

namespace BriskoServer {

int64_t DayOf(int64_t unixSeconds) {
  int64_t local = unixSeconds + 8 * 3600;
  // Rounds down for negative values too: local = -1 gives -((1 + 86399) / 86400) = -1, where plain
  // division would give 0, the day after.
  return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

void RollDay(UserRecord& user, int64_t day) {
  // A clock that steps back to an earlier day resets nothing, so it can't refill the allowance.
  if (day <= user.day) return;
  user.day = day;
  user.vigor = kMaxVigor;
  user.vigorGrants = 0;
  user.score = 0;
  user.winScore = 0;
  user.hellScore = 0;
  user.winTimes = 0;
  user.clearTimes = 0;
}

bool SpendVigor(UserRecord& user, int64_t now) {
  RollDay(user, DayOf(now));
  if (user.vigor <= 0) return false;
  --user.vigor;
  return true;
}

ResultCode GrantVigor(UserRecord& user, int64_t now) {
  RollDay(user, DayOf(now));
  if (user.vigorGrants >= kDailyVigorGrants) return ResultCode::kVigorGrantsUsed;
  // A grant at a full allowance would be lost, so it is not counted.
  if (user.vigor >= kMaxVigor) return ResultCode::kOk;
  ++user.vigor;
  ++user.vigorGrants;
  return ResultCode::kOk;
}

void RecordMatch(UserRecord& user, int64_t now, ScoreBook book, int32_t score, int32_t clears, bool won) {
  RollDay(user, DayOf(now));
  // A practice match (the tutorial) leaves no trace in the statistics.
  if (book == ScoreBook::kNone) return;
  user.clearTimes += clears;
  user.allClearTimes += clears;
  if (won) {
    ++user.winTimes;
    ++user.allWinTimes;
  }
  if (book == ScoreBook::kHell) {
    user.hellScore = std::max(user.hellScore, score);
    user.allHellScore += score;
  } else if (book == ScoreBook::kNormal) {
    user.score += score;
    user.allScore += score;
    user.winScore = std::max(user.winScore, score);
    user.allWinScore = std::max(user.allWinScore, score);
  }
}

}  // namespace BriskoServer
