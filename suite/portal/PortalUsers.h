#pragma once
// The portal's user table VXPORTALUSER in the installation's server database
// (suite/data/sql/portal_schema.sql): the users of each organization with
// their names in the three languages, and whether they are listed.

#include "suite/portal/PortalProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace portal {

// The listed (active) users of the organization ordered by id, each named in
// the language (the simplified Chinese name where the language has none);
// nullopt when the table holds no user of the organization at all. Raises
// ado::EDatabaseError when the server database cannot be read.
std::optional<std::vector<TPortalUser>> ReadPortalUsers(const std::string& organization, TPortalLanguage language);
// The same from the database the connection string names.
std::optional<std::vector<TPortalUser>> ReadPortalUsersFrom(const std::string& connectionString,
                                                            const std::string& organization, TPortalLanguage language);

}  // namespace portal
