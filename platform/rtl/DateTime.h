#pragma once
// TDateTime: days since 30 December 1899 as a double, the fraction being the
// time of day. Date arithmetic is in days.
//
// Before 30 December 1899 the value is negative and its fraction is still the
// time of day in absolute value: -1.25 is 29 December 1899, 06:00. Valid
// values lie between 1 January 0001 and 31 December 9999; decoding a value
// outside that range (or not a number) raises EConvertError.

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

struct TDateTime {
    double value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value(days) {}

    constexpr TDateTime operator+(double days) const { return TDateTime(value + days); }
    constexpr TDateTime operator-(double days) const { return TDateTime(value - days); }
    constexpr double operator-(TDateTime other) const { return value - other.value; }
    constexpr TDateTime& operator+=(double days) { value += days; return *this; }
    constexpr TDateTime& operator-=(double days) { value -= days; return *this; }
    constexpr auto operator<=>(const TDateTime&) const = default;
};

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;
// The value of 1 January 1970, the start of Unix time.
constexpr double UnixDateDelta = 25569.0;

// ---- Calendar -------------------------------------------------------------

// Gregorian rule: divisible by 4 and not by 100, or by 400.
bool IsLeapYear(int year);
// 28 to 31; EConvertError for a month outside 1..12.
int DaysInAMonth(int year, int month);
// The number of days of the value's month.
int DaysInMonth(TDateTime value);

// ---- Encoding and decoding ------------------------------------------------

// Year 1..9999, month 1..12, day 1..month's end. Try* answer false and leave
// the result unchanged for an invalid date; the others raise EConvertError.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
// Hour 0..23, minute and second 0..59, millisecond 0..999.
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Decoding rounds to the nearest millisecond.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// ---- Arithmetic -----------------------------------------------------------

// The same day `months` months later (earlier when negative), lowered to the
// last day of the target month when it has fewer days (31 Jan + 1 = 28/29 Feb).
// The time of day is kept.
TDateTime IncMonth(TDateTime value, int months = 1);
// IncMonth by 12 * years: 29 February becomes 28 February in a common year.
TDateTime IncYear(TDateTime value, int years = 1);
// The date at midnight, and the time of day alone (0 <= result < 1).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// ---- Clock and conversions ------------------------------------------------

// The current local date and time, the date alone, the time alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The local wall-clock date and time of an instant, and back (an ambiguous
// local time at a daylight-saving change resolves as the C library does).
TDateTime LocalDateTime(std::chrono::system_clock::time_point instant);
std::chrono::system_clock::time_point LocalTimePoint(TDateTime value);
// Unix seconds as a date and time without any time-zone shift, and back
// (rounded to whole seconds).
TDateTime UnixToDateTime(std::int64_t unixSeconds);
std::int64_t DateTimeToUnix(TDateTime value);

// ---- Format settings ------------------------------------------------------

// The process's date and time format settings. They are process-wide and
// meant to be read and changed on the main thread only.
struct TFormatSettings {
    std::string ShortDateFormat = "yyyy/mm/dd";
    std::string LongDateFormat = "dddd, mmmm d, yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // Two-digit years read by the parsers fall into the 100 years that start
    // this many years before the current year; 0 keeps the current century.
    int TwoDigitYearCenturyWindow = 50;
    std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string LongMonthNames[12] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};
    // Index 0 is Sunday.
    std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
};

const TFormatSettings& GetFormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// ---- Formatting -----------------------------------------------------------

// Formats a date and time by format letters, case-insensitive:
//   y, yy / yyy, yyyy   two-digit / four-digit year
//   m, mm, mmm, mmmm    month, two-digit month, short and long month name;
//                       right after h or hh, m and mm are minutes
//   d, dd, ddd, dddd    day, two-digit day, short and long day name
//   ddddd, dddddd       the short / long date format
//   h, hh, n, nn, s, ss hour, minute, second (hh 00-23 unless am/pm follows)
//   z, zzz              milliseconds, three-digit milliseconds
//   t, tt, c            short time, long time, short date + long time
//                       (c leaves the time out when it is 00:00:00)
//   am/pm, a/p, ampm    12-hour clock with the marker; ampm uses the settings
//   /  :                the date and the time separator of the settings
//   '...' "..."         literal text
// Any other character is copied. An empty format means "c".
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);

// The short date, the long time and "c" forms of the process settings.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// ---- Parsing --------------------------------------------------------------

// A date as numbers separated by the date separator, in the order of year,
// month and day that the short date format uses. Two numbers are month and
// day of the current year; a year of one or two digits is windowed (see
// TwoDigitYearCenturyWindow). Blanks around the numbers are allowed.
// StrToDate raises EConvertError "'<text>' is not a valid date".
bool TryStrToDate(std::string_view text, TDateTime& result);
bool TryStrToDate(std::string_view text, TDateTime& result, const TFormatSettings& settings);
TDateTime StrToDate(std::string_view text);
TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue);

// A time "h[:n[:s[.zzz]]]" with the time separator and an optional am/pm
// marker ("am", "pm" or the settings' markers).
bool TryStrToTime(std::string_view text, TDateTime& result);
bool TryStrToTime(std::string_view text, TDateTime& result, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view text);

// A date, a date followed by blanks and a time, or a time alone.
bool TryStrToDateTime(std::string_view text, TDateTime& result);
bool TryStrToDateTime(std::string_view text, TDateTime& result, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view text);

// The stored forms: exactly eight digits "YYYYMMDD" forming a real date, and
// exactly six digits "YYYYMM" forming a real month (giving its first day).
// Nothing else is accepted: no blanks, signs or separators.
bool TryStoredDateToDate(std::string_view text, TDateTime& result);
bool TryStoredYearMonthToDate(std::string_view text, TDateTime& result);

}  // namespace rtl
