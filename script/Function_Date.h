#pragma once
// Date-time values: reals whose whole part counts days since 30 December 1899
// and whose fraction is the time of day, in local time and the proleptic
// Gregorian calendar. Before day 0 the whole part is negative while the
// fraction still counts forward from midnight (-1.25 is 29 December 1899, 6:00).
#include <cstdint>
#include <optional>

struct RDateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool DateValid(int year, int month, int day);
bool TimeValid(int hour, int minute, int second);
int DateDaysInMonth(int year, int month);
bool DateLeapYear(int year);

std::optional<double> DateEncode(int year, int month, int day);
std::optional<double> TimeEncode(int hour, int minute, int second);
// Joins a day and a time of day following the rule for days before day 0.
double DateTimeJoin(double date, double time);
RDateParts DateDecode(double datetime);
double DateNow();

double DateIncMonths(double datetime, int months);
int DateWeekday(double datetime);  // 1 = Sunday ... 7 = Saturday
int DateIsoWeek(double datetime);
int DateDayOfYear(double datetime);
// -1, 0 or 1; datetimes are equal when less than a millisecond apart.
int DateCompareDateTime(double a, double b);
int DateCompareDate(double a, double b);
int DateCompareTime(double a, double b);

void RegisterDateFunctions();
