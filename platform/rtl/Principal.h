#pragma once
// Who a call acts for: the signed-in user with the company and the company
// database of the session. A server object that holds its calls to one user
// implements IPrincipalBound; whoever creates it for a client binds it once
// (the application server host after the connection's authentication, or
// the object factory with the principal this process signed in as).

#include <string>

namespace rtl {

struct TPrincipal {
    std::string User;
    std::string Company;
    std::string Database;

    bool Empty() const { return User.empty(); }
    // "DS (company VXDEMO, database DEMO)", for messages.
    std::string Describe() const;
    bool operator==(const TPrincipal&) const = default;
};

class IPrincipalBound {
public:
    virtual ~IPrincipalBound();
    // Binds the object to the principal; binding it again to another one
    // raises rtl::EOleError.
    virtual void BindPrincipal(const TPrincipal& principal) = 0;
};

// The principal this process signed in as (a desktop shell sets it after its
// user signed in); empty when nobody did.
TPrincipal ProcessPrincipal();
void SetProcessPrincipal(const TPrincipal& principal);

}  // namespace rtl
