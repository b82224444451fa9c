#include "suite/appserver/ReportCounterS/Requests.h"

#include "platform/rtl/StrUtils.h"
#include "suite/data/Rights.h"
#include "suite/appserver/jobs/JobQueue.h"
#include "suite/data/Databases.h"

namespace appserver {
namespace {

using jobs::TRequest;
using jobs::TRequestStore;

jobs::TRequestStore OpenStore() { return jobs::TRequestStore(suite::ServerDatabaseConnectionString()); }

[[noreturn]] void Fail(const std::string& what) { throw rtl::EOleError(what); }

// Only a user who may run the program registers a request for it.
void CheckRunRight(TRequestStore& store, const jobs::TRequestEnvironment& env) {
    const rtl::Variant rights = suite::ReadRights(store.Connection(), {env.database, env.user, env.programId});
    if (rights[1].AsString().substr(0, 1) != "Y") {
        Fail("user " + env.user + " may not run program " + env.programId + " in database " + env.database);
    }
}

// A periodic request whose range ends before its first run is refused with
// the reason, rather than stored to end without a run.
rtl::TDateTime PlannedStart(const TRequest& request, rtl::TDateTime now) {
    if (request.period) {
        const std::string never = vx::schedule::NeverRunsReason(*request.period, now);
        if (!never.empty()) Fail("the periodic request would never run: " + never);
        return vx::schedule::FirstRun(*request.period, now);
    }
    return request.environment.runMode == jobs::TRunMode::AtTime ? request.environment.runTime : now;
}

TRequest ReadRequest(const rtl::Variant& array) {
    try {
        return jobs::ParseRequest(array);
    } catch (const jobs::ERequestError& e) {
        Fail(e.Message());
    }
}

std::string Register(const rtl::Variant& array, jobs::TOrigin origin, const std::string& machine) {
    const TRequest request = ReadRequest(array);
    const rtl::TDateTime now = rtl::Now();
    const rtl::TDateTime planned = PlannedStart(request, now);
    TRequestStore store = OpenStore();
    CheckRunRight(store, request.environment);
    if (origin == jobs::TOrigin::Client) {
        return store.Register(request, origin, jobs::TState::Running, machine, now, now, "Registered for a direct run");
    }
    return store.Register(request, origin, jobs::TState::Waiting, machine, planned, now,
                          "Registered for the job queue, to run at " + jobs::ShownTime(planned));
}

// The stored direct run that a call names; a request of the queue, or one
// that has ended, is refused.
jobs::TStoredRequest DirectRun(TRequestStore& store, const std::string& number) {
    const std::optional<jobs::TStoredRequest> stored = store.Find(number);
    if (!stored) Fail("request " + number + " is not registered");
    if (stored->origin != jobs::TOrigin::Client) Fail("request " + number + " belongs to the job queue");
    return *stored;
}

// Only the principal that registered a direct run may run or end it.
void CheckOwner(const jobs::TRequestEnvironment& env, const rtl::TPrincipal& caller, const std::string& number) {
    if (env.user != caller.User || env.company != caller.Company || env.database != caller.Database)
        Fail("request " + number + " belongs to another user, company or database than " + caller.Describe());
}

// The same texts in the same places: the registered values travelled in the
// request's code page, the run's values in the client's own.
bool SameValues(const rtl::Variant& a, const rtl::Variant& b) {
    if (a.IsArray() != b.IsArray()) return false;
    if (!a.IsArray()) return rtl::VarToStr(a) == rtl::VarToStr(b);
    if (a.DimCount() != 1 || b.DimCount() != 1 || a.LowBound() != b.LowBound() || a.HighBound() != b.HighBound())
        return false;
    for (int i = a.LowBound(); i <= a.HighBound(); ++i)
        if (!SameValues(a[i], b[i])) return false;
    return true;
}

void CheckSameRequest(const TRequest& request, const rtl::DispatchArgs& args, const std::string& number) {
    const jobs::TRequestEnvironment& env = request.environment;
    const auto text = [&](std::size_t i) { return rtl::Trim(rtl::VarToStr(args[i])); };
    if (rtl::UpperCase(text(1)) != env.programId || text(3) != env.company || text(4) != env.user ||
        text(7) != env.database) {
        Fail("the program, company, user or database differ from those of request " + number);
    }
    if (!SameValues(args[8], request.Values())) Fail("the option values differ from those registered with request " + number);
}

// A successful run leaves the request to the client, which ends it with
// UpdateStatus1; a failed one ends it here, as the client will not.
void RecordServerPartRun(TRequestStore& store, const std::string& number, const std::string& subRequest,
                         const jobs::TServerPartRun& outcome) {
    const rtl::TDateTime now = rtl::Now();
    if (!outcome.message.empty()) store.Log(number, subRequest, false, outcome.message, now);
    if (outcome.succeeded) {
        store.SetMessage(number, outcome.message);
        return;
    }
    store.Log(number, subRequest, true, outcome.error, now);
    store.Finish(number, jobs::TState::Failed, outcome.MessageLog(), now, 1);
}

}  // namespace

rtl::Variant QueueRequest(const rtl::Variant& array) { return rtl::Variant(Register(array, jobs::TOrigin::Queue, "")); }

rtl::Variant RegisterDirectRun(const rtl::Variant& array, const rtl::Variant& machine) {
    return rtl::Variant(Register(array, jobs::TOrigin::Client, rtl::Trim(rtl::VarToStr(machine))));
}

rtl::Variant ExecuteServerPart(const rtl::DispatchArgs& args, const rtl::TPrincipal& caller) {
    const std::string number = rtl::Trim(rtl::VarToStr(args[0]));
    TRequestStore store = OpenStore();
    const jobs::TStoredRequest stored = DirectRun(store, number);
    const TRequest request = ReadRequest(stored.array);
    const jobs::TRequestEnvironment& env = request.environment;
    CheckOwner(env, caller, number);
    if (stored.state != jobs::TState::Running) Fail("request " + number + " has ended already");
    CheckSameRequest(request, args, number);

    const std::string subRequest = rtl::Trim(rtl::VarToStr(args[10]));
    const std::string productCode = args.Count() > 11 ? rtl::VarToStr(args[11]) : std::string();
    store.Log(number, subRequest, false, "Server part started", rtl::Now());
    const jobs::TServerPartRun outcome = jobs::RunServerPart(
        env.programId, jobs::ServerPartArguments({number, env.company, env.user, env.database,
                                                  rtl::UpperCase(rtl::VarToStr(args[6])), request.Values(), subRequest,
                                                  productCode}));
    RecordServerPartRun(store, number, subRequest, outcome);
    if (!outcome.succeeded) Fail(outcome.error);
    return rtl::Variant(outcome.message);
}

void UpdateDirectRunStatus(const rtl::Variant& numberValue, const rtl::Variant& messageLog, const rtl::Variant& time,
                           bool succeeded, const rtl::TPrincipal& caller) {
    const std::string number = rtl::Trim(rtl::VarToStr(numberValue));
    if (rtl::SameText(number, kRequestError)) return;  // the registration failed: nothing to end
    TRequestStore store = OpenStore();
    const jobs::TStoredRequest stored = DirectRun(store, number);
    CheckOwner(ReadRequest(stored.array).environment, caller, number);
    const std::string log = rtl::VarToStr(messageLog);
    rtl::TDateTime end = rtl::Now();
    if (!time.IsEmptyOrNull()) {
        try {
            end = time.AsDate();
        } catch (const rtl::Exception&) {
            // an unreadable end time: the server's clock says when it ended
        }
    }
    const std::string how = succeeded ? "Ended by the client" : "Failed in the client";
    store.Log(number, "", !succeeded, how + (log.empty() ? std::string() : ":\n" + log), end);
    if (stored.state != jobs::TState::Running) return;
    // A client without a log of its own leaves the server part's summary.
    const std::string message = rtl::Trim(log).empty() ? stored.message : log;
    store.Finish(number, succeeded ? jobs::TState::Done : jobs::TState::Failed, message, end, 1);
}

}  // namespace appserver
