// The generic program form's dates: the company's date format, the checks of
// date and year-month controls when they are entered and left, their
// registration, and the shell's date picker.

#include "framework/BaseGene.h"

#include "controls/SelectPnl.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The panel's date type for a company date style.
TDateType DateTypeOfStyle(int style) {
    // Styles 1 through 5 map straight onto the panel's date type by value, so style 3 gives
    // TDateType(3). Style 0, negative styles and styles above 5 fall back to dt_NoneCare.
    return style >= 1 && style <= 5 ? static_cast<TDateType>(style) : dt_NoneCare;
}

// The names of a comma list, trimmed, without empty ones.
std::vector<std::string> ListNames(const std::string& list) {
    std::vector<std::string> names;
    // The loop works on a copy and ends only once CutFirstField has used up rest, so the caller's
    // list is left untouched.
    std::string rest = list;
    while (!rest.empty()) {
        // Fields are trimmed before the emptiness test, so " edA, ,edB " gives {"edA","edB"}.
        const std::string name = rtl::Trim(vx::CutFirstField(rest, ","));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The list names the control (names compare without regard to case, as
// components are found).
bool ListNames(const std::string& list, const std::string& name) {
    const std::vector<std::string> names = ListNames(list);
    // An empty list, or one of blanks only, matches no name.
    return std::ranges::any_of(names, [&name](const std::string& listed) { return rtl::SameText(listed, name); });
}

}  // namespace

// ---- Formats ---------------------------------------------------------------------------------------

TDateFormat TfrmBaseGene::DateFormat() {
    // The format is built afresh on each call from the current style and separator, so every
    // wrapper below sees a style change at once. Nothing is cached.
    return TDateFormat(GetDateStyle(), GetDateSeparator());
}

std::string TfrmBaseGene::DateMask() {
    return DateFormat().DateMask();
}

std::string TfrmBaseGene::YearMonthMask() {
    return DateFormat().YearMonthMask();
}

std::string TfrmBaseGene::BlankDateText() {
    return DateFormat().BlankDateText();
}

std::string TfrmBaseGene::BlankYearMonthText() {
    return DateFormat().BlankYearMonthText();
}

std::string TfrmBaseGene::DisplayDateToStored(const std::string& text) {
    return DateFormat().DisplayDateToStored(text);
}

std::string TfrmBaseGene::DisplayYearMonthToStored(const std::string& text) {
    return DateFormat().DisplayYearMonthToStored(text);
}

// ---- Showing stored dates ----------------------------------------------------------------------

bool TfrmBaseGene::ShowStoredDate(const std::string& stored, std::string& shown) {
    return ShowStored(stored, StoredToDate(stored), &DateToDisplay, shown);
}

bool TfrmBaseGene::ShowStoredYearMonth(const std::string& stored, std::string& shown) {
    // A stored year-month has no day, so "01" is appended to make YYYYMM into the YYYYMM01 date
    // StoredToDate reads. The failure report still quotes the text without it.
    return ShowStored(stored, StoredToDate(stored + "01"), &YearMonthToDisplay, shown);
}

bool TfrmBaseGene::ShowStored(const std::string& stored, rtl::TDateTime date, TShowDate show, std::string& shown) {
    const TDateFormat format = DateFormat();
    // A date whose value is 0 skips CanShow and goes to the show function as is. Any other date
    // the format cannot show reports E;000005 with the stored text and leaves shown untouched.
    if (date.value != 0 && !format.CanShow(date)) {
        ReportMessage("E;000005;" + stored);
        return false;
    }
    // show is DateToDisplay or YearMonthToDisplay. It is given the style and separator of the same
    // format that passed the check.
    shown = show(format.Style(), format.Separator(), date);
    return true;
}

// ---- Checks ----------------------------------------------------------------------------------------

bool TfrmBaseGene::CheckDateControl(vcl::TControl* control, bool entering) {
    return CheckDateEdits(control, entering, false);
}

bool TfrmBaseGene::CheckYearMonthControl(vcl::TControl* control, bool entering) {
    return CheckDateEdits(control, entering, true);
}

bool TfrmBaseGene::CheckDateEdits(vcl::TControl* control, bool entering, bool yearMonth) {
    const TDateFormat format = DateFormat();
    const std::string mask = yearMonth ? format.YearMonthMask() : format.DateMask();
    std::vector<vcl::TCustomEdit*> edits;
    // The casts go from the most specific kind. A mask edit is also a TCustomEdit, since it is
    // stored in edits as one, so testing plain edits first would give masked controls blank text
    // instead of a mask.
    if (auto* panel = dynamic_cast<TSelectPanel*>(control)) {
        if (entering) panel->SetEditMask(mask);
        // A range panel is checked on both its begin and final edits, begin first.
        edits = {panel->edBegin, panel->edFinal};
    } else if (auto* masked = dynamic_cast<vcl::TCustomMaskEdit*>(control)) {
        if (entering) masked->SetEditMask(mask);
        edits = {masked};
    } else if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(control)) {
        // A plain edit shows the date's layout while it holds nothing.
        if (entering && rtl::Trim(edit->Text()).empty())
            edit->SetText(yearMonth ? format.BlankYearMonthText() : format.BlankDateText());
        edits = {edit};
    } else {
        const std::string message =
            yearMonth ? GetText("TfrmBaseGene", "sYMPramError", true, "判断年月的函数第一个参数错误, 只能传下列三种物件:")
                      : GetText("TfrmBaseGene", "sDatePramError", true, "判断日期的函数第一个参数错误, 只能传下列三种物件:");
        vcl::ShowMessage(message + "\r" + "TSelectPanel, TMaskedit, TEdit");
        return false;
    }
    // On entry only the mask or the blank layout is set up; the value is checked when the control
    // is left.
    if (entering) return true;

    for (vcl::TCustomEdit* edit : edits) {
        const std::string text = edit->Text();
        std::string stored;
        if (!yearMonth) {
            stored = format.DisplayDateToStored(text);
        } else if (rtl::Trim(text) != format.Separator()) {
            stored = format.DisplayYearMonthToStored(text);
            // This uses the same "01" day as ShowStoredYearMonth, so IsValidStoredDate judges a
            // full date. An empty conversion gets no day and passes as blank.
            if (!stored.empty()) stored += "01";
        }
        if (!stored.empty() && !IsValidStoredDate(stored)) {
            ReportMessage("E;000005");
            // The first invalid edit stops the loop and takes focus back when it can, so a panel's
            // final edit is not judged until its begin edit is valid.
            if (edit->CanFocus()) edit->SetFocus();
            return false;
        }
    }
    return true;
}

// ---- Registration --------------------------------------------------------------------------------

void TfrmBaseGene::SetDateControls(const std::string& list) {
    std::string controls = rtl::Trim(list);
    // Setting the same list again neither unhooks nor rehooks.
    if (controls == DateControls) return;
    // Unhooking first puts the controls' own handlers back. Hooking the new list then saves those
    // handlers rather than the date check.
    UnhookDateControls(DateControls);
    // Unless the new list names edPrintDate, the old list is kept after it: old "edA" and new
    // "edB" give "edB,edA". A list naming edPrintDate replaces the old one.
    if (!ListNames(controls, "edPrintDate") && !DateControls.empty()) controls += "," + DateControls;
    DateControls = controls;
    HookDateControls(DateControls);
}

void TfrmBaseGene::SetYearMonthControls(const std::string& list) {
    const std::string controls = rtl::Trim(list);
    if (controls == YearMonthControls) return;
    UnhookDateControls(YearMonthControls);
    // Unlike date lists, a new year-month list always replaces the old one.
    YearMonthControls = controls;
    HookDateControls(YearMonthControls);
}

// The first handler saved under a key stays, so a control hooked twice never
// keeps the date check as its own handler.
void TfrmBaseGene::HookDateControls(const std::string& list) {
    for (const std::string& name : ListNames(list)) {
        auto* control = dynamic_cast<vcl::TWinControl*>(FindComponent(name));
        // Names with no component, or whose component is not a windowed control, are skipped
        // without a message.
        if (!control) continue;
        SavedHandlers.try_emplace(name + ".OnEnter", control->OnEnter);
        SavedHandlers.try_emplace(name + ".OnExit", control->OnExit);
        control->OnEnter = vcl::TNotifyEvent(this, &TfrmBaseGene::OnDateFieldEnter);
        control->OnExit = vcl::TNotifyEvent(this, &TfrmBaseGene::OnDateFieldExit);
        // Range panels are also switched to date values using the company's separator and the type
        // derived from its date style.
        if (auto* panel = dynamic_cast<TSelectPanel*>(control)) {
            panel->SetValueType(vt_Date);
            panel->SetDateSign(GetDateSeparator());
            panel->SetDateType(DateTypeOfStyle(GetDateStyle()));
        }
    }
}

void TfrmBaseGene::UnhookDateControls(const std::string& list) {
    using Event = vcl::TNotifyEvent vcl::TWinControl::*;
    const std::pair<const char*, Event> events[] = {{".OnEnter", &vcl::TWinControl::OnEnter},
                                                    {".OnExit", &vcl::TWinControl::OnExit}};
    for (const std::string& name : ListNames(list)) {
        auto* control = dynamic_cast<vcl::TWinControl*>(FindComponent(name));
        // Each key is erased after restoring, even when the control is no longer found. A later
        // hook then saves the handler anew instead of finding a stale entry.
        for (const auto& [suffix, event] : events) {
            const auto saved = SavedHandlers.find(name + suffix);
            if (saved == SavedHandlers.end()) continue;
            // event is a pointer to member, so one loop body writes either OnEnter or OnExit.
            if (control) control->*event = saved->second;
            SavedHandlers.erase(saved);
        }
    }
}

void TfrmBaseGene::RunSavedHandler(const std::map<std::string, vcl::TNotifyEvent>& handlers, vcl::TObject* sender,
                                   const std::string& event) {
    const auto* component = dynamic_cast<vcl::TComponent*>(sender);
    if (!component) return;
    // The key is built as in HookDateControls, "<Name>.<event>". A sender that is not a component,
    // or was never hooked, runs nothing.
    const auto saved = handlers.find(component->Name() + "." + event);
    if (saved != handlers.end()) saved->second(sender);
}

// ---- Handlers ------------------------------------------------------------------------------------

void TfrmBaseGene::OnDateFieldEnter(vcl::TObject* sender) {
    CheckDateField(sender, true, "OnEnter");
}

void TfrmBaseGene::OnDateFieldExit(vcl::TObject* sender) {
    CheckDateField(sender, false, "OnExit");
}

// Leaving for the cancel button checks nothing (in the current edition); the
// control's own handler runs unless the check failed.
void TfrmBaseGene::CheckDateField(vcl::TObject* sender, bool entering, const char* event) {
    // CheckFailed is reset per event so an earlier failure does not block this control's own
    // handler. It stays set after a failed check until the next event.
    CheckFailed = false;
    auto* control = dynamic_cast<vcl::TControl*>(sender);
    // When leaving while cancel is active, no check runs, CheckFailed stays false and the
    // control's own handler still runs.
    if (control && (entering || !CancelIsActive())) {
        const std::string& name = control->Name();
        // A name on both lists is treated as a date control.
        if (ListNames(DateControls, name)) CheckFailed = !CheckDateControl(control, entering);
        else if (ListNames(YearMonthControls, name)) CheckFailed = !CheckYearMonthControl(control, entering);
    }
    if (!CheckFailed) RunSavedHandler(SavedHandlers, sender, event);
}

// ---- Date picker -----------------------------------------------------------------------------------

std::string TfrmBaseGene::PickDate(const std::string& text) {
    if (!LookupService.IsObject()) return text;
    // Text of exactly 8 characters is passed on as the start date unchanged. Any other length
    // starts the picker on today's date in yyyymmdd.
    const std::string start = text.size() == 8 ? text : rtl::FormatDateTime("yyyymmdd", rtl::Date());
    // The first element is true only for date styles above 3.
    const rtl::Variant request = rtl::Variant::ArrayOf({GetDateStyle() > 3, start, DatabaseName});
    const std::string answer = rtl::Trim(rtl::VarToStr(LookupService.AsObject()->Call("ShowInputDay", {request})));
    std::string shown;
    // An answer that cannot be shown, or shows as empty, leaves the original text.
    if (!ShowStoredDate(answer, shown) || shown.empty()) return text;
    return shown;
}
