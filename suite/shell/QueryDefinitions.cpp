/*
 * Reads the shell services' query definitions from the VXQUERY table of a company database and
 * runs them. FindQueryDefinition looks one up by service, table code and key, splits its caption
 * list and maps its database column to a TDatabaseKind. QueryDefinition wraps that lookup and
 * throws when nothing is found. RunQueryDefinition binds the key values, runs the SQL on the
 * definition's database and passes the rows through the data restriction.
 */
#include "suite/shell/QueryDefinitions.h"

#include "platform/rtl/StrUtils.h"

namespace shell {
namespace {

// The columns come in this order: table code, key, database, SQL, captions and title.
// FindQueryDefinition reads them by these positions.
constexpr const char* kDefinitionSql =
    "SELECT QD002, QD003, QD004, QD005, QD006, QD007 FROM VXQUERY "
    "WHERE UPPER(QD001) = :SERVICE AND UPPER(QD002) = :TABLECODE AND UPPER(QD003) = :QUERYKEY";

std::vector<std::string> SplitCaptions(const std::string& text) {
    std::vector<std::string> captions;
    // An empty text gives no captions. "Code; Name" gives "Code" and "Name". "a;;b" keeps an empty
    // middle caption, and a trailing ";" adds an empty last one.
    if (text.empty()) return captions;
    std::size_t start = 0;
    while (true) {
        const std::size_t separator = text.find(';', start);
        // At the last part, separator is npos, so the substring runs to the end of the text.
        captions.push_back(rtl::Trim(text.substr(start, separator - start)));
        if (separator == std::string::npos) return captions;
        start = separator + 1;
    }
}

TDatabaseKind DatabaseKindOf(const std::string& text) {
    // "server" in any case, with or without surrounding spaces, is Server; anything else,
    // including empty, is Company.
    return rtl::SameText(rtl::Trim(text), "SERVER") ? TDatabaseKind::Server : TDatabaseKind::Company;
}

}  // namespace

std::optional<TQueryDefinition> FindQueryDefinition(std::string_view companyDatabase, std::string_view service,
                                                    std::string_view tableCode, std::string_view key) {
    TShellDatabase database(TDatabaseKind::Company, companyDatabase);
    // The table code and key are trimmed and upper-cased to match the UPPER() columns; the service
    // is only upper-cased.
    const TQueryResult found = database.Query(kDefinitionSql, {{"SERVICE", rtl::UpperCase(service)},
                                                               {"TABLECODE", rtl::UpperCase(rtl::Trim(tableCode))},
                                                               {"QUERYKEY", rtl::UpperCase(rtl::Trim(key))}});
    // When several rows match, the first one is used.
    if (found.Rows.empty()) return std::nullopt;
    const std::vector<rtl::Variant>& row = found.Rows.front();
    TQueryDefinition definition;
    definition.TableCode = rtl::VarToStr(row[0]);
    definition.Key = rtl::VarToStr(row[1]);
    definition.Database = DatabaseKindOf(rtl::VarToStr(row[2]));
    definition.Sql = rtl::VarToStr(row[3]);
    definition.Captions = SplitCaptions(rtl::VarToStr(row[4]));
    definition.Title = rtl::VarToStr(row[5]);
    return definition;
}

TQueryDefinition QueryDefinition(std::string_view companyDatabase, std::string_view service,
                                 std::string_view tableCode, std::string_view key) {
    std::optional<TQueryDefinition> definition = FindQueryDefinition(companyDatabase, service, tableCode, key);
    if (!definition)
        throw rtl::Exception("The company database \"" + std::string(companyDatabase) + "\" defines no " +
                             std::string(service) + " query for table code \"" + std::string(tableCode) +
                             "\" and key \"" + std::string(key) + "\"");
    return *std::move(definition);
}

TQueryResult RunQueryDefinition(const TQueryDefinition& definition, std::string_view companyDatabase,
                                const std::vector<rtl::Variant>& keyValues,
                                const suite::TDataRestriction& restriction) {
    ado::TParameterValues parameters;
    // The first key value binds :P1, the second :P2, and so on.
    for (std::size_t i = 0; i < keyValues.size(); ++i)
        parameters.emplace_back("P" + std::to_string(i + 1), keyValues[i]);
    TShellDatabase database(definition.Database, companyDatabase);
    TQueryResult result = database.Query(definition.Sql, parameters);
    // The restriction filters the fetched rows by the table code and the result's columns, so the
    // definition's SQL does not apply it.
    result.Rows = restriction.Filter(definition.TableCode, result.Columns, std::move(result.Rows));
    return result;
}

}  // namespace shell
