/*
 * Turns period settings held in nested variant arrays into TPeriod values and computes the run
 * times they produce. ParsePeriod and ParseCycle check every element and raise EScheduleError with
 * a readable message for a missing or malformed part. FirstRun, NextRun and InRange then drive
 * PlannedRuns, RunAfter and CatchUp, each stepping from one planned run to the next until a count,
 * a moment or the range stops it. ValidLocalTime moves a wall-clock time that falls in a gap to
 * the first existing local time. ShiftDynamicDates moves request date options relative to a run
 * date, following the fields of delimited items.
 */
#include "support/Schedule.h"

#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <string>
#include <utility>

namespace vx::schedule {
namespace {

// Separates the fields of a dynamic-field item read by ItemField.
constexpr char kFieldSeparator[] = "\x03";
constexpr double kMinimumHours = 1.0 / 60;  // one minute: a shorter cycle would keep the queue busy

[[noreturn]] void Fail(const std::string& what) { throw EScheduleError(what); }

// Shape and bounds are checked first, so a short or non-array value raises EScheduleError naming
// the missing part instead of an indexing error.
const rtl::Variant& Element(const rtl::Variant& array, int index, const char* what) {
    if (!array.IsArray() || array.DimCount() != 1 || index < array.LowBound() || index > array.HighBound()) {
        Fail(std::string("the period array lacks ") + what);
    }
    return array[index];
}

// A whole number given as a number or as its text, within the limits.
int WholeNumber(const rtl::Variant& value, int low, int high, const char* what) {
    int number = 0;
    // An ordinal variant is taken as it is, and a string must parse as an integer after trimming
    // (" 7 " gives 7). A floating-point variant is neither, so it fails.
    const bool whole = value.IsOrdinal() ? (number = value.AsInteger(), true)
                                         : value.IsString() && rtl::TryStrToInt(rtl::Trim(value.AsString()), number);
    if (!whole || number < low || number > high) {
        Fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not \"" + rtl::VarToStr(value) + "\"");
    }
    return number;
}

// The trimmed text is returned, not the date. In the "YYYYMMDD" form, text order matches date
// order, so ranges can compare stored dates as strings.
std::string StoredDateOf(const rtl::Variant& value, const char* what) {
    const std::string text = rtl::Trim(rtl::VarToStr(value));
    rtl::TDateTime date;
    if (!rtl::TryStoredDateToDate(text, date)) Fail(std::string(what) + " must be a date \"YYYYMMDD\", not \"" + text + "\"");
    return text;
}

// The success of the conversion is ignored here; ComputeFirstRun treats a zero value as no date.
rtl::TDateTime DateOfStored(std::string_view stored) {
    rtl::TDateTime date;
    rtl::TryStoredDateToDate(stored, date);
    return date;
}

void ParseTimeOfDay(const rtl::Variant& value, TPeriod& period) {
    const std::string text = rtl::Trim(rtl::VarToStr(value));
    const auto colon = text.find(':');
    int hour = -1;
    int minute = -1;
    // Both parts must parse and lie within 0..23 and 0..59: "7:05" gives hour 7 and minute 5,
    // while "24:00" fails.
    if (colon == std::string::npos || !rtl::TryStrToInt(text.substr(0, colon), hour) ||
        !rtl::TryStrToInt(text.substr(colon + 1), minute) || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        Fail("the time of day must be \"HH:MM\", not \"" + text + "\"");
    }
    period.hour = hour;
    period.minute = minute;
}

TRange ParseRange(const rtl::Variant& value) {
    TRange range;
    range.start = StoredDateOf(Element(value, 0, "the range's start date"), "the start date");
    range.kind = static_cast<TRangeKind>(WholeNumber(Element(value, 1, "the range kind"), 0, 2, "the range kind"));
    // Only Runs and EndDate read a third element; any other kind needs none.
    if (range.kind == TRangeKind::Runs) {
        range.runs = WholeNumber(Element(value, 2, "the number of runs"), 1, 999, "the number of runs");
    } else if (range.kind == TRangeKind::EndDate) {
        range.end = StoredDateOf(Element(value, 2, "the end date"), "the end date");
        if (range.end < range.start) Fail("the end date " + range.end + " lies before the start date " + range.start);
    }
    return range;
}

void ParseMonthRule(const rtl::Variant& rule, TCycle& cycle) {
    cycle.monthRule = static_cast<TMonthRule>(WholeNumber(Element(rule, 0, "the month rule"), 0, 1, "the month rule"));
    cycle.every = WholeNumber(Element(rule, 1, "the number of months"), 1, 99, "the number of months");
    // Rule Day reads a day of the month 1..31; the other rule reads a week of the month up to
    // kLastWeekday and a weekday 0..6.
    if (cycle.monthRule == TMonthRule::Day) {
        cycle.monthDay = WholeNumber(Element(rule, 2, "the day of the month"), 1, 31, "the day of the month");
    } else {
        cycle.ordinal = WholeNumber(Element(rule, 2, "the week of the month"), 0, kLastWeekday, "the week of the month");
        cycle.weekday = WholeNumber(Element(rule, 3, "the weekday"), 0, 6, "the weekday");
    }
}

double HoursOf(const rtl::Variant& value) {
    double hours = 0;
    const bool number = value.IsNumeric() ? (hours = value.AsDouble(), true)
                                          : value.IsString() && rtl::TryStrToFloat(rtl::Trim(value.AsString()), hours);
    // The hours come as a number or its text. Non-finite values fail, as does anything below one
    // minute or above 999999: 0.5 (thirty minutes) passes, 0.01 (36 seconds) fails.
    if (!number || !std::isfinite(hours) || hours < kMinimumHours || hours > 999999) {
        Fail("the number of hours must lie between one minute and 999999 hours, not \"" + rtl::VarToStr(value) + "\"");
    }
    return hours;
}

rtl::TDateTime AtTimeOfDay(rtl::TDateTime date, const TPeriod& period) {
    // Keeps the date's day, drops its time and adds the period's hour and minute.
    return rtl::DateOf(date) + rtl::EncodeTime(period.hour, period.minute, 0, 0).value;
}

// The date of the cycle's day in the month `months` after the date's month.
rtl::TDateTime MonthlyDay(rtl::TDateTime date, int months, const TCycle& cycle) {
    int year = 0, month = 0, day = 0;
    // The month is moved first; the day is then chosen within the moved month.
    rtl::DecodeDate(rtl::IncMonth(rtl::DateOf(date), months), year, month, day);
    if (cycle.monthRule == TMonthRule::Weekday) return NthWeekdayOfMonth(year, month, cycle.ordinal, cycle.weekday);
    // A day beyond the month's end is clamped: day 31 gives the 30th in a 30-day month and the
    // last day in February.
    return rtl::EncodeDate(year, month, std::min(cycle.monthDay, rtl::DaysInAMonth(year, month)));
}

// Whole milliseconds, so that adding fractions of hours does not drift.
rtl::TDateTime RoundToMillisecond(rtl::TDateTime value) {
    // Steps like 1/60 hour are inexact in floating point, and rounding each result to the
    // millisecond keeps repeated NextRun calls on whole minutes.
    return rtl::TDateTime(std::round(value.value * rtl::MSecsPerDay) / rtl::MSecsPerDay);
}

std::string MovedYearMonth(std::string_view base, int months) {
    rtl::TDateTime date;
    // An empty result when the base is not a valid year-month; otherwise, for example, December
    // moved by one gives January of the next year.
    if (!rtl::TryStoredYearMonthToDate(base, date)) return "";
    return rtl::FormatDateTime("yyyymm", rtl::IncMonth(date, months));
}

int DayOf(rtl::TDateTime date) {
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    return day;
}

rtl::TDateTime MovedByMonths(rtl::TDateTime date, int months, int offset, int dayMode) {
    const rtl::TDateTime moved = rtl::IncMonth(date, months);
    // Mode 0 adds the day offset, mode 1 goes to the first of the moved month and mode 2 to its
    // last day. Any other mode keeps the moved date.
    switch (dayMode) {
        case 0: return moved + offset;
        // For day 17 this subtracts 16, giving the 1st.
        case 1: return moved - (DayOf(moved) - 1);
        case 2: return moved + (rtl::DaysInMonth(moved) - DayOf(moved));
        default: return moved;
    }
}

rtl::TDateTime MovedByWeeks(rtl::TDateTime date, int weeks, int offset, int dayMode) {
    const rtl::TDateTime moved = date + 7.0 * weeks;
    if (dayMode == 0) return moved + offset;
    const int weekday = rtl::DayOfWeek(moved);
    // Mode 1 goes back to the day where DayOfWeek is 1 and any other nonzero mode goes forward to
    // where it is 7; the offset is used only in mode 0.
    return dayMode == 1 ? moved + (1 - weekday) : moved + (7 - weekday);
}

// Field `index` (from 1) of a dynamic-field item.
std::string ItemField(const std::string& item, int index) { return vx::GetDelimitedField(item, kFieldSeparator, index); }

// The date option's new value from the item's fields first..first+4
// (switch, n, unit, day mode, day offset), or nothing when it does not move.
bool MovedOption(const std::string& item, int first, const std::string& base, std::string& value) {
    // Unless field `first` is "Y", the option is left as it is.
    if (ItemField(item, first) != "Y") return false;
    const std::string n = ItemField(item, first + 1);
    const std::string dayMode = ItemField(item, first + 3);
    const std::string offset = ItemField(item, first + 4);
    // All-zero settings keep the base itself without calling RelativeDate.
    if (n == "0" && dayMode == "0" && offset == "0") {
        value = base;
    } else {
        value = RelativeDate(base, n, ItemField(item, first + 2), offset, dayMode);
        // Field 2 holds the option's name, used only in messages.
        if (value.empty()) Fail("the dynamic date option \"" + ItemField(item, 2) + "\" cannot move " + base);
    }
    return true;
}

int OptionIndex(const std::string& item, int field, const rtl::Variant& values) {
    int index = 0;
    // The field must be an integer within the bounds of the request's option array.
    if (!rtl::TryStrToInt(ItemField(item, field), index) || !values.IsArray() || index < values.LowBound() ||
        index > values.HighBound()) {
        Fail("the dynamic date option \"" + ItemField(item, 2) + "\" names no option of the request");
    }
    return index;
}

void ShiftItem(const std::string& item, rtl::Variant& values, std::string_view runDate) {
    // Field 1 "0" marks a range option, whose begin and end move separately; any other value marks
    // a single date option.
    const bool range = ItemField(item, 1) == "0";
    // A single item uses fields 3..7 and has its kind at 8. A range item uses 3..7 for the begin
    // and 8..12 for the end, so its kind is at 13. The option index always follows the kind.
    const int kindField = range ? 13 : 8;
    // Kind "M" bases the move on the first six characters of the run date, which RelativeDate then
    // treats as a year-month.
    const std::string base = ItemField(item, kindField) == "M" ? std::string(runDate.substr(0, 6)) : std::string(runDate);
    rtl::Variant& option = values[OptionIndex(item, kindField + 1, values)];
    std::string moved;
    if (!range) {
        if (MovedOption(item, 3, base, moved)) option = rtl::Variant(moved);
        return;
    }
    // The begin is written to element 1 of the range option and the end to element 2.
    for (const auto& [field, element] : {std::pair{3, 1}, std::pair{8, 2}}) {
        if (!MovedOption(item, field, base, moved)) continue;
        if (!option.IsArray() || element > option.HighBound() || element < option.LowBound()) {
            Fail("the range option \"" + ItemField(item, 2) + "\" has no begin and end to move");
        }
        option[element] = rtl::Variant(moved);
    }
}

// A value of the wrong kind (an array where a text belongs) is a malformed
// period like any other, not a conversion failure of the caller's.
template <class Read>
auto WithScheduleErrors(Read read) {
    try {
        return read();
    } catch (const rtl::EVariantError& e) {
        Fail(std::string("the period array holds a value of the wrong kind: ") + e.what());
    } catch (const rtl::EConvertError& e) {
        Fail(std::string("the period array holds a value of the wrong kind: ") + e.what());
    }
}

TCycle ReadCycle(const rtl::Variant& value) {
    TCycle cycle;
    // Kinds 0..3. Days reads its setting as one number, Weeks as [weeks, weekday], Months as a
    // month-rule array and Hours as a number of hours.
    cycle.kind = static_cast<TCycleKind>(WholeNumber(Element(value, 0, "the cycle kind"), 0, 3, "the cycle kind"));
    const rtl::Variant& detail = Element(value, 1, "the cycle's setting");
    switch (cycle.kind) {
        case TCycleKind::Days: cycle.every = WholeNumber(detail, 1, 999, "the number of days"); break;
        case TCycleKind::Weeks:
            cycle.every = WholeNumber(Element(detail, 0, "the number of weeks"), 1, 99, "the number of weeks");
            cycle.weekday = WholeNumber(Element(detail, 1, "the weekday"), 0, 6, "the weekday");
            break;
        case TCycleKind::Months: ParseMonthRule(detail, cycle); break;
        case TCycleKind::Hours: cycle.hours = HoursOf(detail); break;
    }
    return cycle;
}

TPeriod ReadPeriod(const rtl::Variant& value) {
    // Element 0 must be "Y" after trimming; elements 1..3 hold the time of day, the cycle and the
    // range.
    if (rtl::Trim(rtl::VarToStr(Element(value, 0, "its mark \"Y\""))) != "Y") Fail("the period array must start with \"Y\"");
    TPeriod period;
    ParseTimeOfDay(Element(value, 1, "the time of day"), period);
    period.cycle = ParseCycle(Element(value, 2, "the cycle"));
    period.range = ParseRange(Element(value, 3, "the range"));
    return period;
}

}  // namespace

TCycle ParseCycle(const rtl::Variant& value) {
    return WithScheduleErrors([&] { return ReadCycle(value); });
}

TPeriod ParsePeriod(const rtl::Variant& value) {
    return WithScheduleErrors([&] { return ReadPeriod(value); });
}

rtl::TDateTime NthWeekdayOfMonth(int year, int month, int ordinal, int weekday) {
    if (ordinal == kLastWeekday) {
        const rtl::TDateTime last = rtl::EncodeDate(year, month, rtl::DaysInAMonth(year, month));
        // Steps back from the month's last day to the wanted weekday, where weekday counts from 0
        // as DayOfWeek minus one. If the last day has index 2 and weekday is 5, (2-5+7)%7 gives 4
        // days back.
        return last - ((rtl::DayOfWeek(last) - 1 - weekday + 7) % 7);
    }
    const rtl::TDateTime first = rtl::EncodeDate(year, month, 1);
    // Moves forward from the 1st to the first such weekday, then adds whole weeks, ordinal 0 being
    // the first. If the 1st has index 4 and weekday is 1, this gives the 5th; with ordinal 2 it
    // gives the 19th.
    return first + ((weekday - (rtl::DayOfWeek(first) - 1) + 7) % 7) + 7.0 * ordinal;
}

std::string ComputeFirstRun(std::string_view start, const TCycle& cycle) {
    const rtl::TDateTime from = DateOfStored(start);
    // An empty result for a start that does not parse, or for an Hours cycle, which FirstRun
    // starts differently.
    if (from.value == 0 || cycle.kind == TCycleKind::Hours) return "";
    switch (cycle.kind) {
        case TCycleKind::Days: return StoredDate(from);
        case TCycleKind::Weeks: {
            const int ahead = cycle.weekday + 1 - rtl::DayOfWeek(from);
            // ahead is the number of days from the start to the wanted weekday of its week. If
            // that day has passed, a full `every` weeks is added, otherwise every-1. With every 2,
            // start index 3 and weekday 1, ahead is -2, giving 12 days later.
            return StoredDate(from + 7.0 * (ahead < 0 ? cycle.every : cycle.every - 1) + ahead);
        }
        default: break;
    }
    if (cycle.monthRule == TMonthRule::Day) {
        // The offset is every-1 months when the wanted day is not yet past, otherwise every
        // months. With every 1, day 20 and a start on the 15th, the run falls on the 20th of the
        // start's month; with day 10 it falls on the next month's 10th.
        return StoredDate(MonthlyDay(from, cycle.monthDay >= DayOf(from) ? cycle.every - 1 : cycle.every, cycle));
    }
    const rtl::TDateTime candidate = MonthlyDay(from, cycle.every - 1, cycle);
    // For the weekday rule the month every-1 ahead is tried, and if that date lies before the
    // start, the month after it.
    return StoredDate(candidate >= from ? candidate : MonthlyDay(from, cycle.every, cycle));
}

rtl::TDateTime FirstRun(const TPeriod& period, rtl::TDateTime submitted) {
    // An Hours cycle starts at the submission time or the range start, whichever is later, and
    // ignores the time of day.
    if (period.cycle.kind == TCycleKind::Hours) return std::max(submitted, DateOfStored(period.range.start));
    return AtTimeOfDay(DateOfStored(ComputeFirstRun(period.range.start, period.cycle)), period);
}

rtl::TDateTime NextRun(const TPeriod& period, rtl::TDateTime previous) {
    const TCycle& cycle = period.cycle;
    switch (cycle.kind) {
        case TCycleKind::Days: return AtTimeOfDay(previous + cycle.every, period);
        case TCycleKind::Weeks: return AtTimeOfDay(previous + 7.0 * cycle.every, period);
        // The monthly day is recomputed from the rule each time, so a day-31 rule clamped to a
        // 30th returns to the 31st in a longer month.
        case TCycleKind::Months: return AtTimeOfDay(MonthlyDay(previous, cycle.every, cycle), period);
        case TCycleKind::Hours: break;
    }
    return RoundToMillisecond(previous + cycle.hours / rtl::HoursPerDay);
}

bool InRange(const TRange& range, rtl::TDateTime planned, int runsDone) {
    switch (range.kind) {
        // runsDone counts the runs already made, so exactly range.runs runs are allowed.
        case TRangeKind::Runs: return runsDone < range.runs;
        // Stored days are compared as text, so any time on the end date is still in range.
        case TRangeKind::EndDate: return StoredDate(planned) <= range.end;
        case TRangeKind::NoEnd: break;
    }
    return true;
}

std::string RelativeDate(std::string_view base, std::string_view n, std::string_view unitMode,
                         std::string_view dayOffset, std::string_view dayMode) {
    int count = 0, offset = 0, mode = 0;
    // n must be an integer. A base shorter than seven characters is a year-month moved by n
    // months, and unit, offset and mode are then ignored.
    if (!rtl::TryStrToInt(rtl::Trim(n), count)) return "";
    if (base.size() < 7) return MovedYearMonth(base, count);
    rtl::TDateTime date;
    if (!rtl::TryStoredDateToDate(base, date) || !rtl::TryStrToInt(rtl::Trim(dayOffset), offset) ||
        !rtl::TryStrToInt(rtl::Trim(dayMode), mode)) {
        return "";
    }
    try {
        // A unit other than "0" moves by months; "0" moves by weeks.
        return StoredDate(rtl::Trim(unitMode) != "0" ? MovedByMonths(date, count, offset, mode)
                                                     : MovedByWeeks(date, count, offset, mode));
    } catch (const rtl::EConvertError&) {
        return "";  // beyond the calendar
    }
}

rtl::Variant ShiftDynamicDates(const rtl::Variant& values, const rtl::Variant& dynamicFields, std::string_view runDate) {
    rtl::Variant shifted = values;
    // Element 0 is the count K and elements 1..K are the items, with a low bound of 0.
    if (!dynamicFields.IsArray() || dynamicFields.DimCount() != 1 || dynamicFields.LowBound() != 0) {
        Fail("the dynamic-field array must be [K, item 1, ..., item K]");
    }
    // K may be 0 but not more than the high bound, so every item read exists.
    const int count = WholeNumber(dynamicFields[0], 0, dynamicFields.HighBound(), "the number of dynamic fields");
    for (int i = 1; i <= count; ++i) ShiftItem(rtl::VarToStr(dynamicFields[i]), shifted, runDate);
    return shifted;
}

std::string StoredDate(rtl::TDateTime value) { return rtl::FormatDateTime("yyyymmdd", value); }

rtl::TDateTime ValidLocalTime(rtl::TDateTime wallClock) {
    using namespace std::chrono;
    // Half a millisecond is the tolerance within which a conversion round trip counts as exact.
    const double halfMillisecond = 0.5 / rtl::MSecsPerDay;
    auto before = [&](system_clock::time_point moment) {
        return rtl::LocalDateTime(moment).value < wallClock.value - halfMillisecond;
    };
    const system_clock::time_point guess = rtl::LocalTimePoint(wallClock);
    // The wall clock exists when converting it to an instant and back gives it again, and it is
    // then returned unchanged.
    if (std::abs(rtl::LocalDateTime(guess).value - wallClock.value) < halfMillisecond) return wallClock;
    // In a gap: the first second whose wall clock is not before the wanted
    // one. Gaps are at most a few hours wide, so a day either side bounds it.
    system_clock::time_point low = time_point_cast<seconds>(guess) - hours(24);
    system_clock::time_point high = time_point_cast<seconds>(guess) + hours(24);
    // The bisection narrows to one second: low takes the middle while its wall clock is still
    // before the wanted one, and high takes it otherwise.
    while (high - low > seconds(1)) {
        const system_clock::time_point middle = low + duration_cast<seconds>((high - low) / 2);
        (before(middle) ? low : high) = middle;
    }
    // The result is the wall clock at high, the first second that is not before the wanted time.
    return rtl::LocalDateTime(high);
}

rtl::TDateTime RunAfter(const TPeriod& period, rtl::TDateTime ran, rtl::TDateTime registered, int* leftOut) {
    rtl::TDateTime next = NextRun(period, ran);
    int before = 0;
    // Runs planned before `registered` are skipped and counted; the run after `ran` is the first
    // candidate, so `ran` itself is never counted.
    for (; next < registered; next = NextRun(period, next)) ++before;
    if (leftOut) *leftOut = before;
    return next;
}

std::vector<rtl::TDateTime> PlannedRuns(const TPeriod& period, rtl::TDateTime submitted, int count) {
    std::vector<rtl::TDateTime> runs;
    rtl::TDateTime planned = FirstRun(period, submitted);
    // The range is checked with the number of runs made so far. Only the listed value passes
    // through ValidLocalTime; the series continues from the unadjusted planned time, so a gap does
    // not shift later runs.
    for (int made = 0; made < count && InRange(period.range, planned, made); ++made) {
        runs.push_back(ValidLocalTime(planned));
        // Passing `submitted` as the registration time skips any run planned before submission.
        planned = RunAfter(period, planned, submitted);
    }
    return runs;
}

std::string NeverRunsReason(const TPeriod& period, rtl::TDateTime submitted) {
    const rtl::TDateTime first = FirstRun(period, submitted);
    // A Runs range with at least one run and a NoEnd range always admit the first run, so a reason
    // arises only for EndDate, which has range.end set.
    if (InRange(period.range, first, 0)) return {};
    return "its first run on " + StoredDate(first) + " lies after its end date " + period.range.end;
}

TCatchUp CatchUp(const TPeriod& period, rtl::TDateTime planned, int runsDone, rtl::TDateTime now,
                 TMissedRunPolicy policy, double grace) {
    TCatchUp result;
    std::optional<rtl::TDateTime> latest;
    auto miss = [&](rtl::TDateTime run) {
        // Every missed run is counted, but only the first kMissedListed are kept in the list.
        if (result.missedCount++ < kMissedListed) result.missed.push_back(run);
    };
    rtl::TDateTime slot = planned;
    // Walks the due slots up to now while they are in range, with runsDone held as given. Each
    // slot followed by a later due one is missed, and latest ends on the last due slot.
    for (; slot <= now && InRange(period.range, slot, runsDone); slot = NextRun(period, slot)) {
        if (latest) miss(*latest);
        latest = slot;
    }
    // next is the first slot after now, or the first that is out of range.
    result.next = slot;
    // With no slot due, nothing is run and nothing is missed.
    if (!latest) return result;
    // Lateness is measured in days from the latest slot's valid local time to now and compared
    // with grace.
    const bool late = now.value - ValidLocalTime(*latest).value > grace;
    // Skip drops a late slot only once a run has been done, so a first run is made even when late;
    // otherwise the latest slot runs, flagged when late.
    if (policy == TMissedRunPolicy::Skip && late && runsDone > 0) {
        miss(*latest);
    } else {
        result.run = latest;
        result.late = late;
    }
    return result;
}

}  // namespace vx::schedule
