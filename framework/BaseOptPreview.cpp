// TfrmBaseOpt: the runs ahead of a periodic request, shown on the periodic
// page as the user sets the schedule up, and the checks of its first run
// before it is sent. Every date comes from the schedule unit that the job
// queue runs the request by, so the list shows what the server will do.

#include "framework/BaseOpt.h"

#include "framework/BaseGeneU.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"
#include "support/Schedule.h"

#include <string>
#include <vector>

namespace {

namespace schedule = vx::schedule;

// Runs the list shows at most: fewer when the range ends sooner.
constexpr int kShownRuns = 10;
constexpr char kETX[] = "\x03";

std::string Field(const std::string& item, int index) { return vx::GetDelimitedField(item, kETX, index); }

bool IsRangeItem(const std::string& item) { return Field(item, 1) == "0"; }

// A switched-on item moves its option's date (or one end of its range).
bool ItemMoves(const std::string& item) {
    return IsRangeItem(item) ? Field(item, 3) == "Y" || Field(item, 8) == "Y" : Field(item, 3) == "Y";
}

}  // namespace

// ---- Following the schedule's controls -------------------------------------------------------------

void TfrmBaseOpt::FollowWithNextRuns() {
    auto follow = [this](vcl::TNotifyEvent& event, const std::string& name) {
        const vcl::TNotifyEvent own = event;
        event = vcl::TNotifyEvent(this, "NextRuns." + name, [this, own](vcl::TObject* sender) {
            own(sender);
            RefreshNextRuns();
        });
    };
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{
             rdoEveryday, rdoEveryWeek, rdoEveryMonth, rbEveryHour, rdomonth_1, rdomonth_2, rbCycleRang_1,
             rbCycleRang_2, rbCycleRang_3, edChangeDate, spChangeDate_B, spChangeDate_E})
        if (control) follow(control->OnClick, control->Name() + ".OnClick");
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{
             sePeriodHour, sePeriodMin, meDay, meWeek, cboDayofWeek, meMonth_M1, meMonth_D, meMonth_M2, cbo1Month_M2,
             cbo2Month_M2, edEveryHour, meStartDate, meCycleRang_2, meEndDate, cbocondition, seDay1, cboDay1, cboDay2,
             seDay2, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2})
        if (control) follow(control->OnChange, control->Name() + ".OnChange");
}

// ---- The list ---------------------------------------------------------------------------------------

// An incomplete or unreadable schedule shows why there is nothing to list;
// the list never raises.
void TfrmBaseOpt::RefreshNextRuns() {
    if (!btnPeriod->Down()) return;
    try {
        // A range that ends before it starts never runs either.
        std::vector<rtl::TDateTime> runs;
        if (!EndsBeforeStart()) {
            BuildCycle();
            runs = schedule::PlannedRuns(schedule::ParsePeriod(PeriodArray()), rtl::Now(), kShownRuns);
        }
        if (!runs.empty()) ShowNextRuns(runs);
        else ShowNoRuns(GetText("TfrmBaseOpt", "sNeverRuns", true, "首次运行晚于退出日期，此作业不会运行"));
    } catch (const std::exception&) {
        ShowNoRuns(GetText("TfrmBaseOpt", "sNoSchedule", true, "周期设置不完整，无法预览运行"));
    }
}

void TfrmBaseOpt::ShowNoRuns(const std::string& why) {
    lvNextRuns->Items()->Clear();
    lvNextRuns->Columns()->Clear();
    vcl::TListColumn* column = lvNextRuns->Columns()->Add();
    column->SetCaption(GetText("TfrmBaseOpt", "sNextRunTime", true, "运行时间"));
    column->SetWidth(lvNextRuns->Width() - 4);
    lvNextRuns->Items()->Add()->SetCaption(why);
}

// One row per run: its date and time, then per switched-on dynamic date
// option the value it takes at that run, moved by the schedule unit as the
// job queue moves it. Of a range only the ends that move are shown.
void TfrmBaseOpt::ShowNextRuns(const std::vector<rtl::TDateTime>& runs) {
    std::vector<std::string> moving;
    std::vector<std::string> captions;
    for (int i = 0; DynamicFields && i < DynamicFields->Count(); ++i) {
        const std::string item = (*DynamicFields)[i];
        if (!ItemMoves(item) || i >= cbocondition->Items()->Count()) continue;
        moving.push_back(item + kETX + std::to_string(moving.size() + 1));
        captions.push_back(cbocondition->Items()->Strings(i));
    }
    const int count = static_cast<int>(moving.size());
    rtl::Variant fields = rtl::Variant::CreateArray({{0, count}});
    rtl::Variant values = rtl::Variant::CreateArray({{0, count}});
    fields[0] = count;
    for (int k = 1; k <= count; ++k) {
        const std::string& item = moving[k - 1];
        fields[k] = item;
        values[k] = IsRangeItem(item) ? rtl::Variant::ArrayOf({"", "", ""}) : rtl::Variant(std::string());
    }

    lvNextRuns->Items()->BeginUpdate();
    lvNextRuns->Items()->Clear();
    lvNextRuns->Columns()->Clear();
    vcl::TListColumn* when = lvNextRuns->Columns()->Add();
    when->SetCaption(GetText("TfrmBaseOpt", "sNextRunTime", true, "运行时间"));
    when->SetWidth(130);
    for (const std::string& caption : captions) {
        vcl::TListColumn* column = lvNextRuns->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(150);
    }
    for (const rtl::TDateTime run : runs) {
        vcl::TListItem* row = lvNextRuns->Items()->Add();
        row->SetCaption(ShownRunTime(run));
        const rtl::Variant moved = schedule::ShiftDynamicDates(values, fields, schedule::StoredDate(run));
        for (int k = 1; k <= count; ++k) {
            const rtl::Variant& value = moved[k];
            row->SubItems()->Add(value.IsArray() ? ShownStored(rtl::VarToStr(value[1])) + " - " +
                                                       ShownStored(rtl::VarToStr(value[2]))
                                                 : ShownStored(rtl::VarToStr(value)));
        }
    }
    lvNextRuns->Items()->EndUpdate();
}

std::string TfrmBaseOpt::ShownRunTime(rtl::TDateTime run) {
    return DateToDisplay(GetDateStyle(), GetDateSeparator(), run) + " " + rtl::FormatDateTime("hh:nn", run);
}

// "YYYYMMDD" as a date, "YYYYMM" as a year-month; an end of a range that
// does not move stays empty.
std::string TfrmBaseOpt::ShownStored(const std::string& stored) {
    rtl::TDateTime date;
    if (stored.size() == 6 && rtl::TryStoredYearMonthToDate(stored, date))
        return YearMonthToDisplay(GetDateStyle(), GetDateSeparator(), date);
    if (rtl::TryStoredDateToDate(stored, date)) return DateToDisplay(GetDateStyle(), GetDateSeparator(), date);
    return stored;
}

bool TfrmBaseOpt::EndsBeforeStart() {
    if (!rbCycleRang_3->Checked()) return false;
    const rtl::TDateTime end = StoredToDate(DisplayDateToStored(meEndDate->Text()));
    const rtl::TDateTime start = StoredToDate(DisplayDateToStored(meStartDate->Text()));
    return end.value != 0 && start.value != 0 && end < start;
}

// ---- Checks before sending ------------------------------------------------------------------------------

bool TfrmBaseOpt::PeriodicRequestRuns() {
    if (!btnPeriod->Down()) return true;
    std::string firstRun;
    try {
        BuildCycle();
        const schedule::TPeriod period = schedule::ParsePeriod(PeriodArray());
        const rtl::TDateTime now = rtl::Now();
        if (schedule::NeverRunsReason(period, now).empty()) return true;
        firstRun = schedule::StoredDate(schedule::FirstRun(period, now));
    } catch (const std::exception& error) {
        if (!EndsBeforeStart()) {
            ReportMessage("E;000013;" + rtl::StringReplace(error.what(), ";", ",", rtl::rfReplaceAll));
            return false;
        }
        // The range ends before it starts: its first run lies after the end date too.
        firstRun = ComputeFirstRun(DisplayDateToStored(meStartDate->Text()), Cycle);
    }
    ReportMessage("E;100083;" + ShownStored(firstRun) + ";" + rtl::Trim(meEndDate->Text()));
    pgOption->SetActivePage(tsPeriodOption);
    if (meEndDate->CanFocus()) meEndDate->SetFocus();
    return false;
}

void TfrmBaseOpt::NoticePastFirstRun() {
    if (!btnPeriod->Down() || !Request.IsArray() || Request.HighBound() < 3) return;
    std::vector<rtl::TDateTime> first;
    const rtl::TDateTime now = rtl::Now();
    try {
        first = schedule::PlannedRuns(schedule::ParsePeriod(Request[3]), now, 1);
    } catch (const std::exception&) {
        return;  // the server says what it cannot read
    }
    if (first.empty() || first[0] >= now) return;
    ReportMessage((Interactive ? "I;100084;" : "I;-100084;") + ShownRunTime(first[0]));
}
