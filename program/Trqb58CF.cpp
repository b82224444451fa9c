/*
 * A batch-program form with one option page for a bank account, its bank name, a deposit
 * year-month and a currency. The constructor builds the controls; the framework then calls the
 * overrides to fill the month, read captions and values, apply values from a host or a scheme, and
 * open lookups. Account and currency are validated when the user leaves them, with CheckFailed
 * recording the latest result, and the currency is always checked and looked up against the
 * account in ed01. Before option values are handed over, the deposit status of the chosen account,
 * month and currency is read through SQL and may stop the run.
 */
#include "program/Trqb58CF.h"

#include "framework/Edition.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"


namespace {

constexpr int kEditLeft = 100;
constexpr int kLabelGap = 4;
constexpr int kButtonGap = 2;
constexpr int kAccountGlyph = 74;
constexpr int kCurrencyGlyph = 44;
// Years of the Republic of China count from 1912.
constexpr int kRocYearOffset = 1911;

template <class T>
T* Place(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top, int width) {
    // Each control keeps its own default height; only owner, parent, name, position and width are
    // set here.
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, control->Height());
    return control;
}

TDBLabel* LabelFor(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, const char* caption,
                   vcl::TWinControl* control) {
    // Left and width start at 0 and the label sizes itself from the caption; it is tied to its
    // control through SetFocusControl and placed level with the control's top.
    auto* label = Place<TDBLabel>(owner, parent, name, 0, control->Top(), 0);
    label->SetAutoSize(true);
    label->SetCaption(caption);
    label->SetGap(kLabelGap);
    label->SetFocusControl(control);
    return label;
}

TF2Button* LookupButtonFor(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, const char* hint,
                           int glyph, vcl::TWinControl* edit) {
    // The button is square, as its width is the edit's height, and sits on the edit's top line.
    auto* button = Place<TF2Button>(owner, parent, name, 0, edit->Top(), edit->Height());
    button->SetHint(hint);
    button->SetFlat(true);
    button->SetGlyphIndex(glyph);
    button->SetGap(kButtonGap);
    button->SetF2Control(edit);
    return button;
}

// A field the user only reads: no tab stop, the button face behind it.
void MakeDisplayOnly(vcl::TCustomEdit* edit, int tabOrder) {
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    edit->SetColor(vcl::clBtnFace);
    edit->SetTabOrder(tabOrder);
}

// The SQL literal of a code: every quote doubled.
std::string QuotedLiteral(const std::string& text) {
    std::string quoted;
    // Only the content is quoted: "O'Neil" becomes "O''Neil", and DepositStatusSql adds the
    // enclosing quotes.
    for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted;
}

// The first element of an array, or empty.
rtl::Variant FirstElement(const rtl::Variant& array) {
    // Non-array values and empty arrays (high bound below low bound) both give an empty Variant,
    // which callers test with IsArray.
    if (!array.IsArray() || array.HighBound() < array.LowBound()) return {};
    return array[array.LowBound()];
}

std::string Element(const rtl::Variant& row, int index) {
    // index counts from the row's low bound, so Element(row, 1) is the second column whatever the
    // bounds are.
    return rtl::VarToStr(row[row.LowBound() + index]);
}

}  // namespace

const vcl::TClassInfo& TfrmTRQB58::StaticClass() {
    static const vcl::TClassInfo info("TfrmTRQB58", &TfrmBaseBatch::StaticClass());
    return info;
}

TfrmTRQB58::TfrmTRQB58(vcl::TComponent* owner) : TfrmBaseBatch(owner) {
    SetName("frmTRQB58");
    BuildOptionPage();
}

// Top to bottom: account, bank name, year-month, currency; the tab order
// runs account, currency, as the other two are shown only.
void TfrmTRQB58::BuildOptionPage() {
    ed01 = Place<vcl::TEdit>(this, tsOption1, "ed01", kEditLeft, 16, 100);
    ed01->SetHint("[F2]银行账号信息查询");
    // The account field takes at most 10 characters and checks the account each time focus leaves
    // it.
    ed01->SetMaxLength(10);
    ed01->SetTabOrder(0);
    ed01->OnExit = vcl::TNotifyEvent(this, &TfrmTRQB58::ed01Exit);
    lbl01 = LabelFor(this, tsOption1, "lbl01", "选择银行编号", ed01);
    btn01 = LookupButtonFor(this, tsOption1, "btn01", "银行账号信息查询", kAccountGlyph, ed01);

    ed02 = Place<vcl::TEdit>(this, tsOption1, "ed02", kEditLeft, 44, 220);
    MakeDisplayOnly(ed02, 2);
    // The hint is compiled in only when edition::kCurrent is false.
    if constexpr (!edition::kCurrent) ed02->SetHint("[F2]银行账号信息查询");
    lbl02 = LabelFor(this, tsOption1, "lbl02", "银行名称", ed02);

    ed03 = Place<vcl::TMaskEdit>(this, tsOption1, "ed03", kEditLeft, 72, 70);
    MakeDisplayOnly(ed03, 3);
    // ed03 is also disabled, so the user cannot edit the month on this page.
    ed03->SetEnabled(false);
    lbl03 = Place<TDBLabel>(this, tsOption1, "lbl03", 0, 76, 0);
    lbl03->SetAutoSize(true);
    lbl03->SetCaption("存款年月");
    // lbl03 is placed by hand instead of through LabelFor: its right edge ends kLabelGap left of
    // ed03, e.g. width 50 gives left 100 - 50 - 4 = 46, and its top of 76 is four below the edit's
    // 72.
    lbl03->SetBounds(ed03->Left() - lbl03->Width() - kLabelGap, lbl03->Top(), lbl03->Width(), lbl03->Height());

    ed04 = Place<vcl::TEdit>(this, tsOption1, "ed04", kEditLeft, 100, 60);
    ed04->SetHint("[F2] 币种信息查询");
    ed04->SetMaxLength(4);
    ed04->SetTabOrder(1);
    ed04->OnExit = vcl::TNotifyEvent(this, &TfrmTRQB58::ed04Exit);
    lbl04 = LabelFor(this, tsOption1, "lbl04", "币    种", ed04);
    F2Button1 = LookupButtonFor(this, tsOption1, "F2Button1", "币种信息查询", kCurrencyGlyph, ed04);
    // lbl041 shows the currency name right of the lookup button and starts empty; ed04Exit and
    // LookupCurrency fill it.
    lbl041 = Place<vcl::TLabel>(this, tsOption1, "lbl041", F2Button1->Left() + F2Button1->Width() + kLabelGap, 104, 0);
    lbl041->SetAutoSize(true);
    lbl041->SetCaption("");
}

// ---- Framework operations ----------------------------------------------------------------------

void TfrmTRQB58::ConfigureProgram() {
    TfrmBaseBatch::ConfigureProgram();
    // Three options match the captions and values written at indices 1 to 3; ed01 and ed04 are
    // named as required.
    SetOptionCount(3);
    SetYearMonthControls("ed03");
    SetRequiredControls("ed01,ed04");
}

bool TfrmTRQB58::Initialize(const rtl::Variant& params) {
    if (!TfrmBaseBatch::Initialize(params)) return false;
    std::string month = ed03->Text();
    // The month starts from ed03's own text, so a style that CurrentMonthText does not know leaves
    // it unchanged, while an unreadable style setting makes Initialize fail.
    if (!CurrentMonthText(month)) return false;
    ed03->SetText(month);
    PageEndControls.push_back(ed04);
    return true;
}

bool TfrmTRQB58::CurrentMonthText(std::string& text) {
    const std::string styleText = rtl::Trim(GetSetting("Sys001"));
    int style = 1;  // the company's default style when none is set
    // A non-empty setting that is not a number fails; an empty one keeps style 1.
    if (!styleText.empty() && !rtl::TryStrToInt(styleText, style)) return false;
    const std::string month = GetSetting("sys021");
    // sys021 is read as four characters of year then two of month, e.g. "202403" gives "2024" and
    // "03".
    const std::string year = rtl::Copy(month, 1, 4);
    const std::string monthOfYear = rtl::Copy(month, 5, 2);
    const std::string separator = GetDateSeparator();
    int yearNumber = 0;
    switch (style) {
    // With separator "/": style 1 gives "2024/03", styles 2 and 3 give "03/2024".
    case 1: text = year + separator + monthOfYear; return true;
    case 2:
    case 3: text = monthOfYear + separator + year; return true;
    case 4:
    case 5:
        if (!rtl::TryStrToInt(year, yearNumber)) return false;
        // 2024 gives 113, written "113/03" under both styles since %.2d and %.3d set only a
        // minimum width; a year of 2000 gives "89" under style 4 and "089" under style 5.
        text = rtl::Format(style == 4 ? "%.2d" : "%.3d", yearNumber - kRocYearOffset) + separator + monthOfYear;
        return true;
    // Other styles leave text as it was passed in and still succeed.
    default: return true;
    }
}

bool TfrmTRQB58::GetOptionCaptions(rtl::Variant& captions, int offset) {
    if (!TfrmBaseBatch::GetOptionCaptions(captions, offset)) return false;
    try {
        // Each entry pairs the label's caption with the control's name; any exception from these
        // writes turns into a false result.
        captions[1] = rtl::Variant::ArrayOf({lbl01->Caption(), "ed01"});
        captions[2] = rtl::Variant::ArrayOf({lbl03->Caption(), "ed03"});
        captions[3] = rtl::Variant::ArrayOf({lbl04->Caption(), "ed04"});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TfrmTRQB58::GetOptionValues(rtl::Variant& values, int offset) {
    // The deposit status is checked before anything else, so a refused or cancelled run hands over
    // no values.
    if (!DepositStatusAllowsRun()) return false;
    if (!TfrmBaseBatch::GetOptionValues(values, offset)) return false;
    try {
        values[1] = ed01->Text();
        // The month is handed over in stored form, the same form the deposit status query uses.
        values[2] = DisplayYearMonthToStored(ed03->Text());
        values[3] = ed04->Text();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TfrmTRQB58::ApplyHostOptionValues(const rtl::Variant& values) {
    try {
        bool allFound = true;
        for (int pair = 0; pair < 3; ++pair) {
            // values holds three name/text pairs from its low bound: with bound 0, names sit at 0,
            // 2, 4 and texts at 1, 3, 5. Pair 1 is the month's.
            const int at = values.LowBound() + 2 * pair;
            auto* control = dynamic_cast<vcl::TControl*>(FindComponent(rtl::VarToStr(values[at])));
            if (!control) {
                // A missing control makes the result false, but the remaining pairs are still
                // applied.
                allFound = false;
                continue;
            }
            std::string text = rtl::VarToStr(values[at + 1]);
            // An empty second value asks for the current month; a month that
            // cannot be shown leaves the control as it is.
            if (pair == 1 && text.empty()) {
                text = control->Text();
                if (!CurrentMonthText(text)) continue;
            }
            control->SetText(text);
        }
        return allFound;
    } catch (const std::exception&) {
        return false;
    }
}

// The currency belongs to the account, so both are checked only once the
// scheme has set all its values; an unknown account is reported alone.
bool TfrmTRQB58::SchemeOpened() {
    const bool opened = TfrmBaseBatch::SchemeOpened();
    // CheckAccount also passes when the account is empty, and the currency is then checked against
    // that empty account; the base result is returned whatever the checks find.
    if (CheckAccount()) ed04Exit(ed04);
    return opened;
}

void TfrmTRQB58::LookupKeyPressed(vcl::WORD& key, vcl::TControl* control) {
    TfrmBaseBatch::LookupKeyPressed(key, control);
    // The base handler runs first; then the lookup for ed01 or ed04 runs if control is one of
    // them.
    if (control == ed01) LookupAccount();
    else if (control == ed04) LookupCurrency();
}

// ---- Checks and lookups ---------------------------------------------------------------------------

void TfrmTRQB58::ed01Exit(vcl::TObject*) {
    CheckAccount();
}

bool TfrmTRQB58::CheckAccount() {
    // An empty account clears the bank name and counts as passing, so a blank field never shows an
    // error.
    if (ed01->Text().empty()) {
        ed02->SetText("");
        return true;
    }
    // CheckFailed is cleared before each check, so it reflects the most recent account or currency
    // check.
    CheckFailed = false;
    rtl::Variant row;
    if (CheckValue("NOTMA", "01", rtl::Variant::ArrayOf({ed01->Text()}), row)) {
        // On success the bank name comes from column 5 of the checked row.
        ed02->SetText(Element(row, 5));
        return true;
    }
    CheckFailed = true;
    ShowMessageCode("E", "000001", {lbl01->Caption()}, {});
    if (ed01->CanFocus()) ed01->SetFocus();
    return false;
}

// The currency is checked against the account typed at this moment.
void TfrmTRQB58::ed04Exit(vcl::TObject*) {
    if (ed04->Text().empty()) {
        lbl041->SetCaption("");
        return;
    }
    CheckFailed = false;
    rtl::Variant row;
    // The keys are the account in ed01, the currency and "Y"; on success the currency name comes
    // from column 1 of the row.
    if (CheckValue("NOTMB", "02", rtl::Variant::ArrayOf({ed01->Text(), ed04->Text(), "Y"}), row)) {
        lbl041->SetCaption(Element(row, 1));
        return;
    }
    CheckFailed = true;
    ShowMessageCode("E", "000001", {lbl04->Caption()}, {});
    if (ed04->CanFocus()) ed04->SetFocus();
}

// The lookups answer their columns in another order than the checks: the
// code at 0, the bank name at 2, the currency name at 1.
void TfrmTRQB58::LookupAccount() {
    const rtl::Variant row = FirstChosenRow("NOTMA", "01", ed01->Text(), rtl::Variant::ArrayOf({""}));
    // A lookup that gives no row leaves both fields as they were.
    if (!row.IsArray()) return;
    ed01->SetText(Element(row, 0));
    ed02->SetText(Element(row, 2));
}

void TfrmTRQB58::LookupCurrency() {
    const rtl::Variant row = FirstChosenRow("NOTMB", "01", ed04->Text(), rtl::Variant::ArrayOf({ed01->Text(), "Y"}));
    if (!row.IsArray()) return;
    ed04->SetText(Element(row, 0));
    lbl041->SetCaption(Element(row, 1));
}

rtl::Variant TfrmTRQB58::FirstChosenRow(const std::string& tableCode, const std::string& key, const std::string& text,
                                        const rtl::Variant& extraKeys) {
    rtl::Variant chosen;
    // OpenLookup fills chosen with the picked rows; only the first is used.
    OpenLookup(tableCode, key, chosen, false, text, extraKeys);
    return FirstElement(chosen);
}

// ---- Deposit status ---------------------------------------------------------------------------------

std::string TfrmTRQB58::DepositStatusSql(const std::string& account, const std::string& yearMonth,
                                         const std::string& currency) {
    // Each value passes through QuotedLiteral, so a quote typed into a code stays inside its
    // literal.
    return "select TS001,TS012 FROM $$NOTTS AS NOTTS where TS001='" + QuotedLiteral(account) + "' AND TS002='" +
           QuotedLiteral(yearMonth) + "' AND TS003='" + QuotedLiteral(currency) + "'";
}

bool TfrmTRQB58::DepositStatusAllowsRun() {
    const std::string account = ed01->Text();
    const std::string currency = ed04->Text();
    const std::string yearMonth = DisplayYearMonthToStored(ed03->Text());
    // The three values fill the message texts in the order account, month, currency.
    const std::vector<std::string> arguments = {account, yearMonth, currency};
    rtl::Variant rows;
    try {
        rows = CallCounter("SimpleSQL", rtl::Variant::ArrayOf({DepositStatusSql(account, yearMonth, currency),
                                                               " TS001,TS012"}));
    } catch (const std::exception& error) {
        // A status that cannot be read may be a confirmed month: nothing runs.
        ReportCompanyDataUnreadable(error.what());
        return false;
    }
    switch (DepositStatusOf(rows)) {
    // 'N' asks for confirmation and runs only when the user answers OK; 'Y' and 'x' show an error
    // and stop; no status lets the run go on.
    case 'N': return ShowMessageCode("C", "200012", arguments, {}) == vcl::mrOk;
    case 'Y': ShowMessageCode("E", "200280", arguments, {}); return false;
    case 'x': ShowMessageCode("E", "200488", arguments, {}); return false;
    default: return true;
    }
}

// A confirmed ('Y', also "y") or voided ('x') row wins over one run but not
// confirmed ('N'); other letters are no status. An empty answer (no counter
// service) is no status either.
char TfrmTRQB58::DepositStatusOf(const rtl::Variant& rows) {
    if (!rows.IsArray()) return 0;
    char status = 0;
    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
        const rtl::Variant& row = rows[i];
        // Rows that are not arrays or have fewer than two columns are skipped.
        if (row.IsArray() && row.HighBound() >= row.LowBound() + 1) {
            const std::string letter = Element(row, 1);
            if (letter == "Y" || letter == "y") status = 'Y';
            else if (letter == "N") status = 'N';
            else if (letter == "x") status = 'x';
        }
        // For rows 'N' then 'Y', the first sets 'N' and the second sets 'Y' and ends the loop, so
        // no later row can replace a 'Y' or 'x'.
        if (status == 'Y' || status == 'x') break;
    }
    return status;
}
