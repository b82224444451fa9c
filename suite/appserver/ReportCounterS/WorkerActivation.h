#pragma once
// The job queue's worker seen from the server object: the object in a
// client's process (server 127.0.0.1) registers requests that the
// installation's worker runs (suite/appserver/jobs/Worker.h). When none holds
// the queue's lock, the object starts the program that the registry names
// under HKEY_CLASSES_ROOT\ReportCounterS.dmReportCounter\LocalServer32 as
//
//   PROGRAM --registry REGISTRY-FILE --worker
//
// detached from the client (it goes on after the client ends), its output
// appended to the worker log beside the server database. A registry without
// that key starts nothing: a daemon or a worker started otherwise runs the queue.

#include <string>

namespace appserver {

// Starts the worker when none runs the queue and none was started by this
// process within the last seconds; never raises and does not wait.
void ActivateQueueWorker();

// Whether a worker runs the queue: activates one, waits a little for a worker
// just started to take the queue, and answers "" when one holds the queue's
// lock or beat within [AppServer] HeartbeatTimeout; otherwise why none runs.
std::string QueueWorkerProblem();

}  // namespace appserver
