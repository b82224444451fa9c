/*
 * Converts calendar dates and clock times to and from TDateTime, a double whose whole part counts
 * days from 30 December 1899 and whose fraction is the time of day. Split turns a value into a
 * validated day number and millisecond count, and Compose builds a value back from them; encoding,
 * decoding, arithmetic, clock conversion and formatting all pass through these two. Formatting and
 * parsing read a process-wide TFormatSettings unless one is passed in. DateTimeFormatter expands a
 * format string letter run by letter run, and a Scanner reads dates and times from text by those
 * same settings.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace rtl {
namespace {

// Years outside this range are rejected by IsValidDate and by IncMonth, so every encoded date lies
// between MinDayNumber and MaxDayNumber.
constexpr int MinYear = 1;
constexpr int MaxYear = 9999;
// Day numbers of 1 January 0001 and 31 December 9999.
constexpr std::int64_t MinDayNumber = -693593;
constexpr std::int64_t MaxDayNumber = 2958465;

// Days since 1 January 1970 of a proleptic Gregorian date (eras of 400 years).
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // January and February are counted as months 11 and 12 of the year before, so a leap day falls
    // at the end of the counted year. Tracing 1 January 1970 gives year 1969, era 4, yearOfEra
    // 369, dayOfYear 306 and dayOfEra 135080, which sums to exactly 719468 before the subtraction,
    // and so to day 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // The month index here counts from March as 0, and (153 * index + 2) / 5 gives the days before
    // that month. March gives 0, and January, index 10, gives 306.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // One 400-year era is 146097 days. Subtracting 719468 moves the origin from 1 March of year 0
    // to 1 January 1970.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil.
constexpr CivilDate CivilFromDays(std::int64_t days) {
    // This undoes DaysFromCivil's shift. The division rounds toward minus infinity for negative
    // days, so dayOfEra always stays in 0..146096.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The three divisions take out the leap days at 4-, 100- and 400-year boundaries, so the last
    // day of a leap year still maps into that year.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // shiftedMonth counts from March as 0. A dayOfYear of 306 gives shiftedMonth 10, which becomes
    // month 1.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February were counted in the year before, so they move back into the next
    // calendar year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

constexpr std::int64_t DayNumber(int year, int month, int day) {
    // This shifts the 1970-based count to the TDateTime origin; the asserts below check that
    // origin and both ends of the range.
    return DaysFromCivil(year, month, day) + static_cast<std::int64_t>(UnixDateDelta);
}

static_assert(DayNumber(1899, 12, 30) == 0);
static_assert(DayNumber(1, 1, 1) == MinDayNumber);
static_assert(DayNumber(9999, 12, 31) == MaxDayNumber);

// A value split into its day number and its time of day in milliseconds,
// rounded to the nearest millisecond.
struct DayAndTime {
    std::int64_t day;
    std::int64_t msec;
};

DayAndTime Split(TDateTime value) {
    const double v = value.value;
    // The first test also rejects NaN; it keeps the rounding below in range.
    if (!(std::fabs(v) < 1e7)) throw EConvertError("Invalid date value " + std::to_string(v));
    // The whole part is the day, the fraction's magnitude the time of day; a time
    // that rounds up to midnight belongs to the next calendar day.
    DayAndTime parts{static_cast<std::int64_t>(std::trunc(v)), 0};
    // The time of day comes from the fraction's magnitude, so 2.25 and -2.25 both give 06:00 on
    // their own day.
    parts.msec = std::llround(std::fabs(v - static_cast<double>(parts.day)) * MSecsPerDay);
    // For example, 0.99999999999 rounds to a whole day of milliseconds and becomes day 1 at 00:00.
    // For negative values the step still goes forward in time: -1.99999999999 becomes day 0.
    if (parts.msec == MSecsPerDay) {
        parts.msec = 0;
        ++parts.day;
    }
    // The range is checked after the rounding, so a time that rounds past midnight of 31 December
    // 9999 is rejected.
    if (parts.day < MinDayNumber || parts.day > MaxDayNumber)
        throw EConvertError("Invalid date value " + std::to_string(v));
    return parts;
}

// The value of a day number and a time of day (see the sign rule in the header).
TDateTime Compose(std::int64_t day, std::int64_t msec) {
    const double time = static_cast<double>(msec) / MSecsPerDay;
    const double date = static_cast<double>(day);
    // A negative day carries its time with the same sign. Day -1 at 06:00 gives -1.25, which Split
    // reads back as day -1 and a quarter of a day.
    return TDateTime(day < 0 ? date - time : date + time);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    // Only the day of the first value and the time of the second are kept, and Split validates
    // both inputs.
    return Compose(Split(date).day, Split(time).msec);
}

int MonthDays(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12, because it indexes the table directly. Public callers check it first or
    // get it from a decoded date.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= MinYear && year <= MaxYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthDays(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

std::string DateText(int year, int month, int day) {
    return "year " + std::to_string(year) + ", month " + std::to_string(month) + ", day " +
           std::to_string(day);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // The quotient rounds toward minus infinity, unlike C++ division. -7 / 2 gives -3 - 1 = -4,
    // and 7 / 2 gives 3.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

// ---- Calendar -------------------------------------------------------------

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
    // Only the month is checked here; any year is accepted and gives its leap-year answer.
    if (month < 1 || month > 12) throw EConvertError("Invalid month " + std::to_string(month));
    return MonthDays(year, month);
}

// DecodeDate runs Split first, so an out-of-range value throws EConvertError here.
int DaysInMonth(TDateTime value) {
    int year, month, day;
    DecodeDate(value, year, month, day);
    return MonthDays(year, month);
}

// ---- Encoding and decoding ------------------------------------------------

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (!IsValidDate(year, month, day)) return false;
    // The date alone is a whole day number with no fraction.
    result = TDateTime(static_cast<double>(DayNumber(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result;
    // The error text lists the three parts exactly as they were given, before any validation.
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid date (" + DateText(year, month, day) + ")");
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (!IsValidTime(hour, minute, second, msec)) return false;
    // The LL literal makes the whole sum 64-bit. The largest valid time, 23:59:59.999, is one
    // millisecond short of a day.
    const std::int64_t total = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    result = TDateTime(static_cast<double>(total) / MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError("Invalid time (hour " + std::to_string(hour) + ", minute " +
                            std::to_string(minute) + ", second " + std::to_string(second) +
                            ", millisecond " + std::to_string(msec) + ")");
    return result;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result) {
    TDateTime date, time;
    // result is left untouched when either part is invalid.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
        return false;
    result = ComposeDateTime(date, time);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    // An invalid date or time throws from EncodeDate or EncodeTime before the two are composed.
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    // The day number is shifted back to the 1970 origin that CivilFromDays works from.
    const CivilDate date = CivilFromDays(Split(value).day - static_cast<std::int64_t>(UnixDateDelta));
    year = date.year;
    month = date.month;
    day = date.day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    // The milliseconds of the day are split into units; 45296789 gives 12:34:56.789.
    const std::int64_t total = Split(value).msec;
    msec = static_cast<int>(total % 1000);
    second = static_cast<int>(total / 1000 % 60);
    minute = static_cast<int>(total / 60000 % 60);
    hour = static_cast<int>(total / 3600000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime value) {
    // Day 0, 30 December 1899, was a Saturday.
    const std::int64_t day = Split(value).day;
    // 1 is Sunday and 7 is Saturday: day 0 gives (6 % 7) + 1 = 7, and day -1 gives 6, Friday. The
    // extra + 7 and % 7 keep the remainder non-negative for days before 1900.
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

// ---- Arithmetic -----------------------------------------------------------

TDateTime IncMonth(TDateTime value, int months) {
    int year, month, day;
    DecodeDate(value, year, month, day);
    // Months are counted in one continuous index so a negative shift borrows years. For March 2024
    // minus 3 months, 2024 * 12 + 2 - 3 gives index 24287, which is year 2023, month 12.
    const std::int64_t monthIndex = year * 12LL + (month - 1) + months;
    const std::int64_t newYear = FloorDiv(monthIndex, 12);
    const int newMonth = static_cast<int>(monthIndex - newYear * 12) + 1;
    // The error shows the day before it is clamped.
    if (newYear < MinYear || newYear > MaxYear)
        throw EConvertError("Invalid date (" + DateText(static_cast<int>(newYear), newMonth, day) + ")");
    // The day is clamped to the new month's length, so 31 January 2024 plus one month is 29
    // February 2024.
    const int newDay = std::min(day, MonthDays(static_cast<int>(newYear), newMonth));
    // The time of day of the original value is kept.
    return ComposeDateTime(EncodeDate(static_cast<int>(newYear), newMonth, newDay), TimeOf(value));
}

// Years go through IncMonth, so 29 February plus one year becomes 28 February.
TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }

// Split rounds first, so a value just before midnight yields the next day.
TDateTime DateOf(TDateTime value) { return TDateTime(static_cast<double>(Split(value).day)); }

TDateTime TimeOf(TDateTime value) {
    // The result is always in [0, 1), even for a negative value.
    return TDateTime(static_cast<double>(Split(value).msec) / MSecsPerDay);
}

// ---- Clock and conversions ------------------------------------------------

TDateTime Now() { return LocalDateTime(std::chrono::system_clock::now()); }

// Date and Time each read the clock separately, so calling both can straddle midnight.
TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

TDateTime LocalDateTime(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    // Flooring to whole seconds keeps the millisecond part non-negative for instants before 1970.
    const auto seconds = floor<std::chrono::seconds>(instant);
    const auto msec = duration_cast<milliseconds>(instant - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    std::tm local{};
    // localtime_r converts using the process's local time zone.
    if (!localtime_r(&t, &local)) throw EConvertError("Time outside the local calendar");
    // A leap second shows as :59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(msec));
}

std::chrono::system_clock::time_point LocalTimePoint(TDateTime value) {
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime decide whether daylight saving time applies to this local time.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(msec);
}

TDateTime UnixToDateTime(std::int64_t unixSeconds) {
    // Flooring puts a negative count on the day before with a positive time: -1 gives the day
    // before 1 January 1970 at 23:59:59.
    const std::int64_t days = FloorDiv(unixSeconds, SecsPerDay);
    const std::int64_t seconds = unixSeconds - days * SecsPerDay;
    return Compose(days + static_cast<std::int64_t>(UnixDateDelta), seconds * 1000);
}

std::int64_t DateTimeToUnix(TDateTime value) {
    const DayAndTime parts = Split(value);
    // Milliseconds round to the nearest second, so 999 ms adds one second.
    return (parts.day - static_cast<std::int64_t>(UnixDateDelta)) * SecsPerDay +
           (parts.msec + 500) / 1000;
}

// ---- Format settings ------------------------------------------------------

namespace {

TFormatSettings& ProcessFormatSettings() {
    // One instance is shared by the whole process; GetFormatSettings hands out references to it,
    // so a later SetFormatSettings changes what those references see.
    static TFormatSettings settings;
    return settings;
}

}  // namespace

const TFormatSettings& GetFormatSettings() { return ProcessFormatSettings(); }

void SetFormatSettings(const TFormatSettings& settings) { ProcessFormatSettings() = settings; }

// ---- Formatting -----------------------------------------------------------

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    // An empty word never matches; Scanner::Word and MarkerAt rely on this.
    if (word.empty() || text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(text[at + i]) != UpperAscii(word[i])) return false;
    return true;
}

// The am/pm markers a format may hold, by their length in the format.
enum class Marker { None, AmPm, AP, Settings };

Marker MarkerAt(std::string_view format, std::size_t at) {
    if (StartsWithNoCase(format, at, "am/pm")) return Marker::AmPm;
    if (StartsWithNoCase(format, at, "a/p")) return Marker::AP;
    if (StartsWithNoCase(format, at, "ampm")) return Marker::Settings;
    return Marker::None;
}

// These are the lengths of the marker texts that MarkerAt matches, which AppendMarker uses to step
// past them.
std::size_t MarkerLength(Marker marker) {
    switch (marker) {
        case Marker::AmPm: return 5;
        case Marker::AP: return 3;
        case Marker::Settings: return 4;
        case Marker::None: break;
    }
    return 0;
}

// An hour uses the 12-hour clock when the first 'a' after it (outside quoted
// text, and before any further hour) starts an am/pm marker.
bool TwelveHourClockAhead(std::string_view format, std::size_t from) {
    // Letters inside quotes are ignored. In "h 'a' am/pm" the quoted a is skipped and the hour is
    // on the 12-hour clock; in "h at" the first a does not start a marker, so the clock is
    // 24-hour.
    char quote = 0;
    for (std::size_t i = from; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (UpperAscii(c) == 'H') {
            return false;
        } else if (UpperAscii(c) == 'A') {
            return MarkerAt(format, i) != Marker::None;
        }
    }
    return false;
}

// The length of the run of the same letter (either case) starting at `at`.
std::size_t RunLength(std::string_view format, std::size_t at) {
    // Case is ignored, so "Dd" is a run of two.
    std::size_t end = at + 1;
    while (end < format.size() && UpperAscii(format[end]) == UpperAscii(format[at])) ++end;
    return end - at;
}

class DateTimeFormatter {
public:
    // The value is decoded once, and every format letter reads these fields. An invalid value
    // throws here, before any output.
    DateTimeFormatter(TDateTime value, const TFormatSettings& settings) : settings_(settings) {
        DecodeDateTime(value, year_, month_, day_, hour_, minute_, second_, msec_);
        dayOfWeek_ = DayOfWeek(value);
    }

    std::string Format(std::string_view format) {
        // An empty format means "c". out_ is moved out, so each formatter is used for one call.
        Append(format.empty() ? std::string_view("c") : format, 0);
        return std::move(out_);
    }

private:
    // Formats nested in the settings may hold letters that expand again (a
    // short date format holding "c"); two levels are enough and stop loops.
    static constexpr int MaxDepth = 2;

    void Append(std::string_view format, int depth) {
        // Depth 0 is the caller's format and depth 1 a format named by a letter such as "c". A
        // letter met at depth 1 expands to nothing.
        if (depth >= MaxDepth) return;
        char lastLetter = 0;
        std::size_t i = 0;
        while (i < format.size()) {
            const char c = format[i];
            if (c == '\'' || c == '"') {
                i = AppendQuoted(format, i);
                continue;
            }
            if (!IsAsciiLetter(c)) {
                AppendOther(c);
                ++i;
                continue;
            }
            char letter = UpperAscii(c);
            // An m run right after an hour run means minutes, so "hh:mm" gives minutes and "dd/mm"
            // gives the month. Separators between them do not reset lastLetter.
            if (letter == 'M' && lastLetter == 'H') letter = 'N';
            lastLetter = letter;
            i = AppendLetters(format, i, letter, depth);
        }
    }

    std::size_t AppendQuoted(std::string_view format, std::size_t at) {
        // A quote with no closing partner takes the rest of the format as literal text, and two
        // quotes in a row add nothing.
        const std::size_t close = format.find(format[at], at + 1);
        const std::size_t end = close == std::string_view::npos ? format.size() : close;
        out_.append(format.substr(at + 1, end - at - 1));
        return close == std::string_view::npos ? end : end + 1;
    }

    void AppendOther(char c) {
        // '/' and ':' are replaced by the separators from the settings; other non-letters are
        // copied unchanged.
        if (c == '/')
            out_ += settings_.DateSeparator;
        else if (c == ':')
            out_ += settings_.TimeSeparator;
        else
            out_ += c;
    }

    // Appends the run of format letters at `at`; answers the position after it.
    std::size_t AppendLetters(std::string_view format, std::size_t at, char letter, int depth) {
        // An a is handled before counting a run, since a marker such as "am/pm" is not a run of
        // one letter.
        if (letter == 'A') return AppendMarker(format, at);
        const std::size_t count = RunLength(format, at);
        switch (letter) {
            // One or two y give the year modulo 100 in two digits, so 2024 becomes "24"; three or
            // more give at least four digits.
            case 'Y': AppendNumber(count <= 2 ? year_ % 100 : year_, count <= 2 ? 2 : 4); break;
            case 'M': AppendMonth(count); break;
            case 'D': AppendDay(count, depth); break;
            case 'H': AppendHour(count, TwelveHourClockAhead(format, at + count)); break;
            case 'N': AppendNumber(minute_, count >= 2 ? 2 : 1); break;
            case 'S': AppendNumber(second_, count >= 2 ? 2 : 1); break;
            // One or two z give the milliseconds unpadded; three or more pad them to three digits.
            case 'Z': AppendNumber(msec_, count <= 2 ? 1 : 3); break;
            case 'T': Append(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, depth + 1); break;
            case 'C': AppendShortDateTime(depth); break;
            // Other letter runs, such as "x", are copied as they are.
            default: out_.append(format.substr(at, count)); break;
        }
        return at + count;
    }

    void AppendNumber(int value, std::size_t minDigits) {
        const std::string digits = std::to_string(value);
        // Numbers are padded with zeros but never cut, so a value with more digits than minDigits
        // is written in full.
        if (digits.size() < minDigits) out_.append(minDigits - digits.size(), '0');
        out_ += digits;
    }

    void AppendMonth(std::size_t count) {
        // m and mm give the number, mmm the short name, and four or more the long name.
        if (count <= 2)
            AppendNumber(month_, count);
        else
            out_ += (count == 3 ? settings_.ShortMonthNames : settings_.LongMonthNames)[month_ - 1];
    }

    void AppendDay(std::size_t count, int depth) {
        // d and dd give the day of the month, ddd and dddd the weekday name, ddddd the short date
        // format, and six or more the long date format.
        if (count <= 2)
            AppendNumber(day_, count);
        else if (count <= 4)
            out_ += (count == 3 ? settings_.ShortDayNames : settings_.LongDayNames)[dayOfWeek_ - 1];
        else
            Append(count == 5 ? settings_.ShortDateFormat : settings_.LongDateFormat, depth + 1);
    }

    void AppendHour(std::size_t count, bool twelveHourClock) {
        int hour = hour_;
        // On the 12-hour clock, hours 0 and 12 show as 12 and 13 shows as 1.
        if (twelveHourClock) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(hour, count >= 2 ? 2 : 1);
    }

    std::size_t AppendMarker(std::string_view format, std::size_t at) {
        const Marker marker = MarkerAt(format, at);
        const bool pm = hour_ >= 12;
        switch (marker) {
            // The marker's own text is copied, which keeps its case: "AM/PM" at 15:00 gives "PM",
            // and "a/p" gives "p".
            case Marker::AmPm: out_.append(format.substr(pm ? at + 3 : at, 2)); break;
            case Marker::AP: out_ += format[pm ? at + 2 : at]; break;
            case Marker::Settings: out_ += pm ? settings_.TimePMString : settings_.TimeAMString; break;
            // An a that starts no marker is copied as a literal letter.
            case Marker::None: out_ += format[at]; return at + 1;
        }
        return at + MarkerLength(marker);
    }

    void AppendShortDateTime(int depth) {
        Append(settings_.ShortDateFormat, depth + 1);
        // The time is left out at exact midnight; milliseconds are not checked, so 00:00:00.500
        // shows no time.
        if (hour_ == 0 && minute_ == 0 && second_ == 0) return;
        out_ += ' ';
        Append(settings_.LongTimeFormat, depth + 1);
    }

    // This is a reference, so the settings must outlive the formatter.
    const TFormatSettings& settings_;
    int year_, month_, day_, hour_, minute_, second_, msec_, dayOfWeek_;
    std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
    return DateTimeFormatter(value, settings).Format(format);
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
    return FormatDateTime(format, value, GetFormatSettings());
}

std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

// ---- Parsing --------------------------------------------------------------

namespace {

// A cursor over a text being parsed; every read skips the blanks before it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool AtEnd() {
        SkipBlanks();
        // Trailing blanks count as the end.
        return pos_ == text_.size();
    }

    bool Char(char c) {
        SkipBlanks();
        if (pos_ == text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    bool Word(std::string_view word) {
        SkipBlanks();
        if (!StartsWithNoCase(text_, pos_, word)) return false;
        pos_ += word.size();
        return true;
    }

    // One to maxDigits decimal digits; `digits` tells how many were read.
    bool Number(int& value, int& digits, int maxDigits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // A longer digit run fails the whole read instead of stopping at maxDigits, so "12345"
            // is not a date.
            if (++digits > maxDigits) return false;
            // At most four digits are read, so the value cannot overflow an int.
            value = value * 10 + (text_[pos_++] - '0');
        }
        return digits > 0;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The order of year, month and day in a date format, e.g. "YMD": the letters
// in the order they first appear outside quoted text, missing ones after them.
std::string DateOrder(std::string_view format) {
    // "dd/mm/yyyy" gives "DMY", and "mmmm yyyy" gives "MYD", since the missing day goes last.
    std::string order;
    char quote = 0;
    for (const char c : format) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            const char letter = UpperAscii(c);
            if ((letter == 'Y' || letter == 'M' || letter == 'D') && order.find(letter) == std::string::npos)
                order += letter;
        }
    }
    for (const char letter : {'Y', 'M', 'D'})
        if (order.find(letter) == std::string::npos) order += letter;
    return order;
}

int CurrentYear() {
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    return year;
}

// A year of one or two digits in the 100 years that start `window` years
// before the current year (the current century when the window is 0).
int WindowedYear(int shortYear, int window) {
    // With current year 2024 and window 50, the range starts at 1974: 30 gives 2030 and 80 gives
    // 1980. With window 0, 30 gives 2030.
    const int currentYear = CurrentYear();
    if (window <= 0) return currentYear / 100 * 100 + shortYear;
    const int firstYear = currentYear - window;
    const int year = firstYear / 100 * 100 + shortYear;
    return year < firstYear ? year + 100 : year;
}

bool ScanDate(Scanner& scanner, const TFormatSettings& settings, TDateTime& result) {
    constexpr int MaxDigits = 4;
    int numbers[3];
    int digits[3];
    int count = 0;
    do {
        // Two or three numbers are read, joined by the date separator; blanks may appear around
        // each part.
        if (!scanner.Number(numbers[count], digits[count], MaxDigits)) return false;
        ++count;
    } while (count < 3 && scanner.Char(settings.DateSeparator));
    if (count < 2) return false;

    std::string order = DateOrder(settings.ShortDateFormat);
    // With two numbers the year is dropped from the order, so under "DMY" the text "5/3" reads as
    // 5 March.
    if (count == 2) order.erase(order.find('Y'), 1);
    int year = 0, yearDigits = 0, month = 0, day = 0;
    for (int i = 0; i < count; ++i) {
        switch (order[i]) {
            case 'Y': year = numbers[i]; yearDigits = digits[i]; break;
            case 'M': month = numbers[i]; break;
            default: day = numbers[i]; break;
        }
    }
    // Two numbers use the current year. A year of three or four digits is taken as written, so
    // "0005" is year 5, while "05" goes through the window.
    if (count == 2)
        year = CurrentYear();
    else if (yearDigits <= 2)
        year = WindowedYear(year, settings.TwoDigitYearCenturyWindow);
    // TryEncodeDate rejects impossible dates such as 31 February.
    return TryEncodeDate(year, month, day, result);
}

// The milliseconds of a fraction of a second given by one to three digits.
bool ScanMilliseconds(Scanner& scanner, int& msec) {
    int digits = 0;
    if (!scanner.Number(msec, digits, 3)) return false;
    // The digits are a decimal fraction: "5" is 500 ms, "05" is 50 ms and "123" is 123 ms.
    for (; digits < 3; ++digits) msec *= 10;
    return true;
}

// Reads an am/pm marker when there is one: 0 for none, 1 for am, 2 for pm.
int ScanMarker(Scanner& scanner, const TFormatSettings& settings) {
    // The plain words "am" and "pm" are tried before the settings' strings, and both comparisons
    // ignore case.
    if (scanner.Word("am") || (!settings.TimeAMString.empty() && scanner.Word(settings.TimeAMString)))
        return 1;
    if (scanner.Word("pm") || (!settings.TimePMString.empty() && scanner.Word(settings.TimePMString)))
        return 2;
    return 0;
}

bool ScanTime(Scanner& scanner, const TFormatSettings& settings, TDateTime& result) {
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    // Seconds are read only after a second time separator, and milliseconds only after a '.' that
    // follows the seconds.
    if (!scanner.Number(hour, digits, 2)) return false;
    const bool hasMinutes = scanner.Char(settings.TimeSeparator);
    if (hasMinutes) {
        if (!scanner.Number(minute, digits, 2)) return false;
        if (scanner.Char(settings.TimeSeparator)) {
            if (!scanner.Number(second, digits, 2)) return false;
            if (scanner.Char('.') && !ScanMilliseconds(scanner, msec)) return false;
        }
    }
    const int marker = ScanMarker(scanner, settings);
    if (marker != 0) {
        if (hour < 1 || hour > 12) return false;
        // 12 am becomes hour 0 and 12 pm stays 12; other hours add 12 for pm, so "3 pm" gives 15.
        hour = hour % 12 + (marker == 2 ? 12 : 0);
    } else if (!hasMinutes) {
        // A bare number such as "5" is not a time: it needs minutes or a marker.
        return false;
    }
    return TryEncodeTime(hour, minute, second, msec, result);
}

[[noreturn]] void ThrowNotValid(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

// Reads a stored form: exactly `digits` decimal digits, no more, no less.
bool ReadStoredDigits(std::string_view text, std::size_t digits, int& year, int& month, int& day) {
    // No blanks or signs are accepted; "20240131" reads as 2024, 1, 31.
    if (text.size() != digits) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    const auto number = [&](std::size_t from, std::size_t length) {
        return std::stoi(std::string(text.substr(from, length)));
    };
    year = number(0, 4);
    month = number(4, 2);
    // The six-digit year-and-month form always means the first day of that month.
    day = digits == 8 ? number(6, 2) : 1;
    return true;
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& result, const TFormatSettings& settings) {
    Scanner scanner(text);
    TDateTime date;
    // The whole text must be consumed, and result is left unchanged on failure.
    if (!ScanDate(scanner, settings, date) || !scanner.AtEnd()) return false;
    result = date;
    return true;
}

bool TryStrToDate(std::string_view text, TDateTime& result) {
    return TryStrToDate(text, result, GetFormatSettings());
}

TDateTime StrToDate(std::string_view text) {
    TDateTime result;
    if (!TryStrToDate(text, result)) ThrowNotValid(text, "date");
    return result;
}

TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue) {
    TDateTime result;
    // An invalid text gives defaultValue instead of throwing.
    return TryStrToDate(text, result) ? result : defaultValue;
}

bool TryStrToTime(std::string_view text, TDateTime& result, const TFormatSettings& settings) {
    Scanner scanner(text);
    TDateTime time;
    if (!ScanTime(scanner, settings, time) || !scanner.AtEnd()) return false;
    result = time;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& result) {
    return TryStrToTime(text, result, GetFormatSettings());
}

TDateTime StrToTime(std::string_view text) {
    TDateTime result;
    if (!TryStrToTime(text, result)) ThrowNotValid(text, "time");
    return result;
}

bool TryStrToDateTime(std::string_view text, TDateTime& result, const TFormatSettings& settings) {
    Scanner dateScanner(text);
    TDateTime date;
    // When a date is read, the rest must be empty or a time. A date followed by anything else
    // fails without trying a time alone.
    if (ScanDate(dateScanner, settings, date)) {
        TDateTime time;
        if (dateScanner.AtEnd()) {
            result = date;
        } else if (ScanTime(dateScanner, settings, time) && dateScanner.AtEnd()) {
            result = ComposeDateTime(date, time);
        } else {
            return false;
        }
        return true;
    }
    // The time-only read starts again from the beginning of the text, so "12:30" works when ':' is
    // not the date separator.
    Scanner timeScanner(text);
    TDateTime time;
    if (!ScanTime(timeScanner, settings, time) || !timeScanner.AtEnd()) return false;
    result = time;
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& result) {
    return TryStrToDateTime(text, result, GetFormatSettings());
}

TDateTime StrToDateTime(std::string_view text) {
    TDateTime result;
    if (!TryStrToDateTime(text, result)) ThrowNotValid(text, "date and time");
    return result;
}

bool TryStoredDateToDate(std::string_view text, TDateTime& result) {
    int year, month, day;
    // An invalid date such as "20241301" passes the digit check but fails in TryEncodeDate.
    return ReadStoredDigits(text, 8, year, month, day) && TryEncodeDate(year, month, day, result);
}

bool TryStoredYearMonthToDate(std::string_view text, TDateTime& result) {
    int year, month, day;
    return ReadStoredDigits(text, 6, year, month, day) && TryEncodeDate(year, month, day, result);
}

}  // namespace rtl
