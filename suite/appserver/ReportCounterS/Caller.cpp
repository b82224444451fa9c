/*
 * Checks that each identity a call's arguments name is the bound principal's own, and reads array
 * elements as text for the claim extractors. An absent claim passes.
 */
#include "suite/appserver/ReportCounterS/Caller.h"

namespace appserver {
namespace {

void CheckClaim(const char* what, const std::optional<std::string>& claimed, const std::string& own,
                const rtl::TPrincipal& principal) {
    // The comparison is exact, so a claim that differs only in case or surrounding spaces is
    // refused.
    if (!claimed || *claimed == own) return;
    throw rtl::EOleError("Refused: this session is signed in as " + principal.Describe() + " and may not act for " +
                         what + " \"" + *claimed + "\"");
}

}  // namespace

void CheckClaims(const rtl::TPrincipal& principal, const TClaims& claims) {
    CheckClaim("user", claims.user, principal.User, principal);
    CheckClaim("company", claims.company, principal.Company, principal);
    CheckClaim("database", claims.database, principal.Database, principal);
}

std::optional<std::string> ElementText(const rtl::Variant& array, int index) {
    if (!array.IsArray() || array.DimCount() != 1 || array.Length() <= index) return std::nullopt;
    try {
        return rtl::VarToStr(array[array.LowBound() + index]);
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
}

}  // namespace appserver
