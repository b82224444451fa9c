#pragma once
// The heartbeat of the job queue's worker (table VXWORKER of the server
// database): the process that runs the queue writes its row, one per
// machine, every interval while it holds the queue, so that a client can
// tell whether a worker is alive and since when none has been. A server database made before the table existed
// gets it at the first beat; until then it has no beats.

#include "platform/ado/VxADO.h"
#include "platform/rtl/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace jobs {

enum class TWorkerRole : char { Worker = 'W', Daemon = 'D' };

struct TWorkerBeat {
    std::string machine;
    int processId = 0;
    TWorkerRole role = TWorkerRole::Worker;
    rtl::TDateTime started;
    rtl::TDateTime lastBeat;
};

// Writes the beat (the row of its machine), committed when this returns.
void Beat(ado::TVxADOConnection& connection, const TWorkerBeat& beat);

// Every machine's latest beat, the most recent first.
std::vector<TWorkerBeat> WorkerBeats(ado::TVxADOConnection& connection);

// The most recent beat of any worker; none when no worker ever beat.
std::optional<rtl::TDateTime> LastBeat(ado::TVxADOConnection& connection);

}  // namespace jobs
