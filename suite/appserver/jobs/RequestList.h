#pragma once
// What an installation's requests look like to an administrator (the tool
// vxrequests): one line per request with its state, planned next run, runs
// made, missed runs and last message, and one request's event log.

#include "platform/ado/VxADO.h"
#include "platform/rtl/DateTime.h"
#include "suite/appserver/jobs/Heartbeat.h"
#include "suite/appserver/jobs/RequestStore.h"

#include <optional>
#include <string>
#include <vector>

namespace jobs {

struct TRequestSummary {
    std::string number;
    std::string program;
    std::string user;
    TState state = TState::Waiting;
    std::optional<rtl::TDateTime> nextRun;  // while it waits or runs
    int runsDone = 0;
    int missedRuns = 0;   // its event log's lines of kind 'M'
    std::string message;  // the message log of its latest run
};

struct TRequestEvent {
    rtl::TDateTime at;
    std::string subRequest;
    char kind = 'I';  // I information, E error, M a missed run
    std::string text;
};

// Every request of the server database, by number.
std::vector<TRequestSummary> ListRequests(ado::TVxADOConnection& server);
// One request's event log in order; none when the number is unknown.
std::vector<TRequestEvent> RequestEvents(ado::TVxADOConnection& server, const std::string& number);

// The texts the tool prints: a table with a heading, and the log with one
// event per line (a text of several lines goes on indented).
std::string FormatRequestTable(const std::vector<TRequestSummary>& requests);
std::string FormatRequestEvents(const TRequestSummary& request, const std::vector<TRequestEvent>& events);
// The workers' heartbeats, and whether the latest is within `timeout` seconds of `now`.
std::string FormatWorkers(const std::vector<TWorkerBeat>& beats, rtl::TDateTime now, int timeoutSeconds);

}  // namespace jobs
