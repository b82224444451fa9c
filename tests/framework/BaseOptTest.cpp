// The option form: its session with the application server, run modes and
// their required controls, the periodic page, the request it adds to and
// its submit to the job queue.

#include "framework/BaseOpt.h"

#include "BaseOptFixture.h"

#include "framework/BaseGeneU.h"

#include "platform/rtl/DateTime.h"
#include "support/LibStrs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using rtl::Variant;

// Fields of a dynamic date option item.
std::string Item(std::initializer_list<const char*> fields) {
    // Joins the fields with the \x03 separator and puts none before the first or after the last,
    // so Item({"1", "ed03", "N"}) gives "1\x03ed03\x03N". The expected dynamic-date items below
    // are built this way so that they match the form's own encoding.
    std::string item;
    for (const char* field : fields) item += (item.empty() ? "" : "\x03") + std::string(field);
    return item;
}

// Option values are compared as string Variants, so a date held as "202401" must be built from
// std::string to compare equal to what ShiftDynamicDates returns.
Variant Stored(const char* date) {
    return Variant(std::string(date));
}

// ---- Session ----------------------------------------------------------------------------------------

TEST_F(OptionFormTest, InitializeConnectsToTheReportCounterAndAsksKindAndRights) {
    // InitializedForm comes from the fixture; after it, the server must have been asked for its
    // SQL type once and for rights once, and the form must start in queue mode with the periodic
    // page hidden and the timed-run and notify controls disabled.
    auto* form = InitializedForm();
    EXPECT_EQ(form->MainMidas->ServerName(), "ReportCounterS.dmReportCounter");
    EXPECT_TRUE(form->LocalServer);
    EXPECT_EQ(server->SQLTypeCalls, 1);
    ASSERT_EQ(server->PowerRequests.size(), 1u);
    // The rights request is built from the Initialize arguments in a different order than they
    // were passed, with a value the form adds itself; the element order here is what the server
    // stub records.
    EXPECT_EQ(server->PowerRequests[0], Variant::ArrayOf({"COMPANYDB", "ADMIN", "TRQB58", ""}));
    EXPECT_EQ(form->DataRestriction, "DEPT\x03" "1\x03" "D01\x03");
    EXPECT_EQ(form->EnvironmentCount, 12);
    EXPECT_EQ(form->ServiceFlags, 4);
    EXPECT_EQ(form->DateControls, "edDate,meStartDate,meEndDate,edPrintDate");
    EXPECT_FALSE(form->tsPeriodOption->TabVisible());
    EXPECT_TRUE(form->rdoQueue->Checked());
    EXPECT_FALSE(form->pnlTime->Enabled());
    EXPECT_FALSE(form->btnNotify->Enabled());
    EXPECT_EQ(form->edDate->Text(), "");
}

// A failing SQL-type call is not turned into a false return: the exception must leave Initialize,
// which is why EXPECT_THROW wraps the call itself.
TEST_F(OptionFormTest, AFailingServerKindRaisesOutOfInitialize) {
    server->FailSQLType = true;
    auto* form = NewForm();
    EXPECT_THROW(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})), std::exception);
}

// A form whose name does not match the expected program still makes Initialize return true, but it
// records message E;000036 and never asks the server for anything.
TEST_F(OptionFormTest, AFormOfAnotherProgramClosesWithoutAskingTheServer) {
    auto* form = NewForm();
    form->SetName("frmABCD01");
    EXPECT_TRUE(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
    EXPECT_EQ(form->MessageCodes, "E;000036; ");
    EXPECT_EQ(server->SQLTypeCalls, 0);
    // The form is freed only once queued messages are processed, so Alive is checked after
    // ProcessMessages and not straight after Initialize.
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

// The controls are created before Initialize because the scheme list is collected during it;
// creating them later would leave them out of SchemeControlList.
TEST_F(OptionFormTest, TheSchemeSavesTheOptionControlsOfTheProgramsPagesOnly) {
    auto* form = NewForm();
    auto* account = new vcl::TComboBox(form);
    account->SetName("cbo01");
    account->SetParent(form->tsOption1);
    auto* box = new vcl::TGroupBox(form);
    box->SetName("grp01");
    box->SetParent(form->tsOption1);
    auto* log = new vcl::TCheckBox(form);
    log->SetName("chk01");
    log->SetParent(box);
    auto* memo = new vcl::TMemo(form);
    memo->SetName("mm01");
    memo->SetParent(form->tsOption1);
    auto* unnamed = new vcl::TEdit(form);
    unnamed->SetParent(form->tsOption1);
    ASSERT_TRUE(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
    // ed01 and ed03 come from the fixture and lead the list. Each entry names the property that is
    // saved: text for edits, itemindex for the combo box and checked for the check box. The group
    // box is listed bare and is followed by its child. The memo and the unnamed edit do not
    // appear.
    EXPECT_EQ(form->SchemeControlList, "ed01.text;ed03.text;cbo01.itemindex;grp01;chk01.checked;");
    EXPECT_TRUE(form->pnlCondition->Visible());
}

// With ed01 and ed03 freed, no option control is left on the program's pages, so the list is empty
// and the condition panel stays hidden.
TEST_F(OptionFormTest, WithoutOptionControlsTheSchemePanelIsHidden) {
    auto* form = NewForm();
    form->ed01->Free();
    form->ed03->Free();
    ASSERT_TRUE(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
    EXPECT_EQ(form->SchemeControlList, "");
    EXPECT_FALSE(form->pnlCondition->Visible());
}

// ---- Required controls ---------------------------------------------------------------------------

TEST_F(OptionFormTest, RunModesCyclesAndRangesReplaceOnlyTheirHalfOfTheRequiredList) {
    // The required list has two halves, the program's own controls and those of the run options.
    // Each click replaces only the run-option half, so ed01 stays in every step, although its
    // position in the joined string depends on which half was written last.
    auto* form = InitializedForm("ed01");
    form->ed01->SetText("1001");
    const struct {
        const char* step;
        vcl::TControl* click;
        const char* required;
    } steps[] = {
        {"at a time", form->rdoExceptTime, "edDate,ed01"},
        {"real time", form->rdoRealTime, "ed01"},
        {"periodic", form->btnPeriod, "meDay,meStartDate,edDate,ed01"},
        {"every week", form->rdoEveryWeek, "ed01,meWeek,meStartDate,edDate"},
        {"every month", form->rdoEveryMonth, "ed01,meMonth_M1,meMonth_D,meStartDate,edDate"},
        {"k-th weekday", form->rdomonth_2, "ed01,meMonth_M2,meStartDate,edDate"},
        {"every hour", form->rbEveryHour, "ed01,edEveryHour,meStartDate,edDate"},
        {"n runs", form->rbCycleRang_2, "ed01,edEveryHour,meStartDate,meCycleRang_2,edDate"},
        {"end date", form->rbCycleRang_3, "ed01,edEveryHour,meStartDate,meEndDate,edDate"},
        {"no end", form->rbCycleRang_1, "ed01,edEveryHour,meStartDate,edDate"},
        {"not periodic", form->btnPeriod, "ed01"},
    };
    // Steps run in order on one form, so each expected list also depends on the steps before it.
    // For example, "n runs" keeps edEveryHour because the hourly cycle was chosen two steps
    // earlier.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.click->Click();
        EXPECT_EQ(form->RequiredControls, step.required);
    }
}

// SetRequiredControls replaces the program's half. Here the unknown name is dropped, the repeated
// ed03 is kept once and the entry with the ";N" suffix does not appear, while edDate from the
// timed run mode stays. An empty string clears only the program's half.
TEST_F(OptionFormTest, TheProgramReplacesItsOwnHalfAndKeepsTheRunOptions) {
    auto* form = InitializedForm("ed01");
    form->rdoExceptTime->Click();
    form->SetRequiredControls("ed03,nosuch,ed03;N");
    EXPECT_EQ(form->RequiredControls, "ed03,edDate");
    form->SetRequiredControls("");
    EXPECT_EQ(form->RequiredControls, "edDate");
}

// ---- The periodic switch ------------------------------------------------------------------------

TEST_F(OptionFormTest, ThePeriodicSwitchForcesTheTimedModeAndBackToTheQueue) {
    // Turning the periodic switch on forces the timed run mode, fills today's date into both the
    // start date and the run date, and shows and selects the period page. The form also grows to
    // at least 538 by 424 so that page fits.
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    ASSERT_TRUE(form->btnPeriod->Down());
    EXPECT_TRUE(form->tsPeriodOption->TabVisible());
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsPeriodOption);
    EXPECT_TRUE(form->rdoExceptTime->Checked());
    EXPECT_FALSE(form->grpGenTime->Enabled());
    EXPECT_TRUE(form->pnlTime->Enabled());
    const std::string today = DateToDisplay(1, "/", rtl::Date());
    EXPECT_EQ(form->meStartDate->Text(), today);
    EXPECT_EQ(form->edDate->Text(), today);
    EXPECT_GE(form->Height(), 424);
    EXPECT_GE(form->Width(), 538);

    // Switching off must undo all of it: the form goes back to queue mode and the first page, and
    // the timed panel is disabled again.
    form->btnPeriod->Click();
    EXPECT_FALSE(form->btnPeriod->Down());
    EXPECT_FALSE(form->tsPeriodOption->TabVisible());
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 0);
    EXPECT_TRUE(form->rdoQueue->Checked());
    EXPECT_TRUE(form->grpGenTime->Enabled());
    EXPECT_FALSE(form->pnlTime->Enabled());
}

// The cycles are clicked in turn on one form; after each click exactly one of the four panels may
// be visible, the one paired with that cycle.
TEST_F(OptionFormTest, EachCycleShowsOnlyItsOwnPanel) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    const struct {
        vcl::TControl* cycle;
        vcl::TPanel* panel;
    } cycles[] = {{form->rbEveryHour, form->pnEveryHour},
                  {form->rdoEveryday, form->pnDay},
                  {form->rdoEveryWeek, form->pnWeek},
                  {form->rdoEveryMonth, form->pnMonth}};
    for (const auto& c : cycles) {
        SCOPED_TRACE(c.panel->Name());
        c.cycle->Click();
        for (vcl::TPanel* panel : {form->pnDay, form->pnWeek, form->pnMonth, form->pnEveryHour})
            EXPECT_EQ(panel->Visible(), panel == c.panel) << panel->Name();
    }
}

// The defaults are filled in only on the first switch-on. After the switch is toggled off and on
// again, the typed day count of 7 and the weekly choice must survive, and the required list must
// still name the weekly fields.
TEST_F(OptionFormTest, TheDeferredDefaultsComeWithTheFirstPreparationOnly) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->meDay->SetText("7");
    form->rdoEveryWeek->Click();
    form->btnPeriod->Click();
    form->btnPeriod->Click();
    EXPECT_EQ(form->meDay->Text(), "7");
    EXPECT_TRUE(form->pnWeek->Visible());
    EXPECT_EQ(form->RequiredControls, "meWeek,meStartDate,edDate");
}

// ---- Field exits ---------------------------------------------------------------------------------

TEST_F(OptionFormTest, LeavingANumericFieldNormalisesWhatCannotBeUsed) {
    // On exit, each field turns text it cannot use into a default. The day of the month is clamped
    // to 1..31 (45 gives 31, 0 or empty gives 1), counts fall back to 1 and hour or minute fields
    // fall back to 0. A negative offset such as -3 and a fractional interval such as 1.5 are left
    // as typed.
    auto* form = InitializedForm();
    const struct {
        vcl::TWinControl* field;
        const char* typed;
        const char* left;
    } cases[] = {
        {form->meMonth_D, "45", "31"},   {form->meMonth_D, "0", "1"},     {form->meMonth_D, "", "1"},
        {form->meMonth_D, "12", "12"},   {form->meDay, "", "1"},          {form->meWeek, "x", "1"},
        {form->meCycleRang_2, "0", "1"}, {form->sePeriodHour, "ab", "0"}, {form->sePeriodMin, "", "0"},
        {form->seDay_B1, "", "0"},       {form->seDay2, "-3", "-3"},      {form->edEveryHour, "0", "1"},
        {form->edEveryHour, "", "1"},    {form->edEveryHour, "1.5", "1.5"},
    };
    // OnExit is called directly with the field as sender, so the handler runs without any change
    // of focus.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->Name() + " " + c.typed);
        c.field->SetText(c.typed);
        c.field->OnExit(c.field);
        EXPECT_EQ(c.field->Text(), c.left);
    }
}

// The handler rejects a key by setting it to 0. A point is rejected as the first character and
// when the text already holds one. Digits and backspace are accepted, and letters are not.
TEST_F(OptionFormTest, TheHourIntervalTakesDigitsAndOneDecimalPoint) {
    auto* form = InitializedForm();
    const struct {
        const char* text;
        char32_t key;
        bool accepted;
    } cases[] = {{"", U'.', false}, {"1", U'.', true}, {"1.5", U'.', false},
                 {"1", U'5', true}, {"1", U'a', false}, {"12", U'\b', true}};
    for (const auto& c : cases) {
        // The trace casts the key to char only for the message; every key in the table is ASCII,
        // so nothing is lost.
        SCOPED_TRACE(std::string(c.text) + " " + static_cast<char>(c.key));
        form->edEveryHour->SetText(c.text);
        char32_t key = c.key;
        form->edEveryHourKeyPress(form->edEveryHour, key);
        EXPECT_EQ(key != 0, c.accepted);
    }
}

// The settings are chosen so that dates read month first with "/". An end date equal to the start
// date passes; only 11/30/2024, one day before 12/01/2024, sets CheckFailed and records E;100082.
TEST_F(OptionFormTest, AnEndDateBeforeTheStartDateIsReported) {
    session->Counter->Settings = {{"Sys001", "2"}, {"Sys002", "/"}};
    auto* form = InitializedForm();
    form->rbCycleRang_3->SetChecked(true);
    const struct {
        const char* start;
        const char* end;
        bool failed;
    } cases[] = {{"12/01/2024", "01/05/2025", false}, {"12/01/2024", "12/01/2024", false},
                 {"12/01/2024", "11/30/2024", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        // MessageCodes builds up across calls, so it is cleared before each case; otherwise an
        // earlier failure would show up in a later passing case.
        form->MessageCodes.clear();
        form->meStartDate->SetText(c.start);
        form->meEndDate->SetText(c.end);
        form->meEndDateExit(form->meEndDate);
        EXPECT_EQ(form->CheckFailed, c.failed);
        EXPECT_EQ(form->MessageCodes, c.failed ? "E;100082;退出日期;开始日期; " : "");
    }
}

// ---- First run of a schedule -------------------------------------------------------------------------

TEST(FirstRunTest, TheFirstRunOnOrAfterTheStartForEveryCycle) {
    // 20240515 is a Wednesday. A weekly cycle {1, {"1", d}} with d = 1 for Monday gives the next
    // Monday, 20240520. d = 5 gives Friday 20240517, and the interval of 2 moves that Friday one
    // week later, to 20240524. The start day itself counts, so d = 3 gives 20240515.
    const struct {
        const char* label;
        const char* start;
        Variant cycle;
        const char* firstRun;
    } cases[] = {
        {"every day", "20240515", Variant::ArrayOf({0, "3"}), "20240515"},
        {"weekly, Monday has passed", "20240515", Variant::ArrayOf({1, Variant::ArrayOf({"1", 1})}), "20240520"},
        {"weekly, Friday ahead", "20240515", Variant::ArrayOf({1, Variant::ArrayOf({"1", 5})}), "20240517"},
        {"two-weekly, Friday ahead", "20240515", Variant::ArrayOf({1, Variant::ArrayOf({"2", 5})}), "20240524"},
        {"weekly, the start day", "20240515", Variant::ArrayOf({1, Variant::ArrayOf({"1", 3})}), "20240515"},
        {"monthly on the 20th", "20240515", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "20"})}), "20240520"},
        {"monthly on the 10th", "20240515", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "10"})}), "20240610"},
        {"monthly on the start day", "20240515", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "15"})}), "20240515"},
        {"monthly on the 31st in June", "20240615", Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "31"})}),
         "20240630"},
        {"every 3 months on the 29th", "20231215", Variant::ArrayOf({2, Variant::ArrayOf({0, "3", "29"})}),
         "20240229"},
        {"first Monday has passed", "20240515", Variant::ArrayOf({2, Variant::ArrayOf({1, "1", 0, 1})}),
         "20240603"},
        {"last Friday", "20240515", Variant::ArrayOf({2, Variant::ArrayOf({1, "1", 4, 5})}), "20240531"},
        {"third Wednesday", "20240501", Variant::ArrayOf({2, Variant::ArrayOf({1, "1", 2, 3})}), "20240515"},
        {"second Sunday, two months", "20240515", Variant::ArrayOf({2, Variant::ArrayOf({1, "2", 1, 0})}),
         "20240609"},
        {"every 1.5 hours", "20240515", Variant::ArrayOf({3, 1.5}), ""},
        {"no start date", "", Variant::ArrayOf({0, "1"}), ""},
        {"unreadable cycle", "20240515", Variant::ArrayOf({1, Variant()}), ""},
    };
    // ComputeFirstRun is static and is called without a form. Hourly cycles, an empty start date
    // and a null weekly rule all give an empty first run rather than an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TfrmBaseOpt::ComputeFirstRun(c.start, c.cycle), c.firstRun);
    }
}

// ---- Dynamic date options ------------------------------------------------------------------------------

TEST(ShiftDynamicDatesTest, SwitchedOnOptionsMoveRelativeToTheFirstRun) {
    // Each item ends with the index of the value it moves. The run date is 20240615 in every case.
    // An item switched off ("N") leaves the value as it was. The zero case keeps the run date
    // itself, or its month for an "M" item, and the week case lands on 15 + 7 + 2 = 24 June.
    const struct {
        const char* label;
        const char* item;  // with the option index appended
        Variant value;
        Variant moved;
    } cases[] = {
        {"year-month one month back", "1\x03" "ed03\x03Y\x03-1\x03" "1\x03" "0\x03" "0\x03M\x03" "1", Stored("202401"),
         Stored("202405")},
        {"year-month switched off", "1\x03" "ed03\x03N\x03-1\x03" "1\x03" "0\x03" "0\x03M\x03" "1", Stored("202401"),
         Stored("202401")},
        {"all zero takes the run date", "1\x03" "ed05\x03Y\x03" "0\x03" "1\x03" "0\x03" "0\x03" "D\x03" "1",
         Stored("20240101"), Stored("20240615")},
        {"all zero takes the run month", "1\x03" "ed03\x03Y\x03" "0\x03" "1\x03" "0\x03" "0\x03M\x03" "1",
         Stored("202401"), Stored("202406")},
        {"last day of the month before", "1\x03" "ed05\x03Y\x03-1\x03" "1\x03" "2\x03" "0\x03" "D\x03" "1",
         Stored("20240101"), Stored("20240531")},
        {"a week later and two days", "1\x03" "ed05\x03Y\x03" "1\x03" "0\x03" "0\x03" "2\x03" "D\x03" "1",
         Stored("20240101"), Stored("20240624")},
    };
    // Element 0 of the values is not named by any item and must come back unchanged. This shows
    // that only the indexed element is rewritten.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Variant fields = Variant::ArrayOf({1, c.item});
        const Variant values = Variant::ArrayOf({"unused", c.value});
        // The argument is {values, null, fields}; ShiftDynamicDates reads the first and third
        // elements and returns the moved values.
        const Variant moved = TfrmBaseOpt::ShiftDynamicDates(Variant::ArrayOf({values, Variant(), fields}), "20240615");
        EXPECT_EQ(moved[1], c.moved);
        EXPECT_EQ(moved[0], Variant("unused"));
    }
}

TEST(ShiftDynamicDatesTest, ARangeMovesItsBeginAndEndByTheirOwnRules) {
    // A range item carries two rules after the switch, one for the begin and one for the end.
    // Against the run date 20240615, the begin rule lands on 20240501 and the end rule on
    // 20240531, while the range's leading name "sp_Range" is kept.
    const std::string item = Item({"0", "sp01", "Y", "-1", "1", "1", "0", "Y", "-1", "1", "2", "0", "D", "1"});
    const Variant values = Variant::ArrayOf({"", Variant::ArrayOf({"sp_Range", "20240101", "20240131"})});
    const Variant moved = TfrmBaseOpt::ShiftDynamicDates(
        Variant::ArrayOf({values, Variant(), Variant::ArrayOf({1, item})}), "20240615");
    EXPECT_EQ(moved[1], Variant::ArrayOf({"sp_Range", "20240501", "20240531"}));
}

TEST_F(OptionFormTest, TheProgramsYearMonthIsOfferedAsADynamicDateOption) {
    // The dynamic options are built when the periodic switch comes on. The program's year-month
    // control ed03 becomes the only entry, switched off ("N") with an offset of 0, so the count
    // field stays disabled until the user switches it on.
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    ASSERT_EQ(form->cbocondition->Items()->Count(), 1);
    EXPECT_EQ(form->cbocondition->Items()->Strings(0), "存款年月");
    ASSERT_TRUE(form->DynamicFields);
    EXPECT_EQ((*form->DynamicFields)[0], Item({"1", "ed03", "N", "0", "1", "0", "0", "M"}));
    EXPECT_TRUE(form->gbDynamicFields->Enabled());
    EXPECT_TRUE(form->pnEdit->Visible());
    EXPECT_FALSE(form->pnSp->Visible());
    EXPECT_FALSE(form->seDay1->Enabled());

    // Switched on by the user: the count follows; a year-month moves by whole months only.
    form->edChangeDate->Click();
    EXPECT_TRUE(form->seDay1->Enabled());
    EXPECT_FALSE(form->cboDay2->Enabled());
    EXPECT_FALSE(form->seDay2->Enabled());
    // The Enter, SetText and Change calls follow what the form sees when the user types, and the
    // new count -1 reaches DynamicFields only through seDay1Change.
    form->seDay1Enter(form->seDay1);
    form->seDay1->SetText("-1");
    form->seDay1Change(form->seDay1);
    EXPECT_EQ((*form->DynamicFields)[0], Item({"1", "ed03", "Y", "-1", "1", "0", "0", "M"}));
}

// Without ed03 no date control is left to offer, so the list is empty and the whole dynamic group
// is disabled.
TEST_F(OptionFormTest, WithoutDateOptionsTheDynamicGroupIsDisabled) {
    auto* form = NewForm();
    form->ed03->Free();
    ASSERT_TRUE(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
    form->btnPeriod->Click();
    EXPECT_EQ(form->cbocondition->Items()->Count(), 0);
    EXPECT_FALSE(form->gbDynamicFields->Enabled());
}

// ---- The request ----------------------------------------------------------------------------------

TEST_F(OptionFormTest, TheRunModeAndItsTimeAreEnvironmentElementsTenAndEleven) {
    // In queue and real-time modes, element 10 holds the mode number (0 or 1) and element 11 holds
    // the current time, so it is checked only against a time taken before. The request then has
    // three elements, up to index 2.
    auto* form = InitializedForm();
    const rtl::TDateTime before = rtl::Now();
    const struct {
        vcl::TControl* mode;
        int runMode;
    } modes[] = {{form->rdoQueue, 0}, {form->rdoRealTime, 1}};
    for (const auto& m : modes) {
        m.mode->Click();
        ASSERT_TRUE(form->BuildRequest());
        const Variant& environment = form->Request[0];
        EXPECT_EQ(environment[9], Variant("R"));
        EXPECT_EQ(environment[10], Variant(m.runMode));
        EXPECT_GE(environment[11].AsDate(), before);
        EXPECT_EQ(environment[12], Variant(""));
        EXPECT_EQ(form->Request.HighBound(), 2);
    }

    // The timed mode is 2, and its time is put together from the date field and the separate hour,
    // minute and second fields, so 8, 5 and 30 become 08:05:30.
    form->rdoExceptTime->Click();
    form->edDate->SetText("2024/06/15");
    form->edHour->SetText("8");
    form->edMin->SetText("5");
    form->edSec->SetText("30");
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(form->Request[0][10], Variant(2));
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", form->Request[0][11].AsDate()), "2024-06-15 08:05:30");
}

// A date that cannot be read, an empty date, a non-numeric hour and hour 24 all make BuildRequest
// return false and record the same E;000005 message. The caller then sends nothing.
TEST_F(OptionFormTest, AnUnusableTimeFallsBackToTheQueueAndSendsNothing) {
    auto* form = InitializedForm();
    form->rdoExceptTime->Click();
    const struct {
        const char* date;
        const char* hour;
    } cases[] = {{"2024/13/45", "8"}, {"", "8"}, {"2024/06/15", "x"}, {"2024/06/15", "24"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.hour);
        form->MessageCodes.clear();
        form->edDate->SetText(c.date);
        form->edHour->SetText(c.hour);
        EXPECT_FALSE(form->BuildRequest());
        EXPECT_EQ(form->MessageCodes, "E;000005;I 000009 %sI 000010 %s; ");
    }
}

// With notification on and no receivers chosen, element 12 carries an XML notice naming the
// submitting user, ADMIN here; with notification off it is an empty string.
TEST_F(OptionFormTest, TheNoticeCarriesTheSubmittingUserUnlessReceiversWereChosen) {
    auto* form = InitializedForm();
    form->chkNotify->Click();
    EXPECT_TRUE(form->btnNotify->Enabled());
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(form->Request[0][12], Variant("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"ADMIN\" "
                                            "Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>"));
    form->chkNotify->Click();
    EXPECT_FALSE(form->btnNotify->Enabled());
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(form->Request[0][12], Variant(""));
}

// The user id is written into the XML attribute escaped, so A&"B comes out as A&amp;&quot;B and
// the id stays one attribute value.
TEST_F(OptionFormTest, AUserIdThatXmlWouldReadAsMarkupStaysTheReceiversId) {
    auto* form = InitializedForm();
    form->UserId = "A&\"B";
    form->chkNotify->Click();
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_THAT(form->Request[0][12].AsString(), HasSubstr("<R1 ID=\"A&amp;&quot;B\" Name="));
}

// The settings give a first run of 20240524: two-weekly on Friday (index 5) from Wednesday
// 20240515. The switched-on ed03 moves one month back from that run, so "2024/01" is sent as
// 202404, while ed01 is sent as typed.
TEST_F(OptionFormTest, APeriodicRequestCarriesItsPeriodAndDynamicDateOptions) {
    auto* form = InitializedForm();
    form->ed01->SetText("1001");
    form->ed03->SetText("2024/01");
    form->btnPeriod->Click();
    form->meStartDate->SetText("2024/05/15");
    form->sePeriodHour->SetText("8");
    form->sePeriodMin->SetText("5");
    form->rdoEveryWeek->Click();
    form->meWeek->SetText("2");
    form->cboDayofWeek->SetItemIndex(5);
    form->rbCycleRang_2->Click();
    form->meCycleRang_2->SetText("12");
    form->edChangeDate->Click();
    form->seDay1Enter(form->seDay1);
    form->seDay1->SetText("-1");
    form->seDay1Change(form->seDay1);

    // Building twice must give the same request. The second build starts again from the typed
    // values, so ed03 is not shifted a second time to 202403.
    for (int submit = 0; submit < 2; ++submit) {
        SCOPED_TRACE(submit);
        ASSERT_TRUE(form->BuildRequest());
        const Variant& request = form->Request;
        // A periodic request has five elements. Element 3 holds the switch, the time, the cycle
        // and the range (start, kind 1, count 12). Element 4 holds the dynamic item with ed03's
        // value index 2 added at its end.
        ASSERT_EQ(request.HighBound(), 4);
        EXPECT_EQ(request[0][9], Variant("r"));
        EXPECT_EQ(request[0][10], Variant(2));
        EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", request[0][11].AsDate()), "2024-05-24 08:05");
        EXPECT_EQ(form->FirstRunDate, "20240524");
        EXPECT_EQ(request[3], Variant::ArrayOf({"Y", "08:05", Variant::ArrayOf({1, Variant::ArrayOf({"2", 5})}),
                                                Variant::ArrayOf({"20240515", 1, "12"})}));
        EXPECT_EQ(request[4], Variant::ArrayOf({1, Item({"1", "ed03", "Y", "-1", "1", "0", "0", "M", "2"})}));
        EXPECT_EQ(request[2][2], Variant("202404"));
        EXPECT_EQ(request[2][1], Variant("1001"));
    }
}

// BuildCycle reads the current choice into Cycle. The monthly weekday rule takes the month
// interval from meMonth_M2 and the two combo indexes as they stand, 3, 4 and 6, and the hourly
// cycle keeps the interval 1.5 as a number.
TEST_F(OptionFormTest, TheCycleArrayFollowsTheChoice) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->meMonth_M2->SetText("3");
    form->cbo1Month_M2->SetItemIndex(4);
    form->cbo2Month_M2->SetItemIndex(6);
    form->edEveryHour->SetText("1.5");
    const struct {
        const char* label;
        vcl::TControl* cycle;
        vcl::TControl* rule;
        Variant expected;
    } cases[] = {
        {"every day", form->rdoEveryday, nullptr, Variant::ArrayOf({0, "1"})},
        {"every week", form->rdoEveryWeek, nullptr, Variant::ArrayOf({1, Variant::ArrayOf({"1", 0})})},
        {"month day", form->rdoEveryMonth, form->rdomonth_1, Variant::ArrayOf({2, Variant::ArrayOf({0, "1", "1"})})},
        {"month weekday", form->rdoEveryMonth, form->rdomonth_2,
         Variant::ArrayOf({2, Variant::ArrayOf({1, "3", 4, 6})})},
        {"every hour", form->rbEveryHour, nullptr, Variant::ArrayOf({3, 1.5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.cycle->Click();
        if (c.rule) c.rule->Click();
        form->BuildCycle();
        EXPECT_EQ(form->Cycle, c.expected);
    }
}

// An hourly cycle has no first-run date, so the run time is the current time and the switched-on
// year-month is moved from today's month.
TEST_F(OptionFormTest, AnHourlyRequestRunsFromNowAndMovesItsDatesFromToday) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->rbEveryHour->Click();
    form->edEveryHour->SetText("1.5");
    form->edChangeDate->Click();
    const rtl::TDateTime before = rtl::Now();
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(form->FirstRunDate, "");
    EXPECT_GE(form->Request[0][11].AsDate(), before);
    EXPECT_EQ(form->Request[2][2], Variant(rtl::FormatDateTime("yyyymm", rtl::Date())));
}

// Moving to another page copies the first run into the timed-run fields. A monthly cycle on the
// 31st from 2024/05/15 gives 2024/05/31, and the hour and minute come from the period fields, with
// the minute shown as "0".
TEST_F(OptionFormTest, ThePageChangePreviewsTheFirstRunOnTheSystemPage) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->meStartDate->SetText("2024/05/15");
    form->rdoEveryMonth->Click();
    form->meMonth_D->SetText("31");
    form->sePeriodHour->SetText("22");
    form->pgOption->SetActivePage(form->tsOption2);
    form->pgOptionChange(form->pgOption);
    EXPECT_EQ(form->edDate->Text(), "2024/05/31");
    EXPECT_EQ(form->edHour->Text(), "22");
    EXPECT_EQ(form->edMin->Text(), "0");
}

// ---- The runs ahead ------------------------------------------------------------------------------------

// The rows of the list of runs ahead, each "run|value|...", and its column captions.
std::vector<std::string> NextRuns(const TTestOptionForm& form) {
    // Each row is the item caption, the run time, followed by one "|"-separated sub-item for each
    // option column, so the rows compare as plain strings.
    std::vector<std::string> rows;
    for (int i = 0; i < form.lvNextRuns->Items()->Count(); ++i) {
        const vcl::TListItem& item = *form.lvNextRuns->Items()->Item(i);
        std::string row = item.Caption();
        for (int k = 0; k < item.SubItems()->Count(); ++k) row += "|" + item.SubItems()->Strings(k);
        rows.push_back(row);
    }
    return rows;
}

// Column captions are read in order, so a test can check both which option columns appear and
// where they stand.
std::vector<std::string> NextRunColumns(const TTestOptionForm& form) {
    std::vector<std::string> captions;
    for (int i = 0; i < form.lvNextRuns->Columns()->Count(); ++i)
        captions.push_back(form.lvNextRuns->Columns()->Items(i)->Caption());
    return captions;
}

// The deposit year-month switched on, one month before the run, as a user sets it.
void MoveTheYearMonthOneMonthBack(TTestOptionForm& form) {
    // Only the count is typed here; no Change call follows. The later list assertions therefore
    // show whether the list updates from the text change alone.
    form.edChangeDate->Click();
    form.seDay1Enter(form.seDay1);
    form.seDay1->SetText("-1");
}

TEST_F(OptionFormTest, TheListShowsTheRunsAheadForEachCycleAndRange) {
    const struct {
        const char* label;
        std::function<void(TTestOptionForm&)> set;
        std::vector<std::string> rows;
    } cases[] = {
        {"monthly on the 31st across short months, up to an end date",
         [](TTestOptionForm& f) {
             // The day 31 is clamped to each month's last day: 2030/02/28 and 2030/04/30. The end
             // date 2030/06/30 is inclusive, which gives six rows from January to June.
             f.rdoEveryMonth->Click();
             f.meMonth_D->SetText("31");
             f.meEndDate->SetText("2030/06/30");
         },
         {"2030/01/31 08:30", "2030/02/28 08:30", "2030/03/31 08:30", "2030/04/30 08:30", "2030/05/31 08:30",
          "2030/06/30 08:30"}},
        {"the 29th through a leap February",
         [](TTestOptionForm& f) {
             // 2028 is a leap year, so the 29th exists in February. Starting 2028/01/30, past
             // January's 29th, the three runs start at 2028/02/29.
             f.meStartDate->SetText("2028/01/30");
             f.rdoEveryMonth->Click();
             f.meMonth_D->SetText("29");
             f.meCycleRang_2->SetText("3");
         },
         {"2028/02/29 08:30", "2028/03/29 08:30", "2028/04/29 08:30"}},
        {"the last Friday, three runs",
         [](TTestOptionForm& f) {
             f.rdoEveryMonth->Click();
             f.rdomonth_2->Click();
             // Index 4 of the first combo selects the last occurrence and index 5 of the second
             // selects Friday, as in the first-run cases, so January 2030 gives its last Friday,
             // the 25th.
             f.cbo1Month_M2->SetItemIndex(4);
             f.cbo2Month_M2->SetItemIndex(5);
             f.meCycleRang_2->SetText("3");
         },
         {"2030/01/25 08:30", "2030/02/22 08:30", "2030/03/29 08:30"}},
        {"every two weeks on Monday, no end",
         [](TTestOptionForm& f) {
             // 2030/01/15 is a Tuesday. With an interval of 2 weeks, the first Monday listed is
             // the 28th rather than the 21st, and with no end the list stops at ten rows.
             f.cboDayofWeek->SetItemIndex(1);
             f.rdoEveryWeek->Click();
             f.meWeek->SetText("2");
         },
         {"2030/01/28 08:30", "2030/02/11 08:30", "2030/02/25 08:30", "2030/03/11 08:30", "2030/03/25 08:30",
          "2030/04/08 08:30", "2030/04/22 08:30", "2030/05/06 08:30", "2030/05/20 08:30", "2030/06/03 08:30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case builds its own form and frees it at the end, so no setting carries over from
        // one case to the next.
        auto* form = InitializedForm();
        form->btnPeriod->Click();
        form->meStartDate->SetText("2030/01/15");
        form->sePeriodHour->SetText("8");
        form->sePeriodMin->SetText("30");
        c.set(*form);
        EXPECT_EQ(NextRuns(*form), c.rows);
        // With no dynamic option switched on, the list has only the run-time column.
        EXPECT_EQ(NextRunColumns(*form), std::vector<std::string>{"运行时间"});
        form->Free();
    }
}

TEST_F(OptionFormTest, EachRunShowsTheValuesItsMovingDateOptionsTake) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->meStartDate->SetText("2030/01/15");
    form->rdoEveryMonth->Click();
    form->meMonth_D->SetText("31");
    form->meCycleRang_2->SetText("3");
    MoveTheYearMonthOneMonthBack(*form);
    // With the year-month switched on, its caption becomes a second column, and each run shows the
    // value one month before that run: 2030/01/31 shows 2029/12.
    EXPECT_EQ(NextRunColumns(*form), (std::vector<std::string>{"运行时间", "存款年月"}));
    EXPECT_EQ(NextRuns(*form),
              (std::vector<std::string>{"2030/01/31 00:00|2029/12", "2030/02/28 00:00|2030/01", "2030/03/31 00:00|2030/02"}));

    // The value a run shows is the one the request sends for its first run.
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(form->Request[2][2], Variant("202912"));

    // Switched off again, the option's column goes.
    form->edChangeDate->Click();
    EXPECT_EQ(NextRunColumns(*form), std::vector<std::string>{"运行时间"});
}

TEST_F(OptionFormTest, TheListFollowsTheCycleAndTheStartDateAtOnce) {
    // With these settings dates are typed and listed with "-" separators, month first. Each change
    // below must refresh the list without any further call.
    session->Counter->Settings = {{"Sys001", "2"}, {"Sys002", "-"}};
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->meStartDate->SetText("01-15-2030");
    form->meCycleRang_2->SetText("2");
    EXPECT_EQ(NextRuns(*form), (std::vector<std::string>{"01-15-2030 00:00", "01-16-2030 00:00"}));
    // Raising the daily interval to 3 turns the second run from the 16th into the 18th. The weekly
    // switch then gives Sundays, the 20th and the 27th, and a start of Friday 02-01 moves the
    // first run to Sunday the 3rd.
    form->meDay->SetText("3");
    EXPECT_EQ(NextRuns(*form), (std::vector<std::string>{"01-15-2030 00:00", "01-18-2030 00:00"}));
    form->rdoEveryWeek->Click();
    EXPECT_EQ(NextRuns(*form), (std::vector<std::string>{"01-20-2030 00:00", "01-27-2030 00:00"}));
    form->meStartDate->SetText("02-01-2030");
    EXPECT_EQ(NextRuns(*form), (std::vector<std::string>{"02-03-2030 00:00", "02-10-2030 00:00"}));
    form->rbCycleRang_1->Click();
    EXPECT_EQ(NextRuns(*form).size(), 10u);
}

// The process's local zone for a test: central European time, summer time
// from the last Sunday of March 02:00 to the last Sunday of October 03:00.
class TCentralEuropeanTime {
public:
    // The TZ value is the POSIX form of the rule described above. tzset makes the C library read
    // it, since a changed TZ is not read again on its own.
    TCentralEuropeanTime() {
        zone_.emplace("TZ", std::string("CET-1CEST,M3.5.0,M10.5.0/3"));
        tzset();
    }
    // The ScopedEnv is ended before tzset is called, so that the library reads the zone again
    // after the environment has changed back rather than keeping the test's zone.
    ~TCentralEuropeanTime() {
        zone_.reset();
        tzset();
    }

private:
    std::optional<ScopedEnv> zone_;
};

// 2030/03/31 is the last Sunday of March. 02:30 does not exist that day in this zone, so that run
// is listed at 03:00, while the days either side keep 02:30.
TEST_F(OptionFormTest, ARunInTheHourSummerTimeSkipsIsListedAtTheFirstValidTime) {
    const TCentralEuropeanTime zone;
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->meStartDate->SetText("2030/03/30");
    form->sePeriodHour->SetText("2");
    form->sePeriodMin->SetText("30");
    form->meCycleRang_2->SetText("3");
    EXPECT_EQ(NextRuns(*form), (std::vector<std::string>{"2030/03/30 02:30", "2030/03/31 03:00", "2030/04/01 02:30"}));
}

// The first hourly run is the moment the interval is typed, so it is compared against times taken
// before and after that moment. Row 2 lies two intervals on, 3 hours later.
TEST_F(OptionFormTest, AnHourlyListStartsNowAndKeepsItsInterval) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    form->rbEveryHour->Click();
    const rtl::TDateTime before = rtl::Now();
    form->edEveryHour->SetText("1.5");
    const rtl::TDateTime after = rtl::Now();
    const std::vector<std::string> rows = NextRuns(*form);
    ASSERT_EQ(rows.size(), 10u);
    auto shown = [](rtl::TDateTime at, double hours) {
        return rtl::FormatDateTime("yyyy/mm/dd hh:nn", rtl::TDateTime(at.value + hours / 24));
    };
    EXPECT_THAT(rows[0], ::testing::AnyOf(shown(before, 0), shown(after, 0)));
    EXPECT_THAT(rows[2], ::testing::AnyOf(shown(before, 3), shown(after, 3)));
}

// In each case a setting that cannot give a run fills the list with a single explaining line
// instead of run times. Two lines are possible: one when the end date comes before the first run,
// and one when the settings are incomplete. Setting the value must not throw, even for a
// half-typed date.
TEST_F(OptionFormTest, ASettingThatCannotRunShowsWhyInsteadOfRuns) {
    const struct {
        const char* label;
        std::function<void(TTestOptionForm&)> set;
        const char* line;
    } cases[] = {
        {"end date before the first run",
         [](TTestOptionForm& f) {
             f.rdoEveryMonth->Click();
             f.meMonth_D->SetText("31");
             f.meEndDate->SetText("2030/01/20");
         },
         "首次运行晚于退出日期，此作业不会运行"},
        {"end date before the start date", [](TTestOptionForm& f) { f.meEndDate->SetText("2030/01/10"); },
         "首次运行晚于退出日期，此作业不会运行"},
        {"a start date being typed", [](TTestOptionForm& f) { f.meStartDate->SetText("2030/01/"); },
         "周期设置不完整，无法预览运行"},
        {"no start date", [](TTestOptionForm& f) { f.meStartDate->SetText(""); }, "周期设置不完整，无法预览运行"},
        {"no hours", [](TTestOptionForm& f) { f.rbEveryHour->Click(); }, "周期设置不完整，无法预览运行"},
        {"no weekday",
         [](TTestOptionForm& f) {
             f.cboDayofWeek->SetItemIndex(-1);
             f.rdoEveryWeek->Click();
         },
         "周期设置不完整，无法预览运行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* form = InitializedForm();
        form->btnPeriod->Click();
        form->meStartDate->SetText("2030/01/15");
        EXPECT_NO_THROW(c.set(*form));
        EXPECT_EQ(NextRuns(*form), std::vector<std::string>{c.line});
        form->Free();
    }
}

// A periodic request that would never run is not sent: the user is told
// why, with the dates as the company shows them, and is taken to the end date.
TEST_F(OptionFormTest, APeriodicRequestThatWouldNeverRunIsRefusedBeforeItIsSent) {
    // The weekly Monday cycle from Tuesday 2030/01/15 gives a first run of 2030/01/21. Both end
    // dates lie before it, and the message names the first run and the end date in display form.
    const struct {
        const char* label;
        const char* end;
        const char* message;
    } cases[] = {
        {"first run after the end", "2030/01/20", "E;100083;2030/01/21;2030/01/20; "},
        {"end before the start", "2030/01/10", "E;100083;2030/01/21;2030/01/10; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* form = InitializedForm();
        // The form is shown so that focus can move. The check that ActiveControl is meEndDate
        // depends on this.
        form->Show();
        form->btnPeriod->Click();
        form->meStartDate->SetText("2030/01/15");
        form->cboDayofWeek->SetItemIndex(1);
        form->rdoEveryWeek->Click();
        form->meEndDate->SetText(c.end);
        // The page is left on another page before the submit, so the switch back to the period
        // page is a visible result of the refusal.
        form->pgOption->SetActivePage(form->tsOption2);
        form->MessageCodes.clear();
        form->btnOk->Click();
        EXPECT_EQ(form->MessageCodes, c.message);
        EXPECT_TRUE(server->Requests.empty());
        EXPECT_EQ(form->RequestState, 0);
        EXPECT_EQ(form->pgOption->ActivePage(), form->tsPeriodOption);
        EXPECT_EQ(form->ActiveControl(), form->meEndDate);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);

        // With the end date moved after the first run it goes.
        form->MessageCodes.clear();
        // 2030/01/21 equals the first run, and that is enough for the request to be sent.
        form->meEndDate->SetText("2030/01/21");
        form->btnOk->Click();
        EXPECT_EQ(form->MessageCodes, "I;000004;202405150001; ");
        EXPECT_EQ(server->Requests.size(), 1u);
        // The submit closes the form through the message queue. The server stub and the driver are
        // reset so that the next case starts with no requests.
        vcl::Application->ProcessMessages();
        server->Requests.clear();
        Driver().Reset();
    }
}

// A start of 2024/05/15 08:30 is treated as lying in the past, so an extra 100084 message names
// the first run before the request number. A silent host gets both messages with negative codes,
// and a start in 2030 gets only the request number.
TEST_F(OptionFormTest, AFirstRunInThePastIsToldToBeMadeUpAtOnce) {
    const struct {
        const char* label;
        const char* start;
        bool interactive;
        const char* messages;
    } cases[] = {
        {"past, interactive", "2024/05/15", true, "I;100084;2024/05/15 08:30; I;000004;202405150001; "},
        {"past, silent host", "2024/05/15", false, "I;-100084;2024/05/15 08:30; I;-000004;202405150001; "},
        {"ahead", "2030/01/15", true, "I;000004;202405150001; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* form = InitializedForm();
        form->Interactive = c.interactive;
        form->btnPeriod->Click();
        form->meStartDate->SetText(c.start);
        form->sePeriodHour->SetText("8");
        form->sePeriodMin->SetText("30");
        form->btnOk->Click();
        EXPECT_EQ(form->MessageCodes, c.messages);
        EXPECT_EQ(server->Requests.size(), 1u);
        vcl::Application->ProcessMessages();
        server->Requests.clear();
    }
}

// ---- Submit ------------------------------------------------------------------------------------------

TEST_F(OptionFormTest, ASubmitQueuesTheRequestAndClosesTheForm) {
    // A plain submit sends one request, records state 1 and the server's number, shows one
    // information dialog and closes the form once messages are processed.
    auto* form = InitializedForm();
    form->btnOk->Click();
    ASSERT_EQ(server->Requests.size(), 1u);
    const Variant& sent = server->Requests[0];
    EXPECT_TRUE(sent[0][1].IsAnsiString());  // texts travel in code page 936
    EXPECT_EQ(form->RequestState, 1);
    EXPECT_EQ(form->RequestNumber, Variant("202405150001"));
    EXPECT_EQ(form->MessageCodes, "I;000004;202405150001; ");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtInformation);
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
}

TEST_F(OptionFormTest, TheHourglassShowsWhileTheRequestIsSentAndGoesAfterAlsoWhenTheCallFails) {
    // The stub records the cursor at the moment of the call. Whether the call answers or fails,
    // the cursor must be back to the default afterwards.
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "call fails" : "call answers");
        server->FailRequest = fail;
        server->RequestCursors.clear();
        auto* form = InitializedForm();
        form->btnOk->Click();
        EXPECT_THAT(server->RequestCursors, ElementsAre(vcl::crHourGlass));
        EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
    }
}

TEST_F(OptionFormTest, SubmitAndStayKeepsTheFormOpenForLaterClicksToo) {
    auto* form = InitializedForm();
    // Clicking the menu item both switches the button to stay-open mode, seen in its glyph, and
    // submits once. This is why the later OK click brings the count to two.
    form->miOKNoExit->Click();
    // A single pixel at (12, 13) is enough to tell the two glyphs apart, as the EXPECT_NE against
    // the other glyph shows.
    EXPECT_EQ(form->btnOk->Glyph()->Pixel(12, 13), form->btnOK01->Glyph()->Pixel(12, 13));
    EXPECT_NE(form->btnOk->Glyph()->Pixel(12, 13), form->btnOK02->Glyph()->Pixel(12, 13));
    form->btnOk->Click();
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(Alive(form));
    EXPECT_EQ(server->Requests.size(), 2u);

    // Choosing exit mode again also submits, the third request, and the form then closes.
    form->miOKExit->Click();
    EXPECT_EQ(form->btnOk->Glyph()->Pixel(12, 13), form->btnOK02->Glyph()->Pixel(12, 13));
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(Alive(form));
    EXPECT_EQ(server->Requests.size(), 3u);
}

TEST_F(OptionFormTest, ASilentHostGetsTheRequestNumberInTheLogOnly) {
    auto* form = InitializedForm();
    // With Interactive false, the information code is stored negated, the number goes only into
    // MessageTexts and no dialog is shown.
    form->Interactive = false;
    form->btnOk->Click();
    EXPECT_EQ(form->MessageCodes, "I;-000004;202405150001; ");
    EXPECT_THAT(form->MessageTexts, HasSubstr("202405150001"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OptionFormTest, ARefusedOrFailedRequestIsReportedAndTheFormStays) {
    const struct {
        const char* label;
        const char* answer;
        bool fail;
    } cases[] = {{"answer ERROR", "error", false}, {"call fails", "", true}};
    // An "error" answer and a failing call both record the same E;000013 message and leave state
    // 0. The form stays open, so the test frees it itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->Answer = c.answer;
        server->FailRequest = c.fail;
        auto* form = InitializedForm();
        form->btnOk->Click();
        vcl::Application->ProcessMessages();
        ASSERT_TRUE(Alive(form));
        EXPECT_EQ(form->MessageCodes, "E;000013;queue is full; ");
        EXPECT_EQ(form->RequestState, 0);
        form->Free();
    }
}

// Cancel tells the host "cancelled" only when the form issued nothing; a
// request issued earlier in the form's life stays what the host learns.
TEST_F(OptionFormTest, CancelMarksTheRequestStateCancelledUnlessARequestWasIssued) {
    // Cancel records state 2 with no number only when nothing was submitted. After a submit in
    // stay-open mode, cancel keeps state 1 and that request's number.
    const struct {
        const char* label;
        bool submitFirst;
        int state;
        Variant number;
    } cases[] = {{"nothing issued", false, 2, Variant()}, {"submitted and stayed", true, 1, Variant("202405150001")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* form = InitializedForm();
        if (c.submitFirst) form->miOKNoExit->Click();
        form->btnCancel->Click();
        EXPECT_EQ(form->RequestState, c.state);
        EXPECT_EQ(form->RequestNumber, c.number);
        vcl::Application->ProcessMessages();
    }
}

// ---- Lookups ------------------------------------------------------------------------------------------

// The shell's date picker: answers the day it was given, "" when cancelled.
class TFakeDatePicker : public rtl::DispatchObject {
public:
    // Day is the answer the next call returns, and StartDays records the day the form passed in,
    // taken from element 1 of the first argument.
    std::string Day;
    std::vector<std::string> StartDays;

    TFakeDatePicker() : DispatchObject("FakeDatePicker") {
        // ShowInputDay is registered with one argument and answers with Day, so an empty Day
        // stands for a cancelled picker.
        DefineMethod("ShowInputDay", 1, [this](Args& args) {
            StartDays.push_back(args[0][1].AsString());
            return Variant(Day);
        });
    }
};

// For each date control, a cancelled pick must leave the text unchanged, and the answer 20240305
// must be shown as 2024/03/05. Both calls count as calls, giving two start days.
TEST_F(OptionFormTest, F2OnTheRunStartAndEndDatesOpensTheDatePicker) {
    auto* form = InitializedForm();
    auto picker = std::make_shared<TFakeDatePicker>();
    form->LookupService = Variant(rtl::AutoObjectPtr(picker));
    for (vcl::TCustomEdit* date : {form->edDate, form->meStartDate, form->meEndDate}) {
        SCOPED_TRACE(date->Name());
        picker->StartDays.clear();
        date->SetText("2024/01/31");
        vcl::WORD key = vcl::VK_F2;
        picker->Day = "";
        form->LookupKeyPressed(key, date);
        EXPECT_EQ(date->Text(), "2024/01/31") << "cancelled";
        picker->Day = "20240305";
        form->LookupKeyPressed(key, date);
        EXPECT_EQ(date->Text(), "2024/03/05");
        EXPECT_EQ(picker->StartDays.size(), 2u);
    }
    // F2 on ed01, which is not a date control, must neither call the picker nor change the text.
    picker->StartDays.clear();
    form->ed01->SetText("1001");
    vcl::WORD key = vcl::VK_F2;
    form->LookupKeyPressed(key, form->ed01);
    EXPECT_EQ(form->ed01->Text(), "1001");
    EXPECT_TRUE(picker->StartDays.empty());
}

// Republic-of-China years from 100 (2011) on have three digits: the
// timed-run date keeps them whether typed, picked or previewed.
TEST_F(OptionFormTest, ATimedRunInRepublicYearsRunsOnTheDateShown) {
    // With these settings dates are typed and shown with three-digit years: 113/06/15 becomes
    // 2024-06-15 in the request, and a picked 20240229 is shown as 113/02/29.
    session->Counter->Settings = {{"Sys001", "4"}, {"Sys002", "/"}};
    auto* form = InitializedForm();
    form->Show();
    form->pgOption->SetActivePage(form->tsOption2);
    form->rdoExceptTime->Click();
    form->edDate->SetFocus();
    vcl::TypeText(*form->edDate, "113/06/15");
    form->edHour->SetText("8");
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh", form->Request[0][11].AsDate()), "2024-06-15 08");

    auto picker = std::make_shared<TFakeDatePicker>();
    form->LookupService = Variant(rtl::AutoObjectPtr(picker));
    picker->Day = "20240229";
    vcl::WORD key = vcl::VK_F2;
    form->LookupKeyPressed(key, form->edDate);
    EXPECT_EQ(form->edDate->Text(), "113/02/29");
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh", form->Request[0][11].AsDate()), "2024-02-29 08");

    // The first-run preview on a page change must also write a three-digit year, 113/05/31 from a
    // monthly cycle on the 31st.
    form->btnPeriod->Click();
    form->meStartDate->SetText("113/05/15");
    form->rdoEveryMonth->Click();
    form->meMonth_D->SetText("31");
    form->pgOption->SetActivePage(form->tsOption2);
    form->pgOptionChange(form->pgOption);
    EXPECT_EQ(form->edDate->Text(), "113/05/31");
}

}  // namespace
