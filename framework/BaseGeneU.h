#pragma once
// Helpers of the generic program form that need no form: the program
// identity of a module file, message codes and their boxes, company setting
// defaults, the rights record of the application server, and the company's
// date styles with the date arithmetic of schedules and relative dates.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Dialogs.h"

#include <string>
#include <string_view>
#include <vector>

// ---- Program identity ------------------------------------------------------------------

// The file is a program library: its extension is ".dll" or the platform's
// shared-library extension ".so", in any case. Anything else is a
// stand-alone test program.
bool IsLibraryFileName(std::string_view fileName);

// The program id of a module file: the file name without folder, cut to its
// length less the extension (with its dot) less 1 for a library or 2 for a
// program, but to at least 6 characters, in upper case. "TRQB58C.so" and
// "TRQB58C.dll" give "TRQB58".
std::string ProgramIdOfFile(std::string_view fileName);

// ---- Message codes -----------------------------------------------------------------------

// At most this many arguments follow the number of a message code.
constexpr int kMessageArgumentCount = 10;

// A message code "T;NNNNNN;arg1;arg2;..." taken apart.
struct TMessageCode {
    std::string Type;                    // the type letter (the text before the first ";")
    std::string Number;                  // the number the text is looked up under
    std::vector<std::string> Arguments;  // 1 to 10 arguments (an empty one when none follows)
    bool Shown = false;                  // a positive number: the message is shown in a box
};

// A number that is not a positive integer ("-000004") logs without showing;
// its text is looked up under the number without its first character.
TMessageCode ParseMessageCode(std::string_view code);
// True when the text is a message code: a type letter, ";" and a six-digit
// number (a leading "-" allowed), alone or followed by ";" and arguments.
bool IsMessageCode(std::string_view text);

// The text with its placeholders filled from the arguments (missing ones
// empty); when the text does not fit them, the text, a carriage return and
// each argument followed by ";".
std::string FillMessageText(const std::string& text, const std::vector<std::string>& arguments);

// The box kind of a message type: C, D and W warning, E error, I
// information, Q confirmation, any other a plain box.
vcl::TMsgDlgType MessageBoxKind(std::string_view type);
// The buttons a message of the type is shown with when it asks the user:
// C, Q and W OK and Cancel, D Yes, No and Cancel, any other OK.
vcl::TMsgDlgButtons MessageCodeButtons(std::string_view type);
// The caption of a message dialog button, named after its kind ("OK",
// "Cancel", "Yes", ...), on a Chinese user interface; "" for another name.
std::string MessageButtonCaption(std::string_view buttonName);

// ---- Company settings ------------------------------------------------------------------------

// The default of an empty item-category scheme name ("SYS007" to "SYS010",
// any case) on the user-interface code page; "" for any other key.
std::string CategorySchemeDefault(std::string_view key, std::string_view uiCodePage);

// ---- Rights ---------------------------------------------------------------------------------------

// What the form keeps of the application server's rights record.
struct TRights {
    std::string DataRestriction;
    bool LookupRightA = true;
    bool LookupRightB = true;
};

// Element [1] is a list of six comma-separated items whose fourth is a flag
// string: its 7th character gives LookupRightA and its 8th LookupRightB,
// each true unless "N". The data restriction is [4], #3, the count [5][0],
// #3, then [5][1] ... [5][count], each followed by #3.
TRights UnpackRights(const rtl::Variant& record);

// ---- Locale -----------------------------------------------------------------------------------------

// The date separator of the user's locale; "/" when it has none.
char LocaleDateSeparator();

// ---- Dates ----------------------------------------------------------------------------------------
//
// Dates are stored and sent as "YYYYMMDD" and year-months as "YYYYMM"; they
// are shown in the company's date style with its separator:
//   1 year/month/day      "2003/05/07"   year-month "2003/05"
//   2 month/day/year      "05/07/2003"              "05/2003"
//   3 day/month/year      "07/05/2003"              "05/2003"
//   4 ROC year, 2 digits  "92/05/07"                "92/05"
//     (3 from year 100)   "113/02/29"               "113/02"
//   5 ROC year, 3 digits  "092/05/07"               "092/05"
// Republic-of-China years count from 1912 (Western year - 1911); the styles
// that count them show the years 1 to 999 (1912 to 2910) and no others.

// The company's date style and separator, and what follows from them: input
// masks, the texts of blank masked edits and the conversions between shown
// and stored dates. A style outside 1 to 5 has no year field and converts
// nothing.
class TDateFormat {
public:
    // Only the first character of the separator counts; an empty one is "/".
    TDateFormat(int style, std::string_view separator);

    int Style() const { return style_; }
    const std::string& Separator() const { return separator_; }

    // Masks that keep their literals and show blank positions as spaces,
    // e.g. "9999/99/99;1; " and "9999/99;1; " for style 1. Both
    // Republic-of-China styles have a year field of three digits, so that
    // style 4 holds its years from 100 on; its two-digit years fill the
    // field from the left ("92 /05/07").
    std::string DateMask() const;
    std::string YearMonthMask() const;
    // What an empty masked edit shows, e.g. "    /  /  " and "    /  ".
    std::string BlankDateText() const;
    std::string BlankYearMonthText() const;

    // The date has a shown form in the style (a real date whose year fits
    // the year field); false for the zero date and a style outside 1 to 5.
    bool CanShow(rtl::TDateTime date) const;

    // The stored form of a shown date: "" for an empty or blank text; the
    // trimmed text unchanged when it is not three numbers, or holds the
    // Republic-of-China year 0 (so that the validity check refuses it); ""
    // for a style outside 1 to 5.
    std::string DisplayDateToStored(std::string_view text) const;
    // The same for a shown year-month of two numbers; a month or year of 0
    // leaves the trimmed text unchanged.
    std::string DisplayYearMonthToStored(std::string_view text) const;

private:
    bool MonthFirst() const { return style_ == 2 || style_ == 3; }
    std::string YearMask() const;
    std::string BlankYear() const;

    int style_;
    std::string separator_;
};

// The shown date of a date value; "" for the zero date (no date), a date the
// style cannot show (TDateFormat::CanShow) and a style outside 1 to 5.
std::string DateToDisplay(int style, std::string_view separator, rtl::TDateTime date);
// The shown year-month of a date value; "" as for DateToDisplay.
std::string YearMonthToDisplay(int style, std::string_view separator, rtl::TDateTime date);
// A shown date read in the style: three positive numbers, the day counted on
// from the first of the month (so 2003/02/30 is 2 March 2003); 0 for an empty
// text, a part that is not a positive number, an impossible year or month, or
// a style outside 1 to 5.
rtl::TDateTime DisplayToDate(std::string_view text, int style, std::string_view separator);

// The date of a stored "YYYYMMDD"; 0 (no date) for anything that is not
// eight digits forming a real date.
rtl::TDateTime StoredToDate(std::string_view text);
// The empty text (no date), or eight digits forming a real date from
// "17530101" to "99991231".
bool IsValidStoredDate(std::string_view text);

// The stored date n units after a stored date or a date value. Units, in any
// case: "D" days; "M" months, the day lowered to the month's last when the
// month is shorter (20030131 + 1 month = 20030228); "Y" years, 29 February
// becoming 28 February in a common year. "" for any other unit, for a date
// that is not a stored date or is zero, and for a result beyond year 9999.
std::string DateAdd(std::string_view stored, std::string_view unit, int n);
std::string DateAdd(rtl::TDateTime date, std::string_view unit, int n);

// 28 to 31 by the Gregorian rule; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);

// A date relative to a stored base, as relative date conditions and periodic
// requests move their dates; n, day offset and day mode are texts holding
// integers.
//  - A base of fewer than 7 characters is a year-month: the year-month n
//    months later.
//  - Unit mode other than "0", months: d = base + n months; day mode 0: d +
//    day offset days, 1: the first of d's month, 2: the last of d's month,
//    any other: d.
//  - Unit mode "0", weeks: day mode 0: base + 7n + day offset days; 1: the
//    Sunday of the week of base + 7n; any other: the Saturday of that week.
// "" when the base is not a stored date (or year-month).
std::string RelativeDate(std::string_view base, std::string_view n, std::string_view unitMode,
                         std::string_view dayOffset, std::string_view dayMode);

// ---- Required controls -----------------------------------------------------------------------------

// The colour that marks a required control.
constexpr int kRequiredColor = 0xAFFFFF;

// One item of the required-control list, "name[;flag][;part]".
struct TRequiredItem {
    std::string Name;
    bool Checked = true;  // false for the flag "N" (any case): coloured only
    int Part = 0;         // of a TSelectPanel: 0 all, 1 edBegin, 2 edFinal, 3 ListBox
};

// Names and flags are trimmed. A number in the flag's place is the part
// ("ed01;2"); a part outside 0 to 3 counts as 0.
TRequiredItem ParseRequiredItem(std::string_view item);
// The items of a comma list, empty names left out.
std::vector<TRequiredItem> ParseRequiredList(std::string_view list);
