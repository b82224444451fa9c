// A demo installation runs the portal: the company's settings name the
// service on the port the server configuration gives it, and the service
// started from that configuration answers the demo company's portal users.

#include "suite/portal/PortalConfig.h"
#include "suite/portal/PortalServer.h"
#include "suite/portal/PortalUsers.h"

#include "notify/VxNotify.h"
#include "platform/ado/VxADO.h"
#include "platform/os/SysInfo.h"
#include "support/LibStrs.h"
#include "suite/data/DemoInstallation.h"
#include "tests/platform/os/OsTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// A loopback port that was free a moment ago.
std::uint16_t FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port stays 0 from the value initialisation, so the bind below lets the system choose an
    // unused loopback port, which getsockname then writes back into address.
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    // The port is held in network byte order; ntohs gives the number the server configuration
    // expects.
    return ntohs(address.sin_port);
}

class PortalInstallationTest : public ostest::TempFolderTest {};

TEST_F(PortalInstallationTest, TheDemoCompanyAsksTheServiceTheInstallationStarts) {
    suite::TDemoInstallationOptions options;
    options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
    options.portalPort = FreePort();
    // The demo installation is laid out under the temporary folder with the chosen port and the
    // server library, and files gives the paths the rest of the test reads.
    const suite::TDemoInstallation files = suite::LayOutDemoInstallation(Folder() + "demo", options);
    // ReadPortalConfig below finds the server folder through the registry file that VX_REGISTRY
    // names, as the ServerPath value in the second test shows.
    const ostest::ScopedEnv registry("VX_REGISTRY", files.registryFile);

    ado::TVxADOConnection company("Data Source=" + files.companyDatabase);
    const rtl::Variant settings =
        ado::SelectRows(company, "SELECT MA001, MA003 FROM VXRINTMA WHERE MA001 IN ('StartupPortal', 'Portal WS') ORDER BY MA001");
    // ORDER BY MA001 sorts 'Portal WS' before 'StartupPortal' ('P' before 'S'), so row 0 holds the
    // service URL and row 1 the start flag.
    ASSERT_EQ(settings.Length(), 2);
    const std::string url = settings[0][1].AsString();
    EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(options.portalPort) + "/portal/ws");
    EXPECT_EQ(settings[1][1].AsString(), "Y");

    const portal::TServerOptions configured = portal::ReadPortalConfig();
    EXPECT_EQ(configured.port, options.portalPort);
    EXPECT_EQ(configured.bindAddress, "127.0.0.1");
    // The log callback drops every line; only the answer matters here.
    portal::TPortalServer server(configured, &portal::ReadPortalUsers, [](const std::string&) {});
    server.Start();

    std::string answer;
    // The arguments are the user, the company and the language, the same request the module sends.
    vx::CallWebService(url, "PORTAL.getAllUser", PortalUsersRequest("DS", "VXDEMO", "zh_CN"), answer);
    std::vector<std::string> users;
    const rtl::Variant listed = PortalUsersOf(answer);
    // Each listed row holds the user's code in column 0 and the name in column 1, joined here by
    // one space.
    for (int i = 0; i < listed.Length(); ++i) users.push_back(listed[i][0].AsString() + " " + listed[i][1].AsString());
    EXPECT_THAT(users, ElementsAre("DS 系统管理员", "FIN01 王会计", "P0001 张经理", "P0002 刘主管"))
        << "P0003 is not listed";
}

TEST_F(PortalInstallationTest, APortThatIsNoneStopsTheStartWithTheReason) {
    // 70000 is above 65535, the largest TCP port, so reading the configuration must stop with an
    // error naming the key and its file.
    WriteFile("server/CoravelS.ini", "[Portal]\nPort=70000\n");
    // ServerPath points at the temporary server/ folder, so the ini file written above is the one
    // read.
    WriteFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ServerPath\"=\"" + Folder() + "server/\"\n");
    const ostest::ScopedEnv registry("VX_REGISTRY", Folder() + "registry.reg");
    EXPECT_THAT([] { portal::ReadPortalConfig(); },
                ::testing::ThrowsMessage<portal::EConfigError>(::testing::HasSubstr("[Portal] Port in ")));
}

}  // namespace
