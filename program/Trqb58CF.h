#pragma once
// TfrmTRQB58: the form of the bank deposit month batch, program TRQB58 of the
// notes-and-funds subsystem ("TRQ", the letters its component name carries).
// The user enters a bank account and a currency, each checked on leaving and
// looked up with F2 or its button; the deposit year-month is the company's
// current month in the company's date style. Before every request the
// month's deposit status is read: a confirmed or voided month is refused, a
// month already run asks for confirmation.
//
// Options of a request: 1 the account, 2 the year-month "yyyymm", 3 the
// currency, then the batch form's log switch and job date.

#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "framework/BaseBatchCF.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

class TfrmTRQB58 : public TfrmBaseBatch {
public:
    explicit TfrmTRQB58(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // ---- Components of the first option page ----------------------------------------------------
    TDBLabel* lbl01;
    vcl::TEdit* ed01;           // bank account code, required
    TF2Button* btn01;           // account lookup
    TDBLabel* lbl02;
    vcl::TEdit* ed02;           // bank name, shown only
    TDBLabel* lbl03;
    vcl::TMaskEdit* ed03;       // deposit year-month in the company's style, shown only
    TDBLabel* lbl04;
    vcl::TEdit* ed04;           // currency code, required
    TF2Button* F2Button1;       // currency lookup
    vcl::TLabel* lbl041;        // currency name

    // ---- Framework operations --------------------------------------------------------------------
    void ConfigureProgram() override;
    // Shows the current month; false when the company's date style or
    // current month cannot be read.
    bool Initialize(const rtl::Variant& params) override;
    bool GetOptionCaptions(rtl::Variant& captions, int offset) override;
    // Refused (false) when the month's deposit status forbids the run.
    bool GetOptionValues(rtl::Variant& values, int offset) override;
    // [name1, value1, name2, value2, name3, value3]: each named component
    // gets its value as text; an empty second value means the current month.
    bool ApplyHostOptionValues(const rtl::Variant& values) override;
    // Checks account and currency once an opened scheme has set its values.
    bool SchemeOpened() override;
    void LookupKeyPressed(vcl::WORD& key, vcl::TControl* control) override;

    // ---- Event handlers --------------------------------------------------------------------------
    void ed01Exit(vcl::TObject* sender);
    void ed04Exit(vcl::TObject* sender);

    // The current month "yyyymm" of the setting sys021 in the company's date
    // style; false when the style, or the year it needs, is not a number.
    // An unknown style leaves `text` as it was.
    bool CurrentMonthText(std::string& text);
    // The status check's SQL for account, stored year-month and currency,
    // every quote of the codes doubled so that they stay literals.
    static std::string DepositStatusSql(const std::string& account, const std::string& yearMonth,
                                        const std::string& currency);

private:
    void BuildOptionPage();
    // The bank name of the account, or the account reported unknown (false).
    bool CheckAccount();
    void LookupAccount();
    void LookupCurrency();
    // The first chosen row of a lookup, or empty when nothing was chosen.
    rtl::Variant FirstChosenRow(const std::string& tableCode, const std::string& key, const std::string& text,
                                const rtl::Variant& extraKeys);
    // The deposit status of the month and the user's decision on it; false
    // refuses the run, also when the status cannot be read.
    bool DepositStatusAllowsRun();
    // The status the rows of the status check give: 'Y', 'N', 'x', or 0 for none.
    static char DepositStatusOf(const rtl::Variant& rows);
};
