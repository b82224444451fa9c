#pragma once
// The query definitions of the shell's services, kept in the company
// database (table VXQUERY): for a service ("CHECK" for the validator,
// "LOOKUP" for the lookup window), a table code and a key, a SELECT whose
// parameters :P1, :P2, ... take the caller's key values in order, the
// database it runs on, the column captions and the lookup window's title.

#include "platform/rtl/Variant.h"
#include "suite/data/DataRestriction.h"
#include "suite/shell/ShellDatabase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kCheckService = "CHECK";
inline constexpr std::string_view kLookupService = "LOOKUP";

struct TQueryDefinition {
    std::string TableCode;
    std::string Key;
    TDatabaseKind Database = TDatabaseKind::Company;
    std::string Sql;
    std::vector<std::string> Captions;
    std::string Title;
};

// The definition for the service, table code and key (codes compared without
// regard to case), read from the company database; nullopt when there is none.
std::optional<TQueryDefinition> FindQueryDefinition(std::string_view companyDatabase, std::string_view service,
                                                    std::string_view tableCode, std::string_view key);
// The same, raising rtl::Exception naming the service, table code and key when there is none.
TQueryDefinition QueryDefinition(std::string_view companyDatabase, std::string_view service,
                                 std::string_view tableCode, std::string_view key);

// Runs the definition with the key values on its database. A definition is a
// query over the table its table code names: a data restriction over that
// table keeps the rows it allows (suite/data/DataRestriction.h).
TQueryResult RunQueryDefinition(const TQueryDefinition& definition, std::string_view companyDatabase,
                                const std::vector<rtl::Variant>& keyValues,
                                const suite::TDataRestriction& restriction);

}  // namespace shell
