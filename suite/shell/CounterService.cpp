/*
 * Offers two dispatch methods under 'VxShell.Counter'. GetSysInfo reads a company's VXSETTING rows
 * into a 2 x n array. GetCounter trims and upper-cases its name to choose between a read-only
 * SELECT and a connection string, each against the database that DatabaseOf picks.
 */
#include "suite/shell/CounterService.h"

#include "platform/ado/SqlDialect.h"
#include "platform/rtl/StrUtils.h"
#include "suite/data/Databases.h"
#include "suite/shell/ServiceArguments.h"
#include "suite/shell/ShellDatabase.h"

namespace shell {
namespace {

constexpr const char* kSettingsSql = "SELECT SY002, SY003 FROM VXSETTING WHERE SY001 = :COMPANY ORDER BY SY002";

}  // namespace

// Scans while start reaches the end, so the piece after the last comma is read too: 'A,,B,' yields
// A and B, with the empty pieces dropped.
std::vector<std::string> SplitColumnList(const std::string& columns) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= columns.size()) {
        const std::size_t comma = std::min(columns.find(',', start), columns.size());
        std::string name = rtl::Trim(columns.substr(start, comma - start));
        if (!name.empty()) names.push_back(std::move(name));
        start = comma + 1;
    }
    return names;
}

TCounterService::TCounterService(TShellContextPtr context)
    : rtl::DispatchObject("VxShell.Counter"), context_(std::move(context)) {
    DefineMethod("GetSysInfo", 1, [this](Args& args) { return GetSysInfo(rtl::VarToStr(args[0])); });
    DefineMethod("GetCounter", {2, 3}, [this](Args& args) {
        // The optional third argument becomes an empty Variant when absent.
        return GetCounter(rtl::VarToStr(args[0]), args[1], args.Count() > 2 ? args[2] : rtl::Variant());
    });
}

rtl::Variant TCounterService::GetSysInfo(const std::string& companyId) const {
    TShellDatabase database(TDatabaseKind::Company, context_->Session.DatabaseName);
    const TQueryResult settings = database.Query(kSettingsSql, {{"COMPANY", companyId}});
    // No settings gives an empty Variant, not an empty array.
    if (settings.Rows.empty()) return {};
    const int count = static_cast<int>(settings.Rows.size());
    // Dimension one holds the name at 0 and the value at 1; dimension two runs over the rows in
    // SY002 order.
    rtl::Variant answer = rtl::Variant::CreateArray({{0, 1}, {0, count - 1}});
    for (int i = 0; i < count; ++i) {
        const std::vector<rtl::Variant>& row = settings.Rows[static_cast<std::size_t>(i)];
        answer.At({0, i}) = rtl::VarToStr(row[0]);
        answer.At({1, i}) = rtl::VarToStr(row[1]);
    }
    return answer;
}

rtl::Variant TCounterService::GetCounter(const std::string& name, const rtl::Variant& arguments,
                                         const rtl::Variant& session) const {
    const std::string counter = rtl::UpperCase(rtl::Trim(name));
    if (counter == "SIMPLESQL") return SimpleSql(arguments, DatabaseOf(session));
    if (counter == "RESULTCONNECTSTRING") return suite::DatabaseConnectionString(DatabaseOf(session));
    // Unknown names return an empty Variant rather than failing.
    return {};
}

std::string TCounterService::DatabaseOf(const rtl::Variant& session) const {
    // A blank database name falls back to the session's.
    const std::string named = rtl::Trim(rtl::VarToStr(ArrayElement(session, 1)));
    return named.empty() ? context_->Session.DatabaseName : named;
}

rtl::Variant TCounterService::SimpleSql(const rtl::Variant& arguments, const std::string& database) const {
    const std::string sql = rtl::VarToStr(ArrayElement(arguments, 0));
    // Checked before any database is opened.
    if (!ado::IsSingleSelect(sql)) throw rtl::Exception("SimpleSQL runs one SELECT statement only: " + sql);
    TShellDatabase company(TDatabaseKind::Company, database);
    return ado::SelectRows(company.Connection(), sql, {}, SplitColumnList(rtl::VarToStr(ArrayElement(arguments, 1))));
}

}  // namespace shell
