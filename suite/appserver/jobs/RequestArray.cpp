/*
 * Checks a request Variant array and turns it into a TRequest. Element 0 is the environment, 1 and
 * 2 are the captions and values, and a periodic request adds 3 (its period) and 4 (its dynamic
 * fields). EnvironmentOf reads the environment by index: 1 to 9 are required in length and 10 to
 * 12 are optional. Every refusal is thrown as ERequestError through Fail, and ParseRequest turns
 * Variant and conversion errors into the same error.
 */
#include "suite/appserver/jobs/RequestArray.h"

#include "platform/rtl/StrUtils.h"
#include "platform/xml/XmlText.h"
#include "suite/data/Databases.h"

#include <cctype>

namespace jobs {
namespace {

namespace schedule = vx::schedule;

// Lengths of a plain request array and a periodic one.
constexpr int kPlainElements = 3;
constexpr int kPeriodicElements = 5;
// Elements 10 (run mode), 11 (run time) and 12 (notice) may be missing.
constexpr int kLeastEnvironment = 9;  // an environment without the run options runs from the queue

[[noreturn]] void Fail(const std::string& what) { throw ERequestError(what); }

bool IsVector(const rtl::Variant& value) { return value.IsArray() && value.DimCount() == 1; }

std::string Text(const rtl::Variant& environment, int index) {
    // An index past the end gives empty text, and present text is trimmed.
    return index <= environment.HighBound() ? rtl::Trim(rtl::VarToStr(environment[index])) : std::string();
}

std::string Required(const rtl::Variant& environment, int index, const char* what) {
    std::string text = Text(environment, index);
    if (text.empty()) Fail(std::string("the request names no ") + what + " (environment element " + std::to_string(index) + ")");
    return text;
}

TRunMode RunModeOf(const rtl::Variant& environment) {
    // A missing or empty element 10 means the queue mode; "1" gives mode 1, while "3" or "x" is
    // refused.
    if (environment.HighBound() < 10 || environment[10].IsEmptyOrNull()) return TRunMode::Queue;
    int mode = -1;
    if (!rtl::TryStrToInt(rtl::Trim(environment[10].AsString()), mode) || mode < 0 || mode > 2) {
        Fail("the run mode must be 0, 1 or 2, not \"" + rtl::VarToStr(environment[10]) + "\"");
    }
    return static_cast<TRunMode>(mode);
}

rtl::TDateTime RunTimeOf(const rtl::Variant& environment, TRunMode mode) {
    // Only the AtTime mode reads element 11; every other mode gets a default TDateTime.
    if (mode != TRunMode::AtTime) return rtl::TDateTime();
    if (environment.HighBound() < 11) Fail("a request to run at a given time names no run time (environment element 11)");
    try {
        return environment[11].AsDate();
    } catch (const rtl::Exception&) {
        // A value that cannot become a date is refused with its text.
        Fail("the run time \"" + rtl::VarToStr(environment[11]) + "\" is not a date and time");
    }
}

// An integer in element 12 is a notice kind, not a receivers list: the
// message it asks for goes to the submitting user, as the current client
// addresses a notice when no receivers were chosen.
void ReadNotice(const rtl::Variant& environment, TRequestEnvironment& env) {
    // The receivers are first taken as text. When element 12 is an ordinal, it is a notice kind
    // from 1 to 4: kinds 2 and 4 get a receivers list naming the user (quoted by
    // QuoteAttributeValue), while kinds 1 and 3 leave it empty, so HasReceivers answers false.
    env.receivers = Text(environment, 12);
    if (environment.HighBound() < 12 || !environment[12].IsOrdinal()) return;
    const int kind = environment[12].AsInteger();
    if (kind < 1 || kind > 4) Fail("the notice kind " + std::to_string(kind) + " is not 1 to 4 (environment element 12)");
    env.noticeKind = kind;
    env.receivers = kind == 2 || kind == 4 ? "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=" +
                                                 xml::detail::QuoteAttributeValue(env.user) +
                                                 " Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>"
                                           : std::string();
}

TRequestEnvironment EnvironmentOf(const rtl::Variant& environment) {
    // The environment must be one-dimensional, start at index 1 or lower and reach at least index
    // 9.
    if (!IsVector(environment) || environment.LowBound() > 1 || environment.HighBound() < kLeastEnvironment) {
        Fail("the request's environment must be an array [1.." + std::to_string(kLeastEnvironment) + "] or longer");
    }
    TRequestEnvironment env;
    // The id is upper-cased before the check, so "abc" is accepted as "ABC".
    env.programId = rtl::UpperCase(Required(environment, 1, "program"));
    if (!IsValidProgramId(env.programId)) Fail("\"" + env.programId + "\" is not a program id");
    env.company = Required(environment, 4, "company");
    env.user = Required(environment, 5, "user");
    env.database = Required(environment, 6, "company database");
    if (!suite::IsValidDatabaseName(env.database)) Fail("\"" + env.database + "\" is not a database name");
    env.serverClass = Text(environment, 8);
    env.kind = rtl::UpperCase(Required(environment, 9, "program kind"));
    env.runMode = RunModeOf(environment);
    env.runTime = RunTimeOf(environment, env.runMode);
    ReadNotice(environment, env);
    return env;
}

void CheckOptions(const rtl::Variant& array) {
    // The captions and values must be one-dimensional arrays with the same bounds.
    if (!IsVector(array[1]) || !IsVector(array[2])) Fail("the request's captions and values must be arrays");
    if (array[1].Bounds() != array[2].Bounds()) Fail("the request's captions and values differ in number");
}

// Reads the period and moves the dates once, so that a request whose
// dynamic fields cannot move is refused now rather than at its first run.
schedule::TPeriod PeriodOf(const TRequest& request) {
    try {
        schedule::TPeriod period = schedule::ParsePeriod(request.array[3]);
        // The first run is counted from now, and the shifted values are thrown away: the shift
        // only has to succeed.
        const std::string firstRun = schedule::StoredDate(schedule::FirstRun(period, rtl::Now()));
        schedule::ShiftDynamicDates(request.Values(), request.DynamicFields(), firstRun);
        return period;
    } catch (const schedule::EScheduleError& e) {
        Fail("the periodic request is invalid: " + e.Message());
    }
}

}  // namespace

rtl::Variant TRequest::DynamicFields() const {
    // Without element 4, an array holding a single 0 stands for the dynamic fields.
    return array.HighBound() >= 4 ? array[4] : rtl::Variant::ArrayOf({0});
}

bool TRequest::HasReceivers() const {
    // Receivers equal to "N" count as none.
    return !environment.receivers.empty() && environment.receivers != "N";
}

namespace {

TRequest ReadRequestArray(const rtl::Variant& array) {
    // Only a one-dimensional array starting at 0 with 3 or 5 elements is accepted.
    if (!IsVector(array) || array.LowBound() != 0 ||
        (array.Length() != kPlainElements && array.Length() != kPeriodicElements)) {
        Fail("a request is an array [0..2], or [0..4] for a periodic request");
    }
    TRequest request;
    request.array = array;
    request.environment = EnvironmentOf(array[0]);
    CheckOptions(array);
    // Only the five-element form has a period; Run treats a request without one as one-time.
    if (array.Length() == kPeriodicElements) request.period = PeriodOf(request);
    return request;
}

}  // namespace

// A value of the wrong kind (an array where a text belongs) is a malformed
// request like any other, refused with the reason.
TRequest ParseRequest(const rtl::Variant& array) {
    try {
        return ReadRequestArray(array);
    } catch (const rtl::EVariantError& e) {
        Fail(std::string("the request array holds a value of the wrong kind: ") + e.what());
    } catch (const rtl::EConvertError& e) {
        Fail(std::string("the request array holds a value of the wrong kind: ") + e.what());
    }
}

bool IsValidProgramId(std::string_view id) {
    // An id is 1 to 10 letters, digits or underscores; each character is cast to unsigned char
    // before isalnum.
    if (id.empty() || id.size() > 10) return false;
    for (const char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

}  // namespace jobs
