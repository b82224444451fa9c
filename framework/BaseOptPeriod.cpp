// TfrmBaseOpt: the periodic page, the schedule of a periodic request, the
// dynamic date options and what the execution options add to the request.

#include "framework/BaseOpt.h"

#include "framework/BaseGeneU.h"
#include "framework/Edition.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"
#include "support/Schedule.h"

#include <algorithm>
#include <vector>

namespace {

// Separates the fields of a dynamic date option item.
constexpr char kETX[] = "\x03";

// Kinds of the cycle array's element [0].
using vx::schedule::TCycleKind;
// The hourly kind as an int, compared with Cycle[0].AsInteger(); for this kind there is no first
// run date, so PreviewFirstRun shows the current time and PlanRunTime keeps element [11] as set by
// GetEnvironment.
constexpr int ckHours = static_cast<int>(TCycleKind::Hours);

// Fields are numbered as used below: 1 is the kind ("0" range, "1" single date) and 2 the control
// name. Rule fields for a single item are 3 to 7 with the date kind at 8. For a range item they
// are 3 to 7 and 8 to 12, with the kind at 13.
std::string Field(const std::string& item, int index) {
    return vx::GetDelimitedField(item, kETX, index);
}

// Puts one #3 between fields and none in front, so {"1", "meX"} becomes "1", #3, "meX".
std::string JoinFields(std::initializer_list<std::string> fields) {
    std::string joined;
    for (const std::string& field : fields) joined += (joined.empty() ? "" : kETX) + field;
    return joined;
}

// The stored date form "yyyymmdd" that TodayStored hands to ShiftDynamicDates.
std::string ToStored(rtl::TDateTime date) {
    return rtl::FormatDateTime("yyyymmdd", date);
}

// One row of the dynamic date options: the switch and the four rule controls.
struct TDynamicRow {
    // The rule's switch: when it is off, EnableDynamicRow disables the other four controls of the
    // row.
    TBitCheckBox* check;
    vcl::TSpinEdit* count;
    vcl::TComboBox* unit;
    // ItemIndex 0 is the mode whose day offset (days) stays enabled.
    vcl::TComboBox* mode;
    vcl::TSpinEdit* days;
};

// The row used by items whose kind field is "1", a single date.
TDynamicRow SingleRow(const TfrmBaseOpt& form) {
    return {form.edChangeDate, form.seDay1, form.cboDay1, form.cboDay2, form.seDay2};
}
// BeginRow and EndRow are used together by range items (kind "0"), begin fields first.
TDynamicRow BeginRow(const TfrmBaseOpt& form) {
    return {form.spChangeDate_B, form.seDay_B1, form.cboDay_B1, form.cboDay_B2, form.seDay_B2};
}
TDynamicRow EndRow(const TfrmBaseOpt& form) {
    return {form.spChangeDate_E, form.seDay_E1, form.cboDay_E1, form.cboDay_E2, form.seDay_E2};
}

// The five fields of a rule: "Y"/"N", count, unit, day mode, day offset.
std::string RowFields(const TDynamicRow& row) {
    // For example, a switched-on rule with count 2, unit index 1, mode 0 and days 5 gives Y, 2, 1,
    // 0, 5 joined by #3. Count and days are stored as their text, unit and mode as item indexes.
    return JoinFields({row.check->Checked() ? "Y" : "N", row.count->Text(), std::to_string(row.unit->ItemIndex()),
                       std::to_string(row.mode->ItemIndex()), row.days->Text()});
}

void SetIndex(vcl::TComboBox* combo, const std::string& field) {
    // Text that is not a number, or an index outside the list, selects the first entry: "7" on a
    // three-entry combo selects 0.
    const int index = rtl::StrToIntDef(field, 0);
    combo->SetItemIndex(index >= 0 && index < combo->Items()->Count() ? index : 0);
}

// Puts the five fields from `first` on into the row.
void LoadRow(const TDynamicRow& row, const std::string& item, int first) {
    // Only an exact "Y" switches the rule on; any other text, including a missing field, leaves it
    // off.
    row.check->SetChecked(Field(item, first) == "Y");
    row.count->SetText(Field(item, first + 1));
    SetIndex(row.unit, Field(item, first + 2));
    SetIndex(row.mode, Field(item, first + 3));
    row.days->SetText(Field(item, first + 4));
}

// The non-blank entries of a comma list of control names. The earlier edition
// takes them as written, so a name with blanks around it finds no control.
std::vector<std::string> DynamicFieldNames(const std::string& list) {
    // Each pass takes the first comma-separated entry off rest, and the loop relies on rest
    // getting shorter each time.
    std::vector<std::string> names;
    std::string rest = list;
    while (!rest.empty()) {
        const std::string entry = vx::CutFirstField(rest, ",");
        const std::string trimmed = rtl::Trim(entry);
        // For "a, ,b" both editions drop the blank entry. The trimming edition gives "a" and "b";
        // the other gives "a" and " b".
        if (!trimmed.empty()) names.push_back(edition::kTrimsDynamicFieldNames ? trimmed : entry);
    }
    return names;
}

bool IsWholeNumber(const std::string& text) {
    // True only for text TryStrToInt accepts, so "" and "1.5" are not whole numbers.
    int value = 0;
    return rtl::TryStrToInt(text, value);
}

}  // namespace

// ---- The periodic switch ----------------------------------------------------------------------

void TfrmBaseOpt::btnPeriodClick(vcl::TObject*) {
    try {
        // The single-date rows are hidden and focus moves to Panel1 before the periodic tab is
        // shown or hidden.
        pnEdit->Hide();
        if (Panel1->CanFocus()) Panel1->SetFocus();
        const bool periodic = btnPeriod->Down();
        tsPeriodOption->SetTabVisible(periodic);
        if (periodic) {
            // Only on the first switch-on: BaseRequired keeps the required list as it was before
            // any cycle part is added, and the cycle panels move to their common place.
            if (FirstPeriodPreparation) {
                BaseRequired = RequiredControls;
                for (vcl::TPanel* panel : {pnDay, pnWeek, pnMonth})
                    panel->SetBounds(110, 13, panel->Width(), panel->Height());
            }
            // PreparePeriodPage clears FirstPeriodPreparation when it succeeds, so the block above
            // runs once. After a failed preparation it runs again on the next switch.
            PreparePeriodPage();
            pgOption->SetActivePage(tsPeriodOption);
            // A periodic request always runs at a given time: run mode 2 is forced and the run
            // mode group is locked. edDate starts at the start date.
            grpGenTime->SetEnabled(false);
            if (!rdoExceptTime->Checked()) rdoExceptTime->SetChecked(true);
            CheckDateControl(edDate, true);
            edDate->SetText(meStartDate->Text());
            // The run-option half of the required list becomes cycle, range and time; BaseRequired
            // is left out here but added back by ApplyCycleRequired.
            ReplaceRunOptionRequired({CycleRequired, RangeRequired, TimeRequired});
            RefreshNextRuns();
        } else {
            // Switching off returns to the first page and the queue mode. rdoQueueClick is run
            // directly, and only the time part remains in the run-option half.
            pgOption->SetActivePageIndex(0);
            grpGenTime->SetEnabled(true);
            rdoQueue->SetChecked(true);
            rdoQueueClick(rdoQueue);
            ReplaceRunOptionRequired({TimeRequired});
        }
    } catch (const std::exception&) {
        // The switch may stay half done; the user can switch again.
    }
}

void TfrmBaseOpt::PreparePeriodPage() {
    try {
        // The captions are read on every call but are only needed to build the dynamic option list
        // the first time.
        const rtl::Variant captions = OptionCaptions();
        if (FirstPeriodPreparation) {
            // First-time defaults: every combo shows its first entry and every cycle count is 1.
            for (vcl::TComboBox* combo : {cboDayofWeek, cbo1Month_M2, cbo2Month_M2, cboDay_B1, cboDay_B2, cboDay_E1,
                                          cboDay_E2, cboDay1, cboDay2})
                combo->SetItemIndex(0);
            for (vcl::TSpinEdit* edit : {meDay, meWeek, meMonth_M1, meMonth_D, meMonth_M2}) edit->SetText("1");
            BuildDynamicFieldList(captions);
        }
        CheckDateControl(meStartDate, true);
        // The start date is reset to today each time the page is prepared, not only the first
        // time.
        meStartDate->SetText(DateToDisplay(GetDateStyle(), GetDateSeparator(), rtl::Date()));
        // Daily is the default. On later preparations ReapplyCycle replaces it with the required
        // controls of the cycle actually checked.
        CycleRequired = "meDay,meStartDate";
        if (!FirstPeriodPreparation) {
            // BuildDynamicFieldList already loaded the first item the first time, so the reload
            // happens only on later preparations.
            if (cbocondition->Items()->Count() > 0) LoadDynamicField();
            ReapplyCycle();
        }
        FirstPeriodPreparation = false;
    } catch (const std::exception&) {
        // On failure the first dynamic date option is chosen, and FirstPeriodPreparation stays as
        // it was.
        if (cbocondition->Items()->Count() > 0) cbocondition->SetItemIndex(0);
    }
}

// Room for the page's settings and the list of the runs ahead below them:
// the form grows until the page holds its controls with a margin, beside the
// scheme pane.
void TfrmBaseOpt::tsPeriodOptionShow(vcl::TObject*) {
    // Each child control's right and bottom edge plus the margin. The form then grows by what the
    // page's client area lacks.
    constexpr int kMargin = 8;
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < tsPeriodOption->ControlCount(); ++i) {
        const vcl::TControl* control = tsPeriodOption->Controls(i);
        right = std::max(right, control->Left() + control->Width() + kMargin);
        bottom = std::max(bottom, control->Top() + control->Height() + kMargin);
    }
    // The form never shrinks and is at least 606 by 538. For example, a client height of 400 with
    // a lowest edge of 450 gives bottom 458, so the height grows by 58 unless 606 is larger.
    SetHeight(std::max({Height(), 606, Height() + bottom - tsPeriodOption->ClientHeight()}));
    SetWidth(std::max({Width(), 538, Width() + right - tsPeriodOption->ClientWidth()}));
}

// ---- Cycle and range ---------------------------------------------------------------------------

void TfrmBaseOpt::ShowCyclePanel(vcl::TPanel* panel) {
    // Only the given panel is shown. A null candidate, which is pnEveryHour without the hourly
    // cycle, is skipped.
    for (vcl::TPanel* candidate : {pnDay, pnWeek, pnMonth, pnEveryHour})
        if (candidate) candidate->SetVisible(candidate == panel);
    // The hourly panel sits lower and further left than the day, week and month panels.
    if (panel == pnEveryHour) panel->SetBounds(103, 70, panel->Width(), panel->Height());
    else panel->SetBounds(110, 13, panel->Width(), panel->Height());
}

std::string TfrmBaseOpt::MonthRuleRequired() const {
    // The k-th weekday rule needs only its month count; the day-of-month rule needs the month
    // count and the day. The start date is required in both.
    return rdomonth_2->Checked() ? "meMonth_M2,meStartDate" : "meMonth_M1,meMonth_D,meStartDate";
}

void TfrmBaseOpt::ApplyCycleRequired() {
    // Unlike the call in btnPeriodClick, this one includes BaseRequired in the run-option half.
    ReplaceRunOptionRequired({BaseRequired, CycleRequired, RangeRequired, TimeRequired});
}

// The handler of the checked cycle runs again to show its panel and required list. Daily is the
// fallback when nothing else is checked.
void TfrmBaseOpt::ReapplyCycle() {
    if (rdoEveryWeek->Checked()) rdoEveryWeekClick(rdoEveryWeek);
    else if (rdoEveryMonth->Checked()) rdoEveryMonthClick(rdoEveryMonth);
    else if (rbEveryHour && rbEveryHour->Checked()) rbEveryHourClick(rbEveryHour);
    else rdoEverydayClick(rdoEveryday);
}

void TfrmBaseOpt::rdoEverydayClick(vcl::TObject*) {
    ShowCyclePanel(pnDay);
    // Every cycle handler requires its own count together with the start date.
    CycleRequired = "meDay,meStartDate";
    ApplyCycleRequired();
}

void TfrmBaseOpt::rdoEveryWeekClick(vcl::TObject*) {
    ShowCyclePanel(pnWeek);
    CycleRequired = "meWeek,meStartDate";
    ApplyCycleRequired();
}

// The month rule in force decides which counts are required.
void TfrmBaseOpt::rdoEveryMonthClick(vcl::TObject*) {
    ShowCyclePanel(pnMonth);
    CycleRequired = MonthRuleRequired();
    ApplyCycleRequired();
}

void TfrmBaseOpt::rbEveryHourClick(vcl::TObject*) {
    ShowCyclePanel(pnEveryHour);
    CycleRequired = "edEveryHour,meStartDate";
    ApplyCycleRequired();
}

void TfrmBaseOpt::rdomonth_1Click(vcl::TObject*) {
    CycleRequired = MonthRuleRequired();
    ApplyCycleRequired();
}

void TfrmBaseOpt::rdomonth_2Click(vcl::TObject*) {
    CycleRequired = MonthRuleRequired();
    ApplyCycleRequired();
}

void TfrmBaseOpt::rbCycleRang_1Click(vcl::TObject*) {
    // With no end there is nothing extra to require.
    RangeRequired.clear();
    ApplyCycleRequired();
}

void TfrmBaseOpt::rbCycleRang_2Click(vcl::TObject*) {
    RangeRequired = "meCycleRang_2";
    ApplyCycleRequired();
}

void TfrmBaseOpt::rbCycleRang_3Click(vcl::TObject*) {
    RangeRequired = "meEndDate";
    ApplyCycleRequired();
}

void TfrmBaseOpt::meCycleRang_2Change(vcl::TObject*) {
    // Typing a run count selects the "n runs" range; typing an end date below selects the end-date
    // range.
    if (!rbCycleRang_2->Checked()) rbCycleRang_2->SetChecked(true);
}

void TfrmBaseOpt::meEndDateChange(vcl::TObject*) {
    if (!rbCycleRang_3->Checked()) rbCycleRang_3->SetChecked(true);
}

// ---- Field exits --------------------------------------------------------------------------------

// A count of days, weeks, months or runs is at least 1.
void TfrmBaseOpt::meDayExit(vcl::TObject* sender) {
    // Empty or unreadable text counts as 0 and becomes 1, so "" becomes "1".
    auto* edit = static_cast<vcl::TControl*>(sender);
    const int value = rtl::StrToIntDef(rtl::Trim(edit->Text()), 0);
    if (value == 0) edit->SetText("1");
}

void TfrmBaseOpt::meMonth_DExit(vcl::TObject* sender) {
    auto* edit = static_cast<vcl::TControl*>(sender);
    // The day of the month: 0 or unreadable text becomes 1, and 32 or more becomes 31, so "45"
    // becomes "31".
    const int value = rtl::StrToIntDef(rtl::Trim(edit->Text()), 0);
    if (value == 0) edit->SetText("1");
    else if (value >= 32) edit->SetText("31");
}

void TfrmBaseOpt::sePeriodHourExit(vcl::TObject* sender) {
    auto* edit = static_cast<vcl::TControl*>(sender);
    // Text that is not a whole number, such as "" or "ab", becomes "0".
    if (!IsWholeNumber(rtl::Trim(edit->Text()))) edit->SetText("0");
}

void TfrmBaseOpt::seDay_B1Exit(vcl::TObject* sender) {
    // The begin row's count follows the same rule as the periodic hour and minute.
    sePeriodHourExit(sender);
}

void TfrmBaseOpt::edEveryHourExit(vcl::TObject*) {
    double hours = 0;
    // Unreadable text or zero, such as "0.0", becomes 1. "1.5" is kept.
    if (!rtl::TryStrToFloat(rtl::Trim(edEveryHour->Text()), hours) || hours == 0) edEveryHour->SetText("1");
}

// Hours as a decimal number: digits, backspace and one "." after a digit.
void TfrmBaseOpt::edEveryHourKeyPress(vcl::TObject*, char32_t& key) {
    // Digits and backspace always pass. A "." passes only when the text is not empty and has no
    // "." yet; any other key is zeroed and so dropped.
    if ((key >= U'0' && key <= U'9') || key == U'\b') return;
    const std::string text = edEveryHour->Text();
    if (key == U'.' && !text.empty() && text.find('.') == std::string::npos) return;
    key = 0;
}

// With an end date, it must not lie before the start date.
void TfrmBaseOpt::meEndDateExit(vcl::TObject*) {
    // CheckFailed is cleared first, so an earlier failure does not remain once another range is
    // chosen.
    CheckFailed = false;
    if (!rbCycleRang_3->Checked()) return;
    const rtl::TDateTime end = StoredToDate(DisplayDateToStored(meEndDate->Text()));
    const rtl::TDateTime start = StoredToDate(DisplayDateToStored(meStartDate->Text()));
    // An end date equal to the start date is accepted.
    if (end >= start) return;
    CheckFailed = true;
    // Message 100082 takes the end-date choice's caption and the start date's caption as its
    // parameters.
    ReportMessage("E;100082;" + rbCycleRang_3->Caption() + ";" + lblStartDate->Caption());
    if (meEndDate->CanFocus()) meEndDate->SetFocus();
}

// ---- Page change ---------------------------------------------------------------------------------

void TfrmBaseOpt::pgOptionChange(vcl::TObject* sender) {
    // The base page change runs first. For a periodic request the system page's date and time then
    // follow the schedule.
    TfrmBaseGene::pgOptionChange(sender);
    if (btnPeriod->Down()) PreviewFirstRun();
}

// The system page shows when the first run of the schedule will be.
void TfrmBaseOpt::PreviewFirstRun() {
    BuildCycle();
    FirstRunDate = ComputeFirstRun(DisplayDateToStored(meStartDate->Text()), Cycle);
    CheckDateControl(edDate, true);
    // An hourly cycle has no first run date, so the system page shows the current date, hour and
    // minute.
    if (Cycle[0].AsInteger() == ckHours) {
        const rtl::TDateTime now = rtl::Now();
        edDate->SetText(DateToDisplay(GetDateStyle(), GetDateSeparator(), now));
        edHour->SetText(rtl::FormatDateTime("hh", now));
        edMin->SetText(rtl::FormatDateTime("nn", now));
        return;
    }
    std::string shown;
    // The date is set only when ShowStoredDate accepts FirstRunDate; otherwise edDate keeps its
    // text. The time comes from the periodic page.
    if (ShowStoredDate(FirstRunDate, shown)) edDate->SetText(shown);
    edHour->SetText(sePeriodHour->Text());
    edMin->SetText(sePeriodMin->Text());
}

// ---- The schedule ---------------------------------------------------------------------------------

void TfrmBaseOpt::BuildCycle() {
    // A new two-element array on each call: [0] is the kind and [1] holds the details of the
    // chosen cycle.
    Cycle = rtl::Variant::CreateArray({{0, 1}});
    try {
        if (rdoEveryday->Checked()) {
            Cycle[0] = static_cast<int>(TCycleKind::Days);
            Cycle[1] = meDay->Text();
        } else if (rdoEveryWeek->Checked()) {
            Cycle[0] = static_cast<int>(TCycleKind::Weeks);
            // Weeks: [count text, weekday index].
            Cycle[1] = rtl::Variant::ArrayOf({meWeek->Text(), cboDayofWeek->ItemIndex()});
        } else if (rdoEveryMonth->Checked()) {
            Cycle[0] = static_cast<int>(TCycleKind::Months);
            // Months: [0, month count, day] for the day-of-month rule, or [1, month count, k-th
            // index, weekday index] for the k-th weekday rule.
            Cycle[1] = rdomonth_1->Checked()
                           ? rtl::Variant::ArrayOf({0, meMonth_M1->Text(), meMonth_D->Text()})
                           : rtl::Variant::ArrayOf({1, meMonth_M2->Text(), cbo1Month_M2->ItemIndex(),
                                                    cbo2Month_M2->ItemIndex()});
        } else if (rbEveryHour) {
            Cycle[0] = ckHours;
            // StrToFloat can throw on bad text. The catch below then keeps the kind already
            // written.
            Cycle[1] = rtl::StrToFloat(rtl::Trim(edEveryHour->Text()));
        }
    } catch (const std::exception&) {
        // What could be read stays in the cycle.
    }
}

// The schedule's own first run, so that the form plans what the server will run.
std::string TfrmBaseOpt::ComputeFirstRun(const std::string& startDate, const rtl::Variant& cycle) {
    try {
        // Any failure, while parsing or while computing, gives "".
        return vx::schedule::ComputeFirstRun(startDate, vx::schedule::ParseCycle(cycle));
    } catch (const std::exception&) {
        return {};  // a cycle that is not complete yet has no first run
    }
}

rtl::Variant TfrmBaseOpt::PeriodArray() {
    // The range is [start, 0] with no end, [start, 1, run count], or [start, 2, stored end date].
    const std::string start = DisplayDateToStored(meStartDate->Text());
    rtl::Variant range;
    if (rbCycleRang_2->Checked()) range = rtl::Variant::ArrayOf({start, 1, meCycleRang_2->Text()});
    else if (rbCycleRang_3->Checked())
        range = rtl::Variant::ArrayOf(
            {start, 2, DisplayDateToStored(meEndDate->Text())});
    else range = rtl::Variant::ArrayOf({start, 0});
    // It uses Cycle as last built by BuildCycle. The time is zero-padded, so hour 7 and minute 5
    // give "07:05".
    return rtl::Variant::ArrayOf(
        {"Y", rtl::Format("%.2d:%.2d", sePeriodHour->Value(), sePeriodMin->Value()), Cycle, range});
}

// [0] the count, then every item with the index of its option appended.
rtl::Variant TfrmBaseOpt::DynamicFieldArray(const rtl::Variant& captions) const {
    // Element [0] holds the count and elements 1 to count hold the items, so a list without items
    // gives just [0] = 0.
    const int count = DynamicFields ? DynamicFields->Count() : 0;
    rtl::Variant fields = rtl::Variant::CreateArray({{0, count}});
    fields[0] = count;
    for (int i = 0; i < count; ++i) {
        std::string item = (*DynamicFields)[i];
        const std::string name = Field(item, 2);
        for (int j = captions.LowBound(); j <= captions.HighBound(); ++j) {
            // Every caption whose [1] names the item's control appends its index as one more
            // field. Several matches append several fields.
            if (captions[j].IsArray() && rtl::VarToStr(captions[j][1]) == name) item += kETX + std::to_string(j);
        }
        fields[i + 1] = item;
    }
    return fields;
}

rtl::Variant TfrmBaseOpt::ShiftDynamicDates(const rtl::Variant& request, const std::string& firstRunDate) {
    // Only the option values [0] and the dynamic fields [2] are passed on; the period [1] is not.
    return vx::schedule::ShiftDynamicDates(request[0], request[2], firstRunDate);
}

// ---- The request ----------------------------------------------------------------------------------

bool TfrmBaseOpt::GetEnvironment(rtl::Variant& environment, int count) {
    bool result = TfrmBaseGene::GetEnvironment(environment, count);
    const bool periodic = btnPeriod->Down();
    // Element [9] is set only for periodic requests; elements [10] (run mode 0, 1 or 2), [11] and
    // [12] are always set.
    if (periodic) environment[9] = rtl::LowerCase(ProgramKind);
    environment[11] = rtl::Now();
    if (rdoQueue->Checked()) {
        environment[10] = 0;
    } else if (rdoRealTime->Checked()) {
        environment[10] = 1;
    } else {
        environment[10] = 2;
        // When the time cannot be planned, the request falls back to the queue and is reported and
        // refused. Element [12] is still filled.
        if (!PlanRunTime(environment, periodic)) {
            environment[10] = 0;
            ReportMessage("E;000005;" + GetMessageText("I", "000009") + GetMessageText("I", "000010"));
            result = false;
        }
    }
    environment[12] = NoticeElement();
    return result;
}

// Element [11] := the planned date at the time of edHour, edMin and edSec;
// a periodic request plans its first run. False for an unusable date or time.
bool TfrmBaseOpt::PlanRunTime(rtl::Variant& environment, bool periodic) {
    rtl::TDateTime planned;
    if (periodic) {
        BuildCycle();
        FirstRunDate = ComputeFirstRun(DisplayDateToStored(meStartDate->Text()), Cycle);
        // An hourly cycle keeps [11] as the Now set by GetEnvironment.
        if (Cycle[0].AsInteger() == ckHours) return true;
        planned = StoredToDate(FirstRunDate);
        // The system page's time fields take the periodic time so that the check below reads it;
        // seconds are always "00".
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        edSec->SetText("00");
    } else {
        planned = DisplayToDate(edDate->Text(), GetDateStyle(), GetDateSeparator());
    }
    int hour = 0, minute = 0, second = 0;
    rtl::TDateTime time;
    // A zero date, an unreadable hour, minute or second, or an impossible time such as hour 25
    // gives false.
    if (planned.value == 0 || !rtl::TryStrToInt(rtl::Trim(edHour->Text()), hour) ||
        !rtl::TryStrToInt(rtl::Trim(edMin->Text()), minute) || !rtl::TryStrToInt(rtl::Trim(edSec->Text()), second) ||
        !rtl::TryEncodeTime(hour, minute, second, 0, time))
        return false;
    // The date's whole-day value plus the time's fraction of a day.
    environment[11] = planned + time.value;
    return true;
}

std::string TfrmBaseOpt::TodayStored() const {
    return ToStored(rtl::Date());
}

// A periodic request adds the period and the dynamic date options, and
// sends its option values as they stand for the first run. An hourly cycle
// has no first run date: its dates move from the day of the submit.
bool TfrmBaseOpt::BuildRequest() {
    // A request that is not periodic is finished by the base class.
    if (!TfrmBaseGene::BuildRequest()) return false;
    if (!btnPeriod->Down()) return true;
    try {
        const rtl::Variant period = PeriodArray();
        // Request[1] serves as the option captions that match items to option indexes.
        const rtl::Variant fields = DynamicFieldArray(Request[1]);
        // Without a first run date, which is the hourly case or a failed computation, dates move
        // from today.
        const std::string base = FirstRunDate.empty() ? TodayStored() : FirstRunDate;
        const rtl::Variant values = ShiftDynamicDates(rtl::Variant::ArrayOf({Request[2], period, fields}), base);
        Request[2] = values;
        // The request grows to elements 0 to 4, so the period and the fields follow the values.
        Request.RedimHigh(4);
        Request[3] = period;
        Request[4] = fields;
        return true;
    } catch (const std::exception&) {
        // Any failure refuses the request.
        return false;
    }
}

// ---- The dynamic date options ------------------------------------------------------------------------

rtl::Variant TfrmBaseOpt::OptionCaptions() {
    // An array from 1 to OptionCount. Only the program's own options, the reserved ones left out,
    // are asked for.
    rtl::Variant captions = rtl::Variant::CreateArray({{1, OptionCount}});
    GetOptionCaptions(captions, OptionCount - ReservedOptionCount);
    return captions;
}

// The program's own date controls (the form's four trailing ones left out)
// and its year-month controls: a range panel, or an edit that is one of the
// program's options.
void TfrmBaseOpt::BuildDynamicFieldList(const rtl::Variant& captions) {
    // The list and cbocondition are rebuilt together, so combo entry i always belongs to item i.
    DynamicFields = std::make_unique<vcl::TStringList>();
    cbocondition->Items()->Clear();
    auto offer = [&](const std::string& name, const char* kind) {
        auto* control = dynamic_cast<vcl::TControl*>(FindComponent(name));
        if (!control) return;
        // A range panel becomes a range item, captioned as the panel. Its rules start as the begin
        // and end rows currently stand.
        if (control->InheritsFrom("TSelectPanel")) {
            cbocondition->Items()->Add(control->Caption());
            DynamicFields->Add(JoinFields({"0", name, RowFields(BeginRow(*this)), RowFields(EndRow(*this)), kind}));
            return;
        }
        if (!control->InheritsFrom("TCustomEdit")) return;
        // An edit is offered only when it is among the program's own captions, up to OptionCount -
        // ReservedOptionCount.
        const int own = std::min(captions.HighBound(), OptionCount - ReservedOptionCount);
        for (int j = captions.LowBound(); j <= own; ++j) {
            if (!captions[j].IsArray() || rtl::VarToStr(captions[j][1]) != name) continue;
            cbocondition->Items()->Add(rtl::VarToStr(captions[j][0]));
            DynamicFields->Add(JoinFields({"1", name, RowFields(SingleRow(*this)), kind}));
            return;
        }
    };
    std::vector<std::string> dates = DynamicFieldNames(DateControls);
    // The last four names are dropped, so 6 names leave 2 and 3 names leave none.
    dates.resize(dates.size() > 4 ? dates.size() - 4 : 0);
    for (const std::string& name : dates) offer(name, "D");
    for (const std::string& name : DynamicFieldNames(YearMonthControls)) {
        // Before each year-month offer, the begin and single unit combos are set to index 1, so
        // its stored rules carry unit 1. They stay that way for any later offers.
        cboDay_B1->SetItemIndex(1);
        cboDay1->SetItemIndex(1);
        offer(name, "M");
    }
    // With no options to offer, the whole group is disabled.
    if (cbocondition->Items()->Count() == 0) {
        gbDynamicFields->SetEnabled(false);
        return;
    }
    cbocondition->SetItemIndex(0);
    LoadDynamicField();
    gbDynamicFields->SetEnabled(true);
}

bool TfrmBaseOpt::YearMonthItem() const {
    const int index = cbocondition->ItemIndex();
    if (!DynamicFields || index < 0 || index >= DynamicFields->Count()) return false;
    const std::string item = (*DynamicFields)[index];
    // The date kind ("D" or "M") is at field 13 for a range item and at field 8 for a single one.
    return Field(item, Field(item, 1) == "0" ? 13 : 8) == "M";
}

// The chosen item into its rows (a single date or a range), then written back.
void TfrmBaseOpt::LoadDynamicField() {
    const int index = cbocondition->ItemIndex();
    if (!DynamicFields || index < 0 || index >= DynamicFields->Count()) return;
    const std::string item = (*DynamicFields)[index];
    const bool range = Field(item, 1) == "0";
    {
        // While rows are loading, the switch handlers skip StoreDynamicField; the flag is restored
        // when this scope ends.
        const vcl::TScopedValue loading(loadingDynamicField_, true);
        pnSp->SetVisible(range);
        if (range) {
            LoadRow(BeginRow(*this), item, 3);
            LoadRow(EndRow(*this), item, 8);
        } else {
            LoadRow(SingleRow(*this), item, 3);
        }
        EnableDynamicRow(range, range);
    }
    // Writing back stores what the rows now show, including indexes that SetIndex replaced with 0.
    StoreDynamicField();
}

// A rule's controls follow its switch; a year-month moves by whole months,
// so only its count is offered. The day offset applies to "add days" only.
void TfrmBaseOpt::EnableDynamicRow(bool begin, bool end) {
    const bool yearMonth = YearMonthItem();
    auto enable = [yearMonth](const TDynamicRow& row) {
        const bool on = row.check->Checked();
        row.count->SetEnabled(on);
        row.unit->SetEnabled(on && !yearMonth);
        row.mode->SetEnabled(on && !yearMonth);
        // The day offset is enabled only in mode 0 and only when the rule is on.
        row.days->SetEnabled(on && !yearMonth && row.mode->ItemIndex() == 0);
    };
    if (begin) enable(BeginRow(*this));
    if (end) {
        // A year-month range always moves its end by unit 1.
        if (yearMonth) cboDay_E1->SetItemIndex(1);
        enable(EndRow(*this));
    }
    // Neither begin nor end means the single-date row.
    if (!begin && !end) enable(SingleRow(*this));
}

void TfrmBaseOpt::StoreDynamicField() {
    const int index = cbocondition->ItemIndex();
    if (!DynamicFields || index < 0 || index >= DynamicFields->Count()) return;
    const std::string item = (*DynamicFields)[index];
    // The item is rebuilt from the rows, keeping its kind, name and date kind.
    if (Field(item, 1) == "0")
        DynamicFields->Put(index, JoinFields({"0", Field(item, 2), RowFields(BeginRow(*this)),
                                              RowFields(EndRow(*this)), Field(item, 13)}));
    else
        DynamicFields->Put(index, JoinFields({"1", Field(item, 2), RowFields(SingleRow(*this)), Field(item, 8)}));
    // pnEdit is shown only for single-date items, while pnSp is visible only for ranges.
    pnEdit->SetVisible(!pnSp->Visible());
}

void TfrmBaseOpt::cboconditionChange(vcl::TObject*) {
    // Changing the item stops editing, so change events raised while the rows load are not stored.
    EditingDynamicField = false;
    try {
        LoadDynamicField();
    } catch (const std::exception&) {
        // The rows keep what was loaded so far.
    }
}

void TfrmBaseOpt::edChangeDateClick(vcl::TObject*) {
    EnableDynamicRow(false, false);
    if (!loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::spChangeDate_BClick(vcl::TObject*) {
    EnableDynamicRow(true, false);
    if (!loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::spChangeDate_EClick(vcl::TObject*) {
    EnableDynamicRow(false, true);
    if (!loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::cboDay2Change(vcl::TObject*) {
    EnableDynamicRow(false, false);
    // Changes are stored only after the user has entered a row control, and never while loading.
    if (EditingDynamicField && !loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::cboDay_B2Change(vcl::TObject*) {
    EnableDynamicRow(true, false);
    if (EditingDynamicField && !loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::cboDay_E2Change(vcl::TObject*) {
    EnableDynamicRow(false, true);
    if (EditingDynamicField && !loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::seDay1Change(vcl::TObject*) {
    if (EditingDynamicField && !loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::seDay_B1Change(vcl::TObject*) {
    if (EditingDynamicField && !loadingDynamicField_) StoreDynamicField();
}

void TfrmBaseOpt::seDay1Enter(vcl::TObject*) {
    // Set on entering a row control and cleared when another item is chosen.
    EditingDynamicField = true;
}

void TfrmBaseOpt::seDay_B1Enter(vcl::TObject*) {
    EditingDynamicField = true;
}
