#pragma once
// The rights record GetPower answers, from the tables VXPOWER and VXPOWERITEM
// of the server database, for a company database, a user and a program:
//   [0] user id
//   [1] "run,print,export,flags": the three Y/N rights and the permission
//       flag string (its 7th and 8th letters allow the program form's lookups)
//   [2] program id
//   [3] company database name
//   [4] data restriction text "TABLE.COLUMN" (DataRestriction.h)
//   [5] the restriction's items counted: [n, item 1, ..., item n]
// A user without a rights row has "N,N,N,NNNNNNNN", no restriction and [0].

#include "platform/ado/VxADO.h"
#include "platform/rtl/Variant.h"

#include <string>

namespace suite {

struct TRightsKey {
    std::string database;
    std::string user;
    std::string program;
};

// The key of GetPower's argument [database name, user id, program id, ""];
// anything else raises rtl::EOleError.
TRightsKey RightsKeyOf(const rtl::Variant& request);

rtl::Variant ReadRights(ado::TVxADOConnection& server, const TRightsKey& key);

}  // namespace suite
