#pragma once
// Running a program's server part on the application server: the library
// "<program id>S.DLL" in the first of the server's work folders that holds it
// (CoravelS.ini [WorkDLLPath], by default <ServerPath>/S_PKG), its export
// GetSvrController, the controller's Execute with the argument array, and its
// Message afterwards. The library is loaded for the run and freed after it.

#include "platform/rtl/Variant.h"

#include <functional>
#include <string>
#include <string_view>

namespace jobs {

struct TServerPartRun {
    bool succeeded = false;
    std::string error;    // why the run failed ("" after a success)
    std::string message;  // what the server part said about the run

    // The run as one text for the request's message log: the message, after
    // the error when the run failed.
    std::string MessageLog() const;
};

// What a server part receives, by the program kind: a batch ("B") takes
// [request number, company, user, option values, database, sub-request number,
// product code]; any other kind [request number, "", company, user, database,
// option values, 1, kind, sub-request number, product code, 1, "936"].
struct TServerPartCall {
    std::string requestNumber;
    std::string company;
    std::string user;
    std::string database;
    std::string kind;
    rtl::Variant values;
    std::string subRequest;
    std::string productCode;
};
rtl::Variant ServerPartArguments(const TServerPartCall& call);

// The server part's library file; "" when no work folder holds it.
std::string FindServerPart(std::string_view programId);

// Runs the server part; every failure (no library, no export, a failing
// Execute) comes back in the result rather than as an exception.
TServerPartRun RunServerPart(std::string_view programId, const rtl::Variant& arguments);

// How the job queue runs server parts; tests put their own in its place.
using TServerPartRunner = std::function<TServerPartRun(std::string_view programId, const rtl::Variant& arguments)>;

}  // namespace jobs
