#pragma once
// Where the portal service listens, from the server configuration
// (CoravelS.ini in the registry's ServerPath):
//
//   [Portal]
//   Port=8210              the port (default 8210)
//   BindAddress=127.0.0.1  the address (default the loopback)

#include "suite/portal/PortalServer.h"

#include "platform/rtl/SysUtils.h"
#include "suite/data/DemoInstallation.h"

#include <cstdint>
#include <string>

namespace portal {

inline constexpr std::uint16_t kDefaultPort = suite::kDefaultPortalPort;

// A configuration the service cannot start with.
class EConfigError : public rtl::Exception {
public:
    using Exception::Exception;
};

// The server options of the configuration; defaults when the registry names
// no server folder or it holds no CoravelS.ini. A configuration file that
// cannot be read or a port out of range raises EConfigError.
TServerOptions ReadPortalConfig();

// A port number 0 to 65535 ("where" names the setting in the error).
std::uint16_t PortNumber(const std::string& text, const std::string& where);

}  // namespace portal
