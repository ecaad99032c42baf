/*
 * Holds a date and time as one count of milliseconds from 1970-01-01, negative before it, with no
 * time zone attached. The getters split the count into a day number and a time of day, and work
 * out year, month and day from the day number by integer arithmetic. Building from fields tests
 * each field, while arithmetic goes through Checked or its own year test, so results stay within
 * years 1 to 9999. The Add methods return a new value and leave the old one as it was.
 */
#include "client/common/DateTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "engine/core/Time.h"

namespace Brisko {

namespace {
constexpr int64_t kMillisPerDay = 86'400'000;

// Days from 1970-01-01 to y-m-d (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from 1 March, which puts the leap day at the end; January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year, from 0: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 is the day count from 0000-03-01 to 1970-01-01. For
  // 1970-01-01 itself: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days gathered so far before dividing by 365, so that the last day of a leap
  // year does not spill into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division truncates toward zero, so a negative quotient with a remainder is lowered by one.
  // One millisecond before 1970 is thus day -1, not day 0, and its time of day is 86399999.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t DayNumber(int64_t millis) {
  return FloorDiv(millis, kMillisPerDay);
}

int64_t TimeOfDay(int64_t millis) {
  return millis - DayNumber(millis) * kMillisPerDay;
}
}  // namespace

// Takes the count untested; the calls in this class pass counts already known to be in range.
DateTime::DateTime(int64_t millis) : _millis(millis) {}

DateTime DateTime::Checked(int64_t millis) {
  if (millis < kMinMillis || millis > kMaxMillis)
    throw std::out_of_range("the date is outside 0001-01-01 to 9999-12-31");
  return DateTime(millis);
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw std::out_of_range("no such date or time");
  _millis = DaysFromCivil(year, month, day) * kMillisPerDay +
            ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
}

DateTime DateTime::Now() {
  const std::time_t now = static_cast<std::time_t>(Engine::Time::UnixSeconds());
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec may be 60 in a leap second, which the constructor would reject.
  return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  std::min(local.tm_sec, 59));
}

DateTime DateTime::FromUnixMillis(int64_t millis) {
  return Checked(millis);
}

int DateTime::Year() const {
  return CivilFromDays(DayNumber(_millis)).year;
}
int DateTime::Month() const {
  return CivilFromDays(DayNumber(_millis)).month;
}
int DateTime::Day() const {
  return CivilFromDays(DayNumber(_millis)).day;
}
int DateTime::Hour() const {
  return static_cast<int>(TimeOfDay(_millis) / 3'600'000);
}
int DateTime::Minute() const {
  return static_cast<int>(TimeOfDay(_millis) / 60'000 % 60);
}
int DateTime::Second() const {
  return static_cast<int>(TimeOfDay(_millis) / 1000 % 60);
}
int DateTime::Millisecond() const {
  return static_cast<int>(TimeOfDay(_millis) % 1000);
}

int DateTime::DayOfWeek() const {
  // 1970-01-01 was a Thursday.
  const int64_t dow = (DayNumber(_millis) + 4) % 7;
  // The remainder is negative for days before 1970: 1969-12-27 is day -5, giving -1 and then 6, a
  // Saturday.
  return static_cast<int>(dow < 0 ? dow + 7 : dow);
}

int DateTime::DayOfYear() const {
  const int64_t day = DayNumber(_millis);
  return static_cast<int>(day - DaysFromCivil(CivilFromDays(day).year, 1, 1)) + 1;
}

DateTime DateTime::Date() const {
  return DateTime(DayNumber(_millis) * kMillisPerDay);
}

DateTime DateTime::AddDays(int64_t days) const {
  // Tested before the multiplication, which could otherwise overflow; the limit is wider than the
  // whole range of dates.
  if (days > 4'000'000 || days < -4'000'000) throw std::out_of_range("too many days");
  return Checked(_millis + days * kMillisPerDay);
}

DateTime DateTime::AddMonths(int months) const {
  if (months > 120'000 || months < -120'000) throw std::out_of_range("too many months");
  const Civil c = CivilFromDays(DayNumber(_millis));
  // Months are counted from year 0 with January as 0. For 2024-01-31 plus one month the index is
  // 24289, which is year 2024, month 2, and the day is cut from 31 to 29.
  const int64_t index = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
  const int64_t year = FloorDiv(index, 12);
  const int month = static_cast<int>(index - year * 12) + 1;
  if (year < 1 || year > 9999) throw std::out_of_range("the date is outside 0001-01-01 to 9999-12-31");
  const int day = std::min(c.day, DaysInMonth(static_cast<int>(year), month));
  return DateTime(DaysFromCivil(year, month, day) * kMillisPerDay + TimeOfDay(_millis));
}

DateTime DateTime::AddMilliseconds(int64_t millis) const {
  // No valid move is longer than the whole range, and this bound keeps the sum below from
  // overflowing.
  if (millis > kMaxMillis - kMinMillis || millis < kMinMillis - kMaxMillis)
    throw std::out_of_range("too many milliseconds");
  return Checked(_millis + millis);
}

std::string DateTime::ToString() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", Year(), Month(), Day(), Hour(),
                Minute(), Second(), Millisecond());
  return text;
}

bool DateTime::IsGregorianLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsGregorianLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace Brisko
