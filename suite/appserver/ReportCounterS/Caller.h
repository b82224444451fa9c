#pragma once
// Who a call of the server object claims to act for, and the check that the
// claim is the bound principal's own: the user, company and company database
// that a method's arguments name must be those the connection signed in as
// (or, in process, those this process signed in as).

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/Principal.h"

#include <functional>
#include <optional>
#include <string>

namespace appserver {

struct TClaims {
    std::optional<std::string> user = std::nullopt;
    std::optional<std::string> company = std::nullopt;
    std::optional<std::string> database = std::nullopt;
};

// The claims of a method's arguments; arguments of the wrong shape claim
// nothing (the method refuses them itself).
using TClaimsOf = std::function<TClaims(const rtl::DispatchArgs& args)>;

// Raises rtl::EOleError naming both when a claim is not the principal's.
void CheckClaims(const rtl::TPrincipal& principal, const TClaims& claims);

// Element `index` of a one-dimensional array counted from its low bound, as
// text; nothing when the value is no such array or too short.
std::optional<std::string> ElementText(const rtl::Variant& array, int index);

}  // namespace appserver
