#pragma once
// The schedule of a periodic request: when it runs first, when it runs next,
// when it stops, and how its date options move with each run. One unit for
// the options form and the job queue, so that the run the form plans is the
// run the server makes. Pure functions of their arguments (no clock, no
// database).
//
// A periodic request carries its period array:
//   [0] "Y"   [1] time of day "HH:MM"   [2] cycle   [3] range
// cycle:  [0, n]                          every n days
//         [1, [n, weekday]]               every n weeks on a weekday (0 = Sunday)
//         [2, [0, m, day]]                every m months on a day (1..31)
//         [2, [1, m, ordinal, weekday]]   every m months on the first to fourth
//                                         (ordinal 0..3) or last (4) weekday
//         [3, hours]                      every x hours (a real number)
// range:  [start, 0] no end, [start, 1, runs] after that many runs,
//         [start, 2, end] not after the end date (dates "YYYYMMDD").
// Counts may come as numbers or as texts of whole numbers (spin edit texts).

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::schedule {

// A period or dynamic-field array that does not describe a schedule.
class EScheduleError : public rtl::Exception {
public:
    using Exception::Exception;
};

enum class TCycleKind { Days = 0, Weeks = 1, Months = 2, Hours = 3 };
enum class TMonthRule { Day = 0, Weekday = 1 };
enum class TRangeKind { NoEnd = 0, Runs = 1, EndDate = 2 };

inline constexpr int kLastWeekday = 4;  // the ordinal of "the last" weekday of a month

struct TCycle {
    TCycleKind kind = TCycleKind::Days;
    int every = 1;                        // n days, weeks or months
    int weekday = 0;                      // 0 Sunday .. 6 Saturday
    TMonthRule monthRule = TMonthRule::Day;
    int monthDay = 1;                     // 1..31; a shorter month takes its last day
    int ordinal = 0;                      // 0..3 first to fourth, kLastWeekday the last
    double hours = 1;                     // every x hours
};

struct TRange {
    TRangeKind kind = TRangeKind::NoEnd;
    std::string start;                    // "YYYYMMDD"
    int runs = 0;                         // TRangeKind::Runs
    std::string end;                      // TRangeKind::EndDate, "YYYYMMDD"
};

struct TPeriod {
    int hour = 0;
    int minute = 0;
    TCycle cycle;
    TRange range;
};

// The period array read and checked; EScheduleError says what is wrong.
TPeriod ParsePeriod(const rtl::Variant& period);
TCycle ParseCycle(const rtl::Variant& cycle);

// The first run on or after the start date "YYYYMMDD" as "YYYYMMDD"; "" for
// the hourly cycle, which has no run date of its own. The start day counts.
std::string ComputeFirstRun(std::string_view start, const TCycle& cycle);

// When a periodic request submitted at `submitted` runs first: the first run
// date at the period's time of day; hourly, the submit time, or the start
// date's midnight when that is later.
rtl::TDateTime FirstRun(const TPeriod& period, rtl::TDateTime submitted);

// The run after the one planned at `previous`. Monthly cycles keep their day
// (31 stays 31 after a 30-day month) and their weekday rule.
rtl::TDateTime NextRun(const TPeriod& period, rtl::TDateTime previous);

// Whether a run planned at `planned` lies within the range after `runsDone` runs.
bool InRange(const TRange& range, rtl::TDateTime planned, int runsDone);

// The k-th (ordinal 0..3) or last (kLastWeekday) weekday (0 = Sunday) of a month.
rtl::TDateTime NthWeekdayOfMonth(int year, int month, int ordinal, int weekday);

// A stored date "YYYYMMDD" moved as relative date options move it. A base of
// fewer than 7 characters is a year-month "YYYYMM", moved by n months.
// Unit mode other than "0" is months: day mode 0 adds the day offset, 1 takes
// the month's first day, 2 its last, any other leaves the date; unit mode "0"
// is weeks: day mode 0 adds 7n + offset days, 1 takes the Sunday and any other
// the Saturday of the week of base + 7n days. "" for a base that is no date
// or a count that is no whole number.
std::string RelativeDate(std::string_view base, std::string_view n, std::string_view unitMode,
                         std::string_view dayOffset, std::string_view dayMode);

// The option values of one run: every dynamic-field item switched on takes the
// run date (its year-month for a year-month option) moved by the item's
// relative date. The dynamic-field array is [K, item 1, ..., item K]; an item
// is a #3-separated row whose last field is the option index (see the request
// array of the periodic request). EScheduleError for an item that names no
// option of the values.
rtl::Variant ShiftDynamicDates(const rtl::Variant& values, const rtl::Variant& dynamicFields,
                               std::string_view runDate);

// ---- Local time and the runs ahead -----------------------------------------------------------

// Planned runs are wall-clock times of the local zone (TZ). A run falls due
// when the wall clock reaches it, so a run in an hour that a change to summer
// time skips runs at the first valid time after it, and a run in the hour
// repeated at the change back runs once, in the first pass.

// The wall-clock time itself when it exists in the local zone; inside a gap
// (the skipped hour), the first valid time after it, i.e. the gap's end.
rtl::TDateTime ValidLocalTime(rtl::TDateTime wallClock);

// The run after the one planned at `ran`, for a request registered at
// `registered`: after a first run in the past (made up at once), the runs of
// the schedule that lie before the registration were never due and are left
// out; `leftOut`, when given, counts them.
rtl::TDateTime RunAfter(const TPeriod& period, rtl::TDateTime ran, rtl::TDateTime registered,
                        int* leftOut = nullptr);

// The planned times of the first `count` runs of a request submitted at
// `submitted`, as the queue makes them (RunAfter): fewer when the range ends
// sooner; none when the range ends before the first run.
std::vector<rtl::TDateTime> PlannedRuns(const TPeriod& period, rtl::TDateTime submitted, int count);

// Why a request submitted at `submitted` would never run: "" when its first
// run lies in its range, else the reason (its first run lies after the end date).
std::string NeverRunsReason(const TPeriod& period, rtl::TDateTime submitted);

// ---- Runs that fell due while no queue ran ------------------------------------------------------

// What the queue does with runs whose time passed while no queue ran: make the
// latest of them once now, or skip them and go on with the next one. Either
// way every run not made is reported as missed.
enum class TMissedRunPolicy { RunOnce, Skip };

// The due runs of a periodic request planned at `planned`, sorted out at `now`:
// which one runs now (if any), which were missed, and the run after them.
struct TCatchUp {
    std::optional<rtl::TDateTime> run;   // the run to make now
    std::vector<rtl::TDateTime> missed;  // the first kMissedListed runs not made, the earliest first
    int missedCount = 0;                 // all runs not made (more than listed after a long absence)
    rtl::TDateTime next;                 // the run after the due ones
    bool late = false;                   // the run made now is made up for (it is late)
};
inline constexpr int kMissedListed = 100;

// Runs are due from `planned` on while they lie at or before `now` and within
// the range (missed runs do not use up a range of n runs). A due run is late
// when its wall-clock time (ValidLocalTime) lies more than `grace` (days)
// before now. RunOnce makes the latest
// due run and reports the earlier ones as missed; Skip reports every late run
// as missed and makes only a due run that is not late. A request that has
// never run makes its latest due run under either policy.
TCatchUp CatchUp(const TPeriod& period, rtl::TDateTime planned, int runsDone, rtl::TDateTime now,
                 TMissedRunPolicy policy, double grace);

// "YYYYMMDD" of a date value.
std::string StoredDate(rtl::TDateTime value);

}  // namespace vx::schedule
