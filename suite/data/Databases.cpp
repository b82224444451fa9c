#include "suite/data/Databases.h"

#include "platform/ado/ConnectionString.h"
#include "platform/ado/DatabaseError.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "support/CoravelINI.h"

#include <algorithm>

namespace suite {
namespace {

// DBSettings cells of the main database.
constexpr int kMainDBType = 3;
constexpr int kMainDBName = 4;
constexpr int kMainServerName = 5;

std::string MainSetting(const vx::TCoravelIniS& ini, int column) {
    return rtl::Trim(rtl::VarToStr(ini.DBSettings.At({0, column})));
}

std::string ConnectionString(const TDatabaseLocation& location, std::string_view name) {
    return ado::MakeConnectionString({DatabaseFileName(location, name), std::string(name), ado::TOpenMode::ReadWrite});
}

// The server database takes the writes of every client at once: in WAL mode
// readers and the one writer do not wait for each other, and a commit is one
// write to the log. Synchronous FULL syncs the log at every commit, so a
// request whose number was answered survives a crash of the server and of
// the machine alike.
std::string ServerConnectionString(const TDatabaseLocation& location) {
    ado::TConnectionSettings settings{DatabaseFileName(location, location.serverDatabase), location.serverDatabase};
    settings.BusyTimeout = kServerBusyTimeout;
    settings.JournalMode = "WAL";
    settings.Synchronous = "FULL";
    return ado::MakeConnectionString(settings);
}

}  // namespace

TDatabaseLocation LocateDatabases() {
    const vx::TCoravelIniS ini;
    if (!ini.ErrorCode.empty() || ini.InstallPath.empty()) {
        throw ado::EDatabaseError("The registry names no server folder (Software\\VXR\\Coravel, ServerPath)");
    }
    if (!os::FileExists(ini.IniFileName)) {
        throw ado::EDatabaseError("The server configuration " + ini.IniFileName + " does not exist");
    }
    const std::string type = MainSetting(ini, kMainDBType);
    if (!rtl::SameText(type, "SQLITE")) {
        throw ado::EDatabaseError("The server configuration's database type is \"" + type + "\"; this installation serves SQLITE");
    }
    std::string folder = MainSetting(ini, kMainServerName);
    if (!os::IsAbsolutePath(folder)) folder = ini.InstallPath + folder;
    std::string serverDatabase = MainSetting(ini, kMainDBName);
    if (serverDatabase.empty()) serverDatabase = kDefaultServerDatabase;
    return {os::IncludeTrailingSeparator(folder), serverDatabase};
}

bool IsValidDatabaseName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_' || c == '-';
    });
}

std::string DatabaseFileName(const TDatabaseLocation& location, std::string_view name) {
    if (!IsValidDatabaseName(name)) throw ado::EDatabaseError("\"" + std::string(name) + "\" is not a valid database name");
    return location.folder + std::string(name) + ".db";
}

std::string DatabaseConnectionString(std::string_view name) { return ConnectionString(LocateDatabases(), name); }

std::string ServerDatabaseConnectionString() { return ServerConnectionString(LocateDatabases()); }

}  // namespace suite
