// The date picker behind the lookup service's ShowInputDay.

#include "ShellTestFixture.h"

#include "suite/shell/DatePickerForm.h"

namespace shell::test {
namespace {

class DatePickerTest : public ShellTest {
protected:
    // Calls ShowInputDay through the session's Com_F2Window object with one array: the year-count
    // flag, the start text and "DEMO". The picker is modal, so anything done in it must be queued
    // beforehand.
    std::string ShowInputDay(bool republicYears, const std::string& start) {
        TShellSession session(Context());
        return session.GetProperty("Com_F2Window")
            .AsObject()
            ->Call("ShowInputDay", {rtl::Variant::ArrayOf({republicYears, start, "DEMO"})})
            .AsString();
    }

    // Queues a look at the picker followed by a click on OK.
    static void ThenOk(std::function<void(TfrmInputDay&)> look) {
        // The action runs when the picker is shown; OK is clicked after look has checked or
        // changed the picker.
        vcl::HeadlessDriver().QueueAction([look](vcl::TCustomForm& form) {
            auto& picker = dynamic_cast<TfrmInputDay&>(form);
            look(picker);
            vcl::ClickControl(*picker.btnOk);
        });
    }
};

TEST_F(DatePickerTest, StartsAtTheStartDateAndAnswersItOnOk) {
    ThenOk([](TfrmInputDay& picker) {
        EXPECT_EQ(picker.lblMonth->Caption(), "2024/03");
        EXPECT_EQ(picker.edDate->Text(), "20240305");
        // 1 March 2024 is a Friday: the 5th is the Tuesday of the first full week.
        EXPECT_EQ(picker.grdDays->Cells(5, 1), "1");
        // Columns count from Sunday as 0. Friday the 1st sits in column 5 of row 1, so Tuesday the
        // 5th is column 2 of row 2.
        EXPECT_EQ(picker.grdDays->Col(), 2);
        EXPECT_EQ(picker.grdDays->Row(), 2);
    });
    EXPECT_EQ(ShowInputDay(false, "20240305"), "20240305");
}

TEST_F(DatePickerTest, AfterCancelTheAnswerIsEmpty) {
    vcl::HeadlessDriver().QueueAnswer(vcl::mrCancel);
    EXPECT_EQ(ShowInputDay(false, "20240305"), "");
}

TEST_F(DatePickerTest, MonthNavigationKeepsTheDayWhereTheMonthHasIt) {
    ThenOk([](TfrmInputDay& picker) {
        vcl::ClickControl(*picker.btnNextMonth);
        EXPECT_EQ(picker.lblMonth->Caption(), "2024/02");
        vcl::ClickControl(*picker.btnPrevMonth);
        vcl::ClickControl(*picker.btnPrevMonth);
    });
    // 31 January has no match in February and becomes the 29th. The day stays 29 going back
    // through January to December, hence 20231229.
    EXPECT_EQ(ShowInputDay(false, "20240131"), "20231229");
}

TEST_F(DatePickerTest, AClickOnADayChoosesItAndEmptyCellsCannotBeChosen) {
    ThenOk([](TfrmInputDay& picker) {
        picker.grdDays->FocusCell(0, 1);  // before the 1st: empty
        EXPECT_EQ(picker.edDate->Text(), "20240305");
        picker.grdDays->FocusCell(4, 5);  // Thursday of the fifth week
        // Week 5 runs from Sunday the 24th, so its Thursday is the 28th.
        EXPECT_EQ(picker.edDate->Text(), "20240328");
    });
    EXPECT_EQ(ShowInputDay(false, "20240305"), "20240328");
}

TEST_F(DatePickerTest, RepublicYearsShowAndTakeTheYearSince1911) {
    ThenOk([](TfrmInputDay& picker) {
        // 113 is 2024 - 1911. The entry 1120704 is read back as 4 July 2023.
        EXPECT_EQ(picker.lblMonth->Caption(), "113/03");
        EXPECT_EQ(picker.edDate->Text(), "1130305");
        picker.edDate->SetText("1120704");
    });
    EXPECT_EQ(ShowInputDay(true, "20240305"), "20230704");
}

TEST_F(DatePickerTest, AWrongEntryIsReportedAndThePickerStaysOpen) {
    // The first OK meets an invalid entry. The queue then answers the error message and gives the
    // still-open picker a second action.
    ThenOk([](TfrmInputDay& picker) { picker.edDate->SetText("20241341"); });
    vcl::HeadlessDriver().QueueAnswer(vcl::mrOk);  // the error message
    vcl::HeadlessDriver().QueueAction([](vcl::TCustomForm& form) {
        auto& picker = dynamic_cast<TfrmInputDay&>(form);
        picker.ChooseFromScript("20240229");
        vcl::ClickControl(*picker.btnOk);
    });
    EXPECT_EQ(ShowInputDay(false, "20240305"), "20240229");
    const auto& shown = vcl::HeadlessDriver().Shown();
    // The message is the second thing shown.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].Kind, vcl::skMessageDialog);
    EXPECT_EQ(shown[1].Text, "The date [20241341] is not valid. Please enter it again.");
}

TEST_F(DatePickerTest, AStartThatIsNoDateStartsToday) {
    ThenOk([](TfrmInputDay& picker) { EXPECT_EQ(picker.edDate->Text(), EntryText(rtl::Date(), false)); });
    // "2024" names no date, so the picker starts at today, and OK answers today in yyyymmdd.
    EXPECT_EQ(ShowInputDay(false, "2024"), rtl::FormatDateTime("yyyymmdd", rtl::Date()));
}

TEST(DateEntryTest, ReadsEntriesOfBothYearCounts) {
    const struct {
        const char* text;
        bool republic;
        const char* stored;  // "" when the entry names no date
    } cases[] = {
        {"20240229", false, "20240229"}, {"20230229", false, ""},        {"2024035", false, ""},
        {"1130305", true, "20240305"},   {"790305", true, "19900305"},   {" 20240305 ", false, "20240305"},
        {"0000305", true, ""},           {"11303x5", true, ""},          {"20240305", true, ""},
    };
    // A Gregorian entry needs eight digits and a real day, and 2023 has no 29 February. A republic
    // entry of six or seven digits adds 1911 to its year, so 79 gives 1990, while year 0 is
    // refused. An eight-digit entry is refused under republic years, surrounding spaces are
    // dropped, and any other character refuses the entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rtl::TDateTime date;
        const bool read = TryEntryDate(c.text, c.republic, date);
        EXPECT_EQ(read ? rtl::FormatDateTime("yyyymmdd", date) : std::string(), c.stored);
    }
}

}  // namespace
}  // namespace shell::test
