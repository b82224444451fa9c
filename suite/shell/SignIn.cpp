/*
 * Sign-in first clears any earlier sign-in, then checks the password to get SCRAM secrets, and
 * installs the client credentials before the process principal; sign-out clears them in the
 * reverse order.
 */
#include "suite/shell/SignIn.h"

#include "platform/midas/Authentication.h"
#include "suite/data/Credentials.h"

namespace shell {

void SignInProcess(const rtl::TPrincipal& principal, std::string_view password) {
    SignOutProcess();
    crypto::TScramSecrets secrets = suite::SignIn(principal, password);
    midas::SetClientCredentials(midas::TClientCredentials{principal, std::move(secrets)});
    rtl::SetProcessPrincipal(principal);
}

void SignOutProcess() {
    rtl::SetProcessPrincipal({});
    midas::SetClientCredentials(std::nullopt);
}

}  // namespace shell
