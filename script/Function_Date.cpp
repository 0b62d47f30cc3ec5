/*
 * Converts between calendar dates, times of day and the real date-time values described in
 * Function_Date.h, and registers the date_* script functions built on them. Every reading of a
 * value goes through DayOf for the whole day and MsOf for the milliseconds of the day.
 * DaysFromCivil and CivilFromDays translate between day counts and year, month and day. DateEncode
 * and TimeEncode build values, DateTimeJoin combines them and DateDecode takes them apart, so the
 * creation, part, arithmetic and text handlers all agree on one encoding. Nothing here keeps
 * state; DateNow reads the clock on each call.
 */
#include "script/Function_Date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "script/Code_Outside.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {
constexpr double kMsPerDay = 86400000.0;
// 1 January 1970 in day numbers.
constexpr int64_t kUnixEpochDay = 25569;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting years from March puts the leap day last, so January and February belong to the year
  // before, and 400-year eras of 146097 days repeat exactly. For 1 January 1970: y becomes 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: shifts day 0 back to 1 March of year 0, splits into eras with floor
// division for negative days, finds the year of the era and the day counted from March, then moves
// January and February into the following calendar year.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Whole days, as every part of a date is read from.
int64_t DayOf(double datetime) {
  // Truncating toward zero keeps -1.25 on day -1, as the rule for negative values needs; the clamp
  // keeps infinities and huge values inside int64 range before the cast.
  double t = std::trunc(datetime);
  return static_cast<int64_t>(std::clamp(t, -3.0e9, 3.0e9));
}
// Milliseconds since midnight.
int64_t MsOf(double datetime) {
  // fabs makes the fraction of a negative value count forward, so -1.25 gives 0.25, which is
  // 21600000 ms. A fraction just under 1 could round to 86400000, which is 24:00, hence the cap at
  // the last millisecond of the day.
  double f = std::fabs(datetime - std::trunc(datetime));
  if (!std::isfinite(f)) return 0;
  return std::min<int64_t>(std::llround(f * kMsPerDay), 86399999);
}
}  // namespace

bool DateLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateDaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1..12 returns 0 instead of indexing past the table.
  if (month < 1 || month > 12) return 0;
  return month == 2 && DateLeapYear(year) ? 29 : days[month - 1];
}

bool DateValid(int year, int month, int day) {
  // Years run 1..9999 only; a day past the month's end, such as 30 February, fails through
  // DateDaysInMonth.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DateDaysInMonth(year, month);
}

bool TimeValid(int hour, int minute, int second) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::optional<double> DateEncode(int year, int month, int day) {
  if (!DateValid(year, month, day)) return std::nullopt;
  // 1 January 1970 encodes as 0 + 25569 = 25569.
  return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

std::optional<double> TimeEncode(int hour, int minute, int second) {
  if (!TimeValid(hour, minute, second)) return std::nullopt;
  // 6:30:00 gives 23400 / 86400 = 0.2708...
  return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Day 0 is not negative, so its time is added; day -1 with time 0.25 gives -1.25.
double DateTimeJoin(double date, double time) { return date >= 0 ? date + time : date - time; }

RDateParts DateDecode(double datetime) {
  RDateParts p;
  // Day and time are read independently: -1.25 decodes to 29 December 1899 through DayOf and to
  // 6:00 through MsOf.
  CivilFromDays(DayOf(datetime) - kUnixEpochDay, p.year, p.month, p.day);
  int64_t ms = MsOf(datetime);
  // 23400000 ms gives hour 6, minute 30, second 0, millisecond 0.
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

// The zone offset is added to the epoch seconds and the sum passes through OutsideValue; breaking
// that result down with gmtime_r then yields local fields, because the offset is already inside
// it.
double DateNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Seconds on a clock running in the local zone, through the outside hook.
  double seconds = OutsideValue(EOutside::local_time,
                                static_cast<double>(now.tv_sec + local.tm_gmtoff) + now.tv_nsec / 1e9);
  // floor rather than truncation keeps the sub-second part, seconds - whole, in 0..1; local is
  // reused to hold the breakdown.
  std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
  gmtime_r(&whole, &local);
  // Rebuilding the value from the fields keeps the same encoding as DateEncode and TimeEncode,
  // plus the fractional second.
  double date = static_cast<double>(DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kUnixEpochDay);
  double time = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + (seconds - whole)) / 86400.0;
  return DateTimeJoin(date, time);
}

double DateIncMonths(double datetime, int months) {
  RDateParts p = DateDecode(datetime);
  // Months are counted from year 0 so a step can cross year boundaries, and floor division keeps
  // month in 1..12 for negative totals. 31 January 2024 plus one month gives total 24289, year
  // 2024, month 2, day min(31, 29) = 29. The time is carried over in whole milliseconds.
  int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
  int year = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  int month = static_cast<int>(total - static_cast<int64_t>(year) * 12) + 1;
  int day = std::min(p.day, DateDaysInMonth(year, month));
  double date = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
  return DateTimeJoin(date, MsOf(datetime) / kMsPerDay);
}

int DateWeekday(double datetime) {
  // Day 0 was a Saturday.
  int64_t d = DayOf(datetime);
  // Subtracting one before the modulo makes day 1 (31 December 1899) Sunday = 1 and day 0 Saturday
  // = 7; adding 7 before the second modulo keeps negative days in range.
  return static_cast<int>(((d - 1) % 7 + 7) % 7) + 1;
}

int DateDayOfYear(double datetime) {
  RDateParts p = DateDecode(datetime);
  // Counted from 1 January of the decoded year, so 1 January gives 1 and 31 December gives 365 or
  // 366.
  return static_cast<int>(DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1) + 1);
}

int DateIsoWeek(double datetime) {
  // The week belongs to the year of its Thursday.
  int64_t day = DayOf(datetime);
  // Moves Sunday from 1 to 7 and Monday from 2 to 1.
  int isoWeekday = (DateWeekday(datetime) + 5) % 7 + 1;  // Monday 1 ... Sunday 7
  // The Thursday of the same Monday-to-Sunday week. Its distance in weeks from 1 January of its
  // own year gives the number. 1 January 2021 is a Friday: its Thursday is 31 December 2020, 365
  // days after 1 January 2020, so the week is 365/7 + 1 = 53.
  int64_t thursday = day - isoWeekday + 4;
  RDateParts p;
  CivilFromDays(thursday - kUnixEpochDay, p.year, p.month, p.day);
  int64_t firstOfYear = DaysFromCivil(p.year, 1, 1) + kUnixEpochDay;
  return static_cast<int>((thursday - firstOfYear) / 7 + 1);
}

int DateCompareDateTime(double a, double b) {
  // Scaling to milliseconds makes values less than a millisecond apart compare equal instead of
  // differing in their last bits.
  double ms = (a - b) * kMsPerDay;
  return std::fabs(ms) < 1 ? 0 : Sign(ms);
}

// Only whole days count, so 2.1 and 2.9 are equal; DateCompareTime below compares only the
// milliseconds of the day, whatever the dates.
int DateCompareDate(double a, double b) { return Sign(static_cast<double>(DayOf(a) - DayOf(b))); }
int DateCompareTime(double a, double b) { return Sign(static_cast<double>(MsOf(a) - MsOf(b))); }

namespace {
// Counts such as years or hours come from the argument's real part through RoundToInt.
int Amount(const RValue& v) { return RoundToInt(v.val); }

std::u16string Format(double datetime, bool date, bool time) {
  RDateParts p = DateDecode(datetime);
  char buffer[64];
  std::string out;
  if (date) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    out = buffer;
  }
  if (time) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    if (!out.empty()) out += ' ';
    out += buffer;
  }
  return U16(out);
}

constexpr auto Reg = FunctionRegisterAscii;

void RegisterCreation() {
  Reg("date_current_datetime", QL_HANDLER { r.SetReal(DateNow()); }, 0);
  Reg("date_current_date", QL_HANDLER { r.SetReal(std::trunc(DateNow())); }, 0);
  Reg("date_current_time", QL_HANDLER {
    double now = DateNow();
    r.SetReal(std::fabs(now - std::trunc(now)));
  }, 0);
  // An invalid date or time leaves r as it was. date_create_date and date_create_time below return
  // 0 instead, which is 30 December 1899 at midnight.
  Reg("date_create_datetime", QL_HANDLER {
    auto date = DateEncode(Amount(a[0]), Amount(a[1]), Amount(a[2]));
    auto time = TimeEncode(Amount(a[3]), Amount(a[4]), Amount(a[5]));
    if (date && time) r.SetReal(DateTimeJoin(*date, *time));
  }, 6);
  Reg("date_create_date", QL_HANDLER { r.SetReal(DateEncode(Amount(a[0]), Amount(a[1]), Amount(a[2])).value_or(0)); }, 3);
  Reg("date_create_time", QL_HANDLER { r.SetReal(TimeEncode(Amount(a[0]), Amount(a[1]), Amount(a[2])).value_or(0)); }, 3);
  Reg("date_valid_datetime", QL_HANDLER {
    r.SetReal(DateValid(Amount(a[0]), Amount(a[1]), Amount(a[2])) && TimeValid(Amount(a[3]), Amount(a[4]), Amount(a[5])));
  }, 6);
  Reg("date_valid_date", QL_HANDLER { r.SetReal(DateValid(Amount(a[0]), Amount(a[1]), Amount(a[2]))); }, 3);
  Reg("date_valid_time", QL_HANDLER { r.SetReal(TimeValid(Amount(a[0]), Amount(a[1]), Amount(a[2]))); }, 3);
}

void RegisterArithmetic() {
  // A year is twelve months, so 29 February 2024 plus one year lands on 28 February 2025 through
  // the day clamp in DateIncMonths.
  Reg("date_inc_year", QL_HANDLER { r.SetReal(DateIncMonths(a[0].val, Amount(a[1]) * 12)); }, 2);
  Reg("date_inc_month", QL_HANDLER { r.SetReal(DateIncMonths(a[0].val, Amount(a[1]))); }, 2);
  // Weeks, days, hours, minutes and seconds are added as fractions of a day straight onto the
  // real, without going through the calendar.
  Reg("date_inc_week", QL_HANDLER { r.SetReal(a[0].val + 7.0 * Amount(a[1])); }, 2);
  Reg("date_inc_day", QL_HANDLER { r.SetReal(a[0].val + Amount(a[1])); }, 2);
  Reg("date_inc_hour", QL_HANDLER { r.SetReal(a[0].val + Amount(a[1]) / 24.0); }, 2);
  Reg("date_inc_minute", QL_HANDLER { r.SetReal(a[0].val + Amount(a[1]) / 1440.0); }, 2);
  Reg("date_inc_second", QL_HANDLER { r.SetReal(a[0].val + Amount(a[1]) / 86400.0); }, 2);
}

void RegisterParts() {
  Reg("date_get_year", QL_HANDLER { r.SetReal(DateDecode(a[0].val).year); }, 1);
  Reg("date_get_month", QL_HANDLER { r.SetReal(DateDecode(a[0].val).month); }, 1);
  Reg("date_get_day", QL_HANDLER { r.SetReal(DateDecode(a[0].val).day); }, 1);
  Reg("date_get_week", QL_HANDLER { r.SetReal(DateIsoWeek(a[0].val)); }, 1);
  Reg("date_get_hour", QL_HANDLER { r.SetReal(DateDecode(a[0].val).hour); }, 1);
  Reg("date_get_minute", QL_HANDLER { r.SetReal(DateDecode(a[0].val).minute); }, 1);
  Reg("date_get_second", QL_HANDLER { r.SetReal(DateDecode(a[0].val).second); }, 1);
  Reg("date_get_weekday", QL_HANDLER { r.SetReal(DateWeekday(a[0].val)); }, 1);
  Reg("date_get_day_of_year", QL_HANDLER { r.SetReal(DateDayOfYear(a[0].val)); }, 1);
  // Hours are counted from the year's first hour: 2 January at 06:00 gives 1*24 + 6 = 30.
  Reg("date_get_hour_of_year", QL_HANDLER {
    r.SetReal((DateDayOfYear(a[0].val) - 1) * 24.0 + DateDecode(a[0].val).hour);
  }, 1);
  Reg("date_get_minute_of_year", QL_HANDLER {
    RDateParts p = DateDecode(a[0].val);
    r.SetReal(((DateDayOfYear(a[0].val) - 1) * 24.0 + p.hour) * 60 + p.minute);
  }, 1);
  Reg("date_get_second_of_year", QL_HANDLER {
    RDateParts p = DateDecode(a[0].val);
    r.SetReal((((DateDayOfYear(a[0].val) - 1) * 24.0 + p.hour) * 60 + p.minute) * 60 + p.second);
  }, 1);
}

void RegisterSpansAndComparisons() {
  // Spans are the absolute difference in days divided by average lengths: 365.25 days a year and
  // 30.4375 (365.25 / 12) a month. The results are fractions, not calendar counts.
  Reg("date_year_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val) / 365.25); }, 2);
  Reg("date_month_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val) / 30.4375); }, 2);
  Reg("date_week_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val) / 7); }, 2);
  Reg("date_day_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val)); }, 2);
  Reg("date_hour_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val) * 24); }, 2);
  Reg("date_minute_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val) * 1440); }, 2);
  Reg("date_second_span", QL_HANDLER { r.SetReal(std::fabs(a[0].val - a[1].val) * 86400); }, 2);
  Reg("date_compare_datetime", QL_HANDLER { r.SetReal(DateCompareDateTime(a[0].val, a[1].val)); }, 2);
  Reg("date_compare_date", QL_HANDLER { r.SetReal(DateCompareDate(a[0].val, a[1].val)); }, 2);
  Reg("date_compare_time", QL_HANDLER { r.SetReal(DateCompareTime(a[0].val, a[1].val)); }, 2);
  // The date alone is the truncated real and the time alone is the absolute fraction, matching
  // DayOf and MsOf.
  Reg("date_date_of", QL_HANDLER { r.SetReal(std::trunc(a[0].val)); }, 1);
  Reg("date_time_of", QL_HANDLER { r.SetReal(std::fabs(a[0].val - std::trunc(a[0].val))); }, 1);
}

void RegisterTexts() {
  // The time is left out only when the value lies on midnight to the millisecond: 45292.0 gives
  // 2024-01-01, while 45292.5 adds 12:00:00.
  Reg("date_datetime_string", QL_HANDLER { r.SetString(Format(a[0].val, true, MsOf(a[0].val) != 0)); }, 1);
  Reg("date_date_string", QL_HANDLER { r.SetString(Format(a[0].val, true, false)); }, 1);
  Reg("date_time_string", QL_HANDLER { r.SetString(Format(a[0].val, false, true)); }, 1);
  Reg("date_days_in_month", QL_HANDLER {
    RDateParts p = DateDecode(a[0].val);
    r.SetReal(DateDaysInMonth(p.year, p.month));
  }, 1);
  Reg("date_days_in_year", QL_HANDLER { r.SetReal(DateLeapYear(DateDecode(a[0].val).year) ? 366 : 365); }, 1);
  Reg("date_leap_year", QL_HANDLER { r.SetReal(DateLeapYear(DateDecode(a[0].val).year) ? 1 : 0); }, 1);
  // Compares only whole days against the current local date.
  Reg("date_is_today", QL_HANDLER { r.SetReal(DateCompareDate(a[0].val, DateNow()) == 0 ? 1 : 0); }, 1);
}
}  // namespace

void RegisterDateFunctions() {
  RegisterCreation();
  RegisterArithmetic();
  RegisterParts();
  RegisterSpansAndComparisons();
  RegisterTexts();
}
