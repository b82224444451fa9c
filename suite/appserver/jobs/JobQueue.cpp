#include "suite/appserver/jobs/JobQueue.h"

#include "suite/appserver/jobs/Notice.h"
#include "suite/data/Databases.h"

#include <exception>

namespace jobs {
namespace {

constexpr char kInterrupted[] = "The application server stopped during the run.";

// The first run of the schedule after `now`: runs missed while the server was
// down are not made up one by one.
rtl::TDateTime NextRunAfter(const TPeriod& period, rtl::TDateTime planned, rtl::TDateTime now) {
    rtl::TDateTime next = NextRun(period, planned);
    while (next <= now) next = NextRun(period, next);
    return next;
}

// The end notice is a courtesy: its failure is logged and changes nothing else.
void NotifyReceivers(TRequestStore& store, const std::string& number, const TRequest& request, bool succeeded,
                     const std::string& message, rtl::TDateTime now) {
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
        if (stored && !stored->message.empty()) message = stored->message + "\n" + message;
    } catch (const std::exception& e) {
        message += std::string("\n") + e.what();
    }
    store.Log(number, "", true, kInterrupted, now);
    store.Finish(number, TState::Failed, message, now, 1);
}

TServerPartRun Guarded(const TServerPartRunner& runner, std::string_view programId, const rtl::Variant& arguments) {
    try {
        return runner(programId, arguments);
    } catch (const std::exception& e) {
        return {false, e.what(), ""};
    }
}

}  // namespace

TJobQueue::TJobQueue(TServerPartRunner runner, TConnectionStringSource database)
    : runner_(std::move(runner)), database_(std::move(database)) {}

std::string TJobQueue::ConnectionString() const {
    return database_ ? database_() : suite::ServerDatabaseConnectionString();
}

int TJobQueue::Step(rtl::TDateTime now) {
    TRequestStore store(ConnectionString());
    int ran = 0;
    for (const std::string& number : store.DueRequests(now)) {
        if (!store.ChangeState(number, TState::Waiting, TState::Running)) continue;  // another queue took it
        Run(store, number, now);
        ++ran;
    }
    return ran;
}

int TJobQueue::RecoverInterrupted(rtl::TDateTime now, bool directRuns) {
    TRequestStore store(ConnectionString());
    const std::vector<std::string> queued = store.InterruptedRequests(TOrigin::Queue);
    for (const std::string& number : queued) {
        const std::optional<TStoredRequest> stored = store.Find(number);
        try {
            EndRun(store, *stored, ParseRequest(stored->array), {false, kInterrupted, ""}, now);
        } catch (const std::exception& e) {
            store.Finish(number, TState::Failed, std::string(kInterrupted) + "\n" + e.what(), now, stored->runsDone);
        }
    }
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
        const TRequestEnvironment& env = request.environment;
        const std::string subRequest = SubRequestNumber(number, stored->runsDone + 1);
        const rtl::Variant values = request.period
                                        ? ShiftDynamicDates(request.Values(), request.DynamicFields(), StoredDate(stored->planned))
                                        : request.Values();
        store.Log(number, subRequest, false, "Run " + subRequest + " started", now);
        const TServerPartRun outcome = Guarded(
            runner_, env.programId,
            ServerPartArguments({number, env.company, env.user, env.database, env.kind, values, subRequest, ""}));
        EndRun(store, *stored, request, outcome, now);
    } catch (const std::exception& e) {
        // A request that cannot even be read fails once and stays for inspection.
        store.Log(number, "", true, e.what(), now);
        store.Finish(number, TState::Failed, e.what(), now, stored ? stored->runsDone : 0);
    }
}

void TJobQueue::EndRun(TRequestStore& store, const TStoredRequest& stored, const TRequest& request,
                       const TServerPartRun& outcome, rtl::TDateTime now) {
    const std::string subRequest = SubRequestNumber(stored.number, stored.runsDone + 1);
    const std::string message = outcome.MessageLog();
    if (!outcome.message.empty()) store.Log(stored.number, subRequest, false, outcome.message, now);
    if (!outcome.succeeded) store.Log(stored.number, subRequest, true, outcome.error, now);

    const int runsDone = stored.runsDone + 1;
    if (request.period) {
        const rtl::TDateTime next = NextRunAfter(*request.period, stored.planned, now);
        if (InRange(request.period->range, next, runsDone)) {
            store.Reschedule(stored.number, next, runsDone, message);
            store.Log(stored.number, subRequest, false, "Next run at " + TimeStamp(next), now);
            return;
        }
    }
    const TState state = outcome.succeeded || request.period ? TState::Done : TState::Failed;
    store.Finish(stored.number, state, message, now, runsDone);
    store.Log(stored.number, subRequest, !outcome.succeeded, state == TState::Done ? "Request ended" : "Request failed", now);
    if (request.HasReceivers()) NotifyReceivers(store, stored.number, request, outcome.succeeded, message, now);
}

}  // namespace jobs
