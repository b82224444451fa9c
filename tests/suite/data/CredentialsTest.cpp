// Sign-in against a company database's users and stored password verifiers.

#include "suite/data/Credentials.h"

#include "platform/ado/VxADO.h"
#include "suite/data/Databases.h"
#include "suite/data/DemoInstallation.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using ::testing::HasSubstr;

class CredentialsTest : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        suite::TDemoInstallationOptions options;
        options.serverLibrary = "/opt/vx/libReportCounterS.so";
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options);
        // Set once the files exist and kept for the whole test; the optional lets it be emplaced
        // after the layout.
        registry_.emplace("VX_REGISTRY", files_.registryFile);
    }

    void ExecuteOnCompany(const std::string& sql) {
        ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
        company.ExecSQL(sql);
    }

    // The refusal a sign-in raised, "" when it succeeded.
    static std::string SignInError(const rtl::TPrincipal& who, const std::string& password) {
        // Only ESignInError becomes text; any other exception escapes and fails the test.
        try {
            suite::SignIn(who, password);
        } catch (const suite::ESignInError& e) {
            return e.Message();
        }
        return "";
    }

    suite::TDemoInstallation files_;
    std::optional<ostest::ScopedEnv> registry_;
};

TEST_F(CredentialsTest, DemoUsersSignInWithTheirDocumentedPasswords) {
    const crypto::TScramSecrets secrets = suite::SignIn({"DS", "VXDEMO", "DEMO"}, std::string(suite::kDemoPassword));
    // SignIn returns the SCRAM secrets, and the verifier derived from them must match the stored
    // key.
    EXPECT_EQ(crypto::VerifierOf(secrets).StoredKey, suite::FindVerifier({"DS", "VXDEMO", "DEMO"})->StoredKey);
    EXPECT_EQ(SignInError({"FIN01", "VXDEMO", "DEMO"}, "fin01-demo"), "");
    EXPECT_EQ(SignInError({"FIN02", "VXDEMO", "DEMO"}, "fin02-demo"), "");
}

TEST_F(CredentialsTest, RefusalsDoNotTellWhichPartWasWrong) {
    // MA005 set to 'N' is the inactive case below.
    ExecuteOnCompany("UPDATE VXRMA SET MA005 = 'N' WHERE MA001 = 'FIN02'");
    struct Case {
        const char* name;
        rtl::TPrincipal who;
        const char* password;
    };
    const Case cases[] = {
        {"wrong password", {"DS", "VXDEMO", "DEMO"}, "ds-demo2"},
        {"empty password", {"DS", "VXDEMO", "DEMO"}, ""},
        {"another user's password", {"DS", "VXDEMO", "DEMO"}, "fin01-demo"},
        {"ids compare exactly", {"ds", "VXDEMO", "DEMO"}, "ds-demo"},
        {"unknown user", {"NOBODY", "VXDEMO", "DEMO"}, "ds-demo"},
        {"inactive user", {"FIN02", "VXDEMO", "DEMO"}, "fin02-demo"},
        {"invented company", {"DS", "INVENT", "DEMO"}, "ds-demo"},
    };
    // Every case gives the same refusal text, so the message does not tell which part was wrong;
    // user ids compare case-sensitively.
    for (const Case& c : cases) EXPECT_THAT(SignInError(c.who, c.password), HasSubstr("Wrong user id or password")) << c.name;
    // A database name with a path part finds no verifier instead of raising.
    EXPECT_FALSE(suite::FindVerifier({"DS", "VXDEMO", "../DEMO"}).has_value());
}

TEST_F(CredentialsTest, ANewPasswordIsStoredAsAFreshVerifier) {
    // The minimum iteration count, which the stored prefix below expects as 4096.
    suite::SetPassword("DEMO", "FIN01", "new-secret", crypto::kScramMinIterations);
    EXPECT_EQ(SignInError({"FIN01", "VXDEMO", "DEMO"}, "new-secret"), "");
    EXPECT_THAT(SignInError({"FIN01", "VXDEMO", "DEMO"}, "fin01-demo"), HasSubstr("Wrong user id or password"));

    ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
    const std::string stored = ado::SelectRows(company, "SELECT UP002 FROM VXUSERPW WHERE UP001 = 'FIN01'")[0][0].AsString();
    // Only a verifier is stored, never the password text.
    EXPECT_EQ(stored.find("new-secret"), std::string::npos);
    EXPECT_TRUE(stored.starts_with("SCRAM-SHA-256$4096:"));

    // Both an unknown user and a too-short password are refused with ESignInError.
    EXPECT_THROW(suite::SetPassword("DEMO", "NOBODY", "new-secret"), suite::ESignInError);
    EXPECT_THROW(suite::SetPassword("DEMO", "FIN01", "short"), suite::ESignInError);
}

TEST_F(CredentialsTest, ADamagedStoredPasswordIsReportedAsSuch) {
    // A value that is not a verifier raises ECryptoError naming the user, rather than being
    // treated as a wrong password.
    ExecuteOnCompany("UPDATE VXUSERPW SET UP002 = 'plain-text' WHERE UP001 = 'DS'");
    try {
        suite::FindVerifier({"DS", "VXDEMO", "DEMO"});
        FAIL() << "a damaged verifier was accepted";
    } catch (const crypto::ECryptoError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("stored password of user DS"));
    }
}

}  // namespace
