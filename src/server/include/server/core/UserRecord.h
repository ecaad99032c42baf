#pragma once

#include <cstdint>
#include <string>

#include "server/ResultCode.h"

namespace BriskoServer {

// Daily vigor: the allowance a day starts with, and how many grants a day may add.
inline constexpr int32_t kMaxVigor = 5;
inline constexpr int32_t kDailyVigorGrants = 5;
// Today's best match score that earns the gold medal (and opens hell mode).
inline constexpr int32_t kGoldMedalScore = 100;

// Which totals a finished match adds to.
enum class ScoreBook { kNormal, kHell, kNone };

// What the server keeps of one account. Daily fields belong to `day` and start over on a new day.
struct UserRecord {
  uint32_t uid = 0;
  std::string name;
  std::string headUrl;
  std::string province;
  int64_t createTime = 0;
  int32_t finishGuide = 0;

  int64_t day = 0;
  int32_t vigor = kMaxVigor;
  int32_t vigorGrants = 0;
  int32_t score = 0;      // points earned today (normal modes)
  int32_t winScore = 0;   // today's best single-match score (normal modes)
  int32_t hellScore = 0;  // today's best hell-mode score
  int32_t winTimes = 0;
  int32_t clearTimes = 0;

  int64_t allScore = 0;
  int32_t allWinScore = 0;   // best single-match score ever
  int64_t allHellScore = 0;  // hell-mode points of all time
  int32_t allWinTimes = 0;
  int32_t allClearTimes = 0;
};

// The day number of a Unix time in China Standard Time (UTC+8), where the game's days begin.
int64_t DayOf(int64_t unixSeconds);
// Starts a new day's counters when `day` is later than the record's.
void RollDay(UserRecord& user, int64_t day);
// Spends one vigor; false when none is left today.
bool SpendVigor(UserRecord& user, int64_t now);
// Grants one vigor (a shared link or a rewarded video) within the daily limit and the allowance.
ResultCode GrantVigor(UserRecord& user, int64_t now);
// Adds a finished match to today's and the lasting totals.
void RecordMatch(UserRecord& user, int64_t now, ScoreBook book, int32_t score, int32_t clears, bool won);

}  // namespace BriskoServer
