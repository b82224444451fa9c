#include "suite/appserver/ReportCounterS/ReportCounter.h"

#include "platform/ado/VxADO.h"
#include "platform/rtl/ComObj.h"
#include "suite/appserver/ReportCounterS/Requests.h"
#include "suite/data/Rights.h"
#include "suite/appserver/ReportCounterS/Schemes.h"
#include "suite/data/Databases.h"
#include "support/CoravelINI.h"

#include <exception>
#include <memory>

namespace appserver {
namespace {

// The server database, read only, for one call.
std::unique_ptr<ado::TVxADOConnection> OpenServerDatabase() {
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

const rtl::ClassRegistration registration(kReportCounterProgId, [] { return std::make_shared<TdmReportCounter>(); });

}  // namespace

TdmReportCounter::TdmReportCounter() : rtl::DispatchObject(std::string(kReportCounterProgId)) {
    DefineServerMethod("SQLType", 0, [](Args&) { return SQLType(); });
    DefineServerMethod("GetPower", 1, [](Args& a) { return GetPower(a[0]); });
    DefineMethod("ErrorDescript", 0, [this](Args&) { return rtl::Variant(lastError_); });

    // Request and Request1 answer "ERROR" rather than raise; ErrorDescript says why.
    const auto orError = [this](Method method) -> Method {
        return [this, method = std::move(method)](Args& args) {
            try {
                return method(args);
            } catch (const std::exception& e) {
                lastError_ = e.what();
                return rtl::Variant(std::string(kRequestError));
            }
        };
    };
    DefineServerMethod("Request", 1, orError([](Args& a) { return QueueRequest(a[0]); }));
    DefineServerMethod("Request1", 2, orError([](Args& a) { return RegisterDirectRun(a[0], a[1]); }));
    DefineServerMethod("ExecSvrDLL", rtl::ArgCount(11, 12), [](Args& a) { return ExecuteServerPart(a); });
    DefineServerMethod("UpdateStatus1", rtl::ArgCount(3, 4), [](Args& a) {
        const bool succeeded = a.Count() < 4 || a[3].IsEmptyOrNull() || a[3].AsBoolean();
        UpdateDirectRunStatus(a[0], a[1], a[2], succeeded);
        return rtl::Variant();
    });
    for (TServerMethod& scheme : SchemeMethods()) DefineServerMethod(scheme.name, scheme.count, std::move(scheme.method));
}

void TdmReportCounter::DefineServerMethod(std::string_view name, rtl::ArgCount count, Method method) {
    DefineMethod(name, count, [this, method = std::move(method)](Args& args) {
        lastError_.clear();
        try {
            return method(args);
        } catch (const std::exception& e) {
            lastError_ = e.what();
            throw;
        }
    });
}

}  // namespace appserver
