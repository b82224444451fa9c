/*
 * Reads the portal's server options from the installation's configuration file. It starts from the
 * default port, and keeps it when there is no install path or no file. An unreadable file or a bad
 * port throws EConfigError, naming the file.
 */
#include "suite/portal/PortalConfig.h"

#include "platform/os/IniFile.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "support/CoravelINI.h"

namespace portal {

// Surrounding spaces are trimmed first, so " 8080 " gives 8080, while "70000", "-1" or "abc" throw
// with the untrimmed text.
std::uint16_t PortNumber(const std::string& text, const std::string& where) {
    int port = 0;
    if (!rtl::TryStrToInt(rtl::Trim(text), port) || port < 0 || port > 65535)
        throw EConfigError(where + " \"" + text + "\" is not a port (0 to 65535)");
    return static_cast<std::uint16_t>(port);
}

TServerOptions ReadPortalConfig() {
    TServerOptions options;
    options.port = kDefaultPort;
    const vx::TCoravelIniS server;
    if (server.InstallPath.empty() || !os::FileExists(server.IniFileName)) return options;
    const os::TIniFile ini(server.IniFileName);
    if (ini.ReadError())
        throw EConfigError("The configuration file " + server.IniFileName + " cannot be read: " + ini.ReadError().message());
    options.port = PortNumber(ini.ReadString("Portal", "Port", std::to_string(kDefaultPort)),
                              "[Portal] Port in " + server.IniFileName);
    const std::string bindAddress = rtl::Trim(ini.ReadString("Portal", "BindAddress", ""));
    // An empty or all-blank address leaves the default of TServerOptions.
    if (!bindAddress.empty()) options.bindAddress = bindAddress;
    return options;
}

}  // namespace portal
