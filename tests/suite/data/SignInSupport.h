#pragma once
// Signs a test process in as the shell signs its process in: server objects
// created in the process serve the principal, and connections to an
// application server prove it in their handshake.

#include "platform/midas/Authentication.h"
#include "platform/rtl/Principal.h"
#include "suite/data/Credentials.h"
#include "suite/data/DemoInstallation.h"

#include <string>

namespace suitetest {

inline const rtl::TPrincipal kDemoPrincipal{"DS", "VXDEMO", "DEMO"};

// Needs the installation's company database (VX_REGISTRY) to check the password.
inline void SignInAs(const rtl::TPrincipal& who, const std::string& password) {
    midas::SetClientCredentials(midas::TClientCredentials{who, suite::SignIn(who, password)});
    rtl::SetProcessPrincipal(who);
}

inline void SignOut() {
    rtl::SetProcessPrincipal({});
    midas::SetClientCredentials(std::nullopt);
}

// Signed in for as long as it lives (by default as the demo user).
class ScopedSignIn {
public:
    explicit ScopedSignIn(const rtl::TPrincipal& who = kDemoPrincipal,
                          const std::string& password = std::string(suite::kDemoPassword)) {
        SignInAs(who, password);
    }
    ~ScopedSignIn() { SignOut(); }
    ScopedSignIn(const ScopedSignIn&) = delete;
    ScopedSignIn& operator=(const ScopedSignIn&) = delete;
};

}  // namespace suitetest
