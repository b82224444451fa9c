/*
 * Tests the application-server object that apptest::AppServerTest makes in-process by ProgID over
 * a fresh demo installation. The tests cover where its class comes from, the SQL dialect it
 * reports, the rights GetPower returns for each user and database, and how a failure stays
 * readable through ErrorDescript. Most tests use the fixture's server_, which serves the demo
 * principal; the rights table makes one object per user through ServerAs.
 */
#include "tests/suite/appserver/RequestTestSupport.h"

#include "platform/os/ComServer.h"
#include "platform/rtl/ComObj.h"
#include "suite/data/Databases.h"
#include "suite/data/DemoInstallation.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using rtl::Variant;

constexpr const char* kProgId = "ReportCounterS.dmReportCounter";

// The object made by ProgID over a demo installation, as the module makes it.
class ReportCounterTest : public apptest::AppServerTest {
protected:
    // Packs the three arguments into GetPower's single four-element array, leaving the last
    // element empty.
    Variant GetPower(Variant database, Variant user, Variant program) {
        return server_->Call("GetPower", {Variant::ArrayOf({database, user, program, ""})});
    }
};

TEST_F(ReportCounterTest, ComesFromTheLibraryTheRegistryNames) {
    ASSERT_NE(server_, nullptr);
    EXPECT_EQ(server_->ClassName(), kProgId);
    // Once the object exists, a class factory must be registered under the same ProgID.
    EXPECT_NE(rtl::FindClassFactory(kProgId), nullptr);
}

TEST_F(ReportCounterTest, SqlTypeIsTheDialectOfTheConfiguredDatabases) {
    // The demo installation's databases report dialect 0, and a successful call leaves
    // ErrorDescript empty.
    EXPECT_EQ(server_->Call("SQLType"), Variant(0));
    EXPECT_EQ(ErrorDescript(), "");
}

TEST_F(ReportCounterTest, RightsOfUsersWithAndWithoutThem) {
    struct Case {
        const char* name;
        Variant database, user, program;
        Variant expected;
    };
    // Rights come back as six elements: user, rights string, program, database, restriction, and a
    // list that starts with its item count. Unknown users, another database and a lower-case id
    // all get the all-"N" string, so user ids are matched case-sensitively.
    const Case cases[] = {
        {"all rights", "DEMO", "DS", "TRQB58",
         Variant::ArrayOf({"DS", "Y,Y,Y,YYYYYYYY", "TRQB58", "DEMO", "", Variant::ArrayOf({0})})},
        {"restricted", "DEMO", "FIN01", "TRQB58",
         Variant::ArrayOf({"FIN01", "Y,Y,N,YYYYNNYN", "TRQB58", "DEMO", "NOTMA.MA001", Variant::ArrayOf({2, "A001", "A002"})})},
        {"unknown user", "DEMO", "NOBODY", "TRQB58",
         Variant::ArrayOf({"NOBODY", "N,N,N,NNNNNNNN", "TRQB58", "DEMO", "", Variant::ArrayOf({0})})},
        {"other database", "OTHER", "DS", "TRQB58",
         Variant::ArrayOf({"DS", "N,N,N,NNNNNNNN", "TRQB58", "OTHER", "", Variant::ArrayOf({0})})},
        {"ids compare exactly", "DEMO", "ds", "TRQB58",
         Variant::ArrayOf({"ds", "N,N,N,NNNNNNNN", "TRQB58", "DEMO", "", Variant::ArrayOf({0})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each user asks for its own rights.
        const rtl::AutoObjectPtr server = ServerAs({c.user.AsString(), "VXDEMO", c.database.AsString()});
        EXPECT_EQ(server->Call("GetPower", {Variant::ArrayOf({c.database, c.user, c.program, ""})}), c.expected);
    }
}

TEST_F(ReportCounterTest, BadArgumentFailsAndIsDescribedUntilTheNextGoodCall) {
    // A bare string in place of the array throws and records a description. It survives repeated
    // reads and is cleared only by the next successful call.
    EXPECT_THROW(server_->Call("GetPower", {Variant("DEMO")}), rtl::EOleError);
    EXPECT_NE(ErrorDescript().find("GetPower takes"), std::string::npos);
    EXPECT_NE(ErrorDescript(), "");  // asking does not clear it
    GetPower("DEMO", "DS", "TRQB58");
    EXPECT_EQ(ErrorDescript(), "");
}

TEST_F(ReportCounterTest, MissingServerDatabaseIsDescribed) {
    // With the server database file removed, GetPower fails naming VXSERVER.db, and the failed
    // attempt does not create the file again.
    std::filesystem::remove(files_.serverDatabase);
    EXPECT_THROW(GetPower("DEMO", "DS", "TRQB58"), rtl::EOleError);
    EXPECT_NE(ErrorDescript().find("VXSERVER.db"), std::string::npos) << ErrorDescript();
    EXPECT_FALSE(std::filesystem::exists(files_.serverDatabase));
}

TEST_F(ReportCounterTest, ConfigurationOfAnotherDatabaseKindIsRefused) {
    // A server configuration naming ORACLE as main database type makes even SQLType fail, and the
    // description names the refused kind.
    WriteFile("demo/server/CoravelS.ini", "[DBE Setting]\nMainDBType=ORACLE\n");
    EXPECT_THROW(server_->Call("SQLType"), rtl::EOleError);
    EXPECT_NE(ErrorDescript().find("ORACLE"), std::string::npos) << ErrorDescript();
}

}  // namespace
