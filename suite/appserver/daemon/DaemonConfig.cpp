/*
 * ReadDaemonConfig turns the daemon's arguments into a DaemonConfig in a fixed order. It parses
 * the command line, applies --registry through VX_REGISTRY, and finds the configuration file,
 * either the one given or the CoravelS.ini the registry points to. It then reads the queue
 * settings for both roles. A worker stops there; a daemon also reads its host settings, applies
 * --port and --bind over them, and checks that a non-loopback address has TLS files. Every problem
 * is raised as EUsageError, with a message naming the option or the key and file.
 */
#include "DaemonConfig.h"

#include "platform/midas/FrameChannel.h"
#include "platform/os/IniFile.h"
#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace appserver {
namespace {

constexpr int kMinFrameSize = 1024;  // room for any error answer
// MemoryBudget is configured in MiB and kept in bytes; this factor is 1048576.
constexpr std::size_t kMebibyte = 1u << 20;

// The optionals tell "not given" apart from a given value, so only a given --port or --bind
// overrides the configuration, and a given port 0 still counts.
struct CommandLine {
    bool help = false;
    bool worker = false;
    std::string registryFile;
    std::string configFile;
    std::optional<int> port;
    std::optional<std::string> bindAddress;
};

// `where` names the source in the message; "80a" and "70000" both raise, while 0 is accepted.
int PortNumber(const std::string& text, const std::string& where) {
    int port = 0;
    if (!rtl::TryStrToInt(text, port) || port < 0 || port > 65535)
        throw EUsageError(where + " \"" + text + "\" is not a port (0 to 65535)");
    return port;
}

// Both "--opt value" and "--opt=value" are accepted; a repeated option keeps its last value, and
// --help does not stop parsing, so a later unknown argument still raises.
CommandLine ParseArguments(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> inlineValue;
        // Only options starting with "--" are split: "--port=8080" gives option "--port" and value
        // "8080", while "-h=x" stays whole and is rejected as unknown.
        if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option.resize(equals);
        }
        // The value is taken from the next argument by advancing i, so it is never parsed as an
        // option itself; an option at the end with no value raises.
        const auto value = [&] {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw EUsageError(option + " needs a value");
            return args[++i];
        };
        // "--worker=1" carries an inline value, so it falls through to the unknown-argument error,
        // which quotes the whole original argument.
        if (option == "--help" || option == "-h") line.help = true;
        else if (option == "--worker" && !inlineValue) line.worker = true;
        else if (option == "--config") line.configFile = value();
        else if (option == "--registry") line.registryFile = value();
        else if (option == "--port") line.port = PortNumber(value(), "--port");
        else if (option == "--bind") line.bindAddress = value();
        else throw EUsageError("Unknown argument \"" + args[i] + "\"");
    }
    return line;
}

// A server must not serve on defaults in place of settings it cannot read
// (another port or address than configured): a file that exists but cannot
// be read stops the start with the reason.
void RefuseUnreadable(const char* what, const std::string& fileName, std::error_code error) {
    // An empty error code passes silently, so only a reported read error stops the start.
    if (error) throw EUsageError("The " + std::string(what) + " " + fileName + " cannot be read: " + error.message());
}

// CoravelS.ini in the server folder the registry names; "" when there is none.
std::string DefaultConfigFile() {
    // This reads through the registry file that VX_REGISTRY names, which ReadDaemonConfig sets
    // from --registry before calling here.
    os::TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    const bool opened = registry.OpenKeyReadOnly("\\Software\\VXR\\Coravel");
    // The read error is checked before `opened`, so an unreadable registry raises instead of
    // quietly falling back to running without a configuration.
    RefuseUnreadable("registry file", os::RegistryFileName(), registry.ReadError());
    if (!opened) return {};
    const std::string folder = rtl::Trim(registry.ReadString("ServerPath"));
    if (folder.empty()) return {};
    return os::FindFileNoCase(os::IncludeTrailingSeparator(folder) + "CoravelS.ini");
}

// A missing key yields defaultValue, which is checked against the minimum as well; for example,
// MaxClients=0 raises "... must be at least 1, not 0".
int AtLeast(const os::TIniFile& ini, const char* section, const char* key, int defaultValue, int minimum) {
    const int value = ini.ReadInteger(section, key, defaultValue);
    if (value < minimum)
        throw EUsageError("[" + std::string(section) + "] " + key + " in " + ini.FileName() + " must be at least " +
                          std::to_string(minimum) + ", not " + std::to_string(value));
    return value;
}

std::chrono::milliseconds Seconds(const os::TIniFile& ini, const char* key, std::chrono::milliseconds defaultValue) {
    // The default is truncated to whole seconds (15000 ms gives 15), and the result is returned as
    // milliseconds; a minimum of 1 rejects 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(defaultValue).count();
    return std::chrono::seconds(AtLeast(ini, "AppServer", key, static_cast<int>(seconds), 1));
}

// A file the configuration names, relative to the configuration's folder.
std::string ConfiguredFile(const os::TIniFile& ini, const char* key) {
    const std::string file = rtl::Trim(ini.ReadString("AppServer", key, ""));
    // An empty name stays empty and an absolute one is kept as is; a relative one is prefixed with
    // the folder of the ini file.
    if (file.empty() || os::IsAbsolutePath(file)) return file;
    return os::ExtractFilePath(ini.FileName()) + file;
}

// Order matters here. MaxClients is read first because the per-address default is min(current
// per-address, MaxClients); with MaxClients=20 and no MaxClientsPerAddress, that default becomes
// 20 rather than failing the check. MaxFrameSize is read before MemoryBudget so the two can be
// compared.
void ReadLimits(const os::TIniFile& ini, midas::HostOptions& host) {
    const std::string& fileName = ini.FileName();
    host.maxClients = static_cast<std::size_t>(
        AtLeast(ini, "AppServer", "MaxClients", static_cast<int>(host.maxClients), 1));
    const int perAddress = AtLeast(ini, "AppServer", "MaxClientsPerAddress",
                                   static_cast<int>(std::min(host.maxClientsPerAddress, host.maxClients)), 1);
    if (static_cast<std::size_t>(perAddress) > host.maxClients)
        throw EUsageError("[AppServer] MaxClientsPerAddress in " + fileName + " (" + std::to_string(perAddress) +
                          ") must not exceed MaxClients (" + std::to_string(host.maxClients) + ")");
    host.maxClientsPerAddress = static_cast<std::size_t>(perAddress);
    host.limits.maxFrameSize = static_cast<std::size_t>(
        AtLeast(ini, "AppServer", "MaxFrameSize", static_cast<int>(host.limits.maxFrameSize), kMinFrameSize));
    // The default is the current byte budget divided back into MiB; 256 MiB becomes 268435456
    // bytes. MemoryBudget=32 (33554432 bytes) is then smaller than a 67108864-byte frame and
    // raises.
    const int budget = AtLeast(ini, "AppServer", "MemoryBudget", static_cast<int>(host.memoryBudget / kMebibyte), 1);
    host.memoryBudget = static_cast<std::size_t>(budget) * kMebibyte;
    if (host.memoryBudget < host.limits.maxFrameSize)
        throw EUsageError("[AppServer] MemoryBudget in " + fileName + " (" + std::to_string(budget) +
                          " MiB) cannot hold a frame of MaxFrameSize (" + std::to_string(host.limits.maxFrameSize) +
                          " bytes)");
    host.handshakeTimeout = Seconds(ini, "HandshakeTimeout", host.handshakeTimeout);
    host.idleTimeout = Seconds(ini, "IdleTimeout", host.idleTimeout);
}

void ReadQueueSettings(const std::string& fileName, jobs::TWorkerSettings& queue) {
    try {
        // Failures from ReadWorkerSettings are rethrown as EUsageError, so main reports them with
        // the usage text and exit status 2.
        queue = jobs::ReadWorkerSettings(fileName);
    } catch (const rtl::Exception& e) {
        throw EUsageError(e.Message());
    }
}

void ReadConfigFile(const std::string& fileName, midas::HostOptions& host) {
    const os::TIniFile ini(fileName);
    RefuseUnreadable("configuration file", fileName, ini.ReadError());
    // The port's default is the current host.port, so an absent key keeps it; the value is trimmed
    // before the range check.
    const std::string port = ini.ReadString("DBPasswordCtrl", "ServerPort", std::to_string(host.port));
    host.port = static_cast<std::uint16_t>(PortNumber(rtl::Trim(port), "[DBPasswordCtrl] ServerPort in " + fileName));
    const std::string bindAddress = rtl::Trim(ini.ReadString("AppServer", "BindAddress", ""));
    // An empty or absent BindAddress keeps the address already in host.
    if (!bindAddress.empty()) host.bindAddress = bindAddress;
    ReadLimits(ini, host);
    host.certificateFile = ConfiguredFile(ini, "CertificateFile");
    host.privateKeyFile = ConfiguredFile(ini, "PrivateKeyFile");
}

// Connections to an address other than the loopback are TLS, which needs the
// server's certificate and key.
void RequireTlsFiles(const DaemonConfig& config) {
    // A bind address that does not parse as an IP address returns here unchecked, and so does a
    // loopback one.
    asio::error_code notAnAddress;
    const asio::ip::address address = asio::ip::make_address(config.host.bindAddress, notAnAddress);
    if (notAnAddress || midas::IsLoopback(address)) return;
    // Only non-empty names are required; whether the files exist is not checked here.
    if (!config.host.certificateFile.empty() && !config.host.privateKeyFile.empty()) return;
    throw EUsageError("The address to listen on, " + config.host.bindAddress +
                      ", is not a loopback address: its connections are encrypted (TLS), which needs "
                      "[AppServer] CertificateFile and PrivateKeyFile in " +
                      (config.configFile.empty() ? std::string("the configuration file") : config.configFile));
}

}  // namespace

DaemonConfig ReadDaemonConfig(const std::vector<std::string>& args) {
    const CommandLine line = ParseArguments(args);
    DaemonConfig config;
    config.help = line.help;
    config.worker = line.worker;
    // Help returns before any file is checked or the environment is changed.
    if (config.help) return config;

    if (!line.registryFile.empty()) {
        if (!os::FileExists(line.registryFile))
            throw EUsageError("The registry file " + line.registryFile + " does not exist");
        ::setenv("VX_REGISTRY", line.registryFile.c_str(), 1);
        config.registryFile = line.registryFile;
    }
    if (!line.configFile.empty() && !os::FileExists(line.configFile))
        throw EUsageError("The configuration file " + line.configFile + " does not exist");
    // A --config file that was given must exist; the default may be "", in which case every
    // setting keeps its default.
    config.configFile = line.configFile.empty() ? DefaultConfigFile() : line.configFile;
    if (!config.configFile.empty()) ReadQueueSettings(config.configFile, config.queue);
    // The worker returns before the host settings and the TLS check, and it refuses --port and
    // --bind outright instead of ignoring them.
    if (config.worker) {
        if (line.port || line.bindAddress) throw EUsageError("--worker listens on no port: --port and --bind do not apply");
        return config;
    }
    if (!config.configFile.empty()) ReadConfigFile(config.configFile, config.host);

    // The cast cannot truncate, because PortNumber has already limited the value to 0–65535.
    if (line.port) config.host.port = static_cast<std::uint16_t>(*line.port);
    if (line.bindAddress) config.host.bindAddress = *line.bindAddress;
    RequireTlsFiles(config);
    return config;
}

// main prints this for --help and after every EUsageError; it documents the defaults and minimums
// that ReadLimits and Seconds enforce.
std::string UsageText() {
    return R"(Usage: vxappserver [options]
       vxappserver --worker [--registry FILE] [--config FILE]

Serves the classes registered by ProgID (in this process or through the
registry file's InprocServer32 keys) to socket connections over TCP, and runs
the job queue of the server database. With --worker it runs the job queue
alone, as the installation's worker: the server object in a client's process
(server 127.0.0.1) starts it when a request is registered and none runs.

One process per server database runs the queue: the one that holds the lock
file "<server database>.worker.lock". A worker that finds it held exits at
once (status 0); a daemon that finds it held serves its clients and leaves the
queue to the holder until the lock is free.

Options:
  --config FILE    the server configuration (CoravelS.ini); by default the
                   CoravelS.ini in the folder the registry names under
                   HKEY_LOCAL_MACHINE\Software\VXR\Coravel, value ServerPath;
                   without one, every setting takes its default; a
                   registry or configuration file that exists but cannot
                   be read stops the start
  --registry FILE  the registry file (sets VX_REGISTRY for the daemon and the
                   server libraries it loads)
  --port N         the port to listen on, instead of the configuration's;
                   0 takes any free port
  --bind ADDRESS   the address to listen on, instead of the configuration's
  --worker         run the job queue only (no TCP); ends once no request has
                   waited for [AppServer] WorkerIdleExit seconds, or when the
                   registry file is gone
  --help           this text

Configuration keys:
  [DBPasswordCtrl] ServerPort    port to listen on (default 211)
  [AppServer] BindAddress        address to listen on (default 127.0.0.1, the
                                 loopback; 0.0.0.0 or :: for every interface)
  [AppServer] CertificateFile    the server's certificate (PEM, then any
                                 intermediate certificates) and
  [AppServer] PrivateKeyFile     its private key (PEM), relative to this file;
                                 required on any address but the loopback,
                                 where every connection is TLS
  [AppServer] MaxClients         clients served at once (default 200)
  [AppServer] MaxClientsPerAddress
                                 clients served at once from one address
                                 (default 50, at most MaxClients)
  [AppServer] MaxFrameSize       largest request or answer in bytes
                                 (default 67108864, at least 1024)
  [AppServer] MemoryBudget       MiB the requests being received and decoded
                                 may take together (default 256, at least
                                 MaxFrameSize); a request beyond it is
                                 answered with an error
  [AppServer] HandshakeTimeout   seconds a connection has to open its server
                                 object, TLS handshake included (default 15)
  [AppServer] IdleTimeout        seconds a connection may wait between calls
                                 before it is closed (default 900)
  [AppServer] QueueInterval      seconds between two steps of the job queue
                                 (default 5)
  [AppServer] HeartbeatTimeout   seconds after a worker's last heartbeat that
                                 it counts as gone (default 60)
  [AppServer] WorkerIdleExit     seconds a --worker waits with no request
                                 waiting before it ends (default 600; 0 never)
  [AppServer] MissedRuns         what the job queue does with the runs of a
                                 periodic request that fell due while no
                                 queue ran: RunOnce (default) makes the latest
                                 of them once, Skip goes on with the next run;
                                 either way the runs not made are logged as
                                 missed (a start date in the past is made
                                 up at once)
  [AppServer] MissedRunGrace     seconds a run may start late before it
                                 counts as missed (default 600)

On start the daemon prints "vxappserver listening on ADDRESS:PORT" with the
port it bound, then one line per call (time, client, call, duration, outcome;
never argument values) and per connection event. SIGINT or SIGTERM stops it
once the running calls and the running request have ended; a second signal
stops it at once.
)";
}

}  // namespace appserver
