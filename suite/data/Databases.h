#pragma once
// Where the installation's SQLite databases live, read from the server
// configuration each time (registry ServerPath -> CoravelS.ini, TCoravelIniS):
//
//   [DBE Setting]
//   MainDBType=SQLITE      the only kind this installation serves
//   MainServerName=Data    the folder of the database files; relative to the
//                          server folder unless absolute; empty: the server folder
//   MainDBName=VXSERVER    the server database's name (default VXSERVER)
//
// A database named NAME is the file NAME.db in that folder: the company
// databases by the name the session gives, the server database by MainDBName.

#include <string>
#include <string_view>

namespace suite {

inline constexpr std::string_view kDefaultServerDatabase = "VXSERVER";
// Milliseconds a statement on the server database waits for the lock of
// another: its writers queue behind each other, and a client waits for an
// answer far longer than that.
inline constexpr int kServerBusyTimeout = 15000;

struct TDatabaseLocation {
    std::string folder;          // with a trailing separator
    std::string serverDatabase;  // the server database's name
};

// Reads the server configuration. Raises ado::EDatabaseError when the
// registry key, the server folder or CoravelS.ini is missing, or the database
// type is not SQLITE.
TDatabaseLocation LocateDatabases();

// Letters (any script), digits, "_" and "-": nothing that could leave the folder.
bool IsValidDatabaseName(std::string_view name);

// The file of the named database; an invalid name raises ado::EDatabaseError.
std::string DatabaseFileName(const TDatabaseLocation& location, std::string_view name);

// Connection strings (platform/ado) of a company database by name and of the
// server database, with the name as Initial Catalog. The server database is
// kept in WAL mode with synchronous commits (see ServerConnectionString in
// Databases.cpp) and waits longer for locks than the default.
std::string DatabaseConnectionString(std::string_view name);
std::string ServerDatabaseConnectionString();

}  // namespace suite
