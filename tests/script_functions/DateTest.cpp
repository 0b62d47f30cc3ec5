/*
 * Checks the date helpers and the date_* built-ins on day numbers where 1899-12-30 is day 0 and
 * the time of day is the fraction of a day. Invalid dates or times come back empty from the
 * encoders and as 0 from the script functions.
 */
#include <gtest/gtest.h>

#include "script/Function_Date.h"
#include "tests/script_functions/Call.h"

namespace {
double Num(const char* name, std::initializer_list<RValue> args) { return Call(name, args).val; }
}  // namespace

TEST(Dates, DayNumbers) {
  EXPECT_EQ(*DateEncode(1899, 12, 30), 0);
  EXPECT_EQ(*DateEncode(1900, 1, 1), 2);
  EXPECT_EQ(*DateEncode(2000, 1, 1), 36526);
  // 2011 is not a leap year, 2012 is.
  EXPECT_FALSE(DateEncode(2011, 2, 29));
  EXPECT_TRUE(DateEncode(2012, 2, 29));
  EXPECT_FALSE(TimeEncode(24, 0, 0));
  // Before day 0 the fraction still counts forward from midnight.
  double d = DateTimeJoin(*DateEncode(1899, 12, 29), 0.25);
  // Day -1 joined with a quarter day gives -1.25 rather than -0.75: the sign covers both parts,
  // yet decoding still gives the 29th at 06:00.
  EXPECT_EQ(d, -1.25);
  RDateParts p = DateDecode(d);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
}

TEST(Dates, ScriptFunctions) {
  double jan31 = Num("date_create_date", {2011, 1, 31});
  // One month after 31 January clamps to the last day of February, the 28th in 2011.
  double feb = Num("date_inc_month", {jan31, 1});
  EXPECT_EQ(Num("date_get_month", {feb}), 2);
  EXPECT_EQ(Num("date_get_day", {feb}), 28);
  // Thirteen months back from 2011-03-31 lands in February 2010, also clamped to the 28th.
  EXPECT_EQ(Num("date_inc_month", {Num("date_create_date", {2011, 3, 31}), -13}), Num("date_create_date", {2010, 2, 28}));
  EXPECT_EQ(Num("date_day_span", {jan31, jan31 + 1.5}), 1.5);
  EXPECT_EQ(Num("date_create_date", {2011, 2, 30}), 0);
  EXPECT_EQ(Num("date_valid_datetime", {2011, 2, 28, 23, 59, 59}), 1);
  EXPECT_EQ(Num("date_valid_time", {12, 60, 0}), 0);

  double t = Num("date_create_datetime", {2024, 12, 31, 13, 45, 30});
  EXPECT_EQ(Num("date_get_hour", {t}), 13);
  EXPECT_EQ(Num("date_get_minute", {t}), 45);
  EXPECT_EQ(Num("date_get_second", {t}), 30);
  EXPECT_EQ(Num("date_get_weekday", {t}), 3);   // a Tuesday
  EXPECT_EQ(Num("date_get_week", {t}), 1);      // ISO week 1 of 2025
  EXPECT_EQ(Num("date_get_day_of_year", {t}), 366);
  // In leap year 2024, 31 December is day 366, so 365 whole days of hours come before it, plus 13.
  EXPECT_EQ(Num("date_get_hour_of_year", {t}), 365 * 24 + 13);
  EXPECT_EQ(Num("date_get_week", {Num("date_create_date", {2021, 1, 3})}), 53);
  EXPECT_EQ(Num("date_days_in_year", {t}), 366);
  EXPECT_EQ(Num("date_days_in_month", {feb}), 28);
  EXPECT_EQ(Text(Call("date_datetime_string", {t})), "2024-12-31 13:45:30");
  EXPECT_EQ(Text(Call("date_datetime_string", {Num("date_date_of", {t})})), "2024-12-31");
  // Half a millisecond apart compares as equal, while one second later compares as -1.
  EXPECT_EQ(Num("date_compare_datetime", {t, t + 0.5 / 86400000}), 0);
  EXPECT_EQ(Num("date_compare_datetime", {t, t + 1.0 / 86400}), -1);
  EXPECT_EQ(Num("date_compare_date", {t, Num("date_date_of", {t})}), 0);
  EXPECT_EQ(Num("date_compare_time", {t, Num("date_time_of", {t})}), 0);
  EXPECT_EQ(Num("date_is_today", {Num("date_current_datetime", {})}), 1);
  EXPECT_EQ(Num("date_hour_span", {0, 0.5}), 12);
}
