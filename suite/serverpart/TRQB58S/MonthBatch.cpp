#include "suite/serverpart/TRQB58S/MonthBatch.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>
#include <cstdio>

namespace trqb58s {
namespace {

constexpr int kAccount = 1, kYearMonth = 2, kCurrency = 3, kLog = 4, kJobDate = 5;

[[noreturn]] void Fail(const std::string& what) { throw EBatchError(what); }

std::string Option(const rtl::Variant& values, int index) { return rtl::Trim(rtl::VarToStr(values[index])); }

std::string Money(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string MonthKey(const TMonthBatchOptions& o) { return o.account + " " + o.yearMonth + " " + o.currency; }

ado::TParameterValues MonthParameters(const TMonthBatchOptions& o) {
    return {{"ACCOUNT", o.account}, {"YM", o.yearMonth}, {"CURRENCY", o.currency}};
}

void CheckAccountAndCurrency(ado::TVxADOConnection& company, const TMonthBatchOptions& o) {
    if (ado::SelectRows(company, "SELECT MA001 FROM NOTMA WHERE MA001 = :ACCOUNT", {{"ACCOUNT", o.account}}).Length() == 0) {
        Fail("bank account " + o.account + " does not exist");
    }
    if (ado::SelectRows(company, "SELECT MB002 FROM NOTMB WHERE MB001 = :ACCOUNT AND MB002 = :CURRENCY AND MB004 = 'Y'",
                        {{"ACCOUNT", o.account}, {"CURRENCY", o.currency}})
            .Length() == 0) {
        Fail("bank account " + o.account + " keeps no currency " + o.currency + " in use");
    }
}

// A confirmed or voided month is closed to the batch.
void CheckMonthOpen(ado::TVxADOConnection& company, const TMonthBatchOptions& o) {
    const rtl::Variant rows = ado::SelectRows(
        company, "SELECT TS012 FROM NOTTS WHERE TS001 = :ACCOUNT AND TS002 = :YM AND TS003 = :CURRENCY AND TS012 IN ('Y', 'y', 'x')",
        MonthParameters(o));
    for (const rtl::Variant& row : rows.Elements()) {
        if (row[0].AsString() == "x") Fail("the deposits of " + MonthKey(o) + " are voided");
    }
    if (rows.Length() > 0) Fail("the deposits of " + MonthKey(o) + " are confirmed");
}

void UpdateDeposits(ado::TVxADOConnection& company, const TMonthBatchOptions& o, TMonthBatchResult& result) {
    const rtl::Variant rows = ado::SelectRows(
        company, "SELECT TS004, TS006, TS007 FROM NOTTS WHERE TS001 = :ACCOUNT AND TS002 = :YM AND TS003 = :CURRENCY ORDER BY TS004",
        MonthParameters(o));
    ado::TVxADOQuery update(&company);
    update.SetSQL("UPDATE NOTTS SET TS008 = :INTEREST, TS011 = :JOBDATE, TS012 = 'N' "
                  "WHERE TS001 = :ACCOUNT AND TS002 = :YM AND TS003 = :CURRENCY AND TS004 = :LINE");
    for (const rtl::Variant& row : rows.Elements()) {
        const double amount = row[1].AsDouble();
        const double rate = row[2].AsDouble();
        const double interest = MonthInterest(amount, rate);
        for (const auto& [name, value] : MonthParameters(o)) update.Parameters().ParamByName(name).Value = value;
        update.Parameters().ParamByName("INTEREST").Value = interest;
        update.Parameters().ParamByName("JOBDATE").Value = o.jobDate;
        update.Parameters().ParamByName("LINE").Value = row[0];
        update.ExecSQL();
        ++result.deposits;
        result.interest += interest;
        if (o.log) {
            result.lines.push_back("line " + row[0].AsString() + ": amount " + Money(amount) + ", rate " + row[2].AsString() +
                                   "%, interest " + Money(interest));
        }
    }
}

}  // namespace

TMonthBatchOptions ReadOptions(const rtl::Variant& values, const std::string& today) {
    if (!values.IsArray() || values.DimCount() != 1 || values.LowBound() > kAccount || values.HighBound() < kJobDate) {
        Fail("the option values must be an array [1..5]: account, year-month, currency, log switch, job date");
    }
    TMonthBatchOptions o;
    o.account = Option(values, kAccount);
    o.yearMonth = Option(values, kYearMonth);
    o.currency = Option(values, kCurrency);
    o.log = Option(values, kLog) == "Y";
    o.jobDate = Option(values, kJobDate);
    if (o.account.empty() || o.currency.empty()) Fail("the month batch needs a bank account and a currency");
    rtl::TDateTime date;
    if (!rtl::TryStoredYearMonthToDate(o.yearMonth, date)) Fail("\"" + o.yearMonth + "\" is not a year-month YYYYMM");
    if (o.jobDate.empty()) o.jobDate = today;
    if (!rtl::TryStoredDateToDate(o.jobDate, date)) Fail("the job date \"" + o.jobDate + "\" is not a date YYYYMMDD");
    return o;
}

double MonthInterest(double amount, double yearlyRatePercent) {
    return std::round(amount * yearlyRatePercent / 1200 * 100) / 100;
}

std::string TMonthBatchResult::Summary(const TMonthBatchOptions& options) const {
    std::string text = "TRQB58 month batch of " + MonthKey(options) + ": ";
    text += deposits == 0 ? "no deposits to process"
                          : std::to_string(deposits) + (deposits == 1 ? " deposit" : " deposits") + ", interest " + Money(interest);
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

TMonthBatchResult RunMonthBatch(ado::TVxADOConnection& company, const TMonthBatchOptions& options) {
    TMonthBatchResult result;
    company.BeginTrans();
    try {
        CheckAccountAndCurrency(company, options);
        CheckMonthOpen(company, options);
        UpdateDeposits(company, options, result);
        company.CommitTrans();
    } catch (...) {
        company.RollbackTrans();
        throw;
    }
    return result;
}

}  // namespace trqb58s
