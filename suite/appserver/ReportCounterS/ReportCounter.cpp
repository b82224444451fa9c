/*
 * Builds the late-bound server object. Its constructor registers every method, most through
 * DefineServerMethod. Each such method clears the last error, checks that a principal is bound and
 * that its arguments' claims are the principal's, and records any failure's text before rethrowing
 * it. Request and Request1 get a second wrapper that turns their failures into the "ERROR" answer.
 * BindPrincipal must run before any wrapped method, since Caller raises until then; the scheme
 * methods from SchemeMethods are registered the same way.
 */
#include "suite/appserver/ReportCounterS/ReportCounter.h"

#include "platform/ado/VxADO.h"
#include "platform/rtl/ComObj.h"
#include "suite/appserver/ReportCounterS/Requests.h"
#include "suite/data/Rights.h"
#include "suite/appserver/ReportCounterS/Schemes.h"
#include "suite/appserver/ReportCounterS/WorkerActivation.h"
#include "suite/data/Databases.h"
#include "support/CoravelINI.h"

#include <exception>
#include <memory>

namespace appserver {
namespace {

// The server database, read only, for one call.
std::unique_ptr<ado::TVxADOConnection> OpenServerDatabase() {
    // Each call opens its own read-only connection, which lives only as long as the returned
    // pointer; in GetPower that is until the end of the full expression.
    return std::make_unique<ado::TVxADOConnection>(suite::ServerDatabaseConnectionString() + ";Mode=Read");
}

rtl::Variant SQLType() {
    suite::LocateDatabases();  // the configuration must name the databases this server serves
    return rtl::Variant(static_cast<int>(vx::TCoravelIniS().DBKind));
}

rtl::Variant GetPower(const rtl::Variant& request) {
    const suite::TRightsKey key = suite::RightsKeyOf(request);
    return suite::ReadRights(*OpenServerDatabase(), key);
}

TClaims PowerClaims(const rtl::DispatchArgs& a) {
    // GetPower's array is [db, user, program, ""], so element 0 gives the database claim and
    // element 1 the user claim; no company is claimed.
    return {.user = ElementText(a[0], 1), .database = ElementText(a[0], 0)};
}

// A request array's environment [0] names its company [4], user [5] and database [6].
TClaims RequestClaims(const rtl::DispatchArgs& a) {
    // A request of the wrong shape claims nothing and is left for the request parser to refuse.
    if (!a[0].IsArray() || a[0].DimCount() != 1 || a[0].Length() == 0) return {};
    const rtl::Variant& environment = a[0][a[0].LowBound()];
    if (!environment.IsArray() || environment.DimCount() != 1) return {};
    const auto at = [&](int index) -> std::optional<std::string> {
        // The indices 4 to 6 are absolute positions within the environment's own bounds, so they
        // are checked against those bounds and turned into offsets for ElementText.
        if (index < environment.LowBound() || index > environment.HighBound()) return std::nullopt;
        return ElementText(environment, index - environment.LowBound());
    };
    return {.user = at(5), .company = at(4), .database = at(6)};
}

TClaims ServerPartClaims(const rtl::DispatchArgs& a) {
    // ExecSvrDLL's positions are company 3, user 4 and database 7; all three are always claimed,
    // because VarToStr always yields a string.
    return {.user = rtl::VarToStr(a[4]), .company = rtl::VarToStr(a[3]), .database = rtl::VarToStr(a[7])};
}

// The factory makes a new object on each creation, so every object has its own last error and
// principal.
const rtl::ClassRegistration registration(kReportCounterProgId, [] { return std::make_shared<TdmReportCounter>(); });

}  // namespace

TdmReportCounter::TdmReportCounter() : rtl::DispatchObject(std::string(kReportCounterProgId)) {
    DefineServerMethod("SQLType", 0, [](Args&) { return SQLType(); });
    DefineServerMethod("GetPower", 1, [](Args& a) { return GetPower(a[0]); }, PowerClaims);
    DefineMethod("ErrorDescript", 0, [this](Args&) { return rtl::Variant(lastError_); });

    // Request and Request1 answer "ERROR" rather than raise, also for a request
    // of someone else; ErrorDescript says why.
    const auto orError = [this](Method method) -> Method {
        // The claim check sits inside this try, so a request for someone else answers ERROR. The
        // not-signed-in check in DefineServerMethod runs before this wrapper and still raises.
        return [this, method = std::move(method)](Args& args) {
            try {
                CheckClaims(Caller(), RequestClaims(args));
                return method(args);
            } catch (const std::exception& e) {
                // The error text is set here because this catch swallows the exception before the
                // outer wrapper could record it.
                lastError_ = e.what();
                return rtl::Variant(std::string(kRequestError));
            }
        };
    };
    // A request of the job queue starts the installation's worker when none runs.
    DefineServerMethod("Request", 1, orError([](Args& a) {
        rtl::Variant number = QueueRequest(a[0]);
        // Reached only after the registration succeeded and returned a number.
        ActivateQueueWorker();
        return number;
    }));
    DefineServerMethod("CheckQueueWorker", 0, [](Args&) { return rtl::Variant(QueueWorkerProblem()); });
    DefineServerMethod("Request1", 2, orError([](Args& a) { return RegisterDirectRun(a[0], a[1]); }));
    // ExecSvrDLL takes 11 or 12 arguments; the twelfth is the optional product code.
    DefineServerMethod("ExecSvrDLL", rtl::ArgCount(11, 12), [this](Args& a) { return ExecuteServerPart(a, Caller()); },
                       ServerPartClaims);
    DefineServerMethod("UpdateStatus1", rtl::ArgCount(3, 4), [this](Args& a) {
        // A missing, empty or null fourth argument counts as success, so UpdateStatus1(n, log, t)
        // ends the run as succeeded.
        const bool succeeded = a.Count() < 4 || a[3].IsEmptyOrNull() || a[3].AsBoolean();
        UpdateDirectRunStatus(a[0], a[1], a[2], succeeded, Caller());
        return rtl::Variant();
    });
    // SchemeMethods builds fresh shared state on each call, so each object's scheme methods share
    // only their own LoadTable choice.
    for (TServerMethod& scheme : SchemeMethods())
        DefineServerMethod(scheme.name, scheme.count, std::move(scheme.method), std::move(scheme.claims));
}

void TdmReportCounter::BindPrincipal(const rtl::TPrincipal& principal) {
    // Binding the same principal again is accepted; a different one is refused, so one object
    // never serves two principals.
    if (!principal_.Empty() && !(principal_ == principal))
        throw rtl::EOleError("This server object serves " + principal_.Describe() + " already");
    principal_ = principal;
}

const rtl::TPrincipal& TdmReportCounter::Caller() const {
    if (principal_.Empty())
        throw rtl::EOleError("Not signed in: the application server serves signed-in users only");
    return principal_;
}

void TdmReportCounter::DefineServerMethod(std::string_view name, rtl::ArgCount count, Method method, TClaimsOf claims) {
    DefineMethod(name, count, [this, method = std::move(method), claims = std::move(claims)](Args& args) {
        // Cleared first so that ErrorDescript describes only this call's failure.
        lastError_.clear();
        try {
            const rtl::TPrincipal& caller = Caller();
            // Methods defined without claims skip this check but still need a bound caller.
            if (claims) CheckClaims(caller, claims(args));
            return method(args);
        } catch (const std::exception& e) {
            lastError_ = e.what();
            // Rethrown unchanged, so the caller sees the failure and ErrorDescript keeps its text.
            throw;
        }
    });
}

}  // namespace appserver
