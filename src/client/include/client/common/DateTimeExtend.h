#pragma once

#include <cstdint>
#include <string>

#include "client/common/DateTime.h"

namespace Brisko {

// Calendar arithmetic (day, week, month, quarter and year bounds) and conversions between calendar
// times and Unix time stamps, in UTC and in Beijing time (UTC+8). Days of the week: Sunday 0.
class DateTimeExtend {
 public:
  DateTimeExtend() = delete;

  static DateTime GetDayStart(const DateTime& t);
  static DateTime GetDayEnd(const DateTime& t);
  // The Monday of t's week for Monday to Saturday; the following Monday for a Sunday.
  static DateTime GetWeekStart(const DateTime& t);
  // The Sunday ending t's week (23:59:59.999) for Monday to Saturday; a week later for a Sunday.
  static DateTime GetWeekEnd(const DateTime& t);
  static DateTime GetMonthStart(const DateTime& t);
  static DateTime GetMonthEnd(const DateTime& t);
  // Quarters begin in January, April, July and October; these four have whole seconds.
  static DateTime GetSeasonStart(const DateTime& t);
  static DateTime GetSeasonEnd(const DateTime& t);
  static DateTime GetYearStart(const DateTime& t);
  static DateTime GetYearEnd(const DateTime& t);

  // Seconds (10) or milliseconds (13) from the epoch to t, truncated toward zero; t is read as
  // Beijing time or as UTC.
  static int64_t BeijingTimeToUnixTimeStamp10(const DateTime& t);
  static int64_t UtcTimeToUnixTimeStamp10(const DateTime& t);
  static int64_t BeijingTimeToUnixTimeStamp13(const DateTime& t);
  static int64_t UtcTimeToUnixTimeStamp13(const DateTime& t);
  static DateTime UnixTimeStamp10ToBeijingTime(int64_t seconds);
  static DateTime UnixTimeStamp10ToUtcTime(int64_t seconds);
  static DateTime UnixTimeStamp13ToBeijingTime(int64_t millis);
  static DateTime UnixTimeStamp13ToUtcTime(int64_t millis);

  // The first (at 00:00:00.000) or last (at 23:59:59.999) day of t's month that falls on dayOfWeek.
  // Throws std::invalid_argument for a day of the week outside 0 to 6.
  static DateTime GetFirstWeekDayOfMonth(const DateTime& t, int dayOfWeek);
  static DateTime GetLastWeekDayOfMonth(const DateTime& t, int dayOfWeek);

  static bool IsBefore(const DateTime& a, const DateTime& b) { return a < b; }
  static bool IsAfter(const DateTime& a, const DateTime& b) { return a > b; }
  static int GetCountDaysOfMonth(const DateTime& t);
  static bool IsDateEqual(const DateTime& a, const DateTime& b) { return a.Date() == b.Date(); }
  static bool IsWeekend(const DateTime& t);
  static bool IsWeekDay(const DateTime& t) { return !IsWeekend(t); }
  static bool IsToday(const DateTime& t);
  // The game's own year rule: divisible by 400 and not by 3200, or by 4 and not by 100, or by both
  // 3200 and 172800 (so 3200, 6400 and 9600 are common years).
  static bool IsLeap(const DateTime& t);
  // 365 or 366, by the Gregorian rule.
  static int GetDaysByYear(const DateTime& t);
  // Week 1 runs from January 1 to the first Sunday; every later week runs Monday to Sunday.
  static int GetWeekCountByYear(const DateTime& t);
  // The UTC date of a Unix time stamp in seconds as "yyyy年MM月dd日".
  static std::string GetStringTime(int64_t time);
};

}  // namespace Brisko
