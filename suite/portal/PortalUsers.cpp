/*
 * Reads one organization's users from VXPORTALUSER through ADO, binding the organization as a
 * query parameter and picking the name column by language. ReadPortalUsers only supplies the
 * server database's connection string.
 */
#include "suite/portal/PortalUsers.h"

#include "platform/ado/VxADO.h"
#include "suite/data/Databases.h"

namespace portal {
namespace {

// Columns of the name in each language.
const char* NameColumn(TPortalLanguage language) {
    // Simplified falls through to PU003, so the query then selects PU003 twice and the name
    // fallback below makes no difference.
    switch (language) {
    case TPortalLanguage::Traditional: return "PU004";
    case TPortalLanguage::English: return "PU005";
    case TPortalLanguage::Simplified: break;
    }
    return "PU003";
}

}  // namespace

std::optional<std::vector<TPortalUser>> ReadPortalUsers(const std::string& organization, TPortalLanguage language) {
    return ReadPortalUsersFrom(suite::ServerDatabaseConnectionString(), organization, language);
}

std::optional<std::vector<TPortalUser>> ReadPortalUsersFrom(const std::string& connectionString,
                                                            const std::string& organization, TPortalLanguage language) {
    ado::TVxADOConnection db(connectionString);
    db.Open();
    const rtl::Variant rows =
        ado::SelectRows(db, "SELECT PU002, PU003, " + std::string(NameColumn(language)) +
                                ", PU006 FROM VXPORTALUSER WHERE PU001 = :ORGANIZATION ORDER BY PU002",
                        {{"ORGANIZATION", rtl::Variant(organization)}});
    // No rows at all means an unknown organization (nullopt), whereas rows that are all unlisted
    // give an empty list.
    if (rows.Length() == 0) return std::nullopt;
    std::vector<TPortalUser> users;
    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
        const rtl::Variant& row = rows[i];
        // Only rows whose fourth column is exactly "Y" are listed; an empty name in the chosen
        // language falls back to the second column.
        if (row[3].AsString() != "Y") continue;
        const std::string localName = row[2].AsString();
        users.push_back({row[0].AsString(), localName.empty() ? row[1].AsString() : localName});
    }
    return users;
}

}  // namespace portal
