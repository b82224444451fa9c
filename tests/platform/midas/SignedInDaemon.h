#pragma once
// The daemon serves signed-in clients only: these helpers give a test folder
// a demo installation to sign in against (its registry then names the test
// class as well) and sign a raw socket in as a client would.

#include "MidasTestSupport.h"

#include "platform/midas/Authentication.h"
#include "platform/midas/WireProtocol.h"
#include "suite/data/Credentials.h"
#include "suite/data/DemoInstallation.h"
#include "tests/suite/data/SignInSupport.h"

#include <string>

namespace midastest {

// Lays out a demo installation in the folder and makes the folder's registry
// file name both it and the test class.
inline void AddDemoInstallation(const TestFolder& folder) {
    suite::TDemoInstallationOptions options;
    options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
    const suite::TDemoInstallation install = suite::LayOutDemoInstallation(folder.Path() + "demo", options);
    folder.Write("registry.txt", ReadFile(install.registryFile) + "\n" + ReadFile(folder.RegistryFile()));
}

// The demo user's credentials, as the shell keeps them after its sign-in.
inline midas::TClientCredentials DemoCredentials() {
    return {suitetest::kDemoPrincipal, suite::SignIn(suitetest::kDemoPrincipal, std::string(suite::kDemoPassword))};
}

// Signs a raw connection in; false when the server refused.
inline bool SignIn(const RawSocket& socket, const midas::TClientCredentials& credentials) {
    try {
        midas::AuthenticateClient(credentials, [&](const midas::Request& request) {
            socket.Send(midas::EncodeRequest(request));
            return midas::DecodeReply(socket.ReceiveBody());
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace midastest
