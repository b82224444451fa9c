#pragma once
// The request methods of "ReportCounterS.dmReportCounter":
//
//   Request(array)                  registers a request for the job queue
//                                   (suite/appserver/jobs) and answers its number
//   Request1(array, machine)        registers a request that the client runs at
//                                   once (a direct run) and answers its number
//   ExecSvrDLL(number, program, 0, company, user, server class, kind,
//              database, values, 1, sub-request, product code)
//                                   runs the program's server part for a direct
//                                   run with the values registered for it (the
//                                   call's values must be the same) and answers
//                                   its summary; a failure raises with its text
//   UpdateStatus1(number, log, time[, succeeded])
//                                   ends a direct run with the client's message
//                                   log, as failed when `succeeded` is false (a
//                                   run in the client's process that failed);
//                                   an empty log keeps the stored summary
//
// A request is stored in the server database before its number is answered.
// Only a user with the run right of the program (GetPower's first flag) may
// register it. Request and Request1 answer "ERROR" when they fail, and
// ErrorDescript tells why; nothing is stored then.

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/Principal.h"
#include "platform/rtl/Variant.h"

#include <string_view>

namespace appserver {

inline constexpr std::string_view kRequestError = "ERROR";

rtl::Variant QueueRequest(const rtl::Variant& array);
rtl::Variant RegisterDirectRun(const rtl::Variant& array, const rtl::Variant& machine);
// Both act only on a direct run that the caller registered.
rtl::Variant ExecuteServerPart(const rtl::DispatchArgs& args, const rtl::TPrincipal& caller);
void UpdateDirectRunStatus(const rtl::Variant& number, const rtl::Variant& messageLog, const rtl::Variant& time,
                           bool succeeded, const rtl::TPrincipal& caller);

}  // namespace appserver
