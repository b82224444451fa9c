/*
 * Builds connection strings for the company and server databases and opens either one through
 * TShellDatabase. Its Query runs a statement and copies every column name and row into a
 * TQueryResult. readOnly sets the open mode for both kinds, but only company databases get
 * kCompanyBusyTimeout. An open failure is rethrown with the database's title in front of the
 * driver's reason. RowToVariant and RowsToVariant turn those rows into nested variant arrays.
 */
#include "suite/shell/ShellDatabase.h"

#include "platform/ado/ConnectionString.h"
#include "suite/data/Databases.h"

namespace shell {
namespace {

// Parses the string and rebuilds it so that only the mode changes; every other setting is kept as
// read.
std::string WithMode(const std::string& connectionString, bool readOnly) {
    ado::TConnectionSettings settings = ado::ReadConnectionSettings(connectionString);
    settings.Mode = readOnly ? ado::TOpenMode::Read : ado::TOpenMode::ReadWrite;
    return ado::MakeConnectionString(settings);
}

std::string ConnectionStringOf(TDatabaseKind kind, std::string_view companyDatabase, bool readOnly) {
    // The server database keeps whatever busy timeout its configured string has.
    if (kind == TDatabaseKind::Server) return WithMode(suite::ServerDatabaseConnectionString(), readOnly);
    return CompanyConnectionString(companyDatabase, readOnly);
}

std::string DatabaseTitle(TDatabaseKind kind, std::string_view companyDatabase) {
    if (kind == TDatabaseKind::Server) return "the server database";
    return "the company database \"" + std::string(companyDatabase) + "\"";
}

}  // namespace

std::string CompanyConnectionString(std::string_view databaseName, bool readOnly) {
    ado::TConnectionSettings settings = ado::ReadConnectionSettings(suite::DatabaseConnectionString(databaseName));
    settings.Mode = readOnly ? ado::TOpenMode::Read : ado::TOpenMode::ReadWrite;
    settings.BusyTimeout = kCompanyBusyTimeout;
    return ado::MakeConnectionString(settings);
}

TShellDatabase::TShellDatabase(TDatabaseKind kind, std::string_view companyDatabase, bool readOnly) {
    try {
        connection_.SetConnectionString(ConnectionStringOf(kind, companyDatabase, readOnly));
        connection_.Open();
    } catch (const ado::EDatabaseError& e) {
        // Only database errors are reworded, e.g. Cannot open the company database "A": followed
        // by the driver's reason; other exceptions pass through unchanged.
        throw ado::EDatabaseError("Cannot open " + DatabaseTitle(kind, companyDatabase) + ": " + e.Reason());
    }
}

TQueryResult TShellDatabase::Query(std::string_view sql, const ado::TParameterValues& values) {
    ado::TVxADOQuery query(&connection_);
    query.SetSQL(std::string(sql));
    ado::TParameters& parameters = query.Parameters();
    // Every parameter starts as Null so that those missing from values stay Null; names in values
    // that the statement lacks are ignored.
    for (int i = 0; i < parameters.Count(); ++i) parameters.Items(i).Value = rtl::Variant::Null();
    for (const auto& [name, value] : values)
        if (ado::TParameter* parameter = parameters.FindParam(name)) parameter->Value = value;
    query.Open();
    TQueryResult result;
    for (int i = 0; i < query.FieldCount(); ++i) result.Columns.push_back(query.Fields(i).FieldName());
    for (; !query.Eof(); query.Next()) {
        std::vector<rtl::Variant> row;
        for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.Fields(i).Value());
        result.Rows.push_back(std::move(row));
    }
    return result;
}

rtl::Variant RowToVariant(const std::vector<rtl::Variant>& row) { return rtl::Variant::ArrayOf(row); }

rtl::Variant RowsToVariant(const std::vector<std::vector<rtl::Variant>>& rows) {
    std::vector<rtl::Variant> elements;
    elements.reserve(rows.size());
    for (const auto& row : rows) elements.push_back(RowToVariant(row));
    return rtl::Variant::ArrayOf(std::move(elements));
}

}  // namespace shell
