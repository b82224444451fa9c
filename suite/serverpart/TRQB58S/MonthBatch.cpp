/*
 * Runs the month batch for one account, year-month and currency. ReadOptions turns the option
 * array into TMonthBatchOptions. RunMonthBatch then opens one transaction, checks the account, the
 * currency and the month's status, and rewrites each deposit row with its interest, the job date
 * and status 'N'. Stored doubles become exact TDecimal values through DecimalOf, and RoundedCents
 * divides and rounds them in 128-bit integers.
 */
#include "suite/serverpart/TRQB58S/MonthBatch.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace trqb58s {
namespace {

// Positions in the option array; ReadOptions checks that its bounds cover all five.
constexpr int kAccount = 1, kYearMonth = 2, kCurrency = 3, kLog = 4, kJobDate = 5;

// Every refused check ends here as an EBatchError; [[noreturn]] lets callers use it in a branch
// with nothing after it.
[[noreturn]] void Fail(const std::string& what) { throw EBatchError(what); }

std::string Option(const rtl::Variant& values, int index) { return rtl::Trim(rtl::VarToStr(values[index])); }

// Past this many decimals the product of two stored numbers is below half a cent.
constexpr int kLargestScale = 36;

__int128 PowerOfTen(int exponent) {
    __int128 power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

// numerator / (factor x 10^scale), rounded half away from zero, as cents.
long long RoundedCents(__int128 numerator, int factor, int scale) {
    // Returning zero here also keeps PowerOfTen below 10^37, which still fits in __int128 even
    // times 12.
    if (scale > kLargestScale) return 0;
    const __int128 divisor = factor * PowerOfTen(scale);
    __int128 quotient = numerator / divisor;
    const __int128 remainder = numerator % divisor;
    // Half away from zero: 1.005 in Cents gives numerator 100500 and divisor 1000, so quotient 100
    // and remainder 500; twice 500 reaches 1000, giving 101. For -100500 the remainder is -500 and
    // the quotient moves to -101.
    if (2 * (remainder < 0 ? -remainder : remainder) >= divisor) quotient += numerator < 0 ? -1 : 1;
    if (quotient > std::numeric_limits<long long>::max() || quotient < -std::numeric_limits<long long>::max()) {
        Fail("an amount or an interest exceeds the range of money");
    }
    return static_cast<long long>(quotient);
}

// The decimal rounded to cents.
long long Cents(TDecimal value) {
    // Multiplying the units by 100 first makes the quotient count cents rather than whole units.
    return RoundedCents(static_cast<__int128>(value.units) * 100, 1, value.scale);
}

std::string MonthKey(const TMonthBatchOptions& o) { return o.account + " " + o.yearMonth + " " + o.currency; }

// Bound to :ACCOUNT, :YM and :CURRENCY in the NOTTS queries; UpdateDeposits copies them onto its
// update for each row.
ado::TParameterValues MonthParameters(const TMonthBatchOptions& o) {
    return {{"ACCOUNT", o.account}, {"YM", o.yearMonth}, {"CURRENCY", o.currency}};
}

// The account's record, which the user's data restriction must allow.
void CheckAccount(ado::TVxADOConnection& company, const TMonthBatchOptions& o, const TBatchUser& user) {
    // Eof means no NOTMA row exists for the account. Otherwise every column name and value is
    // copied into a one-row table for the restriction to filter, and an empty result means the
    // restriction excludes the account.
    ado::TVxADOQuery account(&company);
    account.SetSQL("SELECT * FROM NOTMA WHERE MA001 = :ACCOUNT");
    account.Parameters().ParamByName("ACCOUNT").Value = o.account;
    account.Open();
    if (account.Eof()) Fail("bank account " + o.account + " does not exist");
    std::vector<std::string> columns;
    suite::TRow row;
    for (int i = 0; i < account.FieldCount(); ++i) {
        columns.push_back(account.Fields(i).FieldName());
        row.push_back(account.Fields(i).Value());
    }
    if (user.restriction.Filter("NOTMA", columns, {row}).empty()) {
        Fail("user " + user.id + " may not use bank account " + o.account + ": the data restriction " +
             user.restriction.Target() + " does not allow it");
    }
}

void CheckCurrency(ado::TVxADOConnection& company, const TMonthBatchOptions& o) {
    // Only a NOTMB row with MB004 = 'Y' counts; a currency row without it fails as not in use.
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
    // Voided is checked across all rows first, so a month holding both voided and confirmed rows
    // is reported as voided.
    for (const rtl::Variant& row : rows.Elements()) {
        if (row[0].AsString() == "x") Fail("the deposits of " + MonthKey(o) + " are voided");
    }
    if (rows.Length() > 0) Fail("the deposits of " + MonthKey(o) + " are confirmed");
}

void UpdateDeposits(ado::TVxADOConnection& company, const TMonthBatchOptions& o, TMonthBatchResult& result) {
    // Rows are read before any update, in TS004 order, so the log lines follow the line numbers.
    const rtl::Variant rows = ado::SelectRows(
        company, "SELECT TS004, TS006, TS007 FROM NOTTS WHERE TS001 = :ACCOUNT AND TS002 = :YM AND TS003 = :CURRENCY ORDER BY TS004",
        MonthParameters(o));
    ado::TVxADOQuery update(&company);
    update.SetSQL("UPDATE NOTTS SET TS008 = :INTEREST, TS011 = :JOBDATE, TS012 = 'N' "
                  "WHERE TS001 = :ACCOUNT AND TS002 = :YM AND TS003 = :CURRENCY AND TS004 = :LINE");
    for (const rtl::Variant& row : rows.Elements()) {
        // Both doubles go through DecimalOf, so rounding works on the number as entered, and a
        // non-finite or oversized value stops the batch.
        const TDecimal amount = DecimalOf(row[1].AsDouble());
        const long long interest = MonthInterestCents(amount, DecimalOf(row[2].AsDouble()));
        for (const auto& [name, value] : MonthParameters(o)) update.Parameters().ParamByName(name).Value = value;
        // Written back as a double of whole cents divided by 100.
        update.Parameters().ParamByName("INTEREST").Value = static_cast<double>(interest) / 100;
        update.Parameters().ParamByName("JOBDATE").Value = o.jobDate;
        update.Parameters().ParamByName("LINE").Value = row[0];
        update.ExecSQL();
        ++result.deposits;
        result.interestCents += interest;
        if (o.log) {
            result.lines.push_back("line " + row[0].AsString() + ": amount " + MoneyText(Cents(amount)) + ", rate " +
                                   row[2].AsString() + "%, interest " + MoneyText(interest));
        }
    }
}

}  // namespace

// Trims every option, and only exactly 'Y' switches the log on. An empty job date becomes today
// before it is validated like a given one.
TMonthBatchOptions ReadOptions(const rtl::Variant& values, const std::string& today) {
    // Bounds may extend past 1..5; only those five elements are read.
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

// Formats the shortest round-trip scientific form and reads its digits as units: 1.005 gives
// '1.005e+00', digits 1005 and scale 4 - 1 - 0 = 3.
TDecimal DecimalOf(double value) {
    if (!std::isfinite(value)) Fail("a stored amount or rate is not a number");
    if (value == 0) return {};
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const std::string_view scientific(text, static_cast<std::size_t>(end - text));  // "-1.005e+03"
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c >= '0' && c <= '9') digits += c;
    }
    TDecimal decimal{std::stoll(digits), static_cast<int>(digits.size()) - 1 - std::stoi(std::string(scientific.substr(e + 1)))};
    // A negative scale means trailing zeros. 1500.0 gives '1.5e+03', units 15 and scale 2 - 1 - 3
    // = -2, so two passes make units 1500 at scale 0. Each pass first checks that multiplying by
    // 10 fits.
    for (; decimal.scale < 0; ++decimal.scale) {
        if (decimal.units > std::numeric_limits<long long>::max() / 10) Fail("a stored amount or rate is too large");
        decimal.units *= 10;
    }
    // The sign was skipped as a non-digit and is restored here.
    if (value < 0) decimal.units = -decimal.units;
    return decimal;
}

// Multiplies the units and adds the scales. Amount 1000 (units 1000, scale 0) and rate 1.5 (units
// 15, scale 1) give 15000 / (12 x 10) = 125 cents.
long long MonthInterestCents(TDecimal amount, TDecimal yearlyRatePercent) {
    // amount x rate / 1200 x 100 cents = amount x rate / 12
    return RoundedCents(static_cast<__int128>(amount.units) * yearlyRatePercent.units, 12,
                        amount.scale + yearlyRatePercent.scale);
}

std::string MoneyText(long long cents) {
    const unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    const unsigned long long fraction = magnitude % 100;
    // Fractions below 10 get a leading zero: -5 becomes '-0.05' and 175000 becomes '1750.00'.
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") +
           std::to_string(fraction);
}

std::string TMonthBatchResult::Summary(const TMonthBatchOptions& options) const {
    std::string text = "TRQB58 month batch of " + MonthKey(options) + ": ";
    text += deposits == 0 ? "no deposits to process"
                          : std::to_string(deposits) + (deposits == 1 ? " deposit" : " deposits") + ", interest " + MoneyText(interestCents);
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

TMonthBatchResult RunMonthBatch(ado::TVxADOConnection& company, const TMonthBatchOptions& options,
                                const TBatchUser& user) {
    TMonthBatchResult result;
    // Opened before the checks so that they and the updates all run inside it; an exception from
    // any step below skips Commit.
    ado::TTransaction transaction(company);
    CheckAccount(company, options, user);
    CheckCurrency(company, options);
    CheckMonthOpen(company, options);
    UpdateDeposits(company, options, result);
    transaction.Commit();
    return result;
}

}  // namespace trqb58s
