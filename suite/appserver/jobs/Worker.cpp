/*
 * Reads the job queue worker's settings from the [AppServer] section of a configuration file and
 * names the worker's lock and log files beside the installation's server database.
 * ReadWorkerSettings starts from the defaults in TWorkerSettings and passes each one to the INI
 * lookup, so any key left out keeps its default. Each value read is checked against its lower
 * bound, and a value below it raises. The lock and log names locate the databases again on every
 * call, so they follow the current configuration.
 */
#include "suite/appserver/jobs/Worker.h"

#include "platform/os/IniFile.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "suite/data/Databases.h"
#include "support/CoravelINI.h"

namespace jobs {
namespace {

// Hands the current default to ReadInteger as a plain count of seconds. A value below `minimum`
// raises with the key and the file named: QueueInterval=0 against a minimum of 1 fails, while
// WorkerIdleExit=0 passes because its minimum is 0.
std::chrono::seconds SecondsSetting(const os::TIniFile& ini, const char* key, std::chrono::seconds defaultValue,
                                    int minimum) {
    const int value = ini.ReadInteger("AppServer", key, static_cast<int>(defaultValue.count()));
    if (value < minimum)
        throw rtl::Exception("[AppServer] " + std::string(key) + " in " + ini.FileName() + " must be at least " +
                             std::to_string(minimum) + ", not " + std::to_string(value));
    return std::chrono::seconds(value);
}

vx::schedule::TMissedRunPolicy MissedRunPolicy(const os::TIniFile& ini) {
    // The value is trimmed and compared without regard to case, so " skip " selects Skip. Any
    // other text raises.
    const std::string policy = rtl::Trim(ini.ReadString("AppServer", "MissedRuns", "RunOnce"));
    if (rtl::SameText(policy, "Skip")) return vx::schedule::TMissedRunPolicy::Skip;
    if (rtl::SameText(policy, "RunOnce")) return vx::schedule::TMissedRunPolicy::RunOnce;
    throw rtl::Exception("[AppServer] MissedRuns in " + ini.FileName() + " must be RunOnce or Skip, not \"" + policy +
                         "\"");
}

// Re-reads the server configuration through LocateDatabases each time. DatabaseFileName raises
// when MainDBName is not a valid database name.
std::string ServerDatabaseFile() {
    const suite::TDatabaseLocation location = suite::LocateDatabases();
    return suite::DatabaseFileName(location, location.serverDatabase);
}

}  // namespace

TWorkerSettings ReadWorkerSettings(const std::string& configFile) {
    TWorkerSettings settings;
    // An empty file name gives the defaults without touching the disk.
    if (configFile.empty()) return settings;
    const os::TIniFile ini(configFile);
    // A file that cannot be read raises with the reason. It does not fall back to the defaults.
    if (ini.ReadError())
        throw rtl::Exception("The configuration file " + configFile + " cannot be read: " + ini.ReadError().message());
    settings.queueInterval = SecondsSetting(ini, "QueueInterval", settings.queueInterval, 1);
    settings.heartbeatTimeout = SecondsSetting(ini, "HeartbeatTimeout", settings.heartbeatTimeout, 1);
    settings.idleExit = SecondsSetting(ini, "WorkerIdleExit", settings.idleExit, 0);
    settings.queue.missedRuns = MissedRunPolicy(ini);
    settings.queue.grace = SecondsSetting(ini, "MissedRunGrace", settings.queue.grace, 1);
    return settings;
}

TWorkerSettings InstallationWorkerSettings() { return ReadWorkerSettings(vx::TCoravelIniS().IniFileName); }

// For example, ".../Data/VXSERVER.db" gives ".../Data/VXSERVER.db.worker.lock".
std::string WorkerLockFileName() { return ServerDatabaseFile() + ".worker.lock"; }

std::string WorkerLogFileName() { return ServerDatabaseFile() + ".worker.log"; }

}  // namespace jobs
