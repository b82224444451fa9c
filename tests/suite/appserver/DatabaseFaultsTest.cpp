#include "RequestTestSupport.h"

#include "platform/rtl/ComObj.h"
#include "suite/appserver/jobs/Notice.h"
#include "tests/platform/ado/AdoTestSupport.h"

#include <functional>
#include <string>
#include <utility>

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

}  // namespace
