/*
 * Builds and drives the option form of a report program: a system page for when and how a report
 * is generated, a periodic-schedule page, and a split submit button that can close or keep the
 * form after submitting. The constructor creates every control in code, then HookHandlers wires
 * events, so each handler can assume its controls exist, except the edition-dependent ones, which
 * may be null. Run-option handlers rewrite only their half of the base form's required-control
 * list through SetRequiredControls. btnOkClick gates on server, schedule and request checks before
 * Submit sends Request to the job queue and records RequestState and RequestNumber for the host.
 */
#include "framework/BaseOpt.h"

#include "framework/BaseGeneU.h"
#include "framework/Edition.h"
#include "framework/GeneConditionCF.h"
#include "notify/VxNotify.h"
#include "platform/os/SysInfo.h"
#include "platform/xml/XmlText.h"
#include "platform/rtl/AutoObject.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace {

// The server object option forms talk to.
constexpr const char* kServerName = "ReportCounterS.dmReportCounter";
// Code page of the texts of a request array.
constexpr int kRequestCodePage = 936;
// Where the earlier edition's form image list holds the submit-and-close
// picture; the submit-and-stay picture follows it.
constexpr int kSubmitExitImage = 5;


// Sets the limits before the value, so the value is checked against the new range rather than the
// control's previous one.
void SetLimits(vcl::TSpinEdit* edit, int minValue, int maxValue, int value) {
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    edit->SetValue(value);
}

// Makes the combo pick-only and selects the first item, so a newly built combo never starts with
// no selection.
void SetItems(vcl::TComboBox* combo, std::initializer_list<const char*> items) {
    combo->SetStyle(vcl::csDropDownList);
    for (const char* item : items) combo->Items()->Add(item);
    combo->SetItemIndex(0);
}

// Shared by the week panel's day combo and the month panel's weekday combo, so the item index
// means the same day in both.
const std::initializer_list<const char*> kWeekdays = {"星期日", "星期一", "星期二", "星期三",
                                                       "星期四", "星期五", "星期六"};

// A small glyph for the split button's choices: a check mark, with an exit
// arrow for submit-and-close.
void DrawSubmitPicture(vcl::TBitmap& glyph, bool withExit) {
    // Fills the whole 16x16 bitmap with olive first; that olive is later declared transparent, so
    // only the drawn strokes show on the button.
    glyph.SetSize(16, 16);
    const vcl::TColor background = vcl::clOlive;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) glyph.SetPixel(x, y, background);
    // Short stroke of the check mark, from (2,8) down to (5,11).
    for (int i = 0; i < 4; ++i) glyph.SetPixel(2 + i, 8 + i, vcl::clGreen);
    // Long stroke, from (6,11) up to (13,4), meeting the short one at the bottom of the tick.
    for (int i = 0; i < 8; ++i) glyph.SetPixel(6 + i, 11 - i, vcl::clGreen);
    if (withExit) {
        // Exit arrow: a shaft along row 13 from x=8 to 14, with the head pixels at (13,12) and
        // (13,14) above and below it.
        for (int x = 8; x < 15; ++x) glyph.SetPixel(x, 13, vcl::clMaroon);
        glyph.SetPixel(13, 12, vcl::clMaroon);
        glyph.SetPixel(13, 14, vcl::clMaroon);
    }
    glyph.SetTransparentColor(background);
}

// The bitmap is local, so SetGlyph must take its own copy of the picture for the button to keep it
// after this function returns.
void DrawSubmitGlyph(vcl::TBitBtn* button, bool withExit) {
    vcl::TBitmap glyph;
    DrawSubmitPicture(glyph, withExit);
    button->SetGlyph(&glyph);
}

// Skips empty parts so no doubled or leading separator appears; for {"meDay", "", "edDate"} with
// "," the result is "meDay,edDate", and all-empty parts give "".
std::string JoinNonEmpty(std::initializer_list<std::string> parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    return joined;
}

// The suffix naming the property a scheme saves of an option control.
std::string SchemePropertySuffix(const vcl::TComponent& control) {
    // Checked in this order, so the first matching class decides the suffix; a control that
    // matches none gets "", and its scheme entry is then just its name.
    if (control.InheritsFrom("TCustomEdit")) return ".text";
    if (control.InheritsFrom("TCustomComboBox")) return ".itemindex";
    for (const char* kind : {"TCustomCheckBox", "TBitCheckBox", "TRadioButton", "TVxRadioButton"})
        if (control.InheritsFrom(kind)) return ".checked";
    if (control.InheritsFrom("TSelectPanel")) return ".style";
    if (control.InheritsFrom("TVxRadioGroup")) return ".itemindex";
    return "";
}

// Why no worker runs the server's job queue, "" when one does. A server
// without the check (an older one) has nothing to say.
std::string QueueWorkerProblem(const rtl::Variant& appServer) {
    // Any exception, including a server without CheckQueueWorker, yields "", which callers treat
    // as no problem to report.
    try {
        return rtl::Trim(rtl::VarToStr(appServer.AsObject()->Call("CheckQueueWorker")));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// ---- The form resource ----------------------------------------------------------------------

const vcl::TClassInfo& TfrmBaseOpt::StaticClass() {
    // Built once, on first call, as a function-local static, and chained to the base form's class
    // info so InheritsFrom checks can walk up to it.
    static const vcl::TClassInfo info("TfrmBaseOpt", &TfrmBaseGene::StaticClass());
    return info;
}

// Build order matters: BuildButtons places btnSpd from btnOk's bounds, and HookHandlers
// dereferences controls made by all three builders, so it must run after them.
TfrmBaseOpt::TfrmBaseOpt(vcl::TComponent* owner) : TfrmBaseGene(owner) {
    SetName("frmBaseOpt");
    BuildSystemPage();
    BuildPeriodPage();
    BuildButtons();
    HookHandlers();
    FollowWithNextRuns();
}

TfrmBaseOpt::~TfrmBaseOpt() = default;

void TfrmBaseOpt::BuildSystemPage() {
    grpGenTime = PlaceControl<vcl::TGroupBox>(this, tsOption2, "grpGenTime", 8, 41, 220, 115);
    grpGenTime->SetCaption("生成时间");
    rdoRealTime = PlaceControl<TVxRadioButton>(this, grpGenTime, "rdoRealTime", 5, 12, 113, 17);
    rdoRealTime->SetCaption("实时生成信息");
    rdoRealTime->SetHint("信息需要立即生成");
    rdoQueue = PlaceControl<TVxRadioButton>(this, grpGenTime, "rdoQueue", 5, 28, 113, 17);
    rdoQueue->SetCaption("放入工作队列");
    rdoQueue->SetHint("排入工作队列等候运行");
    // Queue is the default, which matches pnlTime starting disabled in BuildTimePanel.
    rdoQueue->SetChecked(true);
    rdoExceptTime = PlaceControl<TVxRadioButton>(this, grpGenTime, "rdoExceptTime", 5, 43, 150, 17);
    rdoExceptTime->SetCaption("在下列时间生成信息");
    rdoExceptTime->SetHint("按设置时间生成报表");
    BuildTimePanel();
    BuildNoticeControls();
}

// The current edition offers the completion notice and keeps the notice-kind
// group hidden; the earlier edition has no notice and shows the group.
void TfrmBaseOpt::BuildNoticeControls() {
    // Left null when the edition has no completion notice; HookHandlers and NoticeElement rely on
    // that choice.
    chkNotify = nullptr;
    btnNotify = nullptr;
    if constexpr (edition::kHasCompletionNotice) {
        chkNotify = PlaceControl<TBitCheckBox>(this, tsOption2, "chkNotify", 10, 162, 97, 17);
        chkNotify->SetCaption("完成后通知");
        btnNotify = PlaceControl<TF2Button>(this, tsOption2, "btnNotify", 108, 156, 23, 23);
        btnNotify->SetHint("选择需要通知的用户");
        btnNotify->SetGlyphIndex(39);
        // Stays disabled until chkNotifyClick enables it along with the check box.
        btnNotify->SetEnabled(false);
    }
    grpAlarm = PlaceControl<vcl::TGroupBox>(this, tsOption2, "grpAlarm", 236, 41, 120, 60);
    grpAlarm->SetCaption("通知方式");
    chkAlarm = PlaceControl<TBitCheckBox>(this, grpAlarm, "chkAlarm", 8, 16, 97, 17);
    chkAlarm->SetCaption("显示讯息");
    chkVxPager = PlaceControl<TBitCheckBox>(this, grpAlarm, "chkVxPager", 8, 36, 97, 17);
    chkVxPager->SetCaption("B.B.CALL");
    // Built in both editions so the pointers are always valid, but only visible where there is no
    // completion notice.
    if constexpr (edition::kHasCompletionNotice) {
        grpAlarm->Hide();
        chkAlarm->Hide();
        chkVxPager->Hide();
    }
}

void TfrmBaseOpt::BuildTimePanel() {
    pnlTime = PlaceControl<vcl::TPanel>(this, grpGenTime, "pnlTime", 15, 60, 200, 50);
    pnlTime->SetCaption("");
    // Disabled until rdoExceptTimeClick enables it; rdoQueueClick disables it again.
    pnlTime->SetEnabled(false);
    edDate = PlaceControl<vcl::TMaskEdit>(this, pnlTime, "edDate", 1, 1, 85, 21);
    edDate->SetHint("[F2]日期快手");
    btnDate = PlaceControl<TF2Button>(this, pnlTime, "btnDate", 88, 1, 21, 21);
    btnDate->SetHint("日期快手");
    btnDate->SetGlyphIndex(9);
    btnDate->SetF2Control(edDate);
    // One row per time part: hour, minute and second edits with their labels. The max values 23,
    // 59 and 59 bound what each spin edit accepts.
    const struct {
        vcl::TSpinEdit** edit;
        const char* name;
        int left;
        int maxValue;
        const char* hint;
        vcl::TLabel** label;
        const char* labelName;
        const char* caption;
        int labelLeft;
    } fields[] = {
        {&edHour, "edHour", 1, 23, "时间: 时", &lblHour, "lblHour", "时", 36},
        {&edMin, "edMin", 64, 59, "时间: 分", &lblMin, "lblMin", "分", 100},
        {&edSec, "edSec", 130, 59, "时间: 秒", &lblSec, "lblSec", "秒", 165},
    };
    for (const auto& field : fields) {
        vcl::TSpinEdit* edit = PlaceControl<vcl::TSpinEdit>(this, pnlTime, field.name, field.left, 27, 33, 21);
        SetLimits(edit, 0, field.maxValue, 0);
        // Two characters cover every allowed value from 0 to 59.
        edit->SetMaxLength(2);
        edit->SetHint(field.hint);
        *field.edit = edit;
        *field.label = PlaceLabel(this, pnlTime, field.labelName, field.caption, field.labelLeft, 32);
    }
}

void TfrmBaseOpt::BuildPeriodPage() {
    // The tab stays hidden until Initialize or the period toggle shows it, so the page exists from
    // the start but is not reachable at first.
    tsPeriodOption = new vcl::TTabSheet(this);
    tsPeriodOption->SetName("tsPeriodOption");
    tsPeriodOption->SetPageControl(pgOption);
    tsPeriodOption->SetCaption("周期性设置");
    tsPeriodOption->SetTabVisible(false);

    lblRunTime = PlaceLabel(this, tsPeriodOption, "lblRunTime", "运行时间", 8, 12);
    sePeriodHour = PlaceControl<vcl::TSpinEdit>(this, tsPeriodOption, "sePeriodHour", 64, 8, 41, 21);
    SetLimits(sePeriodHour, 0, 23, 0);
    sePeriodHour->SetHint("时间: 时");
    lblPeriodHour = PlaceLabel(this, tsPeriodOption, "lblPeriodHour", "时", 108, 12);
    sePeriodMin = PlaceControl<vcl::TSpinEdit>(this, tsPeriodOption, "sePeriodMin", 126, 8, 41, 21);
    SetLimits(sePeriodMin, 0, 59, 0);
    sePeriodMin->SetHint("时间: 分");
    lblPeriodMin = PlaceLabel(this, tsPeriodOption, "lblPeriodMin", "分", 170, 12);

    gbCycleStyle = PlaceControl<vcl::TGroupBox>(this, tsPeriodOption, "gbCycleStyle", 8, 34, 510, 100);
    gbCycleStyle->SetCaption("循环模式");
    const struct {
        vcl::TRadioButton** button;
        const char* name;
        const char* caption;
        int top;
    } cycles[] = {{&rdoEveryday, "rdoEveryday", "每天", 16},
                  {&rdoEveryWeek, "rdoEveryWeek", "每周", 34},
                  {&rdoEveryMonth, "rdoEveryMonth", "每月", 52},
                  {&rbEveryHour, "rbEveryHour", "每小时", 70}};
    // Cleared first because the loop may skip it; when the edition has no hourly cycle it stays
    // null, and HookHandlers tests it before wiring.
    rbEveryHour = nullptr;
    for (const auto& cycle : cycles) {
        if (cycle.button == &rbEveryHour && !edition::kHasHourlyCycle) continue;
        *cycle.button = PlaceControl<vcl::TRadioButton>(this, gbCycleStyle, cycle.name, 12, cycle.top, 80, 17);
        (*cycle.button)->SetCaption(cycle.caption);
    }
    // Every day is the default cycle, matching pnDay being the only cycle panel left visible in
    // BuildCyclePanels.
    rdoEveryday->SetChecked(true);
    BuildCyclePanels();
    BuildCycleRange();
    BuildDynamicFields();
    BuildNextRuns();
}

void TfrmBaseOpt::BuildCyclePanels() {
    // The day, week and month panels share the same bounds inside gbCycleStyle; only one is shown
    // at a time, so they stack in the same place.
    pnDay = PlaceControl<vcl::TPanel>(this, gbCycleStyle, "pnDay", 110, 13, 390, 80);
    pnDay->SetCaption("");
    lblDayEvery = PlaceLabel(this, pnDay, "lblDayEvery", "每", 4, 8);
    meDay = PlaceControl<TVxSpinEdit>(this, pnDay, "meDay", 24, 4, 49, 21);
    SetLimits(meDay, 1, 999, 1);
    lblDayUnit = PlaceLabel(this, pnDay, "lblDayUnit", "天", 78, 8);

    pnWeek = PlaceControl<vcl::TPanel>(this, gbCycleStyle, "pnWeek", 110, 13, 390, 80);
    pnWeek->SetCaption("");
    pnWeek->Hide();
    lblWeekEvery = PlaceLabel(this, pnWeek, "lblWeekEvery", " 重复于每", 4, 8);
    meWeek = PlaceControl<TVxSpinEdit>(this, pnWeek, "meWeek", 64, 4, 41, 21);
    SetLimits(meWeek, 1, 99, 1);
    lblWeekUnit = PlaceLabel(this, pnWeek, "lblWeekUnit", "周的", 110, 8);
    cboDayofWeek = PlaceControl<vcl::TComboBox>(this, pnWeek, "cboDayofWeek", 140, 4, 80, 21);
    SetItems(cboDayofWeek, kWeekdays);

    // Month panel, two modes: rdomonth_1 is every n months on day d (1 to 31); rdomonth_2 is every
    // n months on an ordinal weekday, whose ordinal combo has five choices, the last one being
    // "最后".
    pnMonth = PlaceControl<vcl::TPanel>(this, gbCycleStyle, "pnMonth", 110, 13, 390, 80);
    pnMonth->SetCaption("");
    pnMonth->Hide();
    rdomonth_1 = PlaceControl<vcl::TRadioButton>(this, pnMonth, "rdomonth_1", 4, 6, 36, 17);
    rdomonth_1->SetCaption("每");
    rdomonth_1->SetChecked(true);
    meMonth_M1 = PlaceControl<TVxSpinEdit>(this, pnMonth, "meMonth_M1", 42, 4, 41, 21);
    SetLimits(meMonth_M1, 1, 99, 1);
    lblMonthOf1 = PlaceLabel(this, pnMonth, "lblMonthOf1", "个月的", 88, 8);
    meMonth_D = PlaceControl<TVxSpinEdit>(this, pnMonth, "meMonth_D", 130, 4, 41, 21);
    SetLimits(meMonth_D, 1, 31, 1);
    lblMonthDay = PlaceLabel(this, pnMonth, "lblMonthDay", "日", 176, 8);
    rdomonth_2 = PlaceControl<vcl::TRadioButton>(this, pnMonth, "rdomonth_2", 4, 34, 36, 17);
    rdomonth_2->SetCaption("每");
    meMonth_M2 = PlaceControl<TVxSpinEdit>(this, pnMonth, "meMonth_M2", 42, 32, 41, 21);
    SetLimits(meMonth_M2, 1, 99, 1);
    lblMonthOf2 = PlaceLabel(this, pnMonth, "lblMonthOf2", "个月的", 88, 36);
    cbo1Month_M2 = PlaceControl<vcl::TComboBox>(this, pnMonth, "cbo1Month_M2", 130, 32, 70, 21);
    SetItems(cbo1Month_M2, {"第 1 个", "第 2 个", "第 3 个", "第 4 个", "最后"});
    cbo2Month_M2 = PlaceControl<vcl::TComboBox>(this, pnMonth, "cbo2Month_M2", 204, 32, 80, 21);
    SetItems(cbo2Month_M2, kWeekdays);
    BuildHourlyPanel();
}

void TfrmBaseOpt::BuildHourlyPanel() {
    pnEveryHour = nullptr;
    lblEveryHour = lblEveryHourEx = nullptr;
    edEveryHour = nullptr;
    // The labelled edit is not part of the earlier edition: its construction
    // must be discarded there, not merely skipped.
    if constexpr (edition::kHasHourlyCycle) {
        // Sits at top 70, the same row as rbEveryHour, instead of sharing the other cycle panels'
        // place.
        pnEveryHour = PlaceControl<vcl::TPanel>(this, gbCycleStyle, "pnEveryHour", 103, 70, 300, 26);
        pnEveryHour->SetCaption("");
        pnEveryHour->Hide();
        lblEveryHour = PlaceLabel(this, pnEveryHour, "lblEveryHour", "每隔", 4, 6);
        edEveryHour = PlaceControl<TVxEdit>(this, pnEveryHour, "edEveryHour", 34, 2, 49, 21);
        edEveryHour->SetMaxLength(6);
        lblEveryHourEx = PlaceLabel(this, pnEveryHour, "lblEveryHourEx", "小时处理一次数据", 88, 6);
    }
}

void TfrmBaseOpt::BuildCycleRange() {
    // Three exclusive end rules: no end date (the default), stop after 1 to 999 repeats, or an end
    // date.
    gbCycleRang = PlaceControl<vcl::TGroupBox>(this, tsPeriodOption, "gbCycleRang", 8, 138, 510, 90);
    gbCycleRang->SetCaption("循环范围");
    lblStartDate = PlaceLabel(this, gbCycleRang, "lblStartDate", "开始日期", 12, 20);
    meStartDate = PlaceControl<vcl::TMaskEdit>(this, gbCycleRang, "meStartDate", 68, 16, 85, 21);
    btnStartDate = PlaceControl<TF2Button>(this, gbCycleRang, "btnStartDate", 155, 16, 21, 21);
    btnStartDate->SetHint("日期快手");
    btnStartDate->SetGlyphIndex(9);
    btnStartDate->SetF2Control(meStartDate);

    rbCycleRang_1 = PlaceControl<vcl::TRadioButton>(this, gbCycleRang, "rbCycleRang_1", 200, 16, 120, 17);
    rbCycleRang_1->SetCaption("没有退出日期");
    rbCycleRang_1->SetChecked(true);
    rbCycleRang_2 = PlaceControl<vcl::TRadioButton>(this, gbCycleRang, "rbCycleRang_2", 200, 40, 60, 17);
    rbCycleRang_2->SetCaption("在反复");
    meCycleRang_2 = PlaceControl<TVxSpinEdit>(this, gbCycleRang, "meCycleRang_2", 262, 38, 49, 21);
    SetLimits(meCycleRang_2, 1, 999, 1);
    lblCycleRang_2 = PlaceLabel(this, gbCycleRang, "lblCycleRang_2", "次后退出", 316, 42);
    rbCycleRang_3 = PlaceControl<vcl::TRadioButton>(this, gbCycleRang, "rbCycleRang_3", 200, 64, 80, 17);
    rbCycleRang_3->SetCaption("退出日期");
    meEndDate = PlaceControl<vcl::TMaskEdit>(this, gbCycleRang, "meEndDate", 282, 62, 85, 21);
    btnEndDate = PlaceControl<TF2Button>(this, gbCycleRang, "btnEndDate", 369, 62, 21, 21);
    btnEndDate->SetHint("日期快手");
    btnEndDate->SetGlyphIndex(9);
    btnEndDate->SetF2Control(meEndDate);
}

void TfrmBaseOpt::BuildDynamicFields() {
    gbDynamicFields = PlaceControl<vcl::TGroupBox>(this, tsPeriodOption, "gbDynamicFields", 8, 232, 510, 110);
    gbDynamicFields->SetCaption("变动字段");
    lblDynamicCondition = PlaceLabel(this, gbDynamicFields, "lblDynamicCondition", "   条件:", 8, 20);
    cbocondition = PlaceControl<vcl::TComboBox>(this, gbDynamicFields, "cbocondition", 60, 16, 160, 21);
    cbocondition->SetStyle(vcl::csDropDownList);

    // One row: [check] = scheduled run day [n] [week/month] [mode] [days] days.
    struct TRow {
        TBitCheckBox** check;
        const char* checkName;
        const char* caption;
        TVxSpinEdit** count;
        const char* countName;
        vcl::TComboBox** unit;
        const char* unitName;
        vcl::TComboBox** mode;
        const char* modeName;
        TVxSpinEdit** days;
        const char* daysName;
    };
    auto buildRow = [this](vcl::TPanel* panel, const TRow& row, int top) {
        *row.check = PlaceControl<TBitCheckBox>(this, panel, row.checkName, 4, top + 2, 100, 17);
        (*row.check)->SetCaption(row.caption);
        *row.count = PlaceControl<TVxSpinEdit>(this, panel, row.countName, 200, top, 45, 21);
        // A signed offset of -99 to 99, so the scheduled run day can be moved forward or back.
        SetLimits(*row.count, -99, 99, 0);
        *row.unit = PlaceControl<vcl::TComboBox>(this, panel, row.unitName, 248, top, 45, 21);
        SetItems(*row.unit, {"周", "月"});
        *row.mode = PlaceControl<vcl::TComboBox>(this, panel, row.modeName, 296, top, 80, 21);
        SetItems(*row.mode, {"加/减", "第一天", "最后一天"});
        *row.days = PlaceControl<TVxSpinEdit>(this, panel, row.daysName, 380, top, 49, 21);
        // Signed day offset of -999 to 999.
        SetLimits(*row.days, -999, 999, 0);
    };
    // pnEdit (one date row) and pnSp (a start and an end row) occupy the same place in
    // gbDynamicFields; pnSp starts hidden.
    pnEdit = PlaceControl<vcl::TPanel>(this, gbDynamicFields, "pnEdit", 8, 44, 494, 28);
    pnEdit->SetCaption("");
    buildRow(pnEdit, {&edChangeDate, "edChangeDate", "变动日期", &seDay1, "seDay1", &cboDay1, "cboDay1", &cboDay2,
                      "cboDay2", &seDay2, "seDay2"},
             3);
    PlaceLabel(this, pnEdit, "lblRunDay", "= 预定运行日", 108, 7);
    PlaceLabel(this, pnEdit, "lblDays", "天", 434, 7);

    // Twice the height of pnEdit to hold two rows, built at tops 3 and 30.
    pnSp = PlaceControl<vcl::TPanel>(this, gbDynamicFields, "pnSp", 8, 44, 494, 56);
    pnSp->SetCaption("");
    pnSp->Hide();
    buildRow(pnSp, {&spChangeDate_B, "spChangeDate_B", "变动起始日期", &seDay_B1, "seDay_B1", &cboDay_B1,
                    "cboDay_B1", &cboDay_B2, "cboDay_B2", &seDay_B2, "seDay_B2"},
             3);
    buildRow(pnSp, {&spChangeDate_E, "spChangeDate_E", "变动截止日期", &seDay_E1, "seDay_E1", &cboDay_E1,
                    "cboDay_E1", &cboDay_E2, "cboDay_E2", &seDay_E2, "seDay_E2"},
             30);
    PlaceLabel(this, pnSp, "lblRunDay_B", "= 预定运行日", 108, 7);
    PlaceLabel(this, pnSp, "lblDays_B", "天", 434, 7);
    PlaceLabel(this, pnSp, "lblRunDay_E", "= 预定运行日", 108, 34);
    PlaceLabel(this, pnSp, "lblDays_E", "天", 434, 34);
}

void TfrmBaseOpt::BuildNextRuns() {
    lblNextRuns = PlaceLabel(this, tsPeriodOption, "lblNextRuns", "后续运行预览", 8, 348);
    lvNextRuns = PlaceControl<vcl::TListView>(this, tsPeriodOption, "lvNextRuns", 8, 364, 510, 160);
    // Report style, read-only, whole-row select: a display-only preview of upcoming runs.
    lvNextRuns->SetViewStyle(vcl::vsReport);
    lvNextRuns->SetReadOnly(true);
    lvNextRuns->SetRowSelect(true);
}

void TfrmBaseOpt::BuildButtons() {
    btnPeriod = PlaceControl<vcl::TSpeedButton>(this, Panel1, "btnPeriod", 8, 9, 80, 25);
    btnPeriod->SetCaption("周期性");
    btnPeriod->SetHint("周期性工作设置");
    // Group index 1 with AllowAllUp lets this lone speed button toggle between Down and up; Down()
    // is what marks the request as periodic elsewhere.
    btnPeriod->SetGroupIndex(1);
    btnPeriod->SetAllowAllUp(true);
    // A 12-pixel drop-down arrow placed flush against btnOk's right edge; FormShow repositions it
    // once btnOk is final.
    btnSpd = PlaceControl<vcl::TSpeedButton>(this, Panel1, "btnSpd", btnOk->Left() + btnOk->Width(), btnOk->Top(), 12,
                                      btnOk->Height());

    // The two entries of the split button's menu: submit then close, and submit then stay.
    pmOKExit = new vcl::TPopupMenu(this);
    pmOKExit->SetName("pmOKExit");
    miOKExit = new vcl::TMenuItem(this);
    miOKExit->SetName("miOKExit");
    miOKExit->SetCaption("处理后直接退出作业(&C)");
    pmOKExit->Items()->Add(miOKExit);
    miOKNoExit = new vcl::TMenuItem(this);
    miOKNoExit->SetName("miOKNoExit");
    miOKNoExit->SetCaption("处理后并不退出作业(&B)");
    pmOKExit->Items()->Add(miOKNoExit);

    BuildSubmitPictures();
}

// The current edition keeps the pictures of the two submit choices in hidden
// buttons; the earlier one in the form's image list, as the entries' images.
void TfrmBaseOpt::BuildSubmitPictures() {
    btnOK01 = btnOK02 = nullptr;
    // A plain if, unlike ShowSubmitChoice's if constexpr, since both branches compile in every
    // edition.
    if (edition::kHasSubmitPictureButtons) {
        btnOK01 = PlaceControl<vcl::TBitBtn>(this, Panel1, "btnOK01", 100, 9, 75, 25);
        btnOK01->Hide();
        DrawSubmitGlyph(btnOK01, false);
        btnOK02 = PlaceControl<vcl::TBitBtn>(this, Panel1, "btnOK02", 180, 9, 75, 25);
        btnOK02->Hide();
        DrawSubmitGlyph(btnOK02, true);
        return;
    }
    // Pads ImageList1 with blank bitmaps until it holds kSubmitExitImage entries, so the two
    // pictures added next land at indexes 5 and 6.
    vcl::TBitmap blank(16, 16);
    while (ImageList1->Count() < kSubmitExitImage) ImageList1->Add(&blank, nullptr);
    // The exit picture is added first so it takes index kSubmitExitImage, matching miOKExit below,
    // and the no-exit picture takes the next index.
    for (const bool withExit : {true, false}) {
        vcl::TBitmap picture;
        DrawSubmitPicture(picture, withExit);
        // Olive is the background DrawSubmitPicture paints, so it becomes the mask colour.
        ImageList1->AddMasked(&picture, vcl::clOlive);
    }
    pmOKExit->SetImages(ImageList1);
    miOKExit->SetImageIndex(kSubmitExitImage);
    miOKNoExit->SetImageIndex(kSubmitExitImage + 1);
}

// btnOk shows the picture of the submit choice in force.
void TfrmBaseOpt::ShowSubmitChoice(bool closeAfterSubmit) {
    if constexpr (edition::kHasSubmitPictureButtons) {
        // btnOK02 holds the exit-arrow picture drawn in BuildSubmitPictures and btnOK01 the plain
        // check.
        btnOk->SetGlyph((closeAfterSubmit ? btnOK02 : btnOK01)->Glyph());
    } else {
        vcl::TBitmap picture;
        const vcl::TMenuItem* entry = closeAfterSubmit ? miOKExit : miOKNoExit;
        // If the entry's image cannot be read, btnOk keeps its current glyph.
        if (!ImageList1->GetBitmap(entry->ImageIndex(), &picture)) return;
        btnOk->SetGlyph(&picture);
        btnOk->SetNumGlyphs(1);
    }
}

void TfrmBaseOpt::HookHandlers() {
    using Notify = vcl::TNotifyEvent;
    OnCreate = Notify(this, &TfrmBaseOpt::FormCreate);
    OnShow = Notify(this, &TfrmBaseOpt::FormShow);
    OnDestroy = Notify(this, &TfrmBaseOpt::FormDestroy);
    btnCancel->OnClick = Notify(this, &TfrmBaseOpt::btnCancelClick);
    btnSpd->OnClick = Notify(this, &TfrmBaseOpt::btnSpdClick);
    miOKExit->OnClick = Notify(this, &TfrmBaseOpt::miOKExitClick);
    miOKNoExit->OnClick = Notify(this, &TfrmBaseOpt::miOKNoExitClick);
    btnPeriod->OnClick = Notify(this, &TfrmBaseOpt::btnPeriodClick);
    pgOption->OnChange = Notify(this, &TfrmBaseOpt::pgOptionChange);
    tsPeriodOption->OnShow = Notify(this, &TfrmBaseOpt::tsPeriodOptionShow);

    // Real-time and queue share one handler: both leave no time to enter.
    rdoQueue->OnClick = Notify(this, &TfrmBaseOpt::rdoQueueClick);
    rdoRealTime->OnClick = Notify(this, &TfrmBaseOpt::rdoQueueClick);
    rdoExceptTime->OnClick = Notify(this, &TfrmBaseOpt::rdoExceptTimeClick);
    rdoEveryday->OnClick = Notify(this, &TfrmBaseOpt::rdoEverydayClick);
    rdoEveryWeek->OnClick = Notify(this, &TfrmBaseOpt::rdoEveryWeekClick);
    rdoEveryMonth->OnClick = Notify(this, &TfrmBaseOpt::rdoEveryMonthClick);
    rdomonth_1->OnClick = Notify(this, &TfrmBaseOpt::rdomonth_1Click);
    rdomonth_2->OnClick = Notify(this, &TfrmBaseOpt::rdomonth_2Click);
    rbCycleRang_1->OnClick = Notify(this, &TfrmBaseOpt::rbCycleRang_1Click);
    rbCycleRang_2->OnClick = Notify(this, &TfrmBaseOpt::rbCycleRang_2Click);
    rbCycleRang_3->OnClick = Notify(this, &TfrmBaseOpt::rbCycleRang_3Click);
    meCycleRang_2->OnChange = Notify(this, &TfrmBaseOpt::meCycleRang_2Change);
    meEndDate->OnChange = Notify(this, &TfrmBaseOpt::meEndDateChange);
    meEndDate->OnExit = Notify(this, &TfrmBaseOpt::meEndDateExit);
    // Five count edits share meDayExit.
    for (vcl::TWinControl* edit : {meDay, meWeek, meMonth_M1, meMonth_M2, meCycleRang_2})
        edit->OnExit = Notify(this, &TfrmBaseOpt::meDayExit);
    meMonth_D->OnExit = Notify(this, &TfrmBaseOpt::meMonth_DExit);
    for (vcl::TWinControl* edit : {sePeriodHour, sePeriodMin})
        edit->OnExit = Notify(this, &TfrmBaseOpt::sePeriodHourExit);
    // rbEveryHour is non-null only when the hourly cycle was built, and edEveryHour is built under
    // the same edition flag.
    if (rbEveryHour) {
        rbEveryHour->OnClick = Notify(this, &TfrmBaseOpt::rbEveryHourClick);
        edEveryHour->OnExit = Notify(this, &TfrmBaseOpt::edEveryHourExit);
        edEveryHour->OnKeyPress = vcl::TKeyPressEvent(this, &TfrmBaseOpt::edEveryHourKeyPress);
    }
    // chkNotify and btnNotify are built together, so a non-null chkNotify means btnNotify is there
    // too.
    if (chkNotify) {
        chkNotify->OnClick = Notify(this, &TfrmBaseOpt::chkNotifyClick);
        btnNotify->OnClick = Notify(this, &TfrmBaseOpt::btnNotifyClick);
    }

    cbocondition->OnChange = Notify(this, &TfrmBaseOpt::cboconditionChange);
    edChangeDate->OnClick = Notify(this, &TfrmBaseOpt::edChangeDateClick);
    spChangeDate_B->OnClick = Notify(this, &TfrmBaseOpt::spChangeDate_BClick);
    spChangeDate_E->OnClick = Notify(this, &TfrmBaseOpt::spChangeDate_EClick);
    cboDay2->OnChange = Notify(this, &TfrmBaseOpt::cboDay2Change);
    cboDay_B2->OnChange = Notify(this, &TfrmBaseOpt::cboDay_B2Change);
    cboDay_E2->OnChange = Notify(this, &TfrmBaseOpt::cboDay_E2Change);
    // Any change in the single date row goes to seDay1Change, and any change in the start or end
    // rows to seDay_B1Change.
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{seDay1, cboDay1, seDay2})
        control->OnChange = Notify(this, &TfrmBaseOpt::seDay1Change);
    for (vcl::TControl* control :
         std::initializer_list<vcl::TControl*>{seDay_B1, cboDay_B1, seDay_B2, seDay_E1, cboDay_E1, seDay_E2})
        control->OnChange = Notify(this, &TfrmBaseOpt::seDay_B1Change);
    for (vcl::TWinControl* control : std::initializer_list<vcl::TWinControl*>{edChangeDate, seDay1, cboDay1, cboDay2,
                                                                               seDay2})
        control->OnEnter = Notify(this, &TfrmBaseOpt::seDay1Enter);
    for (vcl::TWinControl* control : std::initializer_list<vcl::TWinControl*>{
             spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2, spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2,
             seDay_E2})
        control->OnEnter = Notify(this, &TfrmBaseOpt::seDay_B1Enter);
    for (vcl::TWinControl* edit : {seDay1, seDay2, seDay_B1, seDay_B2, seDay_E1, seDay_E2})
        edit->OnExit = Notify(this, &TfrmBaseOpt::seDay_B1Exit);
}

// ---- Creation, showing and closing ------------------------------------------------------------

void TfrmBaseOpt::FormCreate(vcl::TObject* sender) {
    TfrmBaseGene::FormCreate(sender);
    // Starts on submit-and-close, consistent with CloseAfterSubmit set just below.
    ShowSubmitChoice(true);
    edDate->SetText("");
    CloseAfterSubmit = true;
}

void TfrmBaseOpt::FormShow(vcl::TObject* sender) {
    TfrmBaseGene::FormShow(sender);
    // Repositioned after the base FormShow, so the arrow follows btnOk's final bounds and height.
    btnSpd->SetBounds(btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
    btnSpd->Show();
}

void TfrmBaseOpt::FormDestroy(vcl::TObject* sender) {
    TfrmBaseGene::FormDestroy(sender);
    // Released after the base class has finished its own teardown.
    DynamicFields.reset();
}

// Cancel tells the host that nothing was issued; a request issued earlier in
// the form's life (a direct run, a submit that left the form open) stays what
// the host learns, as its data may have changed.
void TfrmBaseOpt::btnCancelClick(vcl::TObject* sender) {
    TfrmBaseGene::btnCancelClick(sender);
    // For example, a state of 0 becomes 2 on cancel, while a state of 1, set by Submit, stays 1.
    if (RequestState != 1) RequestState = 2;
}

// ---- Session ------------------------------------------------------------------------------------

void TfrmBaseOpt::ConfigureProgram() {
    TfrmBaseGene::ConfigureProgram();
    // These three date controls get date handling from the base form, and LookupKeyPressed offers
    // them the date picker.
    SetDateControls("edDate,meStartDate,meEndDate");
    EnvironmentCount = 12;
    ServiceFlags = 4;
}

// The server's kind and the user's rights are asked once the connection
// stands; a form that closes at once for a wrong program has no server to ask.
bool TfrmBaseOpt::Initialize(const rtl::Variant& params) {
    const bool initialized = TfrmBaseGene::Initialize(params);
    // Cleared on every call, so notice receivers never carry over from an earlier session.
    NotifyXml.clear();
    if (initialized && AppServer.IsObject()) {
        edDate->SetText("");
        // The call's result is not kept here.
        AppServer.AsObject()->Call("SQLType");
        ApplyUserRights();
        // The period tab is shown only while btnPeriod is down.
        tsPeriodOption->SetTabVisible(btnPeriod->Down());
        FirstPeriodPreparation = true;
    }
    return initialized;
}

void TfrmBaseOpt::ConnectionPrepared(midas::TSocketConnection* connection) {
    TfrmBaseGene::ConnectionPrepared(connection);
    connection->SetServerName(kServerName);
}

void TfrmBaseOpt::ApplyUserRights() {
    // Passes database, user, program and an empty fourth element as one array argument, and hands
    // the reply to ApplyRights.
    ApplyRights(AppServer.AsObject()->Call(
        "GetPower", {rtl::Variant::ArrayOf({DatabaseName, UserId, ProgramId, ""})}));
}

void TfrmBaseOpt::RightsReceived() {
    TfrmBaseGene::RightsReceived();
    CollectSchemeControls();
    // With no scheme controls there is nothing for a condition scheme to save, so the condition
    // panel is hidden.
    if (rtl::Trim(SchemeControlList).empty()) pnlCondition->Hide();
}

// The option controls of the program's own pages, in page and tab order.
// Only the form's own components are listed: a scheme finds its controls by
// name among them, not among the parts of a composite control.
void TfrmBaseOpt::CollectSchemeControls() {
    // Rebuilt from scratch on each call, so repeated calls do not duplicate entries.
    SchemeControlList.clear();
    for (int i = 0; i < pgOption->PageCount(); ++i) {
        vcl::TTabSheet* page = pgOption->Pages(i);
        // The system and period pages are skipped, so only program-specific option controls enter
        // a scheme.
        if (page == tsOption2 || page == tsPeriodOption) continue;
        std::vector<vcl::TWinControl*> controls;
        page->GetTabOrderList(controls);
        for (const vcl::TWinControl* control : controls) {
            // Unnamed controls cannot be found by name; memos are left out.
            if (control->Name().empty() || control->Owner() != this || control->InheritsFrom("TCustomMemo"))
                continue;
            // Each entry has the form name plus suffix plus ";", for example "cboKind.itemindex;".
            SchemeControlList += control->Name() + SchemePropertySuffix(*control) + ";";
        }
    }
}

std::string TfrmBaseOpt::ComputerName() {
    const std::string name = os::ComputerName();
    // An empty name becomes "Unknown"; a longer one is cut to its first 15 characters, so a
    // 20-character name keeps characters 0 to 14.
    return name.empty() ? "Unknown" : name.substr(0, 15);
}

// ---- The system page ----------------------------------------------------------------------------

void TfrmBaseOpt::ArrangeSystemPage() {
    TfrmBaseGene::ArrangeSystemPage();
    // Only grows the form to at least 275 by 340, never shrinks it.
    SetHeight(std::max(Height(), 275));
    SetWidth(std::max(Width(), 340));
    edPrintDate->SetTabOrder(0);
    grpGenTime->SetBounds(8, edition::kHasCompletionNotice ? 41 : 35, 220, 115);
    grpGenTime->SetTabOrder(1);
    rdoRealTime->SetBounds(5, 12, rdoRealTime->Width(), rdoRealTime->Height());
    rdoQueue->SetBounds(5, 28, rdoQueue->Width(), rdoQueue->Height());
    rdoExceptTime->SetBounds(5, 43, rdoExceptTime->Width(), rdoExceptTime->Height());
    rdoRealTime->SetTabOrder(0);
    rdoQueue->SetTabOrder(1);
    rdoExceptTime->SetTabOrder(2);
    pnlTime->SetBounds(15, 60, 200, 50);
    pnlTime->SetTabOrder(3);
    const std::pair<vcl::TWinControl*, vcl::TPoint> fields[] = {
        {edDate, {1, 1}}, {edHour, {1, 27}}, {edMin, {64, 27}}, {edSec, {130, 27}}};
    // The init-statement counter gives edDate, edHour, edMin and edSec tab orders 0 to 3 in the
    // listed order.
    for (int order = 0; const auto& [field, at] : fields) {
        field->SetBounds(at.X, at.Y, field->Width(), field->Height());
        field->SetTabOrder(order++);
    }
    // The hour, minute and second labels sit further right when there is no completion notice: 45,
    // 110 and 175 instead of 36, 100 and 165.
    const std::array<int, 3> labelLefts = edition::kHasCompletionNotice ? std::array{36, 100, 165}
                                                                         : std::array{45, 110, 175};
    for (int i = 0; vcl::TLabel* label : {lblHour, lblMin, lblSec})
        label->SetBounds(labelLefts[i++], 32, label->Width(), label->Height());
    btnDate->AlignToControl();
    ArrangeNoticeControls();
}

void TfrmBaseOpt::ArrangeNoticeControls() {
    if constexpr (edition::kHasCompletionNotice) {
        chkNotify->SetBounds(10, 162, chkNotify->Width(), chkNotify->Height());
        chkNotify->SetTabOrder(2);
        // The button moves right to 160 when GetUICodePage returns "437", and stays at 108
        // otherwise.
        btnNotify->SetBounds(GetUICodePage() == "437" ? 160 : 108, 156, btnNotify->Width(), btnNotify->Height());
    } else {
        grpAlarm->SetBounds(8, 155, 140, 50);
        grpAlarm->SetTabOrder(2);
        chkAlarm->SetBounds(8, 14, chkAlarm->Width(), chkAlarm->Height());
        chkAlarm->SetTabOrder(0);
        chkVxPager->SetBounds(8, 30, chkVxPager->Width(), chkVxPager->Height());
        chkVxPager->SetTabOrder(1);
    }
}

// What element [12] of the request says about the notice: the receivers of
// the completion notice, or in the earlier edition the notice kind (1 none,
// 2 message, 3 pager, 4 both).
rtl::Variant TfrmBaseOpt::NoticeElement() const {
    if constexpr (edition::kHasCompletionNotice) {
        // Unchecked sends an empty string even if receivers were chosen earlier.
        return chkNotify->Checked() ? NotifyXml : std::string();
    } else {
        // For example, message and pager both checked gives 1 + 1 + 2 = 4, and neither checked
        // gives 1.
        return 1 + (chkAlarm->Checked() ? 1 : 0) + (chkVxPager->Checked() ? 2 : 0);
    }
}

void TfrmBaseOpt::rdoQueueClick(vcl::TObject*) {
    pnlTime->SetEnabled(false);
    // Clearing TimeRequired drops edDate from the required list; JoinNonEmpty then skips the empty
    // part.
    TimeRequired.clear();
    // While periodic, the cycle and range requirements are restated with the time part, since the
    // replacement swaps the whole run-option half.
    if (btnPeriod->Down()) ReplaceRunOptionRequired({CycleRequired, RangeRequired, TimeRequired});
    else ReplaceRunOptionRequired({TimeRequired});
}

void TfrmBaseOpt::rdoExceptTimeClick(vcl::TObject*) {
    pnlTime->SetEnabled(true);
    // A fixed run time makes the date edit required.
    TimeRequired = "edDate";
    if (btnPeriod->Down()) ReplaceRunOptionRequired({CycleRequired, RangeRequired, TimeRequired});
    else ReplaceRunOptionRequired({TimeRequired});
}

void TfrmBaseOpt::chkNotifyClick(vcl::TObject*) {
    btnNotify->SetEnabled(chkNotify->Checked());
    // Seeded only when empty, so unchecking and rechecking keeps receivers already chosen. The
    // seed is a single receiver entry for the current user, with UserId quoted as an XML attribute
    // value.
    if (chkNotify->Checked() && NotifyXml.empty())
        NotifyXml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=" +
                    xml::detail::QuoteAttributeValue(UserId) + " Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
}

namespace {

// The value of one of the company's integration settings; unchanged when it cannot be read.
[[maybe_unused]] void ReadIntegrationSetting(TfrmBaseGene& form, const std::string& name, std::string& value) {
    rtl::Variant rows;
    try {
        // Any failure of the query leaves value as it was.
        rows = form.CallCounter("SimpleSQL", rtl::Variant::ArrayOf(
                                                 {"SELECT MA003 FROM VXRINTMA WHERE MA001='" + name + "' ", "MA003"}));
    } catch (const std::exception&) {
        return;
    }
    // No rows or a non-array reply also leaves value unchanged.
    if (!rows.IsArray() || rows.Length() == 0) return;
    const rtl::Variant& row = rows[rows.LowBound()];
    // Takes the first column of the first row, indexing from each array's low bound rather than 0.
    if (row.IsArray() && row.Length() > 0) value = row[row.LowBound()].AsString();
}

}  // namespace

void TfrmBaseOpt::btnNotifyClick(vcl::TObject*) {
    if constexpr (edition::kHasCompletionNotice) {
        // Both settings are read again on every click and passed to the receiver editor, whose
        // result replaces NotifyXml.
        ReadIntegrationSetting(*this, "StartupPortal", PortalStartup);
        ReadIntegrationSetting(*this, "Portal WS", PortalServiceUrl);
        NotifyXml = EditReceivers(this, NotifyXml, PortalStartup, PortalServiceUrl);
    }
}

// ---- Required controls ------------------------------------------------------------------------

bool TfrmBaseOpt::OnRunOptionPage(const vcl::TControl* control) const {
    // True for controls on the system page or the period page, which are the run-option controls.
    return tsOption2->ContainsControl(control) || tsPeriodOption->ContainsControl(control);
}

// The list given takes the place of one half of the required list: the
// run-option half while a run-option handler replaces (ChangingRunOptions),
// the program's half otherwise. The other half is carried over behind it;
// a control is listed once, and only existing windowed controls are kept.
void TfrmBaseOpt::SetRequiredControls(const std::string& list) {
    // Example: with RequiredControls "edCust,edDate", and rdoQueueClick passing "" while not
    // periodic, edCust is carried over; edDate is dropped if tsOption2 contains it, as the
    // run-option half is being replaced; the result is "edCust".
    std::vector<std::string> merged;
    std::set<std::string> listed;
    auto add = [&](const std::string& entry, bool carriedOver) {
        // An entry may carry extra text after ';'; only the text before it names the control, but
        // the whole entry is kept.
        const std::string name = rtl::Trim(entry.substr(0, entry.find(';')));
        const auto* control = dynamic_cast<const vcl::TWinControl*>(FindComponent(name));
        if (!control) return;
        // A carried-over control is dropped when it belongs to the half being replaced: run-option
        // controls while ChangingRunOptions is true, the rest while it is false.
        if (carriedOver && OnRunOptionPage(control) == ChangingRunOptions) return;
        // Names are compared in upper case, so "edDate" and "EDDATE" count as one; the first
        // occurrence wins, and new entries come before carried-over ones.
        if (listed.insert(rtl::UpperCase(name)).second) merged.push_back(entry);
    };
    // The new list goes first, so its entries win duplicates over carried-over ones.
    for (const std::string& entry : ListEntries(list)) add(entry, false);
    for (const std::string& entry : ListEntries(RequiredControls)) add(entry, true);
    std::string joined;
    // Joined with "," and no leading comma; an empty merge gives "".
    for (const std::string& entry : merged) joined += (joined.empty() ? "" : ",") + entry;
    TfrmBaseGene::SetRequiredControls(joined);
}

std::vector<std::string> TfrmBaseOpt::ListEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::string rest = list;
    while (!rest.empty()) {
        // Relies on CutFirstField taking the first field out of rest each pass; blank fields, as
        // in "a,,b", are skipped.
        const std::string entry = rtl::Trim(vx::CutFirstField(rest, ","));
        if (!entry.empty()) entries.push_back(entry);
    }
    return entries;
}

void TfrmBaseOpt::ReplaceRunOptionRequired(std::initializer_list<std::string> parts) {
    // Holds ChangingRunOptions true only while SetRequiredControls runs, so it replaces the
    // run-option half.
    const vcl::TScopedValue changing(ChangingRunOptions, true);
    SetRequiredControls(JoinNonEmpty(parts, ","));
}

// ---- Submit ------------------------------------------------------------------------------------

void TfrmBaseOpt::btnOkClick(vcl::TObject* sender) {
    TfrmBaseGene::btnOkClick(sender);
    // Each check stops the submit when it fails; NoticePastFirstRun and Submit run only once a
    // request has been built.
    if (!AppServerAvailable() || !PeriodicRequestRuns() || !BuildRequest()) return;
    NoticePastFirstRun();
    Submit();
}

// The request goes to the job queue; the answer is its number, or "ERROR"
// with the server's description of the failure.
void TfrmBaseOpt::Submit() {
    std::string answer;
    try {
        const vcl::TScreenCursor hourglass(vcl::crHourGlass);
        // The hourglass is shown only for the duration of the server call; any exception is turned
        // into the same "ERROR" answer the server itself can return.
        answer = rtl::VarToStr(AppServer.AsObject()->Call("Request", {vx::VariantToAnsi(Request, kRequestCodePage)}));
    } catch (const std::exception&) {
        answer = "ERROR";
    }
    // Compared without regard to case.
    if (rtl::SameText(answer, "ERROR")) {
        std::string description;
        try {
            description = rtl::VarToStr(AppServer.AsObject()->Call("ErrorDescript"));
        } catch (const std::exception& error) {
            description = error.what();
        }
        // If even the description cannot be fetched, the exception's text is reported instead; the
        // form stays open and RequestState is unchanged.
        ReportMessage("E;000013;" + description);
        return;
    }
    // The interactive flag picks between the two forms of the message code.
    ReportMessage((Interactive ? "I;000004;" : "I;-000004;") + answer);
    // Fields in these messages are separated by ';', so semicolons in the worker text are turned
    // into commas to keep it one field.
    if (const std::string problem = QueueWorkerProblem(AppServer); !problem.empty())
        ReportMessage((Interactive ? "W;000048;" : "W;-000048;") + rtl::StringReplace(problem, ";", ",", rtl::rfReplaceAll));
    // Recorded before a possible Close, so the host sees the issued request and its queue number.
    RequestState = 1;
    RequestNumber = answer;
    // With submit-and-stay, the form remains open and a later Cancel still reports the issued
    // request.
    if (CloseAfterSubmit) Close();
}

void TfrmBaseOpt::btnSpdClick(vcl::TObject*) {
    // The menu opens at btnOk's bottom-left corner, converted to screen coordinates.
    const vcl::TPoint corner = btnOk->ClientToScreen({0, btnOk->Height()});
    pmOKExit->Popup(corner.X, corner.Y);
}

void TfrmBaseOpt::miOKExitClick(vcl::TObject*) {
    ShowSubmitChoice(true);
    CloseAfterSubmit = true;
    // The choice is stored before clicking, so the submit that follows already knows whether to
    // close.
    btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(vcl::TObject*) {
    ShowSubmitChoice(false);
    CloseAfterSubmit = false;
    btnOk->Click();
}

// ---- Lookups and condition schemes ----------------------------------------------------------------

void TfrmBaseOpt::LookupKeyPressed(vcl::WORD& key, vcl::TControl* control) {
    TfrmBaseGene::LookupKeyPressed(key, control);
    // Only the three date edits get the picker; the picked date replaces the edit's text.
    if (control && (control == edDate || control == meStartDate || control == meEndDate))
        control->SetText(PickDate(control->Text()));
}

// The four trailing date controls (edDate, meStartDate, meEndDate and
// edPrintDate) are the form's own and get no relative-date rule.
void TfrmBaseOpt::btnInsertClick(vcl::TObject* sender) {
    TfrmBaseGene::btnInsertClick(sender);
    if (CheckFailed) return;
    // Element 0 of the answer is the scheme name, and element 2 a flag passed to SaveScheme.
    const rtl::Variant answer = ShowGeneCondition(*this, DateControls, 4);
    const std::string name = rtl::VarToStr(answer[0]);
    // An empty name means the dialog was left without a scheme, so nothing is saved.
    if (name.empty()) return;
    // The scheme stores the properties listed in SchemeControlList; the list is then reloaded so
    // the new scheme appears.
    SaveScheme(SchemeControlList, name, answer[2].AsBoolean());
    LoadSchemeList();
}
