#pragma once
// The daemon's settings: the command line first, then the server configuration
// file (CoravelS.ini), then the defaults.

#include "platform/midas/AppServerHost.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/jobs/Worker.h"

#include <string>
#include <vector>

namespace appserver {

// A command line or configuration the daemon cannot start with.
class EUsageError : public rtl::Exception {
public:
    using Exception::Exception;
};

struct DaemonConfig {
    bool help = false;
    bool worker = false;       // --worker: the installation's queue worker, no TCP
    std::string registryFile;  // "" keeps the VX_REGISTRY the daemon was started with
    std::string configFile;    // the file read, "" when none was found
    midas::HostOptions host;
    jobs::TWorkerSettings queue;
};

// Reads the arguments after the program name. --registry takes effect at once
// (VX_REGISTRY), so that the configuration file is found through it and the
// server libraries the daemon loads see the same registry.
DaemonConfig ReadDaemonConfig(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace appserver
