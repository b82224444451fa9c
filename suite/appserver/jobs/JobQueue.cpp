/*
 * Runs due requests against the request store and writes each outcome back. Step opens a fresh
 * store, moves each due request from Waiting to Running, and passes it to Run. Run parses the
 * request, asks DueRun which periodic run is due, moves its dynamic dates, and calls the server
 * part through Guarded. EndRun logs the outcome and then reschedules a periodic request or
 * finishes it, sending the end notice. RecoverInterrupted reuses EndRun with a failed outcome for
 * queue runs that a stopped server left behind.
 */
#include "suite/appserver/jobs/JobQueue.h"

#include "suite/appserver/jobs/Notice.h"
#include "suite/data/Databases.h"

#include <exception>

namespace jobs {
namespace {

namespace schedule = vx::schedule;
using schedule::TPeriod;

// Serves as both the failed outcome's error and the finish message for runs ended after a stop.
constexpr char kInterrupted[] = "The application server stopped during the run.";

// The run after `ran`. Runs of the schedule that lay before the request was
// registered (a start in the past) were never due: they are left out, and the
// log says how many.
rtl::TDateTime NextRunLogged(TRequestStore& store, const TStoredRequest& stored, const TPeriod& period, rtl::TDateTime ran,
                        rtl::TDateTime now) {
    int before = 0;
    // RunAfter counts the schedule's runs that lie before registration into `before`; with 3 of
    // them, the request's log gets one plain entry saying 3 run(s) are not made.
    const rtl::TDateTime next = schedule::RunAfter(period, ran, stored.registered, &before);
    if (before > 0)
        store.Log(stored.number, "", false,
                  std::to_string(before) + " run(s) of the schedule lay before the request was registered and are not made",
                  now);
    return next;
}

void LogMissedRuns(TRequestStore& store, const std::string& number, const schedule::TCatchUp& catchUp,
                   rtl::TDateTime now) {
    // Each listed missed time gets its own log entry.
    for (const rtl::TDateTime missed : catchUp.missed)
        store.LogMissed(number, "Missed the run planned at " + ShownTime(missed) + ": no queue ran then", now);
    // CatchUp may count more missed runs than it lists; with missedCount 12 and 5 listed, 5
    // entries are written and then one saying 7 more were missed before the next run.
    const int unlisted = catchUp.missedCount - static_cast<int>(catchUp.missed.size());
    if (unlisted > 0)
        store.LogMissed(number, "Missed " + std::to_string(unlisted) + " more runs before " + ShownTime(catchUp.next), now);
}

// The end notice is a courtesy: its failure is logged and changes nothing else.
void NotifyReceivers(TRequestStore& store, const std::string& number, const TRequest& request, bool succeeded,
                     const std::string& message, rtl::TDateTime now) {
    // The caller has already finished the request, so a throw here only adds an error entry to the
    // log.
    try {
        const std::string notice = SendEndNotice(request, number, succeeded, message, now);
        store.Log(number, "", false, "Notice " + notice + " written for the receivers", now);
    } catch (const std::exception& e) {
        store.Log(number, "", true, std::string("The notice for the receivers could not be written: ") + e.what(), now);
    }
}

// A direct run whose client can no longer end it; a server part that had
// ended keeps its summary beside the reason.
void EndInterruptedDirectRun(TRequestStore& store, const std::string& number, rtl::TDateTime now) {
    std::string message = kInterrupted;
    try {
        const std::optional<TStoredRequest> stored = store.Find(number);
        // Keeps the server part's summary ahead of the reason, as "summary\nThe application server
        // stopped during the run."; if the request cannot be read, the exception text is appended
        // instead.
        if (stored && !stored->message.empty()) message = stored->message + "\n" + message;
    } catch (const std::exception& e) {
        message += std::string("\n") + e.what();
    }
    store.Log(number, "", true, kInterrupted, now);
    // The direct run is finished as failed with its run count set to 1.
    store.Finish(number, TState::Failed, message, now, 1);
}

// Turns an exception from the runner into a failed outcome carrying its text, so EndRun records it
// like any other failure.
TServerPartRun Guarded(const TServerPartRunner& runner, std::string_view programId, const rtl::Variant& arguments) {
    try {
        return runner(programId, arguments);
    } catch (const std::exception& e) {
        return {false, e.what(), ""};
    }
}

}  // namespace

TJobQueue::TJobQueue(TServerPartRunner runner, TConnectionStringSource database, TQueueOptions options)
    : runner_(std::move(runner)), database_(std::move(database)), options_(options) {}

std::string TJobQueue::ConnectionString() const {
    // Without a source, the installation's connection string is read again at every call.
    return database_ ? database_() : suite::ServerDatabaseConnectionString();
}

int TJobQueue::Step(rtl::TDateTime now) {
    TRequestStore store(ConnectionString());
    int ran = 0;
    for (const std::string& number : store.DueRequests(now)) {
        // The Waiting-to-Running change succeeds for only one taker, so a request taken by another
        // queue is skipped and not counted.
        if (!store.ChangeState(number, TState::Waiting, TState::Running)) continue;  // another queue took it
        Run(store, number, now);
        // The count includes requests that DueRun left without a run and requests whose Run
        // failed.
        ++ran;
    }
    return ran;
}

int TJobQueue::RecoverInterrupted(rtl::TDateTime now, bool directRuns) {
    TRequestStore store(ConnectionString());
    // Requests of queue origin that were left interrupted.
    const std::vector<std::string> queued = store.InterruptedRequests(TOrigin::Queue);
    for (const std::string& number : queued) {
        const std::optional<TStoredRequest> stored = store.Find(number);
        try {
            // The failed outcome is passed with the planned time as the run time, so a periodic
            // request goes on from there and a one-time request finishes failed. If EndRun throws,
            // the request is finished directly and its run count stays unchanged.
            EndRun(store, *stored, ParseRequest(stored->array), {false, kInterrupted, ""}, stored->planned, now);
        } catch (const std::exception& e) {
            store.Finish(number, TState::Failed, std::string(kInterrupted) + "\n" + e.what(), now, stored->runsDone);
        }
    }
    // Without directRuns (the worker role), only the queue's runs are ended and counted.
    if (!directRuns) return static_cast<int>(queued.size());
    const std::vector<std::string> direct = store.InterruptedRequests(TOrigin::Client);
    for (const std::string& number : direct) EndInterruptedDirectRun(store, number, now);
    return static_cast<int>(queued.size() + direct.size());
}

void TJobQueue::Run(TRequestStore& store, const std::string& number, rtl::TDateTime now) {
    std::optional<TStoredRequest> stored;
    try {
        stored = store.Find(number);
        const TRequest request = ParseRequest(stored->array);
        // A periodic request asks DueRun for its run, and any other request runs at its planned
        // time. None means no run now, because DueRun has already rescheduled or finished the
        // request.
        const std::optional<rtl::TDateTime> due = request.period ? DueRun(store, *stored, request, now) : stored->planned;
        if (!due) return;
        const TRequestEnvironment& env = request.environment;
        // The third run, for example, has runsDone 2 and gets sub-request 3; EndRun derives the
        // same number.
        const std::string subRequest = SubRequestNumber(number, stored->runsDone + 1);
        // A periodic run's dynamic date fields are moved to the stored form of the due date.
        const rtl::Variant values =
            request.period
                ? schedule::ShiftDynamicDates(request.Values(), request.DynamicFields(), schedule::StoredDate(*due))
                : request.Values();
        store.Log(number, subRequest, false, "Run " + subRequest + " started", now);
        const TServerPartRun outcome = Guarded(
            runner_, env.programId,
            ServerPartArguments({number, env.company, env.user, env.database, env.kind, values, subRequest, ""}));
        EndRun(store, *stored, request, outcome, *due, now);
    } catch (const std::exception& e) {
        // A request that cannot even be read fails once and stays for inspection.
        store.Log(number, "", true, e.what(), now);
        // The run count comes from the stored request when Find succeeded, and 0 otherwise.
        store.Finish(number, TState::Failed, e.what(), now, stored ? stored->runsDone : 0);
    }
}

std::optional<rtl::TDateTime> TJobQueue::DueRun(TRequestStore& store, const TStoredRequest& stored,
                                                const TRequest& request, rtl::TDateTime now) {
    // A first run planned before registration is made at once, without the catch-up rules.
    if (stored.runsDone == 0 && stored.planned < stored.registered) {
        // A start in the past: the first run is made now, as the form told the user.
        store.Log(stored.number, "", false, "Making up for the first run, planned at " + ShownTime(stored.planned), now);
        return stored.planned;
    }
    // Grace is turned from seconds into a fraction of a day; the default 600 s gives 600 / 86400,
    // about 0.0069.
    const double grace = static_cast<double>(options_.grace.count()) / rtl::SecsPerDay;
    // CatchUp applies the missed-run policy and returns the run to make now (if any), whether it
    // is late, the missed runs and the next run.
    const schedule::TCatchUp catchUp =
        schedule::CatchUp(*request.period, stored.planned, stored.runsDone, now, options_.missedRuns, grace);
    LogMissedRuns(store, stored.number, catchUp, now);
    if (catchUp.run) {
        // The planned time is moved to the chosen run, so the stored request matches the run being
        // made.
        if (*catchUp.run != stored.planned) store.SetPlanned(stored.number, *catchUp.run);
        if (catchUp.late)
            store.Log(stored.number, "", false, "Making up for the run planned at " + ShownTime(*catchUp.run), now);
        return catchUp.run;
    }
    // No run now: the request keeps its run count and message and waits for the next run while
    // that is in range, and otherwise ends Done.
    if (schedule::InRange(request.period->range, catchUp.next, stored.runsDone)) {
        store.Reschedule(stored.number, catchUp.next, stored.runsDone, stored.message);
        store.Log(stored.number, "", false, "Next run at " + ShownTime(catchUp.next), now);
    } else {
        store.Finish(stored.number, TState::Done, stored.message, now, stored.runsDone);
        store.Log(stored.number, "", false, "Request ended: the runs left were missed", now);
    }
    return std::nullopt;
}

void TJobQueue::EndRun(TRequestStore& store, const TStoredRequest& stored, const TRequest& request,
                       const TServerPartRun& outcome, rtl::TDateTime ran, rtl::TDateTime now) {
    const std::string subRequest = SubRequestNumber(stored.number, stored.runsDone + 1);
    const std::string message = outcome.MessageLog();
    if (!outcome.message.empty()) store.Log(stored.number, subRequest, false, outcome.message, now);
    if (!outcome.succeeded) store.Log(stored.number, subRequest, true, outcome.error, now);

    // A failed run counts toward runsDone as well.
    const int runsDone = stored.runsDone + 1;
    if (request.period) {
        // Runs that fell due meanwhile are the next step's to make or to report missed.
        const rtl::TDateTime next = NextRunLogged(store, stored, *request.period, ran, now);
        // Returning early while the schedule goes on means that a periodic request gets no end
        // notice and no pager entry until its last run.
        if (schedule::InRange(request.period->range, next, runsDone)) {
            store.Reschedule(stored.number, next, runsDone, message);
            store.Log(stored.number, subRequest, false,
                      (outcome.succeeded ? "Next run at " : "The run failed; the schedule goes on: next run at ") +
                          ShownTime(next),
                      now);
            return;
        }
    }
    const TState state = outcome.succeeded ? TState::Done : TState::Failed;
    store.Finish(stored.number, state, message, now, runsDone);
    // Done gives "Request ended"; a failed periodic request gives "its last run failed"; a failed
    // one-time request gives "Request failed".
    const char* end = state == TState::Done  ? "Request ended"
                      : request.period       ? "Request ended: its last run failed"
                                             : "Request failed";
    store.Log(stored.number, subRequest, !outcome.succeeded, end, now);
    // The notice is sent after Finish, so its failure cannot change the request's state.
    if (request.HasReceivers()) NotifyReceivers(store, stored.number, request, outcome.succeeded, message, now);
    if (request.environment.AsksForPager())
        store.Log(stored.number, subRequest, true, "The pager call the request asks for is not sent: this server has no pager", now);
}

}  // namespace jobs
