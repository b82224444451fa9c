/*
 * Tests the date and time library, whose TDateTime holds a day number in value. Whole days count
 * from 30 December 1899 as day 0, and the fraction is the time of day. Before that day the time is
 * subtracted, so -1.25 is 29 December at 06:00. The groups cover the calendar, encoding and
 * decoding with rounding to the millisecond, month and year arithmetic, the clock and Unix
 * conversions, formatting by specifiers and by process settings, and parsing of dates and times
 * and of fixed-digit stored forms. Tests that change the process settings use ProcessSettings,
 * which puts them back in TearDown.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace rtl;

struct Ymd {
    int year, month, day;
};

// Unpacks a value's calendar date into one struct, so cases can compare year, month and day
// together.
Ymd DecodeYmd(TDateTime value) {
    Ymd d{};
    DecodeDate(value, d.year, d.month, d.day);
    return d;
}

// Formats with default-constructed settings rather than the process ones, so the readable form in
// expectations stays the same while a test changes the process settings.
std::string Describe(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value, TFormatSettings{}); }

// Restores the process format settings after a test that changes them.
class ProcessSettings : public ::testing::Test {
protected:
    // Puts back the settings captured when the fixture was built, so a failed test still leaves
    // the defaults for the next one.
    void TearDown() override { SetFormatSettings(saved_); }
    // Default settings with only the short date format and the date separator replaced.
    static TFormatSettings With(std::string shortDateFormat, char dateSeparator) {
        TFormatSettings settings;
        settings.ShortDateFormat = std::move(shortDateFormat);
        settings.DateSeparator = dateSeparator;
        return settings;
    }

private:
    // Initialised when the fixture object is built, before the test body changes anything.
    TFormatSettings saved_ = GetFormatSettings();
};

// ---- Calendar -------------------------------------------------------------

TEST(DateCalendar, LeapYearsAndMonthEnds) {
    struct Case {
        int year, month, days;
    };
    // Gregorian rules throughout: 1900 and 2100 are not leap years, 1600 and 2000 are, and year 1
    // is inside the range.
    const Case cases[] = {
        {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {1600, 2, 29},
        {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}, {1, 2, 28},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInAMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(DaysInMonth(EncodeDate(c.year, c.month, 1)), c.days) << c.year << "-" << c.month;
        if (c.month == 2) {
            EXPECT_EQ(IsLeapYear(c.year), c.days == 29) << c.year;
        }
    }
    // Month numbers outside 1 to 12 raise rather than returning a count.
    EXPECT_THROW(DaysInAMonth(2024, 0), EConvertError);
    EXPECT_THROW(DaysInAMonth(2024, 13), EConvertError);
}

TEST(DateCalendar, KnownDayNumbers) {
    struct Case {
        Ymd date;
        double value;
    };
    // Day numbers count from 30 December 1899. For example, 1 January 1970 is 25569, so the day n
    // days after the Unix epoch is 25569 + n. The range runs from -693593 (1 January of year 1) to
    // 2958465 (31 December 9999), and 1752 shows no skipped days.
    const Case cases[] = {
        {{1899, 12, 30}, 0},     {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},
        {{1899, 12, 29}, -1},    {{1970, 1, 1}, 25569},     {{2000, 1, 1}, 36526},
        {{1, 1, 1}, -693593},    {{9999, 12, 31}, 2958465}, {{1752, 9, 14}, -53797},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.date.year, c.date.month, c.date.day).value, c.value) << c.value;
        const Ymd back = DecodeYmd(TDateTime(c.value));
        EXPECT_EQ(back.year, c.date.year) << c.value;
        EXPECT_EQ(back.month, c.date.month) << c.value;
        EXPECT_EQ(back.day, c.date.day) << c.value;
    }
}

// Every day of the valid range decodes to the calendar day after the previous one.
TEST(DateCalendar, ConsecutiveDaysDecodeToConsecutiveDates) {
    // Walks every day number in the range, about 3.65 million of them. Each must decode to the
    // next day in the same month, to the first of the next month after a month's last day, or to 1
    // January after 31 December.
    Ymd previous = DecodeYmd(TDateTime(-693593));
    ASSERT_EQ(previous.year, 1);
    for (int day = -693592; day <= 2958465; ++day) {
        const Ymd d = DecodeYmd(TDateTime(day));
        const bool nextDay = d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
        const bool nextMonth = d.year == previous.year && d.month == previous.month + 1 && d.day == 1 &&
                               previous.day == DaysInAMonth(previous.year, previous.month);
        const bool nextYear = d.year == previous.year + 1 && d.month == 1 && d.day == 1 &&
                              previous.month == 12 && previous.day == 31;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << "day number " << day;
        previous = d;
    }
    EXPECT_EQ(previous.year, 9999);
}

TEST(DateCalendar, DayOfWeekOneIsSunday) {
    struct Case {
        double value;
        int dayOfWeek;
    };
    // The day is the value truncated toward zero, so -1.75 is day -1, a Friday, at 18:00. Day 0 is
    // a Saturday, and -7, one week earlier, is one too. 1 = Sunday through 7 = Saturday, whatever
    // the time of day.
    const Case cases[] = {
        {EncodeDate(2024, 3, 5).value, 3},   // Tuesday
        {EncodeDate(2024, 3, 3).value, 1},   // Sunday
        {EncodeDate(2024, 3, 9).value, 7},   // Saturday
        {0, 7},                              // 30 December 1899, Saturday
        {-1, 6},                             // 29 December 1899, Friday
        {-1.75, 6},                          // the same Friday, 18:00
        {-7, 7},
        {EncodeDate(1970, 1, 1).value, 5},   // Thursday
        {EncodeDate(1, 1, 1).value, 2},      // Monday
        {EncodeDateTime(2024, 3, 5, 23, 59, 0, 0).value, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(DayOfWeek(TDateTime(c.value)), c.dayOfWeek) << c.value;
}

// ---- Encoding and decoding ------------------------------------------------

TEST(DateEncoding, InvalidDatesAreRefused) {
    // Each bad triple must leave the result untouched and make EncodeDate raise a message that
    // names the month. Years outside 1 to 9999 count as bad too.
    const Ymd cases[] = {
        {2023, 2, 29}, {2024, 2, 30}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
        {2024, 1, 0},  {2024, 1, -1}, {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1},
    };
    for (const auto& c : cases) {
        // The result starts at 123.0 so that any write on failure would show.
        TDateTime result(123.0);
        EXPECT_FALSE(TryEncodeDate(c.year, c.month, c.day, result)) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(result.value, 123.0) << "an invalid date leaves the result";
        try {
            EncodeDate(c.year, c.month, c.day);
            ADD_FAILURE() << "expected an error for " << c.year << "-" << c.month << "-" << c.day;
        } catch (const EConvertError& e) {
            EXPECT_NE(e.Message().find("Invalid date"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("month " + std::to_string(c.month)), std::string::npos) << e.Message();
        }
    }
}

TEST(DateEncoding, InvalidTimesAreRefused) {
    struct Case {
        int hour, minute, second, msec;
    };
    // Hours run 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999, and each limit is
    // tested one past its edge, including negatives.
    const Case cases[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
    for (const auto& c : cases) {
        TDateTime result;
        EXPECT_FALSE(TryEncodeTime(c.hour, c.minute, c.second, c.msec, result)) << c.hour << ":" << c.minute;
        EXPECT_THROW(EncodeTime(c.hour, c.minute, c.second, c.msec), EConvertError);
        // A bad time makes the combined encoding fail even with a good date, and the case below
        // shows a bad date failing with a good time.
        EXPECT_FALSE(TryEncodeDateTime(2024, 3, 5, c.hour, c.minute, c.second, c.msec, result));
    }
    TDateTime result;
    EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 12, 0, 0, 0, result));
    EXPECT_THROW(EncodeDateTime(2023, 2, 29, 12, 0, 0, 0), EConvertError);
}

TEST(DateEncoding, DateTimesRoundTripOnBothSidesOfDayZero) {
    struct Case {
        int year, month, day, hour, minute, second, msec;
        double value;
    };
    // Before day zero the time is subtracted, so 29 December 1899 06:00 is -1 - 0.25 = -1.25. For
    // 2024-03-05 14:07:09.045 the time adds (14*3600000 + 7*60000 + 9000 + 45) / 86400000 =
    // 50829045 / 86400000, about 0.5882991319, to day 45356.
    const Case cases[] = {
        {1899, 12, 30, 12, 0, 0, 0, 0.5},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},   // before day zero the time is subtracted
        {1899, 12, 28, 18, 0, 0, 0, -2.75},
        {1800, 1, 1, 0, 0, 0, 0, -36522},
        {2024, 3, 5, 14, 7, 9, 45, 45356.5882991319},
        {1, 1, 1, 23, 59, 59, 999, -693593.999999988},
        {9999, 12, 31, 23, 59, 59, 999, 2958465.99999999},
    };
    for (const auto& c : cases) {
        const TDateTime value = EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec);
        // 1e-8 days is less than a millisecond (one ms is about 1.16e-8 days), so the value must
        // be right to within a millisecond.
        EXPECT_NEAR(value.value, c.value, 1e-8) << Describe(value);
        int y, mo, d, h, mi, s, ms;
        DecodeDateTime(value, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(mo, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(mi, c.minute);
        EXPECT_EQ(s, c.second);
        EXPECT_EQ(ms, c.msec) << Describe(value);
    }
}

TEST(DateEncoding, NegativeFractionsAreTheTimeOfDay) {
    // Between -1 and 0 the day is still 30 December 1899.
    EXPECT_EQ(Describe(TDateTime(-0.5)), "1899-12-30 12:00:00.000");
    // DateOf gives the whole-day part, -1, while TimeOf gives the fraction as a positive 0.25,
    // even for negative values.
    EXPECT_EQ(Describe(TDateTime(-1.25)), "1899-12-29 06:00:00.000");
    EXPECT_EQ(DateOf(TDateTime(-1.25)).value, -1.0);
    EXPECT_EQ(TimeOf(TDateTime(-1.25)).value, 0.25);
    EXPECT_EQ(DateOf(TDateTime(45356.75)).value, 45356.0);
    EXPECT_EQ(TimeOf(TDateTime(45356.75)).value, 0.75);
}

TEST(DateEncoding, DecodingRoundsToTheMillisecond) {
    // Half a millisecond before midnight belongs to the next day.
    const double almostMidnight = 45356.0 + (MSecsPerDay - 0.4) / MSecsPerDay;
    // 0.4 ms short of midnight rounds up to 00:00:00.000 of the next day. DateOf follows the same
    // rounding, giving 45357 rather than 45356.
    EXPECT_EQ(Describe(TDateTime(almostMidnight)), "2024-03-06 00:00:00.000");
    EXPECT_EQ(DateOf(TDateTime(almostMidnight)).value, 45357.0);
    // 1499.6 ms rounds to 1500, shown as second 1 and millisecond 500.
    const double almostNextMs = 45356.0 + 1499.6 / MSecsPerDay;
    EXPECT_EQ(Describe(TDateTime(almostNextMs)), "2024-03-05 00:00:01.500");
    // Before day zero the time still rolls over into the following calendar day.
    EXPECT_EQ(Describe(TDateTime(-0.99999999999)), "1899-12-31 00:00:00.000");
    // -1.99999999999 is day -1 with almost a whole day subtracted; rounding carries it to midnight
    // of day 0.
    EXPECT_EQ(Describe(TDateTime(-1.99999999999)), "1899-12-30 00:00:00.000");
}

TEST(DateEncoding, ValuesOutsideTheCalendarRaise) {
    // Covers NaN, infinity, a huge value, a value just before the first day, and the first day
    // after 9999. Each must raise in decoding, in formatting and in DayOfWeek alike.
    const double cases[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -693594.5,
        2958466.0,
    };
    for (const double value : cases) {
        int y, m, d;
        EXPECT_THROW(DecodeDate(TDateTime(value), y, m, d), EConvertError) << value;
        EXPECT_THROW(FormatDateTime("yyyy", TDateTime(value)), EConvertError) << value;
        EXPECT_THROW(DayOfWeek(TDateTime(value)), EConvertError) << value;
    }
}

// ---- Arithmetic -----------------------------------------------------------

TEST(DateArithmetic, IncMonthClipsToTheMonthEnd) {
    struct Case {
        Ymd from;
        int months;
        Ymd to;
    };
    // IncMonth moves by whole months and clips the day to the length of the target month, so 31
    // January plus one is 29 February in a leap year and 28 otherwise. -24276 months is exactly
    // 2023 years, landing on 1 January of year 1.
    const Case cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2003, 1, 31}, 1, {2003, 2, 28}},   {{2003, 12, 15}, 1, {2004, 1, 15}},
        {{2024, 3, 31}, -1, {2024, 2, 29}},  {{2024, 5, 31}, 1, {2024, 6, 30}},
        {{2024, 1, 15}, -13, {2022, 12, 15}}, {{2024, 1, 15}, 0, {2024, 1, 15}},
        {{2024, 12, 31}, 2, {2025, 2, 28}},  {{1899, 12, 29}, 1, {1900, 1, 29}},
        {{1, 1, 31}, 1, {1, 2, 28}},         {{2024, 1, 1}, -24276, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        const TDateTime result = IncMonth(EncodeDate(c.from.year, c.from.month, c.from.day), c.months);
        EXPECT_EQ(result, EncodeDate(c.to.year, c.to.month, c.to.day))
            << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.months << " = " << Describe(result);
    }
}

TEST(DateArithmetic, IncMonthAndIncYearKeepTheTimeOfDay) {
    // The date moves and the clipped day takes back the original time of day.
    EXPECT_EQ(Describe(IncMonth(EncodeDateTime(2024, 1, 31, 13, 45, 0, 0))), "2024-02-29 13:45:00.000");
    // Crossing day zero flips the sign of the value but keeps the time.
    EXPECT_EQ(Describe(IncMonth(TDateTime(-1.25))), "1900-01-29 06:00:00.000");
    // 29 January 1900 06:00 is 30.25; one month back is 29 December 1899, and the time is again
    // subtracted, giving -1.25.
    EXPECT_EQ(Describe(IncMonth(EncodeDateTime(1900, 1, 29, 6, 0, 0, 0), -1)), "1899-12-29 06:00:00.000");
    // IncYear moves by twelve months, so 29 February becomes 28 February in a year without one and
    // stays the 29th four years on.
    EXPECT_EQ(Describe(IncYear(EncodeDateTime(2024, 2, 29, 8, 0, 0, 0))), "2025-02-28 08:00:00.000");
    EXPECT_EQ(Describe(IncYear(EncodeDate(2024, 2, 29), 4)), "2028-02-29 00:00:00.000");
    EXPECT_EQ(Describe(IncYear(EncodeDate(2024, 3, 5), -125)), "1899-03-05 00:00:00.000");
}

TEST(DateArithmetic, IncMonthBeyondTheCalendarRaises) {
    // Results past 9999 or before year 1 raise instead of wrapping around.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    EXPECT_THROW(IncYear(EncodeDate(2024, 1, 1), 1000000), EConvertError);
}

// ---- Clock and conversions ------------------------------------------------

TEST(DateClock, NowIsTheLocalWallClock) {
    const TDateTime expected = LocalDateTime(std::chrono::system_clock::now());
    const TDateTime now = Now();
    // The two readings are taken at different moments, so two seconds of slack cover the gap;
    // SecsPerDay turns the difference in days into seconds.
    EXPECT_LT(std::fabs(now - expected) * SecsPerDay, 2.0);
    const TDateTime today = Date();
    EXPECT_EQ(today.value, std::floor(today.value));
    // Date and Now can fall on opposite sides of midnight, so a difference of one day is allowed.
    EXPECT_LE(std::fabs(today - DateOf(now)), 1.0);
    const TDateTime time = Time();
    EXPECT_GE(time.value, 0.0);
    EXPECT_LT(time.value, 1.0);
}

TEST(DateClock, UnixSecondsConvertWithoutZoneShift) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // No zone offset is applied in either direction. -2209226400 seconds is 25569.75 days before
    // 1970, a position of -0.75 on a straight day line. That is 29 December 06:00, which the
    // negative-value rule stores as -1.25.
    const Case cases[] = {
        {0, "1970-01-01 00:00:00.000"},
        {-1, "1969-12-31 23:59:59.000"},
        {1709647629, "2024-03-05 14:07:09.000"},
        {-2209226400, "1899-12-29 06:00:00.000"},
        {-62135596800, "0001-01-01 00:00:00.000"},
    };
    for (const auto& c : cases) {
        const TDateTime value = UnixToDateTime(c.seconds);
        EXPECT_EQ(Describe(value), c.text) << c.seconds;
        EXPECT_EQ(DateTimeToUnix(value), c.seconds) << c.text;
    }
    EXPECT_EQ(UnixToDateTime(-2209226400).value, -1.25);
    // The 600 ms round up to the next whole second.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 3, 5, 14, 7, 9, 600)), 1709647630) << "rounded to the second";
}

TEST(DateClock, LocalTimePointsRoundTrip) {
    const auto instant = std::chrono::system_clock::time_point(std::chrono::seconds(1709647629)) +
                         std::chrono::milliseconds(45);
    const TDateTime local = LocalDateTime(instant);
    // LocalDateTime and LocalTimePoint undo each other to the millisecond, here 45 ms past a whole
    // second.
    EXPECT_EQ(LocalTimePoint(local), instant);
    int h, m, s, ms;
    DecodeTime(local, h, m, s, ms);
    EXPECT_EQ(ms, 45);
}

// ---- Formatting -----------------------------------------------------------

struct FormatCase {
    const char* format;
    const char* expected;
};

TEST(DateFormat, EachSpecifier) {
    const TFormatSettings settings;
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday afternoon
    // Specifiers match in any case. y and yy give two year digits and longer runs give four. Three
    // and four m's give the short and long month name, and three and four d's the weekday; five
    // and six d's are the short and long date formats. t and tt are the short and long time, c and
    // the empty format give the short date followed by the long time, and z gives milliseconds
    // unpadded while zzz pads them to three.
    const FormatCase cases[] = {
        {"yyyymmdd", "20240305"},
        {"YYYYMMDDHHNNSSZZZ", "20240305140709045"},
        {"yyyy/mm/dd", "2024/03/05"},
        {"hh:nn:ss", "14:07:09"},
        {"YYYY/MM/DD hh:nn:ss:zzz", "2024/03/05 14:07:09:045"},
        {"yy", "24"},
        {"y", "24"},
        {"yyy", "2024"},
        {"m", "3"},
        {"mm", "03"},
        {"mmm", "Mar"},
        {"mmmm", "March"},
        {"d", "5"},
        {"dd", "05"},
        {"ddd", "Tue"},
        {"dddd", "Tuesday"},
        {"ddddd", "2024/03/05"},
        {"dddddd", "Tuesday, March 5, 2024"},
        {"h", "14"},
        {"hh", "14"},
        {"n", "7"},
        {"nn", "07"},
        {"s", "9"},
        {"ss", "09"},
        {"z", "45"},
        {"zzz", "045"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"c", "2024/03/05 14:07:09"},
        {"", "2024/03/05 14:07:09"},
        {"Yyyy-Mm-Dd", "2024-03-05"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, value, settings), c.expected) << c.format;
}

TEST(DateFormat, MAfterAnHourIsMinutes) {
    const TFormatSettings settings;
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // Straight after h or hh, the next m or mm means minutes, even across quoted text. Once a
    // minute (n) or a second (s) has been written, m means the month again.
    const FormatCase cases[] = {
        {"h:m", "14:7"},
        {"hh:mm", "14:07"},
        {"HH:MM:SS", "14:07:09"},
        {"mm/dd hh:mm", "03/05 14:07"},
        {"h 'x' mm", "14 x 07"},    // quoted text does not break the link
        {"hh:nn mm", "14:07 03"},   // after minutes, m is the month again
        {"hh:ss mm", "14:09 03"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, value, settings), c.expected) << c.format;
}

TEST(DateFormat, TwelveHourClockMarkers) {
    TFormatSettings settings;
    settings.TimeAMString = "上午";
    settings.TimePMString = "下午";
    struct Case {
        int hour;
        const char* format;
        const char* expected;
    };
    // A marker switches an hour to the 12-hour clock, whether the hour comes before or after it,
    // and am/pm or a/p is printed in the case written. ampm prints TimeAMString or TimePMString.
    // Hour 0 shows as 12 am and hour 12 as 12 PM.
    const Case cases[] = {
        {14, "hh:nn am/pm", "02:07 pm"},
        {14, "HH:NN AM/PM", "02:07 PM"},
        {9, "h:nn am/pm", "9:07 am"},
        {0, "h:nn am/pm", "12:07 am"},
        {12, "h:nn AM/PM", "12:07 PM"},
        {14, "h a/p", "2 p"},
        {9, "h A/P", "9 A"},
        {14, "h ampm", "2 下午"},
        {9, "ampm h", "上午 9"},
        {14, "hh 'am/pm'", "14 am/pm"},       // quoted: not a marker, 24-hour clock
        {14, "hh a", "14 a"},                 // a lone "a" is text
        {14, "hh:nn hh am/pm", "14:07 02 pm"},  // only the hour nearest the marker uses it
    };
    for (const auto& c : cases) {
        const TDateTime value = EncodeDateTime(2024, 3, 5, c.hour, 7, 0, 0);
        EXPECT_EQ(FormatDateTime(c.format, value, settings), c.expected) << c.format << " at " << c.hour;
    }
}

TEST(DateFormat, LiteralsAndSeparators) {
    TFormatSettings settings;
    settings.DateSeparator = '-';
    settings.TimeSeparator = '.';
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // / and : in a format are printed as the settings' DateSeparator and TimeSeparator, but quoted
    // ones are printed as written. Text in single or double quotes is literal, letters that are
    // not specifiers pass through unquoted, and an empty pair of quotes prints nothing.
    const FormatCase cases[] = {
        {"yyyy/mm/dd hh:nn", "2024-03-05 14.07"},
        {"yyyy'/'mm\":\"dd", "2024/03:05"},
        {"yyyy'年'm'月'd'日'", "2024年3月5日"},
        {"yyyy年m月", "2024年3月"},
        {"'yyyy' = yyyy", "yyyy = 2024"},
        {"yyyy'mm", "2024mm"},   // an unclosed quote runs to the end
        {"''yyyy", "2024"},
        {"[yyyy] #x q", "[2024] #x q"},
        {"c", "2024-03-05 14.07.09"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, value, settings), c.expected) << c.format;
}

TEST(DateFormat, ShortDateTimeLeavesOutMidnight) {
    const TFormatSettings settings;
    // A time of exactly midnight makes c print only the date, while a single second past midnight
    // brings the time back.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), settings), "2024/03/05");
    EXPECT_EQ(FormatDateTime("c", EncodeDateTime(2024, 3, 5, 0, 0, 1, 0), settings), "2024/03/05 00:00:01");
    EXPECT_EQ(FormatDateTime("c", TDateTime(-1.25), settings), "1899/12/29 06:00:00");
}

TEST(DateFormat, SmallYearsArePadded) {
    const TFormatSettings settings;
    // Four-digit years are padded with zeros, and yy takes the last two digits.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", EncodeDate(99, 1, 2), settings), "0099/01/02");
    EXPECT_EQ(FormatDateTime("yy", EncodeDate(2005, 1, 2), settings), "05");
    EXPECT_EQ(FormatDateTime("yyyymmdd", EncodeDate(1, 1, 1), settings), "00010101");
}

TEST(DateFormat, FormatsThatNameThemselvesStop) {
    TFormatSettings settings;
    settings.ShortDateFormat = "ddddd";
    settings.LongTimeFormat = "tt|c";
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    // Expansion stops when a format names itself, so the self-references give empty text and only
    // the literal '|' and the spaces that c puts between date and time remain.
    EXPECT_EQ(FormatDateTime("ddddd", value, settings), "");
    EXPECT_EQ(FormatDateTime("c", value, settings), " | ");
}

TEST_F(ProcessSettings, FormattingFollowsTheProcessSettings) {
    // The default process settings: year, month, day, separated by slashes.
    EXPECT_EQ(GetFormatSettings().ShortDateFormat, "yyyy/mm/dd");
    EXPECT_EQ(GetFormatSettings().DateSeparator, '/');
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    SetFormatSettings(With("dd/mm/yyyy", '.'));
    // The / in the format is printed as the process DateSeparator '.'. DateToStr uses
    // ShortDateFormat, while times keep the default long time format.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", value), "2024.03.05");
    EXPECT_EQ(DateToStr(value), "05.03.2024");
    EXPECT_EQ(TimeToStr(value), "14:07:09");
    EXPECT_EQ(DateTimeToStr(value), "05.03.2024 14:07:09");
    EXPECT_EQ(DateTimeToStr(DateOf(value)), "05.03.2024");
}

// ---- Parsing --------------------------------------------------------------

struct ParseCase {
    const char* text;
    bool valid;
    Ymd date;
};

// Tries each text against the given settings, not the process ones. The result starts at -7.0 so a
// failed parse can be seen to leave it alone.
void ExpectDates(const TFormatSettings& settings, std::initializer_list<ParseCase> cases) {
    for (const auto& c : cases) {
        TDateTime result(-7.0);
        const bool valid = TryStrToDate(c.text, result, settings);
        EXPECT_EQ(valid, c.valid) << "'" << c.text << "' with " << settings.ShortDateFormat;
        if (valid && c.valid) {
            EXPECT_EQ(result, EncodeDate(c.date.year, c.date.month, c.date.day)) << c.text << " gave " << Describe(result);
        }
        if (!c.valid) {
            EXPECT_EQ(result.value, -7.0) << "a failed parse leaves the result: " << c.text;
        }
    }
}

int CurrentYear() { return DecodeYmd(Date()).year; }

TEST_F(ProcessSettings, DatesFollowTheShortDateOrder) {
    const int year = CurrentYear();
    // The order of y, m and d in ShortDateFormat fixes the order of the fields, which must be
    // split by DateSeparator. Spaces around fields are allowed and leading zeros may be dropped,
    // and two fields mean month and day in the current year. Five-digit years, stray separators,
    // trailing text, a sign and unseparated digits all fail.
    ExpectDates(With("yyyy/mm/dd", '/'), {
        {"2024/03/05", true, {2024, 3, 5}},
        {"2024/3/5", true, {2024, 3, 5}},
        {" 2024 / 03 / 05 ", true, {2024, 3, 5}},
        {"1753/01/01", true, {1753, 1, 1}},
        {"0092/05/07", true, {92, 5, 7}},       // four digits are never windowed
        {"3/5", true, {year, 3, 5}},            // month and day of this year
        {"2024/02/29", true, {2024, 2, 29}},
        {"2023/02/29", false, {}},
        {"2024/13/01", false, {}},
        {"2024/03", false, {}},
        {"2024-03-05", false, {}},
        {"05/03/2024", false, {}},
        {"2024/03/05/", false, {}},
        {"2024/03/05x", false, {}},
        {"20240305", false, {}},
        {"12024/03/05", false, {}},
        {"2024//05", false, {}},
        {"-2024/03/05", false, {}},
        {"", false, {}},
        {"abc", false, {}},
    });
    // dd.mm.yyyy puts the day first, and dates before day zero parse as well.
    ExpectDates(With("dd.mm.yyyy", '.'), {
        {"05.03.2024", true, {2024, 3, 5}},
        {"5.3.2024", true, {2024, 3, 5}},
        {"31.12.1899", true, {1899, 12, 31}},
        {"5.3", true, {year, 3, 5}},
        {"2024.03.05", false, {}},
        {"31.04.2024", false, {}},
        {"05/03/2024", false, {}},
    });
    // m/d/yy puts the month first, and a two-letter year pattern still accepts four digits.
    ExpectDates(With("m/d/yy", '/'), {
        {"03/05/2024", true, {2024, 3, 5}},
        {"12/31/2024", true, {2024, 12, 31}},
        {"3/5", true, {year, 3, 5}},
        {"31/12/2024", false, {}},
    });
    // Letters inside quotes are skipped when the field order is read, so the order is day, year,
    // month, separated by commas.
    ExpectDates(With("'Day' dd, 'Year' yyyy, mm", ','), {
        {"05,2024,03", true, {2024, 3, 5}},     // quoted letters do not count
    });
}

TEST_F(ProcessSettings, TwoDigitYearsAreWindowed) {
    const int year = CurrentYear();
    TFormatSettings settings = With("yyyy/mm/dd", '/');
    // Two-digit years fall in a window from 50 years back to 49 ahead. In 2024, "74/03/05" is
    // 1974, exactly 50 years back; "73" would be 1973, 51 back, so it moves up a century to 2073.
    // That is why year - 51 and year + 49 both expect year + 49.
    auto shortForm = [](int y) { return std::to_string(y % 100) + "/03/05"; };
    ExpectDates(settings, {
        {shortForm(year).c_str(), true, {year, 3, 5}},
        {shortForm(year - 50).c_str(), true, {year - 50, 3, 5}},
        {shortForm(year + 49).c_str(), true, {year + 49, 3, 5}},
        {shortForm(year - 51).c_str(), true, {year + 49, 3, 5}},
    });
    // With the window set to 0, two digits always fall in the current century.
    settings.TwoDigitYearCenturyWindow = 0;
    ExpectDates(settings, {
        {"7/03/05", true, {year / 100 * 100 + 7, 3, 5}},
        {"99/03/05", true, {year / 100 * 100 + 99, 3, 5}},
    });
}

TEST_F(ProcessSettings, StrToDateUsesTheProcessSettingsAndRaises) {
    SetFormatSettings(With("dd-mm-yyyy", '-'));
    EXPECT_EQ(StrToDate("05-03-2024"), EncodeDate(2024, 3, 5));
    // StrToDateDef returns the default for text it cannot parse instead of raising.
    EXPECT_EQ(StrToDateDef("2024/03/05", TDateTime(1.0)).value, 1.0);
    EXPECT_EQ(StrToDateDef("06-03-2024", TDateTime(1.0)), EncodeDate(2024, 3, 6));
    try {
        StrToDate("2024/03/05");
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'2024/03/05' is not a valid date");
    }
}

TEST_F(ProcessSettings, DateTimesAndTimes) {
    SetFormatSettings(With("yyyy/mm/dd", '/'));
    struct Case {
        const char* text;
        bool valid;
        const char* expected;
    };
    // A time may follow the date after any number of spaces. It needs at least hours and minutes,
    // and may add seconds and up to three fraction digits, read as a decimal so .5 is 500 ms. am
    // or pm turns it into 24-hour time, with 12 AM as midnight and 12 PM as noon, and hour 13 with
    // pm fails. A bare hour after a date fails unless a marker follows, and a time alone lands on
    // day 0.
    const Case cases[] = {
        {"2024/03/05 14:07:09", true, "2024-03-05 14:07:09.000"},
        {"2024/03/05 14:07", true, "2024-03-05 14:07:00.000"},
        {"2024/03/05   14:07:09.045", true, "2024-03-05 14:07:09.045"},
        {"2024/03/05 14:07:09.5", true, "2024-03-05 14:07:09.500"},
        {"2024/03/05 2:07 pm", true, "2024-03-05 14:07:00.000"},
        {"2024/03/05 12:00 AM", true, "2024-03-05 00:00:00.000"},
        {"2024/03/05 12:30 PM", true, "2024-03-05 12:30:00.000"},
        {"2024/03/05 7 pm", true, "2024-03-05 19:00:00.000"},
        {"2024/03/05", true, "2024-03-05 00:00:00.000"},
        {"1899/12/29 06:00", true, "1899-12-29 06:00:00.000"},
        {"14:07", true, "1899-12-30 14:07:00.000"},
        {"2024/03/05 25:00", false, ""},
        {"2024/03/05 14", false, ""},
        {"2024/03/05 13:00 pm", false, ""},
        {"2024/03/05 14:60", false, ""},
        {"2024/03/05 14:07:09.0451", false, ""},
        {"2024/03/05 14:07 x", false, ""},
        {"2024/02/30 14:07", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        TDateTime result;
        const bool valid = TryStrToDateTime(c.text, result);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (valid && c.valid) {
            EXPECT_EQ(Describe(result), c.expected) << c.text;
        }
    }
    // A parsed time before day zero is subtracted too, giving -1.25.
    EXPECT_EQ(StrToDateTime("1899/12/29 06:00").value, -1.25);
    EXPECT_EQ(Describe(StrToTime("2:07:09 PM")), "1899-12-30 14:07:09.000");
    TDateTime time;
    // TryStrToTime refuses text that has a date part.
    EXPECT_FALSE(TryStrToTime("2024/03/05", time));
    // 24 is not a valid hour, so StrToTime raises.
    EXPECT_THROW(StrToTime("24:00"), EConvertError);
    try {
        StrToDateTime("2024/03/05 x");
        FAIL() << "expected an error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'2024/03/05 x' is not a valid date and time");
    }
}

TEST_F(ProcessSettings, FormattedDateTimesParseBack) {
    SetFormatSettings(With("yyyy/mm/dd", '/'));
    // Values at both ends of the range and one before day zero, formatted with milliseconds and
    // parsed back, must describe the same instant.
    const TDateTime values[] = {
        EncodeDateTime(2024, 3, 5, 14, 7, 9, 45), TDateTime(-1.25), EncodeDateTime(1, 1, 1, 0, 0, 0, 1),
        EncodeDateTime(9999, 12, 31, 23, 59, 59, 999),
    };
    for (const TDateTime value : values) {
        const std::string text = FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", value);
        EXPECT_EQ(Describe(StrToDateTime(text)), Describe(value)) << text;
    }
}

TEST(DateStoredForms, OnlyExactDigitsFormingARealDate) {
    // Stored dates are exactly eight digits, yyyymmdd, naming a real date. Spaces, signs and
    // letters are refused, and so is year 0.
    const ParseCase dates[] = {
        {"20240305", true, {2024, 3, 5}},  {"20240229", true, {2024, 2, 29}}, {"17530101", true, {1753, 1, 1}},
        {"99991231", true, {9999, 12, 31}}, {"00010101", true, {1, 1, 1}},
        {"20230229", false, {}}, {"20241301", false, {}}, {"20240300", false, {}}, {"00000101", false, {}},
        {"2024035", false, {}},  {"202403051", false, {}}, {"2024-3-5", false, {}}, {" 20240305", false, {}},
        {"20240305 ", false, {}}, {"+2024035", false, {}}, {"2024O305", false, {}}, {"", false, {}},
    };
    for (const auto& c : dates) {
        TDateTime result(-7.0);
        EXPECT_EQ(TryStoredDateToDate(c.text, result), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(result, EncodeDate(c.date.year, c.date.month, c.date.day)) << c.text;
        } else {
            EXPECT_EQ(result.value, -7.0) << c.text;
        }
    }
    // Year-month forms are exactly six digits, yyyymm, and stand for the first day of that month.
    const ParseCase yearMonths[] = {
        {"202403", true, {2024, 3, 1}}, {"175301", true, {1753, 1, 1}}, {"999912", true, {9999, 12, 1}},
        {"202413", false, {}}, {"202400", false, {}}, {"20240", false, {}}, {"2024030", false, {}},
        {"20240305", false, {}}, {"abcdef", false, {}}, {"2024 3", false, {}}, {"000001", false, {}},
    };
    for (const auto& c : yearMonths) {
        TDateTime result(-7.0);
        EXPECT_EQ(TryStoredYearMonthToDate(c.text, result), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(result, EncodeDate(c.date.year, c.date.month, c.date.day)) << c.text;
        }
    }
}

}  // namespace
