#pragma once
// The bank deposit month batch over the company database, for one bank
// account, one deposit year-month and one currency:
//
//  1. the account must exist (NOTMA), be one the user's data restriction
//     allows, and keep the currency in use (NOTMB);
//  2. a month whose deposits are confirmed (status "Y" or "y") or voided
//     ("x") is refused: it is closed;
//  3. every deposit row of the month (NOTTS) gets its interest of the month,
//     amount x yearly rate (percent) / 1200 rounded to cents (half away from
//     zero), the job date as the date of the last month batch, and the status
//     "N": run, awaiting confirmation.
//
// All of it happens in one transaction: a failure leaves the month as it was.
// A month without deposits is not an error; the summary says so.

#include "platform/ado/VxADO.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "suite/data/DataRestriction.h"

#include <string>
#include <vector>

namespace trqb58s {

// Options that cannot run, or a month that may not run again.
class EBatchError : public rtl::Exception {
public:
    using Exception::Exception;
};

struct TMonthBatchOptions {
    std::string account;
    std::string yearMonth;  // "YYYYMM"
    std::string currency;
    bool log = false;       // list every deposit in the summary
    std::string jobDate;    // "YYYYMMDD"
};

// The options from the form's option values [1..5]: account, year-month,
// currency, log switch "Y"/"N", job date ("" for `today`).
TMonthBatchOptions ReadOptions(const rtl::Variant& values, const std::string& today);

struct TMonthBatchResult {
    int deposits = 0;
    long long interestCents = 0;     // of all deposits together
    std::vector<std::string> lines;  // one per deposit, when the log switch is on
    std::string Summary(const TMonthBatchOptions& options) const;
};

// Whose run it is: the user and the data restriction of the user's rights
// for the program. A restriction over NOTMA limits the accounts the user may
// run; one over another table does not limit the batch.
struct TBatchUser {
    std::string id;
    suite::TDataRestriction restriction;
};

TMonthBatchResult RunMonthBatch(ado::TVxADOConnection& company, const TMonthBatchOptions& options,
                                const TBatchUser& user);

// An exact decimal number: units x 10^-scale. Money is computed on these,
// never on binary doubles, so that 1.005 rounds to 1.01 as written.
struct TDecimal {
    long long units = 0;
    int scale = 0;
};

// The shortest decimal that reads back as the stored double (the number as
// it was entered); an EBatchError when it has more than 18 digits before the
// point.
TDecimal DecimalOf(double value);

// Amount x yearly rate in percent / 1200, in cents, rounded half away from zero.
long long MonthInterestCents(TDecimal amount, TDecimal yearlyRatePercent);

// Cents as money text with two decimals ("-0.05", "1750.00").
std::string MoneyText(long long cents);

}  // namespace trqb58s
