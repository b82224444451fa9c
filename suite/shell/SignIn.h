#pragma once
// The shell signs its user in before it opens a session: the password is
// checked against the company database (suite/data/Credentials.h), and from
// then on the process acts for that user, company and database: server
// objects created in the process serve only that principal, and connections
// to an application server prove the sign-in in their handshake.

#include "platform/rtl/Principal.h"

#include <string_view>

namespace shell {

// Signs the principal in with the password, replacing an earlier sign-in.
// suite::ESignInError when refused (the earlier sign-in is gone then too);
// ado::EDatabaseError when the company database cannot be read.
void SignInProcess(const rtl::TPrincipal& principal, std::string_view password);
// Forgets the process's sign-in.
void SignOutProcess();

}  // namespace shell
