#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace Brisko {

// A calendar date and time of day with millisecond precision and no time zone, from 0001-01-01
// 00:00:00.000 to 9999-12-31 23:59:59.999 in the proleptic Gregorian calendar. Arithmetic that
// would leave that range throws std::out_of_range.
class DateTime {
 public:
  DateTime() = default;  // 0001-01-01 00:00:00.000
  // Throws std::out_of_range for a date or time that does not exist.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

  // The device's local time now (the game clock's Unix time in the local zone).
  static DateTime Now();
  // The wall-clock time that many milliseconds after 1970-01-01 00:00:00.
  static DateTime FromUnixMillis(int64_t millis);
  // Milliseconds from 1970-01-01 00:00:00 to this time (negative before it).
  int64_t UnixMillis() const { return _millis; }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  // Sunday 0, Monday 1 ... Saturday 6.
  int DayOfWeek() const;
  // 1 for January 1.
  int DayOfYear() const;
  // The same date at 00:00:00.000.
  DateTime Date() const;

  DateTime AddDays(int64_t days) const;
  DateTime AddMonths(int months) const;  // the day is cut to the new month's length
  DateTime AddMilliseconds(int64_t millis) const;

  // "yyyy-MM-dd HH:mm:ss.fff".
  std::string ToString() const;

  auto operator<=>(const DateTime&) const = default;

  static bool IsGregorianLeapYear(int year);
  static int DaysInMonth(int year, int month);

 private:
  explicit DateTime(int64_t millis);
  static DateTime Checked(int64_t millis);

  int64_t _millis = kMinMillis;

 public:
  static constexpr int64_t kMinMillis = -62135596800000;  // 0001-01-01 00:00:00.000
  static constexpr int64_t kMaxMillis = 253402300799999;  // 9999-12-31 23:59:59.999
};

}  // namespace Brisko
