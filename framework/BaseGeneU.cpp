/*
 * Implements the form-free helpers declared in the header, each working on its arguments alone;
 * the only state kept between calls is the function-local static tables and the calendar bounds.
 * Dates move between three forms: text shown in a company style, stored "YYYYMMDD" text, and
 * rtl::TDateTime values in which 0 means no date. TDateFormat holds just a style and a
 * one-character separator, and the free display functions build a temporary one to reuse its
 * checks. The anonymous-namespace helpers keep all arithmetic inside years 1 to 9999 and report
 * anything beyond that range by returning false, which the public functions turn into "" or the
 * zero date.
 */
#include "framework/BaseGeneU.h"

#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <map>

// ---- Program identity ------------------------------------------------------------------

bool IsLibraryFileName(std::string_view fileName) {
    const std::string extension = os::ExtractFileExt(fileName);
    return rtl::SameText(extension, ".dll") || rtl::SameText(extension, ".so");
}

std::string ProgramIdOfFile(std::string_view fileName) {
    const std::string name = os::ExtractFileName(fileName);
    // The cut is the extension's length, dot included, plus 1 for a library or 2 for a program:
    // "TRQB58C.dll" gives 4 + 1 = 5, and 11 - 5 = 6 characters. "ABCDEFGH.exe" gives 4 + 2 = 6,
    // and 12 - 6 = 6 characters, "ABCDEF".
    const int suffix = static_cast<int>(os::ExtractFileExt(name).size()) + (IsLibraryFileName(name) ? 1 : 2);
    // The floor of 6 keeps short names from being cut below six characters.
    const int length = std::max(static_cast<int>(name.size()) - suffix, 6);
    return rtl::UpperCase(rtl::Copy(name, 1, length));
}

// ---- Message codes -----------------------------------------------------------------------

TMessageCode ParseMessageCode(std::string_view code) {
    std::string rest(code);
    TMessageCode message;
    message.Type = vx::CutFirstField(rest, ";");
    message.Number = vx::CutFirstField(rest, ";");
    // "000004" reads as 4 and is shown; "-000004" reads as -4 and is not; a number that is not an
    // integer reads as 0 and is not shown either.
    message.Shown = rtl::StrToIntDef(message.Number, 0) > 0;
    // Text left after the tenth argument is dropped.
    while (!rest.empty() && message.Arguments.size() < kMessageArgumentCount)
        message.Arguments.push_back(vx::CutFirstField(rest, ";"));
    if (message.Arguments.empty()) message.Arguments.emplace_back();
    // Runs only after Shown is decided, so "-000004" is looked up as "000004".
    if (!message.Shown && !message.Number.empty()) message.Number.erase(0, 1);
    return message;
}

bool IsMessageCode(std::string_view text) {
    constexpr std::size_t kDigits = 6;
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'Z' || text[1] != ';') return false;
    // "E;000123;x" starts the digits at index 2, so they run to index 7 and index 8 must be ";".
    // With a "-" at index 2 the digits start at index 3.
    std::size_t at = text.size() > 2 && text[2] == '-' ? 3 : 2;
    for (const std::size_t end = at + kDigits; at < end; ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    }
    return at == text.size() || text[at] == ';';
}

std::string FillMessageText(const std::string& text, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts(arguments);
    // Pads the arguments with empty strings so that placeholders up to the tenth always have a
    // value, even when fewer arguments were given.
    texts.resize(std::max<std::size_t>(texts.size(), kMessageArgumentCount));
    const std::vector<rtl::FormatArg> list(texts.begin(), texts.end());
    try {
        return rtl::FormatList(text, list);
    } catch (const rtl::EConvertError&) {
        // On a conversion error the raw text is returned together with the original, unpadded
        // arguments, so nothing is lost.
        std::string unfilled = text + "\r";
        for (const std::string& argument : arguments) unfilled += argument + ";";
        return unfilled;
    }
}

vcl::TMsgDlgType MessageBoxKind(std::string_view type) {
    if (type == "C" || type == "D" || type == "W") return vcl::mtWarning;
    if (type == "E") return vcl::mtError;
    if (type == "I") return vcl::mtInformation;
    if (type == "Q") return vcl::mtConfirmation;
    return vcl::mtCustom;
}

vcl::TMsgDlgButtons MessageCodeButtons(std::string_view type) {
    if (type == "C" || type == "Q" || type == "W") return vcl::mbOKCancel;
    if (type == "D") return vcl::mbYesNoCancel;
    return {vcl::mbOK};
}

std::string MessageButtonCaption(std::string_view buttonName) {
    // The transparent std::less<> lets find take the string_view directly without building a
    // std::string.
    static const std::map<std::string, std::string, std::less<>> captions{
        {"Yes", "是(&Y)"},         {"No", "否(&N)"},         {"OK", "确定"},
        {"Cancel", "取消"},        {"Abort", "中断(&A)"},    {"Retry", "重试(&R)"},
        {"Ignore", "忽略(&I)"},    {"All", "全部(&A)"},      {"NoToAll", "全否(&o)"},
        {"YesToAll", "全是(&A)"},  {"Help", "帮助(&H)"},
    };
    const auto found = captions.find(buttonName);
    return found == captions.end() ? std::string() : found->second;
}

// ---- Company settings ------------------------------------------------------------------------

std::string CategorySchemeDefault(std::string_view key, std::string_view uiCodePage) {
    struct TDefaults {
        const char* English;
        const char* Chinese;
    };
    // The English name of the fourth scheme repeats the third's.
    static const std::map<std::string, TDefaults> defaults{
        {"SYS007", {"Inv.Cate.1", "商品分类方式一"}},
        {"SYS008", {"Inv.Cate.2", "商品分类方式二"}},
        {"SYS009", {"Inv.Cate.3", "商品分类方式三"}},
        {"SYS010", {"Inv.Cate.3", "商品分类方式四"}},
    };
    // Upper-casing the key makes "sys007" match.
    const auto found = defaults.find(rtl::UpperCase(key));
    if (found == defaults.end()) return {};
    // Only the exact text "437" selects the English name; any other code page, including an empty
    // one, gets the Chinese name.
    return uiCodePage == "437" ? found->second.English : found->second.Chinese;
}

// ---- Rights ---------------------------------------------------------------------------------------

namespace {

// A flag character of the rights flag string: true unless it is there and "N".
bool RightFlag(const std::string& flags, std::size_t position) {
    // Position is 1-based. A six-character flag string has no 7th character, so both rights
    // default to true.
    return flags.size() < position || flags[position - 1] != 'N';
}

}  // namespace

TRights UnpackRights(const rtl::Variant& record) {
    TRights rights;
    // Takes the fourth comma-separated field of element [1].
    const std::string flags = vx::GetDelimitedField(rtl::VarToStr(record[1]), ",", 4);
    rights.LookupRightA = RightFlag(flags, 7);
    rights.LookupRightB = RightFlag(flags, 8);
    const rtl::Variant& items = record[5];
    const int count = items[0].AsInteger();
    // The count is read once as an integer for the loop and once as text for the restriction.
    // Record [4] "R" with items "2", "x", "y" gives "R", #3, "2", #3, "x", #3, "y", #3.
    rights.DataRestriction = rtl::VarToStr(record[4]) + "\3" + rtl::VarToStr(items[0]) + "\3";
    for (int i = 1; i <= count; ++i) rights.DataRestriction += rtl::VarToStr(items[i]) + "\3";
    return rights;
}

// ---- Locale -----------------------------------------------------------------------------------------

char LocaleDateSeparator() {
    // The empty locale name takes LC_TIME from the environment, as POSIX defines.
    const locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (userLocale == static_cast<locale_t>(0)) return '/';
    // The text is copied into a std::string before freelocale, because nl_langinfo_l's result
    // belongs to the locale object.
    const std::string dateFormat = nl_langinfo_l(D_FMT, userLocale);
    freelocale(userLocale);
    // The first character between two conversions ("%m/%d/%y") separates them.
    for (std::size_t i = 0; i < dateFormat.size(); ++i) {
        // Skips the conversion letter after each "%". In "%d.%m.%Y", index 2 is the first other
        // character, so "." is returned.
        if (dateFormat[i] == '%') {
            ++i;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(dateFormat[i]))) return dateFormat[i];
    }
    return '/';
}

// ---- Dates ----------------------------------------------------------------------------------------

namespace {

// Republic-of-China year 1 is 1912 = 1 + 1911.
constexpr int kRocYearOffset = 1911;

bool IsKnownStyle(int style) {
    return style >= 1 && style <= 5;
}

bool IsRocStyle(int style) {
    return style == 4 || style == 5;
}

// Republic-of-China years fill a field of three digits at most (style 4
// shows two while they suffice): years 1 (1912) to 999 (2910).
constexpr int kLastRocYear = 999;

// The year fits the style's year field.
bool ShowsYear(int style, int year) {
    // Western styles accept any year here; InCalendar bounds them elsewhere.
    if (!IsRocStyle(style)) return true;
    const int rocYear = year - kRocYearOffset;
    return rocYear >= 1 && rocYear <= kLastRocYear;
}

// The trimmed parts of a shown date or year-month read as integers, -1 for a
// part that is not one; empty when the text has another number of parts.
std::vector<int> DateParts(std::string_view text, const std::string& separator, int count) {
    // With "/" and 3 parts, "2003/05/07" gives {2003, 5, 7}, while "2003/05" gives {}. Each part
    // is trimmed, so " 92 /05/07" still reads.
    if (vx::CountDelimitedFields(text, separator) != count) return {};
    std::vector<int> parts;
    for (int i = 1; i <= count; ++i)
        parts.push_back(rtl::StrToIntDef(rtl::Trim(vx::GetDelimitedField(text, separator, i)), -1));
    return parts;
}

struct TYmd {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// Year, month and day of the three parts of a shown date in the style.
TYmd OrderedParts(int style, int a, int b, int c) {
    switch (style) {
    case 1: return {a, b, c};
    case 2: return {c, a, b};
    case 3: return {c, b, a};
    // The default covers styles 4 and 5 ("92" becomes 2003). Callers check IsKnownStyle first, so
    // no other style reaches it.
    default: return {a + kRocYearOffset, b, c};
    }
}

// The year as the style shows it, with the width of its year field.
std::string ShownYear(int style, int year) {
    // "%.2d" sets a minimum width only: 92 stays "92", 5 becomes "05" and 113 becomes "113".
    if (style == 4) return rtl::Format("%.2d", year - kRocYearOffset);
    if (style == 5) return rtl::Format("%.3d", year - kRocYearOffset);
    return rtl::Format("%.4d", year);
}

std::string TwoDigits(int value) {
    return rtl::Format("%.2d", value);
}

std::string FirstCharacterOr(std::string_view text, char fallback) {
    return std::string(1, text.empty() ? fallback : text.front());
}

std::string StoredText(rtl::TDateTime date) {
    return rtl::FormatDateTime("yyyymmdd", date);
}

// The date n months on, the day lowered to the last of a shorter month;
// false beyond the calendar's range.
bool TryAddMonths(rtl::TDateTime date, int n, rtl::TDateTime& result) {
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    // Counts months from year 0: January 2003 plus 1 gives 2003 * 12 + 0 + 1 = 24037, which is
    // year 2003, month 2; day min(31, 28) = 28.
    const long long total = static_cast<long long>(year) * 12 + (month - 1) + n;
    // Checked before the division, so a negative total never reaches / or %; the bounds keep the
    // year within 1 to 9999.
    if (total < 12 || total >= 10000LL * 12) return false;
    const int newYear = static_cast<int>(total / 12);
    const int newMonth = static_cast<int>(total % 12) + 1;
    return rtl::TryEncodeDate(newYear, newMonth, std::min(day, DaysInMonth(newYear, newMonth)), result);
}

// Between 1 January 0001 and the end of 31 December 9999.
bool InCalendar(rtl::TDateTime date) {
    static const double first = rtl::EncodeDate(1, 1, 1).value;
    // The end is the start of the day after 31 December 9999, so any time on that day still
    // counts.
    static const double end = rtl::EncodeDate(9999, 12, 31).value + 1;
    return date.value >= first && date.value < end;
}

// The date n days on; false beyond the calendar's range.
bool TryAddDays(rtl::TDateTime date, long long n, rtl::TDateTime& result) {
    // Adding in double keeps the time-of-day fraction.
    const rtl::TDateTime moved(date.value + static_cast<double>(n));
    if (!InCalendar(moved)) return false;
    result = moved;
    return true;
}

bool TryAddYears(rtl::TDateTime date, int n, rtl::TDateTime& result) {
    // The month clamp turns 29 February into 28 February in a common year.
    return TryAddMonths(date, n * 12, result);
}

int IntOf(std::string_view text, int fallback) {
    return rtl::StrToIntDef(rtl::Trim(text), fallback);
}

}  // namespace

TDateFormat::TDateFormat(int style, std::string_view separator)
    : style_(style), separator_(FirstCharacterOr(separator, '/')) {}

std::string TDateFormat::YearMask() const {
    // An unknown style has an empty year field, so its masks and blank texts hold only month and
    // day.
    if (!IsKnownStyle(style_)) return {};
    return IsRocStyle(style_) ? "999" : "9999";
}

std::string TDateFormat::BlankYear() const {
    return std::string(YearMask().size(), ' ');
}

std::string TDateFormat::DateMask() const {
    const std::string& s = separator_;
    // Style 2 gives "99/99/9999;1; " and style 5 gives "999/99/99;1; ".
    return (MonthFirst() ? "99" + s + "99" + s + YearMask() : YearMask() + s + "99" + s + "99") + ";1; ";
}

std::string TDateFormat::YearMonthMask() const {
    const std::string& s = separator_;
    return (MonthFirst() ? "99" + s + YearMask() : YearMask() + s + "99") + ";1; ";
}

std::string TDateFormat::BlankDateText() const {
    const std::string& s = separator_;
    // Style 4 gives "   /  /  ", with three blanks for the year.
    return MonthFirst() ? "  " + s + "  " + s + BlankYear() : BlankYear() + s + "  " + s + "  ";
}

std::string TDateFormat::BlankYearMonthText() const {
    const std::string& s = separator_;
    return MonthFirst() ? "  " + s + BlankYear() : BlankYear() + s + "  ";
}

std::string TDateFormat::DisplayDateToStored(std::string_view text) const {
    const std::string trimmed = rtl::Trim(text);
    // Both sides are trimmed, so an untouched edit (trimmed to "/  /") counts as blank whatever
    // spaces it holds.
    if (trimmed.empty() || trimmed == rtl::Trim(BlankDateText())) return {};
    const std::vector<int> parts = DateParts(trimmed, separator_, 3);
    // Text that is not three integers is passed back unchanged, so that the stored-date validity
    // check refuses it.
    if (parts.empty() || std::ranges::find(parts, -1) != parts.end()) return trimmed;
    if (!IsKnownStyle(style_)) return {};
    // A Republic-of-China year 0 names no year the style can show back.
    if (IsRocStyle(style_) && parts[0] == 0) return trimmed;
    const TYmd date = OrderedParts(style_, parts[0], parts[1], parts[2]);
    // Style 4 "92/05/07" becomes 2003, 5, 7, which gives "20030507".
    return rtl::Format("%d%.2d%.2d", date.Year, date.Month, date.Day);
}

std::string TDateFormat::DisplayYearMonthToStored(std::string_view text) const {
    const std::string trimmed = rtl::Trim(text);
    if (trimmed.empty() || trimmed == rtl::Trim(BlankYearMonthText())) return {};
    const std::vector<int> parts = DateParts(trimmed, separator_, 2);
    // Zero and negative parts count as not read.
    if (parts.empty() || std::ranges::any_of(parts, [](int part) { return part <= 0; })) return trimmed;
    if (!IsKnownStyle(style_)) return {};
    const int year = MonthFirst() ? parts[1] : parts[0];
    const int month = MonthFirst() ? parts[0] : parts[1];
    // Style 2 "05/2003" and style 5 "092/05" both give "200305".
    return rtl::Format("%d%.2d", IsRocStyle(style_) ? year + kRocYearOffset : year, month);
}

bool TDateFormat::CanShow(rtl::TDateTime date) const {
    // A zero value is the no-date value, never a real date.
    if (date.value == 0 || !IsKnownStyle(style_) || !InCalendar(date)) return false;
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    return ShowsYear(style_, year);
}

std::string DateToDisplay(int style, std::string_view separator, rtl::TDateTime date) {
    if (!TDateFormat(style, separator).CanShow(date)) return {};
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    const std::string s = FirstCharacterOr(separator, '/');
    switch (style) {
    case 2: return TwoDigits(month) + s + TwoDigits(day) + s + ShownYear(style, year);
    case 3: return TwoDigits(day) + s + TwoDigits(month) + s + ShownYear(style, year);
    // The default covers styles 1, 4 and 5; CanShow has already refused every other style. Style 4
    // shows 29 February 2024 as "113/02/29".
    default: return ShownYear(style, year) + s + TwoDigits(month) + s + TwoDigits(day);
    }
}

std::string YearMonthToDisplay(int style, std::string_view separator, rtl::TDateTime date) {
    if (!TDateFormat(style, separator).CanShow(date)) return {};
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    const std::string s = FirstCharacterOr(separator, '/');
    if (style == 2 || style == 3) return TwoDigits(month) + s + ShownYear(style, year);
    return ShownYear(style, year) + s + TwoDigits(month);
}

rtl::TDateTime DisplayToDate(std::string_view text, int style, std::string_view separator) {
    const std::string trimmed = rtl::Trim(text);
    if (trimmed.empty() || !IsKnownStyle(style)) return {};
    const std::vector<int> parts = DateParts(trimmed, FirstCharacterOr(separator, '/'), 3);
    // Refusing zero here also refuses the Republic-of-China year 0 and day 0.
    if (parts.empty() || std::ranges::any_of(parts, [](int part) { return part <= 0; })) return {};
    const TYmd date = OrderedParts(style, parts[0], parts[1], parts[2]);
    rtl::TDateTime first;
    rtl::TDateTime result;
    // Encodes the first of the month and then adds the days, so 2003/02/30 is 1 February + 29 days
    // = 2 March. Month 13 fails the encoding and gives 0.
    if (!rtl::TryEncodeDate(date.Year, date.Month, 1, first) || !TryAddDays(first, date.Day - 1LL, result)) return {};
    return result;
}

rtl::TDateTime StoredToDate(std::string_view text) {
    rtl::TDateTime date;
    // Any failure gives the zero (no-date) value.
    return rtl::TryStoredDateToDate(text, date) ? date : rtl::TDateTime();
}

bool IsValidStoredDate(std::string_view text) {
    if (text.empty()) return true;
    rtl::TDateTime date;
    // Eight-digit texts compare as strings just as the numbers would, so the bounds can be checked
    // textually.
    return rtl::TryStoredDateToDate(text, date) && text >= "17530101" && text <= "99991231";
}

std::string DateAdd(std::string_view stored, std::string_view unit, int n) {
    // A text that is not a stored date becomes the zero date, which the overload turns into "".
    return DateAdd(StoredToDate(stored), unit, n);
}

std::string DateAdd(rtl::TDateTime date, std::string_view unit, int n) {
    if (date.value == 0 || !InCalendar(date)) return {};
    const std::string upper = rtl::UpperCase(unit);
    rtl::TDateTime result;
    bool added = false;
    // Any other unit leaves added false, so the result is "".
    if (upper == "D") added = TryAddDays(date, n, result);
    else if (upper == "M") added = TryAddMonths(date, n, result);
    else if (upper == "Y") added = TryAddYears(date, n, result);
    return added ? StoredText(result) : std::string();
}

int DaysInMonth(int year, int month) {
    // Guards the month before it reaches DaysInAMonth.
    if (month < 1 || month > 12) return 0;
    return rtl::DaysInAMonth(year, month);
}

std::string RelativeDate(std::string_view base, std::string_view n, std::string_view unitMode,
                         std::string_view dayOffset, std::string_view dayMode) {
    const int count = IntOf(n, 0);
    // A year-month "200301" becomes "20030101"; adding 13 months gives "20040201", cut to
    // "200402".
    if (base.size() < 7) return rtl::Copy(DateAdd(std::string(base) + "01", "M", count), 1, 6);
    const rtl::TDateTime start = StoredToDate(base);
    if (start.value == 0) return {};
    const int offset = IntOf(dayOffset, 0);
    // A day mode that is not an integer becomes -1 and falls through to the plain result.
    const int mode = IntOf(dayMode, -1);
    rtl::TDateTime result;
    if (rtl::Trim(unitMode) != "0") {
        if (!TryAddMonths(start, count, result)) return {};
        int year = 0, month = 0, day = 0;
        rtl::DecodeDate(result, year, month, day);
        if (mode == 0 && !TryAddDays(result, offset, result)) return {};
        // Year and month come from the decode before the offset, which mode 0 alone applies.
        if (mode == 1) result = rtl::EncodeDate(year, month, 1);
        if (mode == 2) result = rtl::EncodeDate(year, month, DaysInMonth(year, month));
        return StoredText(result);
    }
    if (mode == 0) return TryAddDays(start, 7LL * count + offset, result) ? StoredText(result) : std::string();
    if (!TryAddDays(start, 7LL * count, result)) return {};
    const int weekday = rtl::DayOfWeek(result);
    // The move goes to weekday 1 for mode 1 or weekday 7 otherwise. Assuming rtl::DayOfWeek
    // numbers Sunday as 1, as the header's Sunday and Saturday imply, a Wednesday (4) moves -3 or
    // +3.
    const int toWeekEnd = mode == 1 ? 1 - weekday : 7 - weekday;
    return TryAddDays(result, toWeekEnd, result) ? StoredText(result) : std::string();
}

// ---- Required controls -----------------------------------------------------------------------------

TRequiredItem ParseRequiredItem(std::string_view item) {
    TRequiredItem required;
    required.Name = rtl::Trim(vx::GetDelimitedField(item, ";", 1));
    const std::string flag = rtl::Trim(vx::GetDelimitedField(item, ";", 2));
    int part = 0;
    // A number in the second field is the part and leaves Checked true: "ed01;2" gives part 2.
    // Otherwise the flag sets Checked and the part is read from the third field: "ed01;N;3".
    if (rtl::TryStrToInt(flag, part)) {
        required.Part = part;
    } else {
        required.Checked = !rtl::SameText(flag, "N");
        required.Part = rtl::StrToIntDef(rtl::Trim(vx::GetDelimitedField(item, ";", 3)), 0);
    }
    // "ed01;Y;5" gives part 0.
    if (required.Part < 0 || required.Part > 3) required.Part = 0;
    return required;
}

std::vector<TRequiredItem> ParseRequiredList(std::string_view list) {
    std::vector<TRequiredItem> items;
    // Fields are 1-based; an empty list has no fields and yields no items.
    for (int i = 1; i <= vx::CountDelimitedFields(list, ","); ++i) {
        TRequiredItem item = ParseRequiredItem(vx::GetDelimitedField(list, ",", i));
        // "a,,b" and " , " yield no item for the empty names, since names are trimmed first.
        if (!item.Name.empty()) items.push_back(std::move(item));
    }
    return items;
}
