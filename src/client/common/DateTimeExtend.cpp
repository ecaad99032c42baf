/*
 * Derives period bounds, Unix time stamps and calendar facts from a DateTime. Period bounds come
 * from moving to a first day and stepping back from the next period, or from building the last day
 * directly. A DateTime carries no zone, so the caller must choose the Beijing or UTC conversion
 * that matches the clock the value was read from. The 10 and 13 in the names are seconds and
 * milliseconds, and the second-based conversions go through the millisecond ones or scale by 1000.
 */
#include "client/common/DateTimeExtend.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Brisko {

namespace {
constexpr int64_t kBeijingOffsetMillis = 8 * 3600 * 1000;

void CheckDayOfWeek(int dayOfWeek) {
  if (dayOfWeek < 0 || dayOfWeek > 6) throw std::invalid_argument("a day of the week is 0 (Sunday) to 6");
}
}  // namespace

DateTime DateTimeExtend::GetDayStart(const DateTime& t) {
  return t.Date();
}

DateTime DateTimeExtend::GetDayEnd(const DateTime& t) {
  // The last millisecond of the day, 23:59:59.999, reached by stepping back from the next
  // midnight.
  return t.Date().AddDays(1).AddMilliseconds(-1);
}

DateTime DateTimeExtend::GetWeekStart(const DateTime& t) {
  return t.Date().AddDays(1 - t.DayOfWeek());
}

DateTime DateTimeExtend::GetWeekEnd(const DateTime& t) {
  return GetDayEnd(t.AddDays(7 - t.DayOfWeek()));
}

DateTime DateTimeExtend::GetMonthStart(const DateTime& t) {
  return DateTime(t.Year(), t.Month(), 1);
}

DateTime DateTimeExtend::GetMonthEnd(const DateTime& t) {
  // Starting from the first of the month means AddMonths has no day to shorten, whatever the
  // length of the next month.
  return GetMonthStart(t).AddMonths(1).AddMilliseconds(-1);
}

DateTime DateTimeExtend::GetSeasonStart(const DateTime& t) {
  // Goes back to the first month of the quarter: for August, 8 - 7 % 3 = 7, and the quarter ends
  // in month 7 + 2 = 9.
  return DateTime(t.Year(), t.Month() - (t.Month() - 1) % 3, 1);
}

DateTime DateTimeExtend::GetSeasonEnd(const DateTime& t) {
  const int lastMonth = t.Month() - (t.Month() - 1) % 3 + 2;
  // Built from whole seconds, while the ends of a day and a month include the last 999
  // milliseconds.
  return DateTime(t.Year(), lastMonth, DateTime::DaysInMonth(t.Year(), lastMonth), 23, 59, 59);
}

DateTime DateTimeExtend::GetYearStart(const DateTime& t) {
  return DateTime(t.Year(), 1, 1);
}

DateTime DateTimeExtend::GetYearEnd(const DateTime& t) {
  return DateTime(t.Year(), 12, 31, 23, 59, 59);
}

int64_t DateTimeExtend::BeijingTimeToUnixTimeStamp10(const DateTime& t) {
  return BeijingTimeToUnixTimeStamp13(t) / 1000;  // integer division truncates toward zero
}

int64_t DateTimeExtend::UtcTimeToUnixTimeStamp10(const DateTime& t) {
  return UtcTimeToUnixTimeStamp13(t) / 1000;
}

int64_t DateTimeExtend::BeijingTimeToUnixTimeStamp13(const DateTime& t) {
  // Beijing clocks run eight hours ahead, so 1970-01-01 08:00 there gives 0.
  return t.UnixMillis() - kBeijingOffsetMillis;
}

int64_t DateTimeExtend::UtcTimeToUnixTimeStamp13(const DateTime& t) {
  return t.UnixMillis();
}

DateTime DateTimeExtend::UnixTimeStamp10ToBeijingTime(int64_t seconds) {
  return UnixTimeStamp10ToUtcTime(seconds).AddMilliseconds(kBeijingOffsetMillis);
}

DateTime DateTimeExtend::UnixTimeStamp10ToUtcTime(int64_t seconds) {
  // Compared in seconds, before the multiplication by 1000 could overflow.
  if (seconds > DateTime::kMaxMillis / 1000 || seconds < DateTime::kMinMillis / 1000)
    throw std::out_of_range("the time stamp is outside 0001-01-01 to 9999-12-31");
  return DateTime::FromUnixMillis(seconds * 1000);
}

DateTime DateTimeExtend::UnixTimeStamp13ToBeijingTime(int64_t millis) {
  return UnixTimeStamp13ToUtcTime(millis).AddMilliseconds(kBeijingOffsetMillis);
}

DateTime DateTimeExtend::UnixTimeStamp13ToUtcTime(int64_t millis) {
  return DateTime::FromUnixMillis(millis);
}

DateTime DateTimeExtend::GetFirstWeekDayOfMonth(const DateTime& t, int dayOfWeek) {
  // The search below relies on this: a number outside 0 to 6 would never match a day. With a valid
  // one it ends within six steps.
  CheckDayOfWeek(dayOfWeek);
  DateTime day = GetMonthStart(t);
  while (day.DayOfWeek() != dayOfWeek) day = day.AddDays(1);
  return day;
}

// Searches back from the month's last millisecond, so the result carries 23:59:59.999, whereas the
// first such day is given at midnight.
DateTime DateTimeExtend::GetLastWeekDayOfMonth(const DateTime& t, int dayOfWeek) {
  CheckDayOfWeek(dayOfWeek);
  DateTime day = GetMonthEnd(t);
  while (day.DayOfWeek() != dayOfWeek) day = day.AddDays(-1);
  return day;
}

int DateTimeExtend::GetCountDaysOfMonth(const DateTime& t) {
  return GetMonthEnd(t).Day();
}

bool DateTimeExtend::IsWeekend(const DateTime& t) {
  return t.DayOfWeek() == 0 || t.DayOfWeek() == 6;
}

bool DateTimeExtend::IsToday(const DateTime& t) {
  return IsDateEqual(t, DateTime::Now());
}

bool DateTimeExtend::IsLeap(const DateTime& t) {
  const int y = t.Year();
  // Adds a 3200-year exception to the Gregorian rule: the year 3200 is not leap here, though
  // GetDaysByYear gives it 366 days.
  return (y % 400 == 0 && y % 3200 != 0) || (y % 4 == 0 && y % 100 != 0) ||
         (y % 3200 == 0 && y % 172800 == 0);
}

int DateTimeExtend::GetDaysByYear(const DateTime& t) {
  return DateTime::IsGregorianLeapYear(t.Year()) ? 366 : 365;
}

int DateTimeExtend::GetWeekCountByYear(const DateTime& t) {
  const int d = DateTime(t.Year(), 1, 1).DayOfWeek();
  // The day of the year of the first Sunday, which closes week 1. When 1 January is a Wednesday
  // (3) this is 5, so 5 January is in week 1 and 6 January gives ceil(1 / 7.0) + 1 = 2.
  const int first = d != 0 ? 8 - d : 1;
  return static_cast<int>(std::ceil((t.DayOfYear() - first) / 7.0)) + 1;
}

std::string DateTimeExtend::GetStringTime(int64_t time) {
  // The time is in seconds, and the day printed is the UTC one.
  const DateTime t = UnixTimeStamp10ToUtcTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d年%02d月%02d日", t.Year(), t.Month(), t.Day());
  return text;
}

}  // namespace Brisko
