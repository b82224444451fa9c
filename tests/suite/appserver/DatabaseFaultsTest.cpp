#include "RequestTestSupport.h"

#include "platform/rtl/ComObj.h"
#include "suite/appserver/jobs/Notice.h"
#include "tests/platform/ado/AdoTestSupport.h"

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using apptest::RequestArray;
using rtl::Variant;

class DatabaseFaultsTest : public apptest::AppServerTest {
protected:
    // The error text of a call of the server object, "" when it answers.
    static std::string ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

// Every writer of the server and company databases, run again and again on a
// full disk until it fails: what it reports is the full disk, not the
// rollback that follows (SQLite has ended the transaction itself by then).
TEST_F(DatabaseFaultsTest, AFullDiskIsWhatEveryWriterReports) {
    const std::string bulk(3000, 'v');
    int schemes = 0;
    const std::pair<const char*, std::function<std::string()>> writers[] = {
        {"direct run registered", [&] { return Request1({}) == "ERROR" ? ErrorDescript() : ""; }},
        {"queue request registered", [&] { return Request({}) == "ERROR" ? ErrorDescript() : ""; }},
        {"scheme saved",
         [&] {
             return ErrorOf([&] {
                 server_->Call("InsertConTable", {Variant::ArrayOf({"S" + std::to_string(++schemes), "DS", "20240601",
                                                                    "TRQB58", "ed01.text;", bulk, false})});
             });
         }},
        {"end notice written",
         [&] {
             return ErrorOf([&] { jobs::SendEndNotice(jobs::ParseRequest(RequestArray({})), "00000001", true, bulk, rtl::Now()); });
         }},
    };
    const adotest::ScopedFullDisk fullDisk;
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        std::string error;
        for (int attempt = 0; attempt < 200 && error.empty(); ++attempt) error = write();
        EXPECT_NE(error.find("database or disk is full"), std::string::npos) << error;
    }
}

// Many clients at once, each with its own server object as the daemon gives
// every connection one: each registers direct runs, reads its rights and
// ends its runs, and no call is refused because another held the database.
TEST_F(DatabaseFaultsTest, SixtyFourClientsRegisterAndEndTheirRunsAtOnce) {
    constexpr int kClients = 64;
    constexpr int kRuns = 2;
    std::vector<rtl::AutoObjectPtr> servers;
    for (int c = 0; c < kClients; ++c) servers.push_back(os::CreateOleObject("ReportCounterS.dmReportCounter"));
    std::vector<std::string> errors(kClients);
    std::vector<std::vector<std::string>> numbers(kClients);
    std::atomic<bool> start{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            const rtl::AutoObjectPtr& server = servers[static_cast<std::size_t>(c)];
            while (!start) std::this_thread::yield();
            try {
                for (int run = 0; run < kRuns; ++run) {
                    const std::string number = server->Call("Request1", {RequestArray({}), "WS"}).AsString();
                    if (number == "ERROR") throw std::runtime_error(server->Call("ErrorDescript").AsString());
                    numbers[static_cast<std::size_t>(c)].push_back(number);
                    server->Call("GetPower", {Variant::ArrayOf({"DEMO", "DS", "TRQB58", ""})});
                    server->Call("UpdateStatus1", {number, "done", Variant(rtl::Now())});
                }
            } catch (const std::exception& e) {
                errors[static_cast<std::size_t>(c)] = e.what();
            }
        });
    }
    start = true;
    for (std::thread& client : clients) client.join();

    std::set<std::string> distinct;
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(errors[static_cast<std::size_t>(c)], "") << "client " << c;
        distinct.insert(numbers[static_cast<std::size_t>(c)].begin(), numbers[static_cast<std::size_t>(c)].end());
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kClients * kRuns));
    EXPECT_EQ(RequestCount(), kClients * kRuns);
    EXPECT_EQ(ado::SelectRows(Store().Connection(), "SELECT COUNT(*) FROM VXREQUEST WHERE RQ008 <> 'D'")[0][0].AsInteger(), 0);
}

}  // namespace
