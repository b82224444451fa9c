/*
 * Loads the built TRQB58S library, makes its server controller through the exported factory, and
 * runs the month batch by passing Execute a variant array of batch arguments. Each test lays out a
 * fresh demo installation in its own temporary folder and points VX_REGISTRY at it. It then checks
 * the NOTTS deposit rows the batch writes in the company SQLite database, together with the
 * controller's Message. Refusals are expected as exceptions whose text also appears in Message,
 * leaving the rows as they were. The controller must be destroyed before the library is unloaded.
 */
#include "module/SvrController.h"
#include "platform/ado/VxADO.h"
#include "platform/os/DynLib.h"
#include "suite/data/DemoInstallation.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using rtl::Variant;

// The built TRQB58S over a demo company database (May 2024: A001/RMB run but
// unconfirmed, A001/USD confirmed, A002/RMB voided, A003/RMB without status).
class MonthBatchTest : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        suite::TDemoInstallationOptions options;
        options.serverLibrary = "libReportCounterS.so";  // named in the registry, not used here
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options);
        // The registry variable is set before the library is loaded and the controller made.
        // Holding it in an optional lets it be built here, once the installation's registry file
        // exists.
        registry_.emplace("VX_REGISTRY", files_.registryFile);
        library_ = os::TDynamicLibrary(VX_TRQB58S_LIBRARY);
        // An ASSERT in SetUp ends the test; the loader's error tells why the library did not load.
        ASSERT_TRUE(library_.Loaded()) << os::LastLibraryError();
        const auto getController = library_.Proc<GetSvrControllerFunction>(kGetSvrControllerName);
        ASSERT_NE(getController, nullptr);
        // controller_ takes ownership of the object the factory returns.
        controller_.reset(getController());
    }
    void TearDown() override {
        // The controller goes first because its destructor is code inside the library, which
        // Unload removes.
        controller_.reset();
        library_.Unload();
        TempFolderTest::TearDown();
    }

    // The option values as a 1-based array of five: account, year-month, currency, log flag and
    // job date. A log flag of "Y" adds a line per deposit to Message.
    static Variant Values(const char* account, const char* yearMonth, const char* currency, const char* log = "N",
                          const char* jobDate = "20240531") {
        Variant values = Variant::CreateArray({{1, 5}});
        values[1] = account;
        values[2] = yearMonth;
        values[3] = currency;
        values[4] = log;
        values[5] = jobDate;
        return values;
    }
    // The seven-item batch layout, with the user third, the option values fourth and the database
    // fifth.
    static Variant Arguments(const Variant& values, const char* database = "DEMO", const char* user = "DS") {
        return Variant::ArrayOf({"00000001", "VXDEMO", user, values, database, "000000010001", "VX"});
    }

    // Gives FIN01's rights for TRQB58 another data restriction.
    void RestrictFin01(const std::string& target, const std::vector<std::string>& items) {
        // The rights live in the server database, not in the company one.
        ado::TVxADOConnection server("Provider=SQLite;Data Source=" + files_.serverDatabase);
        // Dropping FIN01's items first makes each call replace the restriction rather than add to
        // it; a call with no items leaves the target with none.
        server.ExecSQL("DELETE FROM VXPOWERITEM WHERE PI002 = 'FIN01'");
        ado::TVxADOQuery update(&server);
        update.SetSQL("UPDATE VXPOWER SET PW008 = :TARGET WHERE PW002 = 'FIN01' AND PW003 = 'TRQB58'");
        update.Parameters().ParamByName("TARGET").Value = target;
        update.ExecSQL();
        ado::TVxADOQuery insert(&server);
        insert.SetSQL("INSERT INTO VXPOWERITEM (PI001, PI002, PI003, PI004, PI005) "
                      "VALUES ('DEMO', 'FIN01', 'TRQB58', :N, :ITEM)");
        // Items are numbered from 1 in PI004, in the order given.
        for (std::size_t i = 0; i < items.size(); ++i) {
            insert.Parameters().ParamByName("N").Value = static_cast<int>(i + 1);
            insert.Parameters().ParamByName("ITEM").Value = items[i];
            insert.ExecSQL();
        }
    }

    // TS008, TS011 and TS012 of a deposit row.
    Variant Deposit(const char* account, const char* yearMonth, const char* currency, int line = 1) {
        ado::TVxADOConnection company(CompanyConnection());
        const Variant rows = ado::SelectRows(
            company, "SELECT TS008, TS011, TS012 FROM NOTTS WHERE TS001 = :A AND TS002 = :YM AND TS003 = :C AND TS004 = :L",
            {{"A", account}, {"YM", yearMonth}, {"C", currency}, {"L", line}});
        // Returns an empty Variant when no row matches, so a comparison fails instead of indexing
        // past the end.
        return rows.Length() ? rows[0] : Variant();
    }
    std::string CompanyConnection() const { return "Provider=SQLite;Data Source=" + files_.companyDatabase; }

    suite::TDemoInstallation files_;
    std::optional<ostest::ScopedEnv> registry_;
    os::TDynamicLibrary library_;
    std::unique_ptr<TSvrController> controller_;
};

TEST_F(MonthBatchTest, ServesTheProgram) { EXPECT_EQ(controller_->ProgramId(), "TRQB58"); }

TEST_F(MonthBatchTest, MonthWithoutStatusGetsInterestJobDateAndStatusN) {
    // The job date comes from the values rather than the default 20240531, and the status becomes
    // "N".
    controller_->Execute(Arguments(Values("A003", "202405", "RMB", "N", "20240601")));
    EXPECT_EQ(Deposit("A003", "202405", "RMB"), Variant::ArrayOf({1750.0, "20240601", "N"}));
    EXPECT_EQ(controller_->Message(), "TRQB58 month batch of A003 202405 RMB: 1 deposit, interest 1750.00");
}

TEST_F(MonthBatchTest, UnconfirmedMonthRunsAgain) {
    // With log "Y", Message lists each line. 500000 x 1.35 / 1200 = 562.5 is the month's interest,
    // and the job date is the default.
    controller_->Execute(Arguments(Values("A001", "202405", "RMB", "Y")));
    EXPECT_EQ(Deposit("A001", "202405", "RMB"), Variant::ArrayOf({562.5, "20240531", "N"}));
    EXPECT_EQ(controller_->Message(),
              "TRQB58 month batch of A001 202405 RMB: 1 deposit, interest 562.50\n"
              "line 1: amount 500000.00, rate 1.35%, interest 562.50");
}

// The interest is computed on the decimal numbers as entered: a month's
// interest of exactly half a cent rounds away from zero even where the
// binary product falls just below it (1005 x 1.2 / 1200 = 1.005).
TEST_F(MonthBatchTest, InterestIsRoundedToCentsPerDepositInExactDecimal) {
    const struct {
        const char* amount;
        const char* rate;
        double interest;
    } deposits[] = {
        {"20000", "0.35", 5.83},     // 5.8333...
        {"6", "1", 0.01},            // 0.005
        {"1005", "1.2", 1.01},       // 1.005
        {"2010", "0.6", 1.01},       // 1.005
        {"502.5", "2.4", 1.01},      // 1.005
        {"1234.56", "3.65", 3.76},   // 3.75512
        {"-1005", "1.2", -1.01},     // a reversal: half away from zero
        {"0.01", "0.0001", 0.0},     // far below a cent
    };
    ado::TVxADOConnection company(CompanyConnection());
    int line = 0;
    for (const auto& d : deposits) {
        company.ExecSQL("INSERT INTO NOTTS (TS001, TS002, TS003, TS004, TS005, TS006, TS007) VALUES ('A003', '202406', "
                        "'RMB', " + std::to_string(++line) + ", '20240603', " + d.amount + ", " + d.rate + ")");
    }
    // The total is the sum of the rounded lines: 5.83 + 0.01 + 1.01 + 1.01 + 1.01 + 3.76 - 1.01 +
    // 0 = 11.62.
    controller_->Execute(Arguments(Values("A003", "202406", "RMB", "Y")));
    // Reset so the reads use the same line numbers as the inserts.
    line = 0;
    for (const auto& d : deposits) {
        SCOPED_TRACE(std::string(d.amount) + " at " + d.rate);
        // Compares doubles exactly: the stored interest must equal the literal, not merely come
        // close to it.
        EXPECT_EQ(Deposit("A003", "202406", "RMB", ++line)[0].AsDouble(), d.interest);
    }
    EXPECT_THAT(controller_->Message(),
                testing::StartsWith("TRQB58 month batch of A003 202406 RMB: 8 deposits, interest 11.62\n"));
    EXPECT_THAT(controller_->Message(), testing::HasSubstr("line 3: amount 1005.00, rate 1.2%, interest 1.01"));
    EXPECT_THAT(controller_->Message(), testing::HasSubstr("line 7: amount -1005.00, rate 1.2%, interest -1.01"));
}

TEST_F(MonthBatchTest, MonthWithoutDepositsIsNoFailure) {
    // 202406 has no deposits in a fresh demo, so the batch says so and does not throw.
    controller_->Execute(Arguments(Values("A003", "202406", "RMB")));
    EXPECT_EQ(controller_->Message(), "TRQB58 month batch of A003 202406 RMB: no deposits to process");
}

TEST_F(MonthBatchTest, RefusalsSayWhyAndChangeNothing) {
    struct Case {
        const char* name;
        Variant arguments;
        const char* says;
    };
    // Each case changes one thing from a passing run. Two cases build the top array by hand, and
    // one points the database outside the installation's folder.
    const Case cases[] = {
        {"confirmed month", Arguments(Values("A001", "202405", "USD")), "are confirmed"},
        {"voided month", Arguments(Values("A002", "202405", "RMB")), "are voided"},
        {"unknown account", Arguments(Values("Z999", "202405", "RMB")), "Z999 does not exist"},
        {"currency not in use", Arguments(Values("A002", "202405", "HKD")), "keeps no currency HKD"},
        {"year-month not stored", Arguments(Values("A003", "2024/05", "RMB")), "not a year-month"},
        {"job date not stored", Arguments(Values("A003", "202405", "RMB", "N", "31.05.2024")), "job date"},
        {"no account", Arguments(Values("", "202405", "RMB")), "needs a bank account"},
        {"values too short", Arguments(Variant::ArrayOf({"A003", "202405"})), "option values"},
        {"no batch layout", Variant::ArrayOf({"00000001", "VXDEMO"}), "batch arguments"},
        {"database outside the folder", Arguments(Values("A003", "202405", "RMB"), "../DEMO"), "DEMO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the exception and Message must carry the reason; a case that runs is a failure.
        try {
            controller_->Execute(c.arguments);
            ADD_FAILURE() << "ran";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(controller_->Message().find(c.says), std::string::npos) << controller_->Message();
        }
    }
    // After all the refusals the demo rows are unchanged: A001/USD confirmed, A002/RMB with status
    // "x", and A003/RMB with no job date or status.
    EXPECT_EQ(Deposit("A001", "202405", "USD"), Variant::ArrayOf({5.83, "20240531", "Y"}));
    EXPECT_EQ(Deposit("A002", "202405", "RMB"), Variant::ArrayOf({90.0, "20240531", "x"}));
    EXPECT_EQ(Deposit("A003", "202405", "RMB"), Variant::ArrayOf({1750.0, "", ""}));
}

// The batch reads the user's data restriction from the rights in the server
// database: a restriction over NOTMA limits the accounts, by whichever column
// it names; one over another table does not limit the batch. A refusal
// changes nothing.
TEST_F(MonthBatchTest, TheUsersDataRestrictionLimitsTheAccountsItRuns) {
    // The order of the cases matters. The demo cases come first, and each later RestrictFin01
    // replaces the previous case's restriction in the same database. The cases show that table and
    // column match regardless of case (notma.ma005) and that a restriction over NOTMB lets any
    // account run. An empty item list under NOTMA.MA001 refuses even A001.
    const struct {
        const char* user;
        const char* target;  // FIN01's restriction; nullptr: the demo's (NOTMA.MA001: A001, A002)
        std::vector<std::string> items;
        const char* account;
        const char* says;  // the refusal; nullptr: the batch runs
    } cases[] = {
        {"DS", nullptr, {}, "A003", nullptr},
        {"FIN01", nullptr, {}, "A001", nullptr},
        {"FIN01", nullptr, {}, "A003",
         "user FIN01 may not use bank account A003: the data restriction NOTMA.MA001 does not allow it"},
        {"FIN01", "notma.ma005", {"1"}, "A003", "the data restriction notma.ma005 does not allow it"},
        {"FIN01", "NOTMA.MA005", {"1", "2"}, "A003", nullptr},
        {"FIN01", "NOTMA.MA001", {}, "A001", "does not allow it"},
        {"FIN01", "NOTMB.MB001", {"A001"}, "A003", nullptr},
        {"FIN01", "NOTMA.MA099", {"A003"}, "A003", "does not answer the column MA099"},
        {"FIN01", "NOTMA", {"A003"}, "A003", "\"NOTMA\" names no TABLE.COLUMN"},
        {"FIN01", "", {"A003"}, "A003", "lists values but names no TABLE.COLUMN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + (c.target ? c.target : "(demo)") + " " + c.account);
        if (c.target) RestrictFin01(c.target, c.items);
        ado::TVxADOConnection company(CompanyConnection());
        // Clears the job date and status of the month's RMB rows before each case. That way an "N"
        // after a run, or empty fields after a refusal, comes from this case alone.
        company.ExecSQL("UPDATE NOTTS SET TS011 = '', TS012 = '' WHERE TS002 = '202405' AND TS003 = 'RMB'");
        try {
            controller_->Execute(Arguments(Values(c.account, "202405", "RMB"), "DEMO", c.user));
            EXPECT_EQ(c.says, nullptr) << "ran";
            EXPECT_EQ(Deposit(c.account, "202405", "RMB")[2], Variant("N"));
        } catch (const std::exception& e) {
            // A throw in a case that should run fails here and ends the test.
            ASSERT_NE(c.says, nullptr) << e.what();
            EXPECT_THAT(e.what(), testing::HasSubstr(c.says));
            EXPECT_THAT(controller_->Message(), testing::HasSubstr(c.says));
            const Variant deposit = Deposit(c.account, "202405", "RMB");
            EXPECT_EQ(Variant::ArrayOf({deposit[1], deposit[2]}), Variant::ArrayOf({"", ""})) << "changed";
        }
    }
}

}  // namespace
