#pragma once
// The application server's job queue: runs the requests registered with
// Request when they are due. A request in the queue mode or the real-time
// mode is due at once, one with a run time at that time, and a periodic one
// at each run of its schedule (support/Schedule.h), its dynamic date options moved
// to the run's date. Each run goes through the program's server part; its
// outcome, message and end are written to the request (RequestStore.h).
//
// The queue keeps no state between steps: the server database says what is
// waiting, so a queue in another process or after a restart goes on where the
// last one stopped. Step takes the clock as an argument, so tests drive it
// without threads; the daemon's worker calls it with the current time.

#include "platform/rtl/DateTime.h"
#include "suite/appserver/jobs/RequestStore.h"
#include "suite/appserver/jobs/ServerPart.h"
#include "support/Schedule.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace jobs {

// What the queue does with periodic runs that fell due while no queue ran
// (support/Schedule.h CatchUp), and how late a run may start before it
// counts as missed.
struct TQueueOptions {
    vx::schedule::TMissedRunPolicy missedRuns = vx::schedule::TMissedRunPolicy::RunOnce;
    std::chrono::seconds grace{600};
};

// Where the queue finds the server database: by default the installation's
// (suite::ServerDatabaseConnectionString, read at every step).
using TConnectionStringSource = std::function<std::string()>;

class TJobQueue {
public:
    explicit TJobQueue(TServerPartRunner runner = RunServerPart, TConnectionStringSource database = {},
                       TQueueOptions options = {});
    void SetOptions(const TQueueOptions& options) { options_ = options; }

    // Runs every request due at `now`, each once, the earliest first, and
    // answers how many ran.
    int Step(rtl::TDateTime now);

    // Ends the runs a stopped server left behind as failed: the queue's (a
    // periodic request goes on with its next run) and the clients' direct
    // runs, whose end the server can no longer be told. Called once before
    // the first step; answers how many runs it ended. Without `directRuns`
    // the clients' direct runs are left alone: those of server objects in the
    // clients' own processes end with their clients, not with a worker.
    int RecoverInterrupted(rtl::TDateTime now, bool directRuns = true);

private:
    void Run(TRequestStore& store, const std::string& number, rtl::TDateTime now);
    // The run of a periodic request that is due now, if any; the runs it
    // leaves out are logged as missed, and when it makes none the request
    // goes on with its next run (or ends).
    std::optional<rtl::TDateTime> DueRun(TRequestStore& store, const TStoredRequest& stored, const TRequest& request,
                                         rtl::TDateTime now);
    void EndRun(TRequestStore& store, const TStoredRequest& stored, const TRequest& request,
                const TServerPartRun& outcome, rtl::TDateTime ran, rtl::TDateTime now);
    std::string ConnectionString() const;

    TServerPartRunner runner_;
    TConnectionStringSource database_;
    TQueueOptions options_;
};

}  // namespace jobs
