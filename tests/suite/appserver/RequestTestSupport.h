/*
 * Support for the application-server tests. AppServerTest lays out a demo installation, points
 * VX_REGISTRY at its registry, acts as the demo principal and makes the server object by ProgID.
 * TRequestSpec and RequestArray build the arrays that the server's Request and Request1 take,
 * varying only the fields a test sets. The remaining helpers read back through jobs::TRequestStore
 * and the company database what the server stored, so tests check the files and not only the
 * server's answers.
 */
#pragma once
// A demo installation with the application server object made by ProgID, and
// request arrays built as the program form TRQB58 builds them.

#include "platform/os/ComServer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Principal.h"
#include "suite/appserver/jobs/RequestStore.h"
#include "suite/data/Databases.h"
#include "suite/data/DemoInstallation.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace apptest {

using rtl::Variant;

// What differs between the requests of the tests.
struct TRequestSpec {
    std::string account = "A003";
    std::string yearMonth = "202405";
    std::string currency = "RMB";
    int runMode = 0;
    // Taken when the spec is constructed, so a default spec asks for the current moment.
    rtl::TDateTime runTime = rtl::Now();
    Variant receivers = "";  // receivers XML, or an older client's notice kind 1 to 4
    std::string user = "DS";
    std::string program = "TRQB58";
    std::string database = "DEMO";
    Variant period;         // empty: not periodic
    Variant dynamicFields;  // with a period
};

// Five values indexed from 1, one for each caption RequestArray writes. The fourth and fifth are
// the same for every spec.
inline Variant OptionValues(const TRequestSpec& spec) {
    Variant values = Variant::CreateArray({{1, 5}});
    values[1] = spec.account;
    values[2] = spec.yearMonth;
    values[3] = spec.currency;
    values[4] = "N";
    values[5] = "20240531";
    return values;
}

inline Variant RequestArray(const TRequestSpec& spec) {
    // Twelve elements indexed 1 to 12: program, 12, 5, company, user, database, sending time,
    // server ProgID, "b" if periodic else "B", run mode, run time and receivers. Tests that edit
    // a[0][10] or a[0][11] rely on this order.
    Variant environment = Variant::CreateArray({{1, 12}});
    const bool periodic = !spec.period.IsEmpty();
    const Variant environmentValues[] = {spec.program,      12, 5, "VXDEMO", spec.user, spec.database, rtl::Now(),
                                         "ReportCounterS.dmReportCounter", periodic ? "b" : "B", spec.runMode,
                                         spec.runTime,      spec.receivers};
    for (int i = 1; i <= 12; ++i) environment[i] = environmentValues[i - 1];
    Variant captions = Variant::CreateArray({{1, 5}});
    const char* names[] = {"ed01", "ed03", "ed04", "chkLog", "edPrintDate"};
    // Each caption is a pair holding the control name twice.
    for (int i = 1; i <= 5; ++i) captions[i] = Variant::ArrayOf({names[i - 1], names[i - 1]});
    // A plain request has three parts. A periodic one appends its period and dynamic fields for
    // five, so an empty period always gives the shorter form.
    if (!periodic) return Variant::ArrayOf({environment, captions, OptionValues(spec)});
    return Variant::ArrayOf({environment, captions, OptionValues(spec), spec.period, spec.dynamicFields});
}

class AppServerTest : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        suite::TDemoInstallationOptions options;
        options.serverLibrary = VX_REPORTCOUNTERS_LIBRARY;
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options);
        registry_.emplace("VX_REGISTRY", files_.registryFile);
        // The process acts for the demo user, as the shell's does after sign-in.
        rtl::SetProcessPrincipal(kDemoPrincipal);
        server_ = os::CreateOleObject("ReportCounterS.dmReportCounter");
    }
    void TearDown() override {
        rtl::SetProcessPrincipal({});
        TempFolderTest::TearDown();
    }

    // A server object serving another principal than the demo user.
    static rtl::AutoObjectPtr ServerAs(const rtl::TPrincipal& principal) {
        // The principal is switched only around the creation and then restored, so server_ and
        // later objects still serve the demo user.
        rtl::SetProcessPrincipal(principal);
        rtl::AutoObjectPtr server = os::CreateOleObject("ReportCounterS.dmReportCounter");
        rtl::SetProcessPrincipal(kDemoPrincipal);
        return server;
    }

    static inline const rtl::TPrincipal kDemoPrincipal{"DS", "VXDEMO", "DEMO"};

    // Puts the built TRQB58S where the server looks for server parts.
    void InstallServerPart() {
        // copy_file fails when the target already exists, so this is called at most once per test.
        std::filesystem::create_directories(files_.serverFolder + "S_PKG");
        std::filesystem::copy_file(VX_TRQB58S_LIBRARY, files_.serverFolder + "S_PKG/TRQB58S.so");
    }

    // Both return the answer as a string: the request number, or "ERROR" on refusal. Request1 also
    // names the client machine "WS-07".
    std::string Request(const TRequestSpec& spec) { return server_->Call("Request", {RequestArray(spec)}).AsString(); }
    std::string Request1(const TRequestSpec& spec) {
        return server_->Call("Request1", {RequestArray(spec), "WS-07"}).AsString();
    }
    std::string ErrorDescript() { return server_->Call("ErrorDescript").AsString(); }

    // Each call opens a new store on the server database, independent of the server object's own
    // connection.
    jobs::TRequestStore Store() { return jobs::TRequestStore(suite::ServerDatabaseConnectionString()); }
    jobs::TStoredRequest Stored(const std::string& number) {
        const std::optional<jobs::TStoredRequest> stored = Store().Find(number);
        // Throws instead of returning nothing, so a missing request fails the test with its
        // number.
        if (!stored) throw std::runtime_error("request " + number + " is not stored");
        return *stored;
    }
    int RequestCount() {
        return ado::SelectRows(Store().Connection(), "SELECT COUNT(*) FROM VXREQUEST")[0][0].AsInteger();
    }
    // Runs the query on company database DEMO, where the server part writes its results.
    Variant CompanyRows(const std::string& sql) {
        ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
        return ado::SelectRows(company, sql);
    }

    suite::TDemoInstallation files_;
    std::optional<ostest::ScopedEnv> registry_;
    rtl::AutoObjectPtr server_;
};

}  // namespace apptest
