/*
 * Exposes the validator to modules as a dispatch object named "VxShell.Validator", with two
 * settable properties and two five-argument methods. Both methods go through Check, which picks
 * the database, parses the restriction text and runs the CHECK query definition. The two methods
 * differ only in how much of the result they hand back through their out argument. Check reads
 * baseLimited_ on every call, so a new BaseLimited applies from the next call on.
 */
#include "suite/shell/ValidatorService.h"

#include "platform/rtl/StrUtils.h"
#include "suite/shell/QueryDefinitions.h"
#include "suite/shell/ServiceArguments.h"

namespace shell {

TValidatorService::TValidatorService(TShellContextPtr context)
    : rtl::DispatchObject("VxShell.Validator"), context_(std::move(context)) {
    DefineProperty(
        "ProductID", [this] { return rtl::Variant(productId_); },
        [this](const rtl::Variant& value) { productId_ = value.AsInteger(); });
    DefineProperty(
        "BaseLimited", [this] { return rtl::Variant(baseLimited_); },
        [this](const rtl::Variant& value) { baseLimited_ = rtl::VarToStr(value); });
    // The first three arguments are converted to strings; args[3] and args[4] pass on as Variants
    // unconverted, and args[4] binds to the out parameter.
    DefineMethod("CheckValue", 5, [this](Args& args) {
        return rtl::Variant(CheckValue(rtl::VarToStr(args[0]), rtl::VarToStr(args[1]), rtl::VarToStr(args[2]),
                                       args[3], args[4]));
    });
    DefineMethod("QueryData", 5, [this](Args& args) {
        return rtl::Variant(QueryData(rtl::VarToStr(args[0]), rtl::VarToStr(args[1]), rtl::VarToStr(args[2]),
                                      args[3], args[4]));
    });
}

bool TValidatorService::CheckValue(const std::string& tableCode, const std::string& key, const std::string& database,
                                   const rtl::Variant& keyValues, rtl::Variant& row) const {
    const TQueryResult found = Check(tableCode, key, database, keyValues);
    // Only the first row is handed back, and any further rows are dropped; with no rows, the out
    // value becomes an empty Variant.
    row = found.Rows.empty() ? rtl::Variant() : RowToVariant(found.Rows.front());
    return !found.Rows.empty();
}

bool TValidatorService::QueryData(const std::string& tableCode, const std::string& key, const std::string& database,
                                  const rtl::Variant& keyValues, rtl::Variant& rows) const {
    const TQueryResult found = Check(tableCode, key, database, keyValues);
    rows = found.Rows.empty() ? rtl::Variant() : RowsToVariant(found.Rows);
    return !found.Rows.empty();
}

TQueryResult TValidatorService::Check(const std::string& tableCode, const std::string& key,
                                      const std::string& database, const rtl::Variant& keyValues) const {
    // A blank or all-space name trims to empty, so the session's database is used instead.
    const std::string named = rtl::Trim(database);
    const std::string company = named.empty() ? context_->Session.DatabaseName : named;
    const suite::TDataRestriction restriction = suite::TDataRestriction::FromText(baseLimited_);
    const TQueryDefinition definition = QueryDefinition(company, kCheckService, tableCode, key);
    return RunQueryDefinition(definition, company, ArgumentValues(keyValues), restriction);
}

}  // namespace shell
