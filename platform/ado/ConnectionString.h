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
// Other keys are accepted and ignored, as a provider ignores what it does not use.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

enum class TOpenMode { ReadWrite, Read, ReadWriteCreate };

struct TConnectionSettings {
    std::string DataSource;
    std::string InitialCatalog;
    TOpenMode Mode = TOpenMode::ReadWrite;
};

// The key and value of each part, in order, keys as written. A part without
// "=" or with an unterminated quote raises EDatabaseError (naming the key at
// most, never a value, since values may be passwords).
std::vector<std::pair<std::string, std::string>> ParseConnectionString(std::string_view text);

// The settings of a connection string; a later key of the same name wins. An
// unknown provider, an unknown mode or a missing data source raises EDatabaseError.
TConnectionSettings ReadConnectionSettings(std::string_view text);

// The connection string of the settings ("Provider=SQLite;Data Source=...",
// the catalog and the mode when they are not the defaults); values holding
// ";", "=" or quotes are quoted.
std::string MakeConnectionString(const TConnectionSettings& settings);

}  // namespace ado
