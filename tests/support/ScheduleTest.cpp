/*
 * Tests for the schedule functions. ComputeFirstRun, FirstRun and NextRun turn a TCycle or TPeriod
 * into run dates. InRange applies the range limits. ParsePeriod and ParseCycle read the form's
 * nested arrays and throw EScheduleError on bad input. ShiftDynamicDates moves date-valued options
 * to a run date. ValidLocalTime, PlannedRuns, CatchUp, RunAfter and NeverRunsReason handle local
 * time, missed runs and the runs ahead. Most tests are tables of cases, each named through
 * SCOPED_TRACE. Tests that depend on summer time must use ScheduleInZoneTest, which sets TZ before
 * each test and restores it afterwards.
 */
#include "support/Schedule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using vx::schedule::TCycle;
using vx::schedule::TCycleKind;
using vx::schedule::TMonthRule;
using vx::schedule::TPeriod;
using rtl::Variant;

// Weekdays count from 0 for Sunday. 15 May 2024 is a Wednesday, and the case with kWednesday (3)
// takes that start date itself as its first run.
constexpr int kSunday = 0, kMonday = 1, kWednesday = 3, kThursday = 4, kFriday = 5;

// TCycle is filled by aggregate position: kind, every, weekday, month rule, day of the month,
// ordinal. Fields left out keep their defaults.
TCycle Days(int n) { return {TCycleKind::Days, n}; }
TCycle Weeks(int n, int weekday) { return {TCycleKind::Weeks, n, weekday}; }
TCycle MonthDay(int months, int day) { return {TCycleKind::Months, months, 0, TMonthRule::Day, day}; }
// Ordinals count from 0, so ordinal 0 is the first Monday and 3 the fourth; kLastWeekday asks for
// the last one. The day-of-month slot is given 1 here.
TCycle MonthWeekday(int months, int ordinal, int weekday) {
    return {TCycleKind::Months, months, weekday, TMonthRule::Weekday, 1, ordinal};
}
// Hours may be fractional: 1.5 is 90 minutes, 0.25 is 15 minutes and 1.0/60 is one minute.
TCycle Hours(double hours) {
    TCycle cycle{TCycleKind::Hours};
    cycle.hours = hours;
    return cycle;
}

// Every day at hh:nn from the start date.
TPeriod Daily(int hour, int minute, const char* start) {
    TPeriod period;
    period.hour = hour;
    period.minute = minute;
    period.cycle = Days(1);
    // range.start is a "yyyymmdd" string; the range kind keeps its default.
    period.range.start = start;
    return period;
}

// Seconds and milliseconds are zero, so the expectations can be written to the minute.
rtl::TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return rtl::EncodeDateTime(y, m, d, h, n, 0, 0); }
// Stamp drops seconds, so comparisons through it are to the minute; the drift test formats
// milliseconds itself.
std::string Stamp(rtl::TDateTime t) { return rtl::FormatDateTime("yyyy-mm-dd hh:nn", t); }

// First runs come back as "yyyymmdd" strings. Month days past the month's length are clamped: day
// 31 from 15 June gives 30 June, and day 30 gives 29 February in 2024 but 28 February in 2023.
// Every 2 weeks on Friday from Wednesday 15 May passes over Friday the 17th and gives the 24th.
// Hour cycles and an empty start give "".
TEST(ScheduleTest, FirstRunOnOrAfterTheStartDate) {
    struct Case {
        const char* name;
        TCycle cycle;
        const char* start;
        const char* first;
    };
    const Case cases[] = {
        {"every day: the start itself", Days(3), "20240515", "20240515"},
        {"weekly, weekday ahead", Weeks(1, kMonday), "20240515", "20240520"},
        {"weekly, weekday later this week", Weeks(1, kFriday), "20240515", "20240517"},
        {"weekly, the start's weekday", Weeks(1, kWednesday), "20240515", "20240515"},
        {"every 2 weeks, weekday ahead", Weeks(2, kFriday), "20240515", "20240524"},
        {"monthly, day ahead", MonthDay(1, 20), "20240515", "20240520"},
        {"monthly, day passed", MonthDay(1, 10), "20240515", "20240610"},
        {"monthly, the start day counts", MonthDay(1, 15), "20240515", "20240515"},
        {"monthly, day 31 in a 30-day month", MonthDay(1, 31), "20240615", "20240630"},
        {"monthly, day 30 in a leap February", MonthDay(1, 30), "20240131", "20240229"},
        {"monthly, day 30 in a common February", MonthDay(1, 30), "20230131", "20230228"},
        {"every 2 months, day passed", MonthDay(2, 10), "20240515", "20240710"},
        {"first Monday already passed", MonthWeekday(1, 0, kMonday), "20240515", "20240603"},
        {"last Friday", MonthWeekday(1, vx::schedule::kLastWeekday, kFriday), "20240515", "20240531"},
        {"fourth Sunday", MonthWeekday(1, 3, kSunday), "20240515", "20240526"},
        {"first Monday across the year end", MonthWeekday(1, 0, kMonday), "20241215", "20250106"},
        {"hourly: no run date", Hours(1.5), "20240515", ""},
        {"no start date", Days(1), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE tags any failing expectation with the case name.
        EXPECT_EQ(vx::schedule::ComputeFirstRun(c.start, c.cycle), c.first);
    }
}

// Month rules clamp each run to the month's length but keep the wanted day. Day 31 goes 31 Jan, 29
// Feb, then 31 Mar, not 29 Mar. Hour cycles add to the previous run's own time: 23:00 plus 1.5 h
// is 00:30 the next day, whatever the period's 08:05.
TEST(ScheduleTest, NextRunKeepsTheCyclesDayAndTime) {
    struct Case {
        const char* name;
        TCycle cycle;
        rtl::TDateTime previous;
        rtl::TDateTime next;
    };
    const Case cases[] = {
        {"every day", Days(1), At(2024, 5, 15, 8, 5), At(2024, 5, 16, 8, 5)},
        {"every 3 days across the month end", Days(3), At(2024, 5, 30, 8, 5), At(2024, 6, 2, 8, 5)},
        {"every 2 weeks", Weeks(2, kFriday), At(2024, 5, 17, 8, 5), At(2024, 5, 31, 8, 5)},
        {"day 31 into a leap February", MonthDay(1, 31), At(2024, 1, 31, 8, 5), At(2024, 2, 29, 8, 5)},
        {"day 31 back after February", MonthDay(1, 31), At(2024, 2, 29, 8, 5), At(2024, 3, 31, 8, 5)},
        {"day 31 into a common February", MonthDay(1, 31), At(2023, 1, 31, 8, 5), At(2023, 2, 28, 8, 5)},
        {"29 February every 12 months", MonthDay(12, 29), At(2024, 2, 29, 8, 5), At(2025, 2, 28, 8, 5)},
        {"day 29 into the next leap year", MonthDay(12, 29), At(2027, 2, 28, 8, 5), At(2028, 2, 29, 8, 5)},
        {"last Friday", MonthWeekday(1, vx::schedule::kLastWeekday, kFriday), At(2024, 5, 31, 8, 5), At(2024, 6, 28, 8, 5)},
        {"fourth Thursday", MonthWeekday(1, 3, kThursday), At(2024, 11, 28, 8, 5), At(2024, 12, 26, 8, 5)},
        {"first Monday into the next year", MonthWeekday(1, 0, kMonday), At(2024, 12, 2, 8, 5), At(2025, 1, 6, 8, 5)},
        {"every 1.5 hours across midnight", Hours(1.5), At(2024, 5, 15, 23, 0), At(2024, 5, 16, 0, 30)},
        {"every quarter hour across the year end", Hours(0.25), At(2024, 12, 31, 23, 50), At(2025, 1, 1, 0, 5)},
        {"every 24 hours", Hours(24), At(2024, 2, 28, 13, 20), At(2024, 2, 29, 13, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The period's 08:05 matches every day-based previous run, so those cases test only the
        // date step.
        TPeriod period;
        period.hour = 8;
        period.minute = 5;
        period.cycle = c.cycle;
        EXPECT_EQ(Stamp(vx::schedule::NextRun(period, c.previous)), Stamp(c.next));
    }
}

// 0.1 h is 6 minutes, and 240 steps make exactly 24 hours. The expectation to the millisecond
// requires that the rounding of 0.1/24 of a day does not add up over the steps.
TEST(ScheduleTest, ManyHourlyRunsDoNotDrift) {
    TPeriod period;
    period.cycle = Hours(0.1);
    rtl::TDateTime run = At(2024, 5, 15);
    // The period keeps its default time of day and range; only the cycle matters here.
    for (int i = 0; i < 240; ++i) run = vx::schedule::NextRun(period, run);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", run), "2024-05-16 00:00:00.000");
}

// For day cycles FirstRun joins the start date to hh:nn, so a submission on 15 May for a start on
// 1 June gives 1 June 08:05. For hour cycles it gives midnight of the start date when submitted
// before it, and the submit time itself (3 June 10:30) when submitted after it.
TEST(ScheduleTest, FirstRunAtTheTimeOfDayOrTheSubmitTime) {
    const TPeriod daily = Daily(8, 5, "20240601");
    EXPECT_EQ(Stamp(vx::schedule::FirstRun(daily, At(2024, 5, 15, 10, 0))), "2024-06-01 08:05");

    TPeriod hourly = daily;
    hourly.cycle = Hours(2);
    EXPECT_EQ(Stamp(vx::schedule::FirstRun(hourly, At(2024, 5, 15, 10, 0))), "2024-06-01 00:00");
    EXPECT_EQ(Stamp(vx::schedule::FirstRun(hourly, At(2024, 6, 3, 10, 30))), "2024-06-03 10:30");
}

// TRange is filled as kind, start, runs, end. Runs allows a run while runsDone is below the limit:
// 2 of 3 is in, 3 of 3 is out. EndDate takes in the whole end day, so 31 May 23:59 is in and 1
// June 00:00 is out. NoEnd ignores both date and count.
TEST(ScheduleTest, RangeLimits) {
    using vx::schedule::TRangeKind;
    struct Case {
        const char* name;
        vx::schedule::TRange range;
        rtl::TDateTime planned;
        int runsDone;
        bool inRange;
    };
    const Case cases[] = {
        {"no end", {TRangeKind::NoEnd, "20240101"}, At(2099, 1, 1), 5000, true},
        {"runs left", {TRangeKind::Runs, "20240101", 3}, At(2024, 5, 1), 2, true},
        {"runs used up", {TRangeKind::Runs, "20240101", 3}, At(2024, 5, 1), 3, false},
        {"on the end date", {TRangeKind::EndDate, "20240101", 0, "20240531"}, At(2024, 5, 31, 23, 59), 9, true},
        {"after the end date", {TRangeKind::EndDate, "20240101", 0, "20240531"}, At(2024, 6, 1), 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vx::schedule::InRange(c.range, c.planned, c.runsDone), c.inRange);
    }
}

// The form sends four elements: the mark, "hh:nn", the cycle as [kind, details] and the range as
// [start, kind, value]. Cycle kind 2 reads as months and range kind 1 with "3" as three runs.
// Numbers may come as strings, as "2" and "3" show.
TEST(ScheduleTest, PeriodArrayAsTheFormSendsIt) {
    const Variant array = Variant::ArrayOf({"Y", "08:05", Variant::ArrayOf({2, Variant::ArrayOf({1, "2", 4, 5})}),
                                            Variant::ArrayOf({"20240515", 1, "3"})});
    const TPeriod period = vx::schedule::ParsePeriod(array);
    EXPECT_EQ(period.hour, 8);
    EXPECT_EQ(period.minute, 5);
    EXPECT_EQ(period.cycle.kind, TCycleKind::Months);
    EXPECT_EQ(period.cycle.monthRule, TMonthRule::Weekday);
    EXPECT_EQ(period.cycle.every, 2);
    EXPECT_EQ(period.cycle.ordinal, vx::schedule::kLastWeekday);
    EXPECT_EQ(period.cycle.weekday, kFriday);
    EXPECT_EQ(period.range.kind, vx::schedule::TRangeKind::Runs);
    EXPECT_EQ(period.range.runs, 3);
    // Cycle kind 3 takes a fractional number of hours.
    EXPECT_DOUBLE_EQ(vx::schedule::ParseCycle(Variant::ArrayOf({3, 1.5})).hours, 1.5);
}

// The cycle kinds 0 to 3 reach the day, weekday, month-day and hours checks, and kind 4 is
// refused. Range kinds above 2 are refused, as is a start not written as yyyymmdd. Any exception
// other than EScheduleError escapes the catch and fails the test.
TEST(ScheduleTest, PeriodArraysThatDescribeNoSchedule) {
    const auto range = Variant::ArrayOf({"20240515", 0});
    const auto daily = Variant::ArrayOf({0, "1"});
    struct Case {
        const char* name;
        Variant period;
        const char* says;
    };
    const Case cases[] = {
        {"not an array", Variant("Y"), "lacks"},
        {"no mark", Variant::ArrayOf({"N", "08:00", daily, range}), "\"Y\""},
        {"hour 25", Variant::ArrayOf({"Y", "25:00", daily, range}), "time of day"},
        {"cycle kind 4", Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({4, "1"}), range}), "cycle kind"},
        {"every 0 days", Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({0, "0"}), range}), "number of days"},
        {"weekday 7", Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({1, Variant::ArrayOf({"1", 7})}), range}), "weekday"},
        {"day 32", Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "32"})}), range}),
         "day of the month"},
        {"every 0 hours", Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({3, 0.0}), range}), "hours"},
        {"hours not a number", Variant::ArrayOf({"Y", "08:00", Variant::ArrayOf({3, "abc"}), range}), "hours"},
        {"range kind 3", Variant::ArrayOf({"Y", "08:00", daily, Variant::ArrayOf({"20240515", 3})}), "range kind"},
        {"end before start", Variant::ArrayOf({"Y", "08:00", daily, Variant::ArrayOf({"20240515", 2, "20240514"})}),
         "before the start"},
        {"start not stored", Variant::ArrayOf({"Y", "08:00", daily, Variant::ArrayOf({"2024/05/15", 0})}), "start date"},
        {"array for the mark", Variant::ArrayOf({Variant::ArrayOf({"Y"}), "08:00", daily, range}), "wrong kind"},
        {"array for the time", Variant::ArrayOf({"Y", Variant::ArrayOf({"08:00"}), daily, range}), "wrong kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vx::schedule::ParsePeriod(c.period);
            ADD_FAILURE() << "accepted";
        } catch (const vx::schedule::EScheduleError& e) {
            // Only a phrase of the message is checked, so the rest of each message may change
            // freely.
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }
}

// A dynamic-field item: fields joined by the character 3.
std::string Item(std::initializer_list<const char*> fields) {
    std::string item;
    for (const char* field : fields) item += (item.empty() ? "" : "\x03") + std::string(field);
    return item;
}

Variant Values() {
    // The array's bounds are 1 to 5, so options are addressed from 1. Option 3 is a nested range
    // array of a tag and two dates.
    Variant values = Variant::CreateArray({{1, 5}});
    values[1] = "A003";
    values[2] = "202405";
    values[3] = Variant::ArrayOf({"sp_Range", "20240101", "20240131"});
    values[4] = "N";
    values[5] = "20240531";
    return values;
}

// In these cases the last field of an item names the option it moves ("2", "5", "3"). The run date
// is 15 June 2024. An item whose third field is "N" leaves a single date unchanged; in a range
// item, "N" keeps the start (20240101) and only the end moves. Option 1 is not a date and must
// come back as it was.
TEST(ScheduleTest, DynamicDatesMoveToTheRun) {
    struct Case {
        const char* name;
        std::string item;
        int option;
        Variant expected;
    };
    const Case cases[] = {
        {"year-month one month back", Item({"1", "ed03", "Y", "-1", "1", "0", "0", "M", "2"}), 2, "202405"},
        {"switched off", Item({"1", "ed03", "N", "-1", "1", "0", "0", "M", "2"}), 2, "202405"},
        {"all zero: the run date itself", Item({"1", "edPrintDate", "Y", "0", "0", "0", "0", "D", "5"}), 5, "20240615"},
        {"last day of next month", Item({"1", "edPrintDate", "Y", "1", "1", "2", "0", "D", "5"}), 5, "20240731"},
        {"a month on plus 3 days", Item({"1", "edPrintDate", "Y", "1", "1", "0", "3", "D", "5"}), 5, "20240718"},
        {"Sunday of next week", Item({"1", "edPrintDate", "Y", "1", "0", "1", "0", "D", "5"}), 5, "20240616"},
        {"Saturday of last week", Item({"1", "edPrintDate", "Y", "-1", "0", "2", "0", "D", "5"}), 5, "20240608"},
        {"range: first to last day of the month",
         Item({"0", "sp01", "Y", "0", "1", "1", "0", "Y", "0", "1", "2", "0", "D", "3"}), 3,
         Variant::ArrayOf({"sp_Range", "20240601", "20240630"})},
        {"range: only the end moves", Item({"0", "sp01", "N", "0", "1", "1", "0", "Y", "0", "1", "2", "0", "D", "3"}), 3,
         Variant::ArrayOf({"sp_Range", "20240101", "20240630"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call gets a fresh Values(), so no case sees another case's changes. The items array
        // begins with the count of items that follow.
        const Variant shifted = vx::schedule::ShiftDynamicDates(Values(), Variant::ArrayOf({1, c.item}), "20240615");
        EXPECT_EQ(shifted[c.option], c.expected);
        EXPECT_EQ(shifted[1], Variant("A003"));
    }
    // A count of 0 returns the values unchanged.
    EXPECT_EQ(vx::schedule::ShiftDynamicDates(Values(), Variant::ArrayOf({0}), "20240615"), Values());
}

// noOption names option 9, beyond the five values, and noCount has "x" where a number is needed;
// both throw. A count of 2 with only one item present throws as well.
TEST(ScheduleTest, DynamicItemsThatCannotMove) {
    const std::string noOption = Item({"1", "ed09", "Y", "1", "1", "0", "0", "D", "9"});
    const std::string noCount = Item({"1", "edPrintDate", "Y", "x", "1", "0", "0", "D", "5"});
    for (const std::string& item : {noOption, noCount}) {
        EXPECT_THROW(vx::schedule::ShiftDynamicDates(Values(), Variant::ArrayOf({1, item}), "20240615"), vx::schedule::EScheduleError);
    }
    EXPECT_THROW(vx::schedule::ShiftDynamicDates(Values(), Variant::ArrayOf({2, noOption}), "20240615"), vx::schedule::EScheduleError);
}

}  // namespace

// ---- Local time and the runs ahead ----------------------------------------------------------------

// Central European time without the zone files: summer time from the last
// Sunday of March 02:00 to the last Sunday of October 03:00.
class ScheduleInZoneTest : public ::testing::Test {
protected:
    // The earlier TZ is kept so TearDown can restore it. tzset is needed so the C library rereads
    // TZ before any conversion.
    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        // With no earlier value TZ is removed, not set to an empty string, so later tests see the
        // zone the process started with.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset before the test.
    std::optional<std::string> saved_;
};

// On 31 March local times from 02:00 to 02:59 do not exist and move to 03:00, while 01:59 stays.
// In October 02:30 occurs twice but is valid, so it is kept.
TEST_F(ScheduleInZoneTest, ATimeInTheSkippedHourBecomesTheFirstValidTimeAfterIt) {
    const struct {
        const char* name;
        rtl::TDateTime wallClock;
        const char* valid;
    } cases[] = {
        {"in the skipped hour", At(2024, 3, 31, 2, 30), "2024-03-31 03:00"},
        {"its first minute", At(2024, 3, 31, 2, 0), "2024-03-31 03:00"},
        {"just before it", At(2024, 3, 31, 1, 59), "2024-03-31 01:59"},
        {"in the repeated hour", At(2024, 10, 27, 2, 30), "2024-10-27 02:30"},
        {"an ordinary day", At(2024, 6, 1, 2, 30), "2024-06-01 02:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stamp(vx::schedule::ValidLocalTime(c.wallClock)), c.valid);
    }
}

// A daily 02:30 run lands at 03:00 only on the day of the jump and returns to 02:30 the next day.
// Around the October change every run stays at 02:30.
TEST_F(ScheduleInZoneTest, PlannedRunsAcrossBothChanges) {
    const struct {
        const char* name;
        const char* start;
        std::vector<std::string> runs;
    } cases[] = {
        {"to summer time", "20240330", {"2024-03-30 02:30", "2024-03-31 03:00", "2024-04-01 02:30"}},
        {"back to winter time", "20241026", {"2024-10-26 02:30", "2024-10-27 02:30", "2024-10-28 02:30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> runs;
        for (const rtl::TDateTime run : vx::schedule::PlannedRuns(Daily(2, 30, c.start), At(2024, 3, 1), 3))
            runs.push_back(Stamp(run));
        EXPECT_EQ(runs, c.runs);
    }
}

// The wall clock jumps from 02:00 to 03:00: a run planned at 02:30 falls due
// at 03:00 on time, not half an hour late (which the Skip policy would skip).
TEST_F(ScheduleInZoneTest, ARunInTheSkippedHourIsOnTimeAtTheEndOfTheGap) {
    const TPeriod daily = Daily(2, 30, "20240301");
    // TDateTime counts days, so ten minutes is 10/1440 of a day, about 0.0069.
    const double tenMinutes = 10.0 / (24 * 60);
    // CatchUp takes the planned run, the runs already made, the current time, the policy for
    // missed runs and the tolerance for lateness.
    const auto catchUp = vx::schedule::CatchUp(daily, At(2024, 3, 31, 2, 30), 3, At(2024, 3, 31, 3, 0),
                                               vx::schedule::TMissedRunPolicy::Skip, tenMinutes);
    ASSERT_TRUE(catchUp.run);
    EXPECT_FALSE(catchUp.late);
    EXPECT_EQ(catchUp.missedCount, 0);
    EXPECT_EQ(Stamp(catchUp.next), "2024-04-01 02:30");
}

// Day 31 from 1 February first falls on 29 February after clamping. That is past the 10 February
// end, so the reason names 20240229 and no runs are planned. With the end on 29 February there is
// exactly one run, since the next would be 31 March.
TEST(ScheduleTest, ARangeThatEndsBeforeTheFirstRunNeverRuns) {
    using vx::schedule::TRangeKind;
    TPeriod monthly;
    monthly.cycle = MonthDay(1, 31);
    monthly.range = {TRangeKind::EndDate, "20240201", 0, "20240210"};
    EXPECT_THAT(vx::schedule::NeverRunsReason(monthly, At(2024, 1, 15)), ::testing::HasSubstr("20240229"));
    EXPECT_TRUE(vx::schedule::PlannedRuns(monthly, At(2024, 1, 15), 10).empty());

    monthly.range.end = "20240229";
    EXPECT_EQ(vx::schedule::NeverRunsReason(monthly, At(2024, 1, 15)), "");
    EXPECT_EQ(vx::schedule::PlannedRuns(monthly, At(2024, 1, 15), 10).size(), 1u);

    monthly.range = {TRangeKind::Runs, "20240201", 3};
    // A Runs range of 3 caps the list at three even though ten are asked for.
    EXPECT_EQ(vx::schedule::PlannedRuns(monthly, At(2024, 1, 15), 10).size(), 3u);
}

// The planned run is 1 January 08:00 in every case, with ten minutes of tolerance. RunOnce makes
// the latest due run and lists the earlier ones as missed. Skip makes none and lists all of them,
// unless runsDone is 0, when one is made up anyway. With the end on 3 January, due runs stop at
// the 3rd, yet next is still 4 January.
TEST(ScheduleTest, RunsThatFellDueWhileNoQueueRan) {
    using vx::schedule::TMissedRunPolicy;
    using vx::schedule::TRangeKind;
    const TPeriod daily = Daily(8, 0, "20240101");
    TPeriod endsOn3rd = daily;
    endsOn3rd.range = {TRangeKind::EndDate, "20240101", 0, "20240103"};
    const double tenMinutes = 10.0 / (24 * 60);
    struct Case {
        const char* name;
        TPeriod period;
        int runsDone;
        rtl::TDateTime now;
        TMissedRunPolicy policy;
        const char* run;  // "" when none runs now
        std::vector<std::string> missed;
        const char* next;
    };
    const Case cases[] = {
        {"on time", daily, 3, At(2024, 1, 1, 8, 1), TMissedRunPolicy::RunOnce, "2024-01-01 08:00", {}, "2024-01-02 08:00"},
        {"on time, skip", daily, 3, At(2024, 1, 1, 8, 1), TMissedRunPolicy::Skip, "2024-01-01 08:00", {}, "2024-01-02 08:00"},
        {"late, run once", daily, 3, At(2024, 1, 1, 12, 0), TMissedRunPolicy::RunOnce, "2024-01-01 08:00", {},
         "2024-01-02 08:00"},
        {"late, skip", daily, 3, At(2024, 1, 1, 12, 0), TMissedRunPolicy::Skip, "", {"2024-01-01 08:00"},
         "2024-01-02 08:00"},
        {"three due, run once makes the latest", daily, 3, At(2024, 1, 3, 9, 0), TMissedRunPolicy::RunOnce,
         "2024-01-03 08:00", {"2024-01-01 08:00", "2024-01-02 08:00"}, "2024-01-04 08:00"},
        {"three due, skip makes none", daily, 3, At(2024, 1, 3, 9, 0), TMissedRunPolicy::Skip, "",
         {"2024-01-01 08:00", "2024-01-02 08:00", "2024-01-03 08:00"}, "2024-01-04 08:00"},
        {"never ran: made up under skip too", daily, 0, At(2024, 1, 3, 9, 0), TMissedRunPolicy::Skip,
         "2024-01-03 08:00", {"2024-01-01 08:00", "2024-01-02 08:00"}, "2024-01-04 08:00"},
        {"due runs stop at the end date", endsOn3rd, 1, At(2024, 1, 9, 9, 0), TMissedRunPolicy::RunOnce,
         "2024-01-03 08:00", {"2024-01-01 08:00", "2024-01-02 08:00"}, "2024-01-04 08:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto catchUp =
            vx::schedule::CatchUp(c.period, At(2024, 1, 1, 8, 0), c.runsDone, c.now, c.policy, tenMinutes);
        // No run now compares as the empty string, as the case table writes it.
        EXPECT_EQ(catchUp.run ? Stamp(*catchUp.run) : std::string(), c.run);
        std::vector<std::string> missed;
        for (const rtl::TDateTime run : catchUp.missed) missed.push_back(Stamp(run));
        EXPECT_EQ(missed, c.missed);
        // The count equals the list here only because few runs are missed; the long-absence test
        // shows the two apart.
        EXPECT_EQ(catchUp.missedCount, static_cast<int>(c.missed.size()));
        EXPECT_EQ(Stamp(catchUp.next), c.next);
    }
}

// A one-minute cycle from 1 January 00:00 to 2 January 00:00 has 1441 due runs. The latest is
// made, and the other 1440 are counted as missed, but only the first kMissedListed are listed,
// starting with 1 January 00:00. The tolerance of 0.01 days is 14.4 minutes.
TEST(ScheduleTest, AVeryLongAbsenceListsTheFirstMissedRunsAndCountsThemAll) {
    TPeriod minutely;
    minutely.cycle = Hours(1.0 / 60);
    const auto catchUp = vx::schedule::CatchUp(minutely, At(2024, 1, 1), 1, At(2024, 1, 2),
                                               vx::schedule::TMissedRunPolicy::RunOnce, 0.01);
    ASSERT_TRUE(catchUp.run);
    EXPECT_EQ(Stamp(*catchUp.run), "2024-01-02 00:00");
    EXPECT_EQ(catchUp.missedCount, 24 * 60);
    EXPECT_EQ(catchUp.missed.size(), static_cast<std::size_t>(vx::schedule::kMissedListed));
    EXPECT_EQ(Stamp(catchUp.missed.front()), "2024-01-01 00:00");
}

// Submitted on 13 December with a start on the 1st: the first run (the 1st)
// is made up at once, then the schedule goes on after the submission, as the
// queue runs it.
TEST(ScheduleTest, TheRunsAheadOfAStartInThePast) {
    std::vector<std::string> runs;
    for (const rtl::TDateTime run : vx::schedule::PlannedRuns(Daily(8, 0, "20261201"), At(2026, 12, 13, 12, 0), 3))
        runs.push_back(Stamp(run));
    // After the start run on 1 December, the list goes on after the 13 December 12:00 submission,
    // so the 14th and the 15th follow.
    EXPECT_EQ(runs, (std::vector<std::string>{"2026-12-01 08:00", "2026-12-14 08:00", "2026-12-15 08:00"}));
    int leftOut = 0;
    // RunAfter also reports through leftOut the runs passed over, from 2 to 13 December: 12.
    EXPECT_EQ(Stamp(vx::schedule::RunAfter(Daily(8, 0, "20261201"), At(2026, 12, 1, 8, 0), At(2026, 12, 13, 12, 0),
                                           &leftOut)),
              "2026-12-14 08:00");
    EXPECT_EQ(leftOut, 12);
}
