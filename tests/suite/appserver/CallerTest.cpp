// The server object serves the principal it was bound to and nobody else:
// the user, company and database its calls name must be that principal's,
// and a direct run only its registering principal may run and end.

#include "tests/suite/appserver/RequestTestSupport.h"

#include "platform/rtl/ComObj.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using ::testing::HasSubstr;
using apptest::RequestArray;
using apptest::TRequestSpec;
using rtl::Variant;

class CallerTest : public apptest::AppServerTest {
protected:
    // The text a call raised, or the reason a request answered "ERROR" with.
    std::string Refusal(rtl::AutoObject& server, const std::string& method, std::vector<Variant> args) {
        // Refusal finds the reason by two routes: the message of a thrown EOleError, or an "ERROR"
        // answer followed by ErrorDescript on the same object.
        try {
            const Variant answer = server.Call(method, std::move(args));
            if (answer == Variant("ERROR")) return server.Call("ErrorDescript").AsString();
        } catch (const rtl::EOleError& e) {
            return e.Message();
        }
        // A served call yields "(served)". That text never holds "may not act for" or "belongs to
        // another user", so a served call fails the caller's HasSubstr and shows itself in the
        // output.
        return "(served)";
    }

    // Builds the twelve arguments of ExecSvrDLL; only the run number, user and account vary. The
    // account travels inside the option values, and the eleventh element is the number's first
    // eight characters plus "0001", so "00000001" gives "000000010001".
    static Variant ExecArgs(const std::string& number, const std::string& user, const std::string& account) {
        TRequestSpec spec;
        spec.account = account;
        return Variant::ArrayOf({number, "TRQB58", 0, "VXDEMO", user, "ReportCounterS.dmReportCounter", "B", "DEMO",
                                 apptest::OptionValues(spec), 1, number.substr(0, 8) + "0001", "VX"});
    }
    // Call takes its arguments one by one, so the array is unpacked into a vector to pass
    // ExecSvrDLL twelve separate arguments.
    static std::vector<Variant> Elements(const Variant& array) {
        std::vector<Variant> elements;
        for (const Variant& e : array.Elements()) elements.push_back(e);
        return elements;
    }
};

TEST_F(CallerTest, CallsNamingAnotherUserCompanyOrDatabaseAreRefused) {
    // Each request case starts from the default RequestArray and changes one field of its first
    // element: index 5 for the user, 4 for the company, 6 for the database. The refusal is then
    // due to that field alone.
    const auto request = [](auto change) {
        Variant array = RequestArray({});
        change(array[0]);
        return array;
    };
    struct Case {
        const char* name;
        const char* method;
        std::vector<Variant> args;
        const char* says;
    };
    const Case cases[] = {
        {"another user's rights", "GetPower", {Variant::ArrayOf({"DEMO", "FIN01", "TRQB58", ""})}, "user \"FIN01\""},
        {"rights in another database", "GetPower", {Variant::ArrayOf({"OTHER", "DS", "TRQB58", ""})}, "database \"OTHER\""},
        {"a request as another user", "Request", {request([](Variant& e) { e[5] = "FIN01"; })}, "user \"FIN01\""},
        {"a request of an invented company", "Request", {request([](Variant& e) { e[4] = "INVENT"; })},
         "company \"INVENT\""},
        {"a direct run in another database", "Request1", {request([](Variant& e) { e[6] = "OTHER"; }), "WS"},
         "database \"OTHER\""},
        {"another user's schemes", "LoadTable", {Variant::ArrayOf({"FIN01", "TRQB58"})}, "user \"FIN01\""},
        {"saving as another user", "InsertConTable",
         {Variant::ArrayOf({"x", "FIN01", "20240601", "TRQB58", "ed01", "A001", true})}, "user \"FIN01\""},
        {"deleting another user's scheme", "DeleteConTable", {Variant::ArrayOf({"x", "FIN01", "TRQB58"})},
         "user \"FIN01\""},
        {"renaming another user's scheme", "ChangeConName",
         {Variant::ArrayOf({"x", "FIN01", "TRQB58"}), Variant::ArrayOf({"y", "FIN01", "TRQB58"})}, "user \"FIN01\""},
        {"running as another user", "ExecSvrDLL", Elements(ExecArgs("00000001", "FIN01", "A003")), "user \"FIN01\""},
    };
    // The case name is streamed into each failure, so the message shows which call was served.
    for (const Case& c : cases) {
        EXPECT_THAT(Refusal(*server_, c.method, c.args), HasSubstr("may not act for " + std::string(c.says))) << c.name;
    }
    // None of the refused Request or Request1 calls left a stored request, so the refusal comes
    // before registration.
    EXPECT_EQ(RequestCount(), 0);
}

// A direct run belongs to whoever registered it: another signed-in user can
// neither run it nor end it, and its owner runs only the values registered.
TEST_F(CallerTest, ADirectRunIsRunAndEndedOnlyByItsOwnerWithItsValues) {
    // A second server object bound to FIN01 in the same company and database; server_ stays bound
    // to the fixture's principal.
    const rtl::AutoObjectPtr fin01 = ServerAs({"FIN01", "VXDEMO", "DEMO"});
    TRequestSpec ownRequest;
    ownRequest.user = "FIN01";
    ownRequest.account = "A001";
    const std::string number = fin01->Call("Request1", {RequestArray(ownRequest), "WS"}).AsString();
    ASSERT_NE(number, "ERROR") << fin01->Call("ErrorDescript").AsString();

    // server_ passes the registered account A001, so ownership is the only difference from a call
    // the owner could make.
    EXPECT_THAT(Refusal(*server_, "ExecSvrDLL", Elements(ExecArgs(number, "DS", "A001"))), HasSubstr("belongs to another user"));
    EXPECT_THAT(Refusal(*server_, "UpdateStatus1", {number, "done", Variant(rtl::Now())}), HasSubstr("belongs to another user"));
    // The owner itself is refused when the account is A003 rather than the A001 it registered.
    EXPECT_THAT(Refusal(*fin01, "ExecSvrDLL", Elements(ExecArgs(number, "FIN01", "A003"))),
                HasSubstr("option values differ"));
    // None of the three refused calls ended or changed the run.
    EXPECT_EQ(Stored(number).state, jobs::TState::Running);
}

TEST_F(CallerTest, AnObjectNobodySignedInForServesNothing) {
    // Clearing the process principal before creating the object leaves the object unbound.
    rtl::SetProcessPrincipal({});
    const rtl::AutoObjectPtr unbound = os::CreateOleObject("ReportCounterS.dmReportCounter");
    for (const char* method : {"SQLType", "GetPower"}) {
        std::vector<Variant> args;
        // GetPower needs its argument array; SQLType takes none.
        if (std::string(method) == "GetPower") args.push_back(Variant::ArrayOf({"DEMO", "DS", "TRQB58", ""}));
        EXPECT_THAT(Refusal(*unbound, method, args), HasSubstr("Not signed in")) << method;
    }
    auto* bound = dynamic_cast<rtl::IPrincipalBound*>(unbound.get());
    ASSERT_NE(bound, nullptr);
    bound->BindPrincipal(kDemoPrincipal);
    // Binding again to the same principal is accepted, but binding to a different one throws, so a
    // bound object cannot be taken over.
    EXPECT_NO_THROW(bound->BindPrincipal(kDemoPrincipal));
    EXPECT_THROW(bound->BindPrincipal({"FIN01", "VXDEMO", "DEMO"}), rtl::EOleError);
    EXPECT_EQ(unbound->Call("SQLType"), Variant(0));
}

}  // namespace
