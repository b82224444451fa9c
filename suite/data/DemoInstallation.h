#pragma once
// The demo installation: databases from the SQL scripts of sql/, the
// configuration files and the registry file, laid out in one folder:
//
//   FOLDER/registry.reg              the registry (VX_REGISTRY): ClientPath,
//                                    ServerPath, ProfileType, the server
//                                    library of "ReportCounterS.dmReportCounter"
//                                    and the worker program it starts,
//                                    and the self-update's switch GoAhead with
//                                    the installation's PublicKey
//   FOLDER/client/CoravelC.ini       the workstation: server 127.0.0.1, port 211
//   FOLDER/client/MultiLanguage/     the forms' language packages: CHS, CHT and
//                                    ENG folders of <form class>.Lng files (the
//                                    earlier edition's without the receivers dialogs)
//   FOLDER/server/CoravelS.ini       the server: SQLite databases in Data/,
//                                    the portal service's port ([Portal])
//   FOLDER/server/Data/DEMO.db       the company database of company VXDEMO
//   FOLDER/server/Data/VXSERVER.db   the server database (rights, schemes,
//                                    requests, the portal's users)
//   FOLDER/server/S_PKG/             the programs' server parts (the server's
//                                    default work folder), each also as its
//                                    archive, with the signed package list
//   FOLDER/publisher/packages.key    the installation's private key that signs
//                                    the package list (owner-only; kept when
//                                    it exists)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// The demo session: user, company and company database.
inline constexpr std::string_view kDemoUser = "DS";
inline constexpr std::string_view kDemoCompany = "VXDEMO";
inline constexpr std::string_view kDemoDatabase = "DEMO";
// The demo user's documented password (demo data, company_demo.sql; FIN01
// signs in with "fin01-demo", FIN02 with "fin02-demo").
inline constexpr std::string_view kDemoPassword = "ds-demo";

// The port of the portal service (suite/portal) unless one is configured.
inline constexpr std::uint16_t kDefaultPortalPort = 8210;

// The editions of the module an installation can be laid out for: the
// current one, and the earlier one without the receivers dialogs.
inline constexpr int kCurrentEdition = 9;
inline constexpr int kEarlierEdition = 7;

struct TDemoInstallationOptions {
    std::string serverLibrary;        // the ReportCounterS library the registry names
    std::string workerProgram;        // the job queue's worker (vxappserver) the registry
                                      // names to start; "" names none
    std::vector<std::string> serverParts;  // server-part libraries copied into S_PKG
    std::string uiCodePage = "936";   // "936", "950" or "437"
    int edition = kCurrentEdition;    // kCurrentEdition or kEarlierEdition
    bool replace = false;             // replace the files of an earlier installation
    // The portal service's port on the loopback: CoravelS.ini [Portal] Port,
    // and the company's integration settings 'StartupPortal' "Y" and
    // 'Portal WS' http://127.0.0.1:PORT/portal/ws.
    std::uint16_t portalPort = kDefaultPortalPort;
};

// The files of an installation in the folder (an absolute path).
struct TDemoInstallation {
    std::string registryFile;
    std::string clientFolder;     // with a trailing "/"
    std::string serverFolder;     // with a trailing "/"
    std::string companyDatabase;
    std::string serverDatabase;
    std::string serverPartFolder;  // with a trailing "/"
    std::string packageKeyFile;    // the publisher's private key
};

TDemoInstallation DemoInstallationFiles(const std::string& folder);

// The address of the installation's portal service on the port.
std::string PortalServiceUrl(std::uint16_t port);

// Writes the installation into the folder (made absolute, created when
// missing). Refuses with rtl::Exception, writing nothing, when one of its
// files exists already and `replace` is not set, or an option is invalid.
TDemoInstallation LayOutDemoInstallation(const std::string& folder, const TDemoInstallationOptions& options);

// A company database (schema, message catalogue, query definitions, demo
// data) or a server database (schema, demo rights, the portal's demo users)
// in a new file. The file appears only when every script ran; an existing
// file is replaced then. A company database given the portal service's
// address runs the portal with it (integration settings 'StartupPortal' and
// 'Portal WS'); without one it does not run the portal.
void CreateCompanyDatabase(const std::string& file, const std::string& portalServiceUrl = "");
void CreateServerDatabase(const std::string& file);

}  // namespace suite
