#pragma once
// Connection strings of the ADO stand-in, e.g.
//   Provider=SQLite;Data Source=/srv/vx/data/DEMO.db;Initial Catalog=DEMO
// Parts are separated by ";", each "key=value"; keys match without regard to
// case and blanks around keys and values do not count. A value in double or
// single quotes may hold ";" and "=" (a doubled quote inside stands for one).
// Keys:
//   Provider         "SQLite" (the only one; may be left out)
//   Data Source      the database file (required)
//   Initial Catalog  the database's name: "$$" and "NAME.." qualifiers of that
//                    name mean this database (see SqlDialect.h)
//   Mode             "ReadWrite" (default): an existing file, read and written;
//                    "Read": an existing file, read only; "ReadWriteCreate":
//                    created when missing
//   Busy Timeout     milliseconds a statement waits for a lock another
//                    connection holds before it fails (default 5000)
//   Journal Mode     "WAL", "DELETE", "TRUNCATE" or "PERSIST": set when a
//                    writable connection opens (it stays with the file);
//                    empty (default): the file's own
//   Synchronous      "FULL", "NORMAL", "EXTRA" or "OFF": how hard a commit
//                    waits for the disk; empty (default): SQLite's (FULL)
// Other keys are accepted and ignored, as a provider ignores what it does not use.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

enum class TOpenMode { ReadWrite, Read, ReadWriteCreate };

inline constexpr int kDefaultBusyTimeout = 5000;

struct TConnectionSettings {
    std::string DataSource;
    std::string InitialCatalog;
    TOpenMode Mode = TOpenMode::ReadWrite;
    int BusyTimeout = kDefaultBusyTimeout;  // milliseconds
    std::string JournalMode = "";           // upper case, "" for the file's own
    std::string Synchronous = "";           // upper case, "" for SQLite's default
};

// The key and value of each part, in order, keys as written. A part without
// "=" or with an unterminated quote raises EDatabaseError (naming the key at
// most, never a value, since values may be passwords).
std::vector<std::pair<std::string, std::string>> ParseConnectionString(std::string_view text);

// The settings of a connection string; a later key of the same name wins. An
// unknown provider, mode, journal mode or synchronous setting, a busy timeout
// that is not a number of milliseconds, or a missing data source raises
// EDatabaseError.
TConnectionSettings ReadConnectionSettings(std::string_view text);

// The connection string of the settings ("Provider=SQLite;Data Source=...",
// then every other setting that is not its default); values holding ";", "="
// or quotes are quoted.
std::string MakeConnectionString(const TConnectionSettings& settings);

}  // namespace ado
