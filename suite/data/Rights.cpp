/*
 * Builds GetPower's rights record for a database, user and program. RightsKeyOf checks the request
 * array and unpacks it into a TRightsKey. ReadRights looks that key up in VXPOWER, joins the four
 * rights columns into one comma-separated text, and then reads the restriction items from
 * VXPOWERITEM with the same key parameters. A key without a VXPOWER row gets the fixed no-rights
 * text and a zero-count item list, and VXPOWERITEM is then not queried.
 */
#include "suite/data/Rights.h"

#include "platform/rtl/AutoObject.h"

#include <vector>

namespace suite {
namespace {

// Returned when no VXPOWER row matches: three Y/N rights and eight flag letters, joined the same
// way as a real row's columns.
constexpr std::string_view kNoRights = "N,N,N,NNNNNNNN";

ado::TParameterValues KeyValues(const TRightsKey& key) {
    return {{"DB", key.database}, {"USER", key.user}, {"PROGRAM", key.program}};
}

// [n, item 1, ..., item n] of the user's restriction items, in order.
rtl::Variant RestrictionItems(ado::TVxADOConnection& server, const TRightsKey& key) {
    const rtl::Variant rows = ado::SelectRows(
        server, "SELECT PI005 FROM VXPOWERITEM WHERE PI001 = :DB AND PI002 = :USER AND PI003 = :PROGRAM ORDER BY PI004",
        KeyValues(key));
    // The count goes first, so a user with no items gets [0], the same list the no-rights record
    // carries.
    std::vector<rtl::Variant> items{rtl::Variant(rows.Length())};
    for (const rtl::Variant& row : rows.Elements()) items.push_back(row[0]);
    return rtl::Variant::ArrayOf(std::move(items));
}

}  // namespace

TRightsKey RightsKeyOf(const rtl::Variant& request) {
    if (!request.IsArray() || request.DimCount() != 1 || request.Length() < 3) {
        throw rtl::EOleError("GetPower takes the array [database name, user id, program id, \"\"]");
    }
    // Indexes from the array's own lower bound, because a variant array need not start at 0. A
    // fourth element is never read.
    const int low = request.LowBound();
    return {rtl::VarToStr(request[low]), rtl::VarToStr(request[low + 1]), rtl::VarToStr(request[low + 2])};
}

rtl::Variant ReadRights(ado::TVxADOConnection& server, const TRightsKey& key) {
    const rtl::Variant rows = ado::SelectRows(
        server, "SELECT PW004, PW005, PW006, PW007, PW008 FROM VXPOWER WHERE PW001 = :DB AND PW002 = :USER AND PW003 = :PROGRAM",
        KeyValues(key));
    if (rows.Length() == 0) {
        return rtl::Variant::ArrayOf({key.user, std::string(kNoRights), key.program, key.database, "",
                                      rtl::Variant::ArrayOf({0})});
    }
    const rtl::Variant& r = rows[0];
    const std::string rights = r[0].AsString() + "," + r[1].AsString() + "," + r[2].AsString() + "," + r[3].AsString();
    return rtl::Variant::ArrayOf({key.user, rights, key.program, key.database, r[4].AsString(), RestrictionItems(server, key)});
}

}  // namespace suite
