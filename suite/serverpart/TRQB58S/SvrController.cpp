// The server controller of TRQB58S and the library's one export.
//
// Execute takes the batch argument array [request number, company, user,
// option values, database, sub-request number, product code], reads the
// user's data restriction for the program from the rights in the server
// database, opens the company database by its name and runs the month batch
// (MonthBatch.h); Message then holds the batch's summary, or why it failed.

#include "module/SvrController.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "suite/data/Databases.h"
#include "suite/data/Rights.h"
#include "suite/serverpart/TRQB58S/MonthBatch.h"

#include <exception>

namespace trqb58s {
namespace {

constexpr int kBatchArguments = 7;
constexpr int kUser = 2;
constexpr int kOptionValues = 3;
constexpr int kDatabase = 4;

constexpr const char* kProgramId = "TRQB58";

// The user's data restriction for the program, read from the server database.
suite::TDataRestriction UserRestriction(const std::string& database, const std::string& user) {
    ado::TVxADOConnection server(suite::ServerDatabaseConnectionString() + ";Mode=Read");
    return suite::TDataRestriction::FromRights(suite::ReadRights(server, {database, user, kProgramId}));
}

class TTRQB58SvrController final : public TSvrController {
public:
    std::string ProgramId() const override { return kProgramId; }
    std::string Message() const override { return message_; }

    void Execute(const rtl::Variant& arguments) override {
        message_.clear();
        try {
            Run(arguments);
        } catch (const std::exception& e) {
            message_ = std::string("TRQB58 month batch failed: ") + e.what();
            throw;
        }
    }

private:
    void Run(const rtl::Variant& arguments) {
        if (!arguments.IsArray() || arguments.DimCount() != 1 || arguments.Length() != kBatchArguments) {
            throw EBatchError("TRQB58S takes the batch arguments [request number, company, user, option values, "
                              "database, sub-request number, product code]");
        }
        const int low = arguments.LowBound();
        const TMonthBatchOptions options =
            ReadOptions(arguments[low + kOptionValues], rtl::FormatDateTime("yyyymmdd", rtl::Date()));
        const std::string database = rtl::Trim(rtl::VarToStr(arguments[low + kDatabase]));
        TBatchUser user;
        user.id = rtl::Trim(rtl::VarToStr(arguments[low + kUser]));
        user.restriction = UserRestriction(database, user.id);
        ado::TVxADOConnection company(suite::DatabaseConnectionString(database));
        company.Open();
        message_ = RunMonthBatch(company, options, user).Summary(options);
    }

    std::string message_;
};

}  // namespace
}  // namespace trqb58s

extern "C" __attribute__((visibility("default"))) TSvrController* GetSvrController() {
    return new trqb58s::TTRQB58SvrController();
}
