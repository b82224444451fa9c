#pragma once
// The installation's databases as the shell's services use them: a company
// database by the name the session gives, or the server database, opened
// for one use. Where they are is read from the server configuration each
// time (suite/data/Databases.h).

#include "platform/ado/VxADO.h"
#include "platform/rtl/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class TDatabaseKind { Company, Server };

// Milliseconds the services wait for a company database that another program
// holds locked: long enough for another program's commit, short enough that
// a form that cannot read its company data says so at once instead of
// freezing while it waits for every read in turn.
inline constexpr int kCompanyBusyTimeout = 1500;

// The connection string of a company database, waiting kCompanyBusyTimeout
// for locks; with readOnly the database refuses every change.
std::string CompanyConnectionString(std::string_view databaseName, bool readOnly);

// The columns and rows a query answered.
struct TQueryResult {
    std::vector<std::string> Columns;
    std::vector<std::vector<rtl::Variant>> Rows;
};

class TShellDatabase {
public:
    // Opens the company database of the name (kind Company) or the server
    // database (kind Server), read-only unless asked otherwise. A name that
    // is not valid, a missing file or configuration raise ado::EDatabaseError
    // naming the database.
    TShellDatabase(TDatabaseKind kind, std::string_view companyDatabase, bool readOnly = true);

    ado::TVxADOConnection& Connection() { return connection_; }

    // Runs one statement that returns rows, its ":NAME" parameters taking the
    // values given by name (a parameter without a value is Null).
    TQueryResult Query(std::string_view sql, const ado::TParameterValues& values = {});

private:
    ado::TVxADOConnection connection_;
};

// A row as a variant array with bounds 0..n-1.
rtl::Variant RowToVariant(const std::vector<rtl::Variant>& row);
// Rows as a variant array of row arrays.
rtl::Variant RowsToVariant(const std::vector<std::vector<rtl::Variant>>& rows);

}  // namespace shell
