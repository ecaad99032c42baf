/*
 * Pins down the calendar arithmetic of DateTimeExtend: bounds of periods, week numbers, leap
 * years, Unix time stamps and day comparisons. Results are mostly compared as text down to the
 * millisecond, so a bound that is off by one unit fails visibly. Several expectations differ from
 * what a reader may assume, such as the week a Sunday belongs to or the milliseconds at the end of
 * a quarter, and callers see exactly these values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "client/common/DateTimeExtend.h"

namespace {

using Brisko::DateTime;
using D = Brisko::DateTimeExtend;

// Every bound operation on its awkward days: Sundays, quarter and month ends, leap February.
TEST(DateTimeExtendTest, BoundsOfDaysWeeksMonthsQuartersAndYears) {
  // The operation is a std::function so that plain static functions and lambdas that fix a weekday
  // argument fit in the same table.
  struct Case {
    const char* what;
    std::function<DateTime(const DateTime&)> op;
    DateTime in;
    const char* out;
  };
  // Weekdays count from Sunday as 0, and the expected week start equals the date minus the weekday
  // plus 1. Wednesday the 3rd gives 3 - 3 + 1, the 1st, while Sunday the 7th gives 7 - 0 + 1, the
  // 8th, so a Sunday is placed in the week that follows it. Day, week and month ends carry 999
  // milliseconds, but quarter and year ends stop at 000. Code that tests for a time within a
  // period must allow for both.
  const Case cases[] = {
      {"day start", D::GetDayStart, {2024, 3, 9, 17, 5, 6, 7}, "2024-03-09 00:00:00.000"},
      {"day end", D::GetDayEnd, {2024, 12, 31, 1}, "2024-12-31 23:59:59.999"},
      {"week start of a Sunday", D::GetWeekStart, {2024, 1, 7, 12}, "2024-01-08 00:00:00.000"},
      {"week start of a Wednesday", D::GetWeekStart, {2024, 1, 3, 12}, "2024-01-01 00:00:00.000"},
      {"week end of a Wednesday", D::GetWeekEnd, {2024, 1, 3}, "2024-01-07 23:59:59.999"},
      {"week end of a Sunday", D::GetWeekEnd, {2024, 1, 7}, "2024-01-14 23:59:59.999"},
      {"month start", D::GetMonthStart, {2024, 2, 10, 8}, "2024-02-01 00:00:00.000"},
      {"leap February's end", D::GetMonthEnd, {2024, 2, 10}, "2024-02-29 23:59:59.999"},
      {"December's end", D::GetMonthEnd, {2023, 12, 31, 23, 59, 59, 999}, "2023-12-31 23:59:59.999"},
      {"second quarter's start", D::GetSeasonStart, {2024, 5, 17, 13, 45, 0, 123}, "2024-04-01 00:00:00.000"},
      {"second quarter's end", D::GetSeasonEnd, {2024, 5, 17, 13, 45, 0, 123}, "2024-06-30 23:59:59.000"},
      {"fourth quarter's end", D::GetSeasonEnd, {2024, 10, 1}, "2024-12-31 23:59:59.000"},
      {"year start", D::GetYearStart, {2024, 7, 4, 1, 2, 3, 4}, "2024-01-01 00:00:00.000"},
      {"year end", D::GetYearEnd, {2024, 7, 4}, "2024-12-31 23:59:59.000"},
      {"first Monday of February",
       [](const DateTime& t) { return D::GetFirstWeekDayOfMonth(t, 1); },
       {2024, 2, 20, 9},
       "2024-02-05 00:00:00.000"},
      {"first Thursday when the 1st is one",
       [](const DateTime& t) { return D::GetFirstWeekDayOfMonth(t, 4); },
       {2024, 2, 20},
       "2024-02-01 00:00:00.000"},
      {"last Thursday of leap February",
       [](const DateTime& t) { return D::GetLastWeekDayOfMonth(t, 4); },
       {2024, 2, 3},
       "2024-02-29 23:59:59.999"},
      {"last Sunday of February",
       [](const DateTime& t) { return D::GetLastWeekDayOfMonth(t, 0); },
       {2024, 2, 3},
       "2024-02-25 23:59:59.999"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(c.in).ToString(), c.out) << c.what;
  EXPECT_EQ(D::GetCountDaysOfMonth({2024, 2, 10}), 29);
  EXPECT_EQ(D::GetCountDaysOfMonth({2023, 2, 10}), 28);
  // Weekdays run from 0 to 6, so 7 is the first value out of range.
  EXPECT_THROW(D::GetFirstWeekDayOfMonth({2024, 2, 1}, 7), std::invalid_argument);
  // Past the last representable day is an error, not a wrapped date.
  EXPECT_THROW(D::GetWeekEnd({9999, 12, 31}), std::out_of_range);
}

TEST(DateTimeExtendTest, WeekNumbersStartWithTheFirstSunday) {
  struct Case {
    DateTime day;
    int week;
  };
  // Week 1 ends with the year's first Sunday and later weeks run Monday to Sunday. In 2023 week 1
  // is a single day, and the other 364 days make 52 full weeks, so December 31 is in week 53. In
  // 2024 week 1 has seven days, and the remaining 359 make 51 full weeks and a part, which gives
  // 53 again.
  const Case cases[] = {
      {{2023, 1, 1}, 1}, {{2023, 1, 2}, 2}, {{2023, 12, 31}, 53},  // 2023 begins on a Sunday
      {{2024, 1, 1}, 1}, {{2024, 1, 7}, 1}, {{2024, 1, 8}, 2},    {{2024, 12, 31}, 53},
  };
  for (const Case& c : cases) EXPECT_EQ(D::GetWeekCountByYear(c.day), c.week) << c.day.ToString();
}

TEST(DateTimeExtendTest, LeapYearsByTheGamesRuleAndYearLengthsByGregorys) {
  // 6400 - 4 is 6396, an ordinary multiple of 4. The years 3200, 6400 and 9600 are multiples of
  // 400, and so leap years in the Gregorian calendar, but IsLeap refuses these multiples of 3200.
  for (int year : {2000, 2024, 6400 - 4}) EXPECT_TRUE(D::IsLeap({year, 3, 1})) << year;
  for (int year : {1900, 2023, 3200, 6400, 9600}) EXPECT_FALSE(D::IsLeap({year, 3, 1})) << year;
  // The year 3200 has 366 days here although IsLeap says no, so neither answer can be derived from
  // the other.
  EXPECT_EQ(D::GetDaysByYear({3200, 1, 1}), 366);
  EXPECT_EQ(D::GetDaysByYear({2023, 1, 1}), 365);
}

TEST(DateTimeExtendTest, UnixTimeStampsInUtcAndBeijingTime) {
  const DateTime eight{1970, 1, 1, 8};
  // Beijing is eight hours ahead of UTC, so 08:00 there is the epoch itself. Read as UTC, the same
  // fields are 8 * 3600 = 28800 seconds after it.
  EXPECT_EQ(D::BeijingTimeToUnixTimeStamp10(eight), 0);
  EXPECT_EQ(D::UtcTimeToUnixTimeStamp10(eight), 28800);
  EXPECT_EQ(D::UtcTimeToUnixTimeStamp13(eight), 28'800'000);
  // Half a second before the epoch: truncated toward zero, not down.
  const DateTime before{1969, 12, 31, 23, 59, 59, 500};
  EXPECT_EQ(D::UtcTimeToUnixTimeStamp10(before), 0);
  EXPECT_EQ(D::UtcTimeToUnixTimeStamp13(before), -500);
  // Midnight in Beijing comes 28800 seconds before midnight UTC: 1704067200 - 28800 = 1704038400
  // seconds, then times 1000.
  EXPECT_EQ(D::BeijingTimeToUnixTimeStamp13({2024, 1, 1}), 1704038400000);
  EXPECT_EQ(D::UnixTimeStamp10ToUtcTime(1704067200).ToString(), "2024-01-01 00:00:00.000");
  EXPECT_EQ(D::UnixTimeStamp10ToBeijingTime(1704067200).ToString(), "2024-01-01 08:00:00.000");
  // One millisecond before the epoch is 23:59:59.999 UTC on the previous day, and adding eight
  // hours moves it into January 1.
  EXPECT_EQ(D::UnixTimeStamp13ToBeijingTime(-1).ToString(), "1970-01-01 07:59:59.999");
  // Month and day are padded to two digits.
  EXPECT_EQ(D::GetStringTime(0), "1970年01月01日");
  EXPECT_EQ(D::GetStringTime(1683417600), "2023年05月07日");
}

TEST(DateTimeExtendTest, DayComparisons) {
  // The times sit close to midnight on purpose: one minute before it, exactly on it and one
  // millisecond after it, so a comparison that handles the time of day wrongly fails.
  const DateTime saturday{2024, 1, 6, 23, 59}, sunday{2024, 1, 7}, monday{2024, 1, 8, 0, 0, 0, 1};
  EXPECT_TRUE(D::IsWeekend(saturday));
  EXPECT_TRUE(D::IsWeekend(sunday));
  EXPECT_TRUE(D::IsWeekDay(monday));
  EXPECT_TRUE(D::IsDateEqual(sunday, DateTime(2024, 1, 7, 23, 59, 59, 999)));
  EXPECT_FALSE(D::IsDateEqual(saturday, sunday));
  EXPECT_TRUE(D::IsBefore(saturday, sunday));
  EXPECT_FALSE(D::IsBefore(sunday, sunday));
  EXPECT_TRUE(D::IsAfter(monday, sunday));
  EXPECT_TRUE(D::IsToday(DateTime::Now()));
  EXPECT_FALSE(D::IsToday(DateTime::Now().AddDays(1)));
  // The constructor checks the day against the month and throws; it does not roll over to March 1.
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
}

}  // namespace
