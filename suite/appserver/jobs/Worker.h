#pragma once
// The job queue's worker: the one process per server database that runs the
// queue. It holds an exclusive lock on a file beside the server database
// ("<server database>.worker.lock") while it runs the queue, so that a second
// one, started by a race or on a daemon's start, leaves the queue alone; the
// lock ends with the process, however it ends. The worker's output goes to
// "<server database>.worker.log".
//
// Its settings, [AppServer] of the server configuration (CoravelS.ini):
//   QueueInterval     seconds between two steps of the queue (default 5, at least 1)
//   HeartbeatTimeout  seconds after the last heartbeat (Heartbeat.h) that a
//                     worker counts as gone (default 60, at least 1)
//   WorkerIdleExit    seconds a worker started for the installation waits with
//                     no request waiting before it exits (default 600; 0: never)
//   MissedRuns        RunOnce (default) or Skip: the queue's policy for runs
//                     that fell due while no queue ran (JobQueue.h)
//   MissedRunGrace    seconds a run may start late before it counts as missed
//                     (default 600, at least 1)

#include "suite/appserver/jobs/JobQueue.h"

#include <chrono>
#include <string>

namespace jobs {

struct TWorkerSettings {
    std::chrono::seconds queueInterval{5};
    std::chrono::seconds heartbeatTimeout{60};
    std::chrono::seconds idleExit{600};
    TQueueOptions queue;
};

// The settings of the configuration file; a missing file or key keeps the
// default, a value out of its range raises rtl::Exception naming key and file.
TWorkerSettings ReadWorkerSettings(const std::string& configFile);
// The installation's (the CoravelS.ini that the registry names).
TWorkerSettings InstallationWorkerSettings();

// The lock and output files of the installation's server database (its
// location raises ado::EDatabaseError when the configuration names none).
std::string WorkerLockFileName();
std::string WorkerLogFileName();

}  // namespace jobs
