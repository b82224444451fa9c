// Company date styles: shown and stored dates, masks and blank texts,
// validity limits, month arithmetic and relative dates; the program form's
// date controls, their checks and the date picker.

#include "framework/BaseGeneU.h"

#include "ProgramFormFixture.h"

#include "controls/SelectPnl.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how a company date style number and separator turn a date into shown text, masks and
// blank texts, and back into an eight-digit stored text. It also checks which stored texts count
// as valid and how DateAdd, DaysInMonth and RelativeDate compute their results. The second half
// drives a shown program form from the ProgramFormTest fixture. Style and separator go into the
// session settings before the form is built, controls registered by name get the form's enter and
// exit handlers, and leaving a control or changing pages runs the check that holds the focus on a
// wrong date. A dispatch object answering ShowInputDay records each request and returns a set
// answer, so PickDate can be driven.
const rtl::TDateTime kMay7th2003 = rtl::EncodeDate(2003, 5, 7);

// One row per style: the shown date and year-month for 7 May 2003, which the next test reads back
// to the same stored texts.
struct StyleCase {
    int style;
    const char* date;       // 7 May 2003 shown
    const char* yearMonth;  // May 2003 shown
};

// Styles 4 and 5 count years from 1911 (2003 − 1911 = 92); style 5 pads the year to three digits,
// style 4 does not.
const StyleCase kStyles[] = {
    {1, "2003/05/07", "2003/05"}, {2, "05/07/2003", "05/2003"}, {3, "07/05/2003", "05/2003"},
    {4, "92/05/07", "92/05"},     {5, "092/05/07", "092/05"},
};

// Each style must round-trip: shown text to stored text and, for the full date, back to the same
// TDateTime.
TEST(DateStyleTest, EveryStyleShowsAndStoresTheSameDate) {
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.style);
        const TDateFormat format(c.style, "/");
        EXPECT_EQ(DateToDisplay(c.style, "/", kMay7th2003), c.date);
        EXPECT_EQ(YearMonthToDisplay(c.style, "/", kMay7th2003), c.yearMonth);
        EXPECT_EQ(format.DisplayDateToStored(c.date), "20030507");
        EXPECT_EQ(format.DisplayYearMonthToStored(c.yearMonth), "200305");
        EXPECT_EQ(DisplayToDate(c.date, c.style, "/"), kMay7th2003);
    }
}

// What a masked edit of the style makes of the shown date, stored again.
std::string StoredThroughMask(const TDateFormat& format, rtl::TDateTime date) {
    // FormatMaskText applies the style's mask as a masked edit would, so a shown text the mask
    // cuts or pads would not store back to the same value.
    const std::string shown = DateToDisplay(format.Style(), format.Separator(), date);
    return format.DisplayDateToStored(vcl::FormatMaskText(format.DateMask(), shown));
}

std::string YearMonthStoredThroughMask(const TDateFormat& format, rtl::TDateTime date) {
    const std::string shown = YearMonthToDisplay(format.Style(), format.Separator(), date);
    return format.DisplayYearMonthToStored(vcl::FormatMaskText(format.YearMonthMask(), shown));
}

TEST(DateStyleTest, EveryDateAStyleShowsKeepsItsValueInTheStylesMask) {
    // These dates hit the edges of the Republic year field: 1912 is year 1, 2010 to 2011 moves
    // from year 99 to 100, and 2910 is year 999, the last that three digits hold.
    const char* const dates[] = {"19120101", "20030507", "20101231", "20110101", "20240229", "29101231"};
    for (int style = 1; style <= 5; ++style) {
        const TDateFormat format(style, "/");
        for (const char* stored : dates) {
            SCOPED_TRACE(std::to_string(style) + " " + stored);
            const rtl::TDateTime date = StoredToDate(stored);
            EXPECT_EQ(StoredThroughMask(format, date), stored);
            // The year-month round trip must give the first six characters, yyyymm.
            EXPECT_EQ(YearMonthStoredThroughMask(format, date), std::string(stored, 6));
        }
    }
}

TEST(DateStyleTest, RepublicYearsShowTheDigitsTheyNeed) {
    const rtl::TDateTime leapDay = rtl::EncodeDate(2024, 2, 29);
    // 2024 − 1911 = 113 needs three digits even in style 4; 1912 gives year 1, padded to 01.
    EXPECT_EQ(DateToDisplay(4, "/", leapDay), "113/02/29");
    EXPECT_EQ(YearMonthToDisplay(4, "/", leapDay), "113/02");
    EXPECT_EQ(DateToDisplay(4, "/", rtl::EncodeDate(1912, 1, 1)), "01/01/01");
    EXPECT_EQ(DateToDisplay(5, "/", leapDay), "113/02/29");
    EXPECT_EQ(TDateFormat(4, "/").DisplayDateToStored("113/02/29"), "20240229");
    EXPECT_EQ(TDateFormat(4, "/").DisplayDateToStored("92 /05/07"), "20030507");  // as the mask holds it
}

TEST(DateStyleTest, ADateOutsideTheRepublicYearFieldIsNotShown) {
    // 1911 is year 0, 1753 lies before the Republic, and 2911 would be year 1000, one digit more
    // than the field holds.
    const rtl::TDateTime outside[] = {rtl::EncodeDate(1911, 12, 31), rtl::EncodeDate(1753, 1, 1),
                                      rtl::EncodeDate(2911, 1, 1)};
    for (int style : {4, 5}) {
        for (rtl::TDateTime date : outside) {
            SCOPED_TRACE(std::to_string(style) + " " + rtl::FormatDateTime("yyyymmdd", date));
            EXPECT_FALSE(TDateFormat(style, "/").CanShow(date));
            EXPECT_EQ(DateToDisplay(style, "/", date), "");
            EXPECT_EQ(YearMonthToDisplay(style, "/", date), "");
        }
    }
    // The Gregorian style shows 1 January 1753, but the empty TDateTime is not shown.
    EXPECT_TRUE(TDateFormat(1, "/").CanShow(rtl::EncodeDate(1753, 1, 1)));
    EXPECT_FALSE(TDateFormat(1, "/").CanShow(rtl::TDateTime()));
    // The year 0 of the Republic is no date the style shows: the check refuses it.
    EXPECT_EQ(TDateFormat(4, "/").DisplayDateToStored("00/05/07"), "00/05/07");
    EXPECT_EQ(TDateFormat(5, "/").DisplayDateToStored("000/05/07"), "000/05/07");
}

TEST(DateStyleTest, OnlyTheSeparatorsFirstCharacterCounts) {
    // Only the '-' of "-x" is used; the next line also shows the text being trimmed before it is
    // read.
    EXPECT_EQ(DateToDisplay(1, "-x", kMay7th2003), "2003-05-07");
    EXPECT_EQ(TDateFormat(3, ".;").DisplayDateToStored(" 07.05.2003 "), "20030507");
    // An empty separator falls back to '/'.
    EXPECT_EQ(TDateFormat(1, "").Separator(), "/");
}

// Styles 0 and 6 lie outside 1..5 and give empty text in both directions.
TEST(DateStyleTest, NoDateAndUnknownStylesShowNothing) {
    EXPECT_EQ(DateToDisplay(1, "/", rtl::TDateTime()), "");
    EXPECT_EQ(YearMonthToDisplay(1, "/", rtl::TDateTime()), "");
    EXPECT_EQ(DateToDisplay(6, "/", kMay7th2003), "");
    EXPECT_EQ(YearMonthToDisplay(0, "/", kMay7th2003), "");
    EXPECT_EQ(TDateFormat(6, "/").DisplayDateToStored("2003/05/07"), "");
    EXPECT_EQ(TDateFormat(0, "/").DisplayYearMonthToStored("2003/05"), "");
}

struct MaskCase {
    int style;
    const char* separator;
    const char* dateMask;
    const char* yearMonthMask;
    const char* blankDate;
    const char* blankYearMonth;
};

// The masks use the VCL EditMask form: 9 for a digit, the separator as a literal, ';1' keeps
// literals in the text and ' ' is the blank character. Each blank text is therefore the mask with
// its digits turned to spaces.
TEST(DateStyleTest, MasksAndBlankTextsFollowStyleAndSeparator) {
    const MaskCase cases[] = {
        {1, "/", "9999/99/99;1; ", "9999/99;1; ", "    /  /  ", "    /  "},
        {2, "-", "99-99-9999;1; ", "99-9999;1; ", "  -  -    ", "  -    "},
        {3, ".", "99.99.9999;1; ", "99.9999;1; ", "  .  .    ", "  .    "},
        {4, "/", "999/99/99;1; ", "999/99;1; ", "   /  /  ", "   /  "},
        {5, "/", "999/99/99;1; ", "999/99;1; ", "   /  /  ", "   /  "},
        {7, "/", "/99/99;1; ", "/99;1; ", "/  /  ", "/  "},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.style);
        const TDateFormat format(c.style, c.separator);
        EXPECT_EQ(format.DateMask(), c.dateMask);
        EXPECT_EQ(format.YearMonthMask(), c.yearMonthMask);
        EXPECT_EQ(format.BlankDateText(), c.blankDate);
        EXPECT_EQ(format.BlankYearMonthText(), c.blankYearMonth);
    }
}

struct StoredCase {
    int style;
    const char* shown;
    const char* stored;
};

// Empty and blank texts store as empty. Other texts that are no full date pass through unchanged,
// so the validity check later refuses them rather than taking them as no date. One-digit parts are
// padded: 2003/5/7 gives 20030507.
TEST(DateStyleTest, ShownTextsThatAreNoDateStoreAsTheyStandForTheCheckToRefuse) {
    const StoredCase dates[] = {
        {1, "", ""},
        {1, "    /  /  ", ""},             // a blank masked edit
        {2, "  /  /    ", ""},
        {1, "2003/13/01", "20031301"},     // a number out of range is kept for the check
        {1, "2003/5/7", "20030507"},
        {1, "2003/05/  ", "2003/05/"},     // incomplete
        {1, "2003/ab/07", "2003/ab/07"},
        {1, "2003/05", "2003/05"},         // two parts
        {1, "2003/05/07/09", "2003/05/07/09"},
    };
    for (const StoredCase& c : dates) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TDateFormat(c.style, "/").DisplayDateToStored(c.shown), c.stored);
    }
    // In style 4, 92/5 reads as year 92 + 1911 = 2003, month 05, giving 200305.
    const StoredCase yearMonths[] = {
        {1, "    /  ", ""}, {2, "  /    ", ""}, {1, "2003/00", "2003/00"}, {1, "2003/x", "2003/x"},
        {1, "2003/05/07", "2003/05/07"}, {4, "92/5", "200305"},
    };
    for (const StoredCase& c : yearMonths) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(TDateFormat(c.style, "/").DisplayYearMonthToStored(c.shown), c.stored);
    }
}

TEST(DateStyleTest, ReadingAShownDateRunsTheDayIntoTheNextMonth) {
    // Day 30 of February 2003 runs two days past its 28 and gives 2 March. A month outside 1..12,
    // non-digits or an unknown style give the empty TDateTime instead.
    EXPECT_EQ(DisplayToDate("2003/02/30", 1, "/"), rtl::EncodeDate(2003, 3, 2));
    EXPECT_EQ(DisplayToDate("", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/13/01", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/0/01", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/xx/01", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/05/07", 9, "/"), rtl::TDateTime());
}

// An empty text is valid as no date. Otherwise the text must be exactly eight digits forming a
// real date from 17530101 to 99991231, so 20030229 fails while 20040229 passes.
TEST(StoredDateTest, ValidityAndItsLimits) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},          {"20030507", true},   {"17530101", true},  {"99991231", true},
        {"17521231", false}, {"20031301", false},  {"20030229", false}, {"20040229", true},
        {"2003050", false},  {"200305071", false}, {"2003/5/7", false}, {"00000000", false},
        {" 2003050", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidStoredDate(c.text), c.valid);
    }
    EXPECT_EQ(StoredToDate("20030507"), kMay7th2003);
    // Unlike DisplayToDate, StoredToDate does not roll an impossible day over: 20030230 gives the
    // empty TDateTime.
    EXPECT_EQ(StoredToDate("20030230"), rtl::TDateTime());
    EXPECT_EQ(StoredToDate("200305"), rtl::TDateTime());
}

// Units D, M and Y are accepted in either case. Month and year steps clamp the day to the end of
// the target month: 31 Jan + 1 month is 28 Feb, and 29 Feb 2004 + 1 year is 28 Feb 2005. An
// unknown unit, a bad or empty date, or a result past 99991231 gives an empty text.
TEST(DateArithmeticTest, DaysMonthsAndYears) {
    const struct {
        const char* date;
        const char* unit;
        int n;
        const char* result;
    } cases[] = {
        {"20030131", "M", 1, "20030228"},  {"20040131", "m", 1, "20040229"},  {"20031215", "M", 1, "20040115"},
        {"20031130", "M", 1, "20031230"},  {"20030331", "M", -1, "20030228"}, {"20030115", "M", -1, "20021215"},
        {"20030115", "M", 24, "20050115"}, {"20031231", "D", 1, "20040101"},  {"20030301", "d", -1, "20030228"},
        {"20040229", "Y", 1, "20050228"},  {"20040229", "Y", 4, "20080229"},  {"20030507", "W", 1, ""},
        {"", "D", 1, ""},                  {"2003057", "D", 1, ""},           {"99991231", "D", 1, ""},
        {"99991215", "M", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.unit + " " + std::to_string(c.n));
        EXPECT_EQ(DateAdd(c.date, c.unit, c.n), c.result);
    }
    // The TDateTime overload: 7 May + 30 days is 6 June.
    EXPECT_EQ(DateAdd(kMay7th2003, "D", 30), "20030606");
    EXPECT_EQ(DateAdd(rtl::TDateTime(), "D", 1), "");
}

// 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000 is divisible by 400
// and has 29. Months outside 1..12 give 0.
TEST(DateArithmeticTest, DaysInMonthByTheGregorianRule) {
    const struct {
        int year, month, days;
    } cases[] = {{2003, 1, 31}, {2003, 4, 30}, {2003, 2, 28}, {2004, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                 {2003, 0, 0},  {2003, 13, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days);
    }
}

// unitMode 1 steps months and 0 steps weeks. dayMode 0 adds dayOffset days, 1 takes the first of
// the month or the Sunday of the week, and 2 takes the last of the month or the Saturday; the
// other modes used here ignore the offset. A six-character base is a year-month and yields one.
TEST(RelativeDateTest, MonthsAndWeeksWithTheirDayModes) {
    // 7 May 2003 is a Wednesday.
    const struct {
        const char* label;
        const char* base;
        const char* n;
        const char* unitMode;
        const char* dayOffset;
        const char* dayMode;
        const char* result;
    } cases[] = {
        {"year-month", "200305", "2", "1", "0", "0", "200307"},
        {"year-month back over the year", "200302", "-3", "1", "0", "0", "200211"},
        {"months plus offset", "20030507", "1", "1", "3", "0", "20030610"},
        {"months to the month end first", "20030131", "1", "1", "0", "0", "20030228"},
        {"first of the month", "20030507", "-1", "1", "9", "1", "20030401"},
        {"last of the month", "20030507", "-3", "1", "0", "2", "20030228"},
        {"months, another day mode", "20030507", "2", "1", "5", "7", "20030707"},
        {"weeks plus offset", "20030507", "2", "0", "-1", "0", "20030520"},
        {"Sunday of the week", "20030507", "1", "0", "0", "1", "20030511"},
        {"Saturday of the week", "20030507", "-1", "0", "0", "2", "20030503"},
        {"Sunday on a Sunday", "20030511", "0", "0", "0", "1", "20030511"},
        {"Saturday on a Saturday", "20030510", "0", "0", "0", "9", "20030510"},
        {"not a date", "2003AB07", "1", "1", "0", "0", ""},
        {"no base", "", "1", "1", "0", "0", ""},
    };
    // A base that is no date, or empty, gives an empty result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RelativeDate(c.base, c.n, c.unitMode, c.dayOffset, c.dayMode), c.result);
    }
}

// ---- Date controls of the program form --------------------------------------------------------

using namespace frameworktest;
using ::testing::ElementsAre;

// The shell's date picker: answers a date, or nothing after cancel.
class TFakeDatePicker : public rtl::DispatchObject {
public:
    // Returned for every ShowInputDay call; an empty text plays the cancelled picker.
    std::string Answer;
    // The first argument of each call, in call order.
    std::vector<rtl::Variant> Requests;

    TFakeDatePicker() : DispatchObject("FakeDatePicker") {
        // Registered under the name the form calls, taking one argument.
        DefineMethod("ShowInputDay", 1, [this](Args& args) {
            Requests.push_back(args[0]);
            return rtl::Variant(Answer);
        });
    }
};

// A shown program form with date controls on its first page: a masked edit,
// a plain edit, a range panel and an edit to move the focus to. The date
// edit's own exit handler counts its calls.
class DateControlsTest : public ProgramFormTest {
protected:
    TTestProgramForm* form = nullptr;
    vcl::TMaskEdit* edDate = nullptr;
    vcl::TEdit* edMonth = nullptr;
    TSelectPanel* spDate = nullptr;
    vcl::TEdit* edOther = nullptr;
    // Counts calls of edDate's own OnExit, which the form must still invoke after a passing check.
    int ownExits = 0;

    void OwnExit(vcl::TObject*) { ++ownExits; }

    void ShowForm(const std::string& style, const std::string& separator) {
        // Sys001 and Sys002 receive the style and separator before InitializedForm, so the form
        // reads them when built. The controls are placed and edDate's own handler is set before
        // Show.
        session->Counter->Settings = {{"Sys001", style}, {"Sys002", separator}};
        form = InitializedForm();
        edDate = Place<vcl::TMaskEdit>("edDate");
        // Set before any registration, so tests can see whether the form keeps calling it or puts
        // it back.
        edDate->OnExit = vcl::TNotifyEvent(this, "OwnExit", [this](vcl::TObject* sender) { OwnExit(sender); });
        edMonth = Place<vcl::TEdit>("edMonth");
        spDate = Place<TSelectPanel>("spDate");
        edOther = Place<vcl::TEdit>("edOther");
        form->Show();
    }

    template <class T>
    T* Place(const char* name) {
        // The form is passed as owner, and the parent is the first option page, tsOption1.
        auto* control = new T(form);
        control->SetName(name);
        control->SetParent(form->tsOption1);
        return control;
    }

    // Leaves the control for edOther after typing the text into it.
    void LeaveWith(vcl::TWinControl* control, vcl::TCustomEdit* edit, const std::string& text) {
        // Focusing first fires the enter handler, which may set the mask or blank text before the
        // text is written. Moving to edOther then fires the exit check.
        control->SetFocus();
        edit->SetText(text);
        edOther->SetFocus();
    }
};

TEST_F(DateControlsTest, TheFormsFormatsFollowTheCompanySettings) {
    // Style 4 with '-' comes from the settings; the form's helpers give the same masks as
    // TDateFormat and read 92-05-07 as 2003.
    ShowForm("4", "-");
    EXPECT_EQ(form->DateMask(), "999-99-99;1; ");
    EXPECT_EQ(form->YearMonthMask(), "999-99;1; ");
    EXPECT_EQ(form->BlankDateText(), "   -  -  ");
    EXPECT_EQ(form->BlankYearMonthText(), "   -  ");
    EXPECT_EQ(form->DisplayDateToStored("92-05-07"), "20030507");
    EXPECT_EQ(form->DisplayYearMonthToStored("92-05"), "200305");
}

TEST_F(DateControlsTest, LeavingADateControlChecksTheShownDate) {
    const struct {
        const char* text;
        bool passes;
    } cases[] = {
        {"2003/05/07", true}, {"", true},         {"    /  /  ", true},  {"2003/13/01", false},
        {"1752/12/31", false}, {"1753/01/01", true}, {"2003/02/29", false}, {"2003/05/", false},
    };
    // A passing text moves the focus and calls the own handler once. A failing one keeps edDate
    // focused, shows one error dialog, adds the E;000005 code and skips the own handler.
    ShowForm("1", "/");
    form->SetDateControls("edDate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Driver().Reset();
        ownExits = 0;
        LeaveWith(edDate, edDate, c.text);
        EXPECT_EQ(form->CheckFailed, !c.passes);
        EXPECT_EQ(ownExits, c.passes ? 1 : 0);
        if (c.passes) {
            EXPECT_EQ(form->ActiveControl(), edOther);
            EXPECT_TRUE(Shown().empty());
        } else {
            EXPECT_EQ(form->ActiveControl(), edDate);
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
            EXPECT_TRUE(form->MessageCodes.ends_with("E;000005; "));
            // Clearing the text lets the focus leave, so the next case starts from edOther.
            edDate->SetText("");
            edOther->SetFocus();
        }
    }
}

TEST_F(DateControlsTest, EnteringGivesTheMaskOrTheBlankText) {
    ShowForm("3", ".");
    form->SetDateControls("edDate,spDate");
    form->SetYearMonthControls("edMonth");
    // The focus goes to edOther first, so entering edDate fires the form's enter handler.
    edOther->SetFocus();
    edDate->SetFocus();
    EXPECT_EQ(edDate->EditMask(), "99.99.9999;1; ");
    // An empty masked edit receives the blank text of style 3 with '.'.
    EXPECT_EQ(edDate->Text(), "  .  .    ");
    edMonth->SetFocus();
    EXPECT_EQ(edMonth->Text(), "  .    ");
    // A year-month edit that already holds a value keeps it when entered again.
    edMonth->SetText("05.2003");
    edOther->SetFocus();
    edMonth->SetFocus();
    EXPECT_EQ(edMonth->Text(), "05.2003");  // a value stays
    // When its begin edit is entered, the panel takes its mask, value type, separator and date
    // type from the style.
    spDate->edBegin->SetFocus();
    EXPECT_EQ(spDate->EditMask(), "99.99.9999;1; ");
    EXPECT_EQ(spDate->ValueType(), vt_Date);
    EXPECT_EQ(spDate->DateSign(), ".");
    EXPECT_EQ(spDate->DateType(), dt_DDMMYYYY);
    EXPECT_THAT(Shown(), ::testing::IsEmpty());
}

TEST_F(DateControlsTest, AYearMonthControlChecksItsMonthAndPassesWhenBlank) {
    const struct {
        const char* text;
        bool passes;
    } cases[] = {{"2003/05", true}, {"    /  ", true}, {"", true}, {"2003/13", false}, {"1752/12", false},
                 {"2003/00", false}};
    // A blank or empty text passes. Month 13, month 00 and 1752, before the 1753 floor, fail and
    // keep the focus.
    ShowForm("1", "/");
    form->SetYearMonthControls("edMonth");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LeaveWith(edMonth, edMonth, c.text);
        EXPECT_EQ(form->CheckFailed, !c.passes);
        EXPECT_EQ(form->ActiveControl(), c.passes ? static_cast<vcl::TWinControl*>(edOther) : edMonth);
        // Clearing the text and leaving resets the form for the next case.
        edMonth->SetText("");
        edOther->SetFocus();
    }
}

TEST_F(DateControlsTest, APanelFocusesItsFirstWrongEdit) {
    ShowForm("1", "/");
    form->SetDateControls("spDate");
    spDate->SetAutoChangeDateSite(false);  // keeps begin and end where they were typed
    spDate->edBegin->SetFocus();
    // The begin date is valid and the end date impossible, so the check sends the focus to
    // edFinal.
    spDate->edBegin->SetText("2003/05/01");
    spDate->edFinal->SetText("2003/02/30");
    edOther->SetFocus();
    EXPECT_TRUE(form->CheckFailed);
    EXPECT_EQ(form->ActiveControl(), spDate->edFinal);
    EXPECT_TRUE(form->MessageCodes.ends_with("E;000005; "));
}

TEST_F(DateControlsTest, AWrongDateKeepsTheOptionPage) {
    ShowForm("1", "/");
    form->SetDateControls("edDate");
    edOther->SetFocus();
    edDate->SetFocus();
    edDate->SetText("2003/13/01");
    // Moving to the next page runs the check on the focused wrong date, so the page stays
    // tsOption1 and the focus stays on edDate.
    form->pgOption->SelectNextPage(true);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), edDate);
    EXPECT_TRUE(form->CheckFailed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
}

TEST_F(DateControlsTest, LeavingForCancelChecksNothing) {
    ShowForm("1", "/");
    form->SetDateControls("edDate");
    edDate->SetFocus();
    edDate->SetText("2003/13/01");
    // Moving the focus to btnCancel skips the check, yet edDate's own handler still runs once.
    form->btnCancel->SetFocus();
    EXPECT_FALSE(form->CheckFailed);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ownExits, 1);
}

TEST_F(DateControlsTest, OnlyEditsAndPanelsCanBeChecked) {
    ShowForm("1", "/");
    auto* box = Place<vcl::TCheckBox>("chkDate");
    // A check box is neither panel nor edit, so both checks return false and each shows its
    // message, in call order.
    EXPECT_FALSE(form->CheckDateControl(box, true));
    EXPECT_FALSE(form->CheckYearMonthControl(box, false));
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].Text, "判断日期的函数第一个参数错误, 只能传下列三种物件:\rTSelectPanel, TMaskedit, TEdit");
    EXPECT_EQ(Shown()[1].Text, "判断年月的函数第一个参数错误, 只能传下列三种物件:\rTSelectPanel, TMaskedit, TEdit");
}

TEST_F(DateControlsTest, RegisteringKeepsThePrintDateAndRestoresTheOwnHandlers) {
    ShowForm("1", "/");
    // edPrintDate is registered when the form is built.
    EXPECT_EQ(form->DateControls, "edPrintDate");
    EXPECT_EQ(form->edPrintDate->OnExit, vcl::TNotifyEvent(form, &TfrmBaseGene::OnDateFieldExit));
    const vcl::TNotifyEvent ownExit = edDate->OnExit;

    // The name is trimmed, and edPrintDate is appended because the new list lacks it.
    form->SetDateControls(" edDate ");
    EXPECT_EQ(form->DateControls, "edDate,edPrintDate");
    EXPECT_EQ(edDate->OnExit, vcl::TNotifyEvent(form, &TfrmBaseGene::OnDateFieldExit));
    EXPECT_EQ(edDate->OnEnter, vcl::TNotifyEvent(form, &TfrmBaseGene::OnDateFieldEnter));

    // With edDate left out, its own OnExit comes back and OnEnter, which it had not been given, is
    // cleared. This list already holds edPrintDate, so it is kept as given.
    form->SetDateControls("edPrintDate,spDate");
    EXPECT_EQ(form->DateControls, "edPrintDate,spDate");
    EXPECT_EQ(edDate->OnExit, ownExit);
    EXPECT_TRUE(edDate->OnEnter == nullptr);

    form->SetYearMonthControls("edMonth");
    // Replacing the year-month list takes the handlers off edMonth again.
    form->SetYearMonthControls("edDate");
    EXPECT_EQ(form->YearMonthControls, "edDate");
    EXPECT_TRUE(edMonth->OnExit == nullptr);
}

TEST_F(DateControlsTest, NamesAreMatchedWholeNotAsParts) {
    ShowForm("1", "/");
    auto* ed1 = Place<vcl::TEdit>("ed1");
    Place<vcl::TEdit>("ed10");
    // ed10 is a date control and ed1 a year-month control. If ed1 matched as part of ed10, 2003/05
    // would be checked as a full date and fail.
    form->SetDateControls("ed10");
    form->SetYearMonthControls("ed1");
    LeaveWith(ed1, ed1, "2003/05");
    EXPECT_FALSE(form->CheckFailed);
    EXPECT_EQ(form->ActiveControl(), edOther);
}

TEST_F(DateControlsTest, ThePickerStartsAtTheTextsDateAndShowsTheChosenOne) {
    ShowForm("5", "/");
    // Without a lookup service, the text comes back as given.
    EXPECT_EQ(form->PickDate("092/05/07"), "092/05/07");  // no lookup service: unchanged
    auto picker = std::make_shared<TFakeDatePicker>();
    form->LookupService = rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(picker));

    // The answer is trimmed and shown in style 5 as 092/05/07.
    picker->Answer = " 20030507 ";
    EXPECT_EQ(form->PickDate("20030101"), "092/05/07");
    picker->Answer = "";
    // An empty answer, or one that is no stored date, leaves the text as it was.
    EXPECT_EQ(form->PickDate("092/01/01"), "092/01/01");
    picker->Answer = "2003AB07";
    EXPECT_EQ(form->PickDate("092/01/01"), "092/01/01");

    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
    ASSERT_EQ(picker->Requests.size(), 3u);
    // The first request starts at 20030101, a text that is already a stored date. The second
    // starts at today, the date sent when 092/01/01 was passed.
    EXPECT_EQ(picker->Requests[0], rtl::Variant::ArrayOf({true, "20030101", "COMPANYDB"}));
    EXPECT_EQ(picker->Requests[1], rtl::Variant::ArrayOf({true, today, "COMPANYDB"}));
}

TEST_F(DateControlsTest, RepublicYearsOfTwoAndThreeDigitsCanBeTyped) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"113/02/29", "20240229"}, {"1130229", "20240229"}, {"92/05/07", "20030507"},
                 {"100/01/01", "20110101"}, {"00/05/07", ""}};
    // In style 4, typing 1130229 fills the mask without typed separators. Year 00 has an empty
    // stored text, which marks the case that must fail.
    ShowForm("4", "/");
    form->SetDateControls("edDate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Driver().Reset();
        // Emptying and re-entering the edit gives each typed text a fresh mask.
        edDate->SetText("");
        edOther->SetFocus();
        edDate->SetFocus();
        vcl::TypeText(*edDate, c.typed);
        edOther->SetFocus();
        const bool passes = *c.stored != '\0';
        EXPECT_EQ(form->CheckFailed, !passes);
        if (passes) EXPECT_EQ(form->DisplayDateToStored(edDate->Text()), c.stored) << edDate->EditText();
        else EXPECT_TRUE(form->MessageCodes.ends_with("E;000005; "));
    }
}

TEST_F(DateControlsTest, APickedRepublicDateKeepsItsValueInTheControlAndTheRequest) {
    ShowForm("4", "/");
    auto picker = std::make_shared<TFakeDatePicker>();
    form->LookupService = rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(picker));
    picker->Answer = "20240229";
    // tsOption2 is made active before edPrintDate takes the focus.
    form->pgOption->SetActivePage(form->tsOption2);
    form->edPrintDate->SetFocus();
    vcl::WORD key = vcl::VK_F2;
    // F2 on edPrintDate asks the picker, and its answer 20240229 is shown as 113/02/29.
    form->LookupKeyPressed(key, form->edPrintDate);
    EXPECT_EQ(form->edPrintDate->Text(), "113/02/29");
    ASSERT_TRUE(form->BuildRequest());
    const rtl::Variant& values = form->Request[2];
    // The last element of Request[2] carries the stored date, not the shown one.
    EXPECT_EQ(values[values.HighBound()], rtl::Variant("20240229"));
    EXPECT_THAT(Shown(), ::testing::IsEmpty());
}

TEST_F(DateControlsTest, APickedDateTheStyleCannotShowIsRefused) {
    ShowForm("4", "/");
    auto picker = std::make_shared<TFakeDatePicker>();
    form->LookupService = rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(picker));
    // 1900 lies before year 1 and 2911 would be year 1000, beyond three digits. The text stays,
    // one error dialog shows, and the message code ends with the refused answer.
    for (const char* answer : {"19000101", "29110101"}) {
        SCOPED_TRACE(answer);
        Driver().Reset();
        picker->Answer = answer;
        EXPECT_EQ(form->PickDate("113/02/29"), "113/02/29");
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
        EXPECT_TRUE(form->MessageCodes.ends_with(std::string("E;000005;") + answer + "; ")) << form->MessageCodes;
    }
}

}  // namespace
