// Company date styles: shown and stored dates, masks and blank texts,
// validity limits, month arithmetic and relative dates.

#include "framework/BaseGeneU.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const rtl::TDateTime kMay7th2003 = rtl::EncodeDate(2003, 5, 7);

struct StyleCase {
    int style;
    const char* date;       // 7 May 2003 shown
    const char* yearMonth;  // May 2003 shown
};

const StyleCase kStyles[] = {
    {1, "2003/05/07", "2003/05"}, {2, "05/07/2003", "05/2003"}, {3, "07/05/2003", "05/2003"},
    {4, "92/05/07", "92/05"},     {5, "092/05/07", "092/05"},
};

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

TEST(DateStyleTest, OnlyTheSeparatorsFirstCharacterCounts) {
    EXPECT_EQ(DateToDisplay(1, "-x", kMay7th2003), "2003-05-07");
    EXPECT_EQ(TDateFormat(3, ".;").DisplayDateToStored(" 07.05.2003 "), "20030507");
    EXPECT_EQ(TDateFormat(1, "").Separator(), "/");
}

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

TEST(DateStyleTest, MasksAndBlankTextsFollowStyleAndSeparator) {
    const MaskCase cases[] = {
        {1, "/", "9999/99/99;1; ", "9999/99;1; ", "    /  /  ", "    /  "},
        {2, "-", "99-99-9999;1; ", "99-9999;1; ", "  -  -    ", "  -    "},
        {3, ".", "99.99.9999;1; ", "99.9999;1; ", "  .  .    ", "  .    "},
        {4, "/", "99/99/99;1; ", "99/99;1; ", "  /  /  ", "  /  "},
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
    EXPECT_EQ(DisplayToDate("2003/02/30", 1, "/"), rtl::EncodeDate(2003, 3, 2));
    EXPECT_EQ(DisplayToDate("", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/13/01", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/0/01", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/xx/01", 1, "/"), rtl::TDateTime());
    EXPECT_EQ(DisplayToDate("2003/05/07", 9, "/"), rtl::TDateTime());
}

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
    EXPECT_EQ(StoredToDate("20030230"), rtl::TDateTime());
    EXPECT_EQ(StoredToDate("200305"), rtl::TDateTime());
}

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
    EXPECT_EQ(DateAdd(kMay7th2003, "D", 30), "20030606");
    EXPECT_EQ(DateAdd(rtl::TDateTime(), "D", 1), "");
}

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RelativeDate(c.base, c.n, c.unitMode, c.dayOffset, c.dayMode), c.result);
    }
}

}  // namespace
