#pragma once
// "ReportCounterS.dmReportCounter": the application server's object that the
// program forms call late-bound. Its data lives in the server database, found
// through the server configuration at each call (registry ServerPath ->
// CoravelS.ini, see suite/data/Databases.h).
//
// Methods:
//   SQLType()                          the server database kind: 0 for the
//                                      T-SQL dialect (SQL Server, or SQLite
//                                      through the dialect layer), 1 Oracle,
//                                      2 DB2 (TCoravelIniS::DBKind)
//   GetPower([db, user, program, ""])  the user's rights record (Rights.h)
//   ErrorDescript()                    the text of the last failed call, "" after a success
//   CheckQueueWorker()                 "" when a worker runs the job queue (starting the
//                                      installation's when none does), else why none runs
//                                      (WorkerActivation.h)
//
// A method is defined with DefineServerMethod, which keeps its failure's text
// for ErrorDescript; each method's body lives in a unit of its own (Rights.cpp),
// so the scheme and request methods join the same way.
//
// The object serves one principal (rtl::IPrincipalBound): the application
// server host binds it to the connection's signed-in user, the object factory
// to the user this process signed in as. Until then every method but
// ErrorDescript refuses; afterwards a method whose arguments name another
// user, company or database than the principal's refuses (Caller.h).

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/Principal.h"
#include "suite/appserver/ReportCounterS/Caller.h"

#include <string>
#include <string_view>

namespace appserver {

inline constexpr std::string_view kReportCounterProgId = "ReportCounterS.dmReportCounter";

class TdmReportCounter : public rtl::DispatchObject, public rtl::IPrincipalBound {
public:
    TdmReportCounter();

    void BindPrincipal(const rtl::TPrincipal& principal) override;

protected:
    // Defines a method whose start clears the last error, checks the caller
    // and the claims of its arguments, and whose failure sets the last error
    // before reaching the caller.
    void DefineServerMethod(std::string_view name, rtl::ArgCount count, Method method, TClaimsOf claims = {});

private:
    const rtl::TPrincipal& Caller() const;

    std::string lastError_;
    rtl::TPrincipal principal_;
};

}  // namespace appserver
