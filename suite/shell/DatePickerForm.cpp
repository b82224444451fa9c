/*
 * Lets the user choose a date in a month grid or type it; EntryText and TryEntryDate convert
 * between dates and entry text, in Gregorian or Republic-of-China years. The form keeps the chosen
 * date in chosen_ and the shown month in year_ and month_. Choose is the common path: it redraws
 * the grid only when the month changes, rewrites the entry and focuses the day's cell. MarkDay
 * raises marking_ so that focus move is not taken as a user choice. On OK, FormCloseQuery takes
 * the final date from the entry, and PickDate formats it.
 */
#include "suite/shell/DatePickerForm.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "suite/shell/ShellTexts.h"

#include <algorithm>

namespace shell {
namespace {

// Republic-of-China years count from here: 2024 is year 113.
constexpr int kRepublicEra = 1911;
constexpr int kDaysPerWeek = 7;
constexpr int kWeekRows = 6;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 22;
constexpr int kMargin = 8;

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first day of the month and its column (0 Sunday .. 6 Saturday).
int FirstColumnOfMonth(int year, int month) { return rtl::DayOfWeek(rtl::EncodeDate(year, month, 1)) - 1; }

// The seven short week-day names of the language.
std::vector<std::string> WeekDayNames(TLanguage language) {
    // Splits on single blanks; resizing to seven drops extra names or pads with empty ones, so the
    // header loop can index all seven.
    std::vector<std::string> names;
    const std::string text = ShellText(TShellText::WeekDays, language);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = std::min(text.find(' ', start), text.size());
        names.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    names.resize(kDaysPerWeek);
    return names;
}

}  // namespace

std::string EntryText(rtl::TDateTime date, bool republicYears) {
    int year = 0;
    int month = 0;
    int day = 0;
    rtl::DecodeDate(date, year, month, day);
    // %.3d pads the era year to three digits: 5 March 2024 gives '1130305', and 1912 gives year
    // '001'.
    if (republicYears) return rtl::Format("%.3d%.2d%.2d", year - kRepublicEra, month, day);
    return rtl::Format("%.4d%.2d%.2d", year, month, day);
}

bool TryEntryDate(std::string_view text, bool republicYears, rtl::TDateTime& date) {
    const std::string entry = rtl::Trim(text);
    if (!republicYears) return rtl::TryStoredDateToDate(entry, date);
    // The Republic-of-China year (one to three digits), then month and day.
    if (!AllDigits(entry) || entry.size() < 5 || entry.size() > 7) return false;
    // Five to seven digits leave one to three for the year: '1130305' is year 113 + 1911 = 2024,
    // month 03, day 05.
    const std::size_t yearDigits = entry.size() - 4;
    const int year = rtl::StrToInt(entry.substr(0, yearDigits)) + kRepublicEra;
    const int month = rtl::StrToInt(entry.substr(yearDigits, 2));
    const int day = rtl::StrToInt(entry.substr(yearDigits + 2, 2));
    // An era year of zero is refused, and TryEncodeDate refuses impossible months and days.
    return year > kRepublicEra && rtl::TryEncodeDate(year, month, day, date);
}

std::string PickDate(const TDatePickerOptions& options) {
    vcl::TOwnedPtr<TfrmInputDay> form(vcl::CreateForm<TfrmInputDay>(options));
    // Cancel returns empty text; the owning pointer frees the form either way.
    if (form->ShowModal() != vcl::mrOk) return {};
    return rtl::FormatDateTime("yyyymmdd", form->Chosen());
}

TfrmInputDay::TfrmInputDay(const TDatePickerOptions& options)
    : vcl::TForm(nullptr), republicYears_(options.RepublicYears), language_(options.Language) {
    SetName("frmInputDay");
    SetCaption(ShellText(TShellText::DatePickerCaption, options.Language));
    SetPosition(vcl::poScreenCenter);
    SetBorderStyle(vcl::bsDialog);
    SetClientWidth(kDaysPerWeek * kCellWidth + 2 * kMargin + 4);
    SetClientHeight(300);
    CreateControls(options.Language);
    OnCloseQuery = vcl::TCloseQueryEvent(this, &TfrmInputDay::FormCloseQuery);
    rtl::TDateTime start;
    Choose(rtl::TryStoredDateToDate(options.StartDate, start) ? start : rtl::Date());
    SetActiveControl(grdDays);
}

const vcl::TClassInfo& TfrmInputDay::StaticClass() {
    static const vcl::TClassInfo info("TfrmInputDay", &vcl::TForm::StaticClass());
    return info;
}

void TfrmInputDay::CreateControls(TLanguage language) {
    const int width = ClientWidth();
    auto button = [this](const char* name, const std::string& caption, int left, int top, int buttonWidth) {
        auto* created = new vcl::TButton(this);
        created->SetName(name);
        created->SetParent(this);
        created->SetBounds(left, top, buttonWidth, 25);
        created->SetCaption(caption);
        return created;
    };
    btnPrevMonth = button("btnPrevMonth", ShellText(TShellText::PreviousMonth, language), kMargin, kMargin, 60);
    btnPrevMonth->OnClick = vcl::TNotifyEvent(this, &TfrmInputDay::btnPrevMonthClick);
    btnNextMonth =
        button("btnNextMonth", ShellText(TShellText::NextMonth, language), width - kMargin - 60, kMargin, 60);
    btnNextMonth->OnClick = vcl::TNotifyEvent(this, &TfrmInputDay::btnNextMonthClick);

    lblMonth = new vcl::TLabel(this);
    lblMonth->SetName("lblMonth");
    lblMonth->SetParent(this);
    // The month label sits between the two 60-pixel navigation buttons, starting at 8 + 60 + 8 =
    // 76.
    lblMonth->SetBounds(76, 14, width - 152, 13);
    lblMonth->SetAlignment(vcl::taCenter);

    grdDays = new vcl::TStringGrid(this);
    grdDays->SetName("grdDays");
    grdDays->SetParent(this);
    // Tall enough for the header and six week rows, each cell plus a one-pixel line.
    grdDays->SetBounds(kMargin, 40, width - 2 * kMargin, (kWeekRows + 1) * (kCellHeight + 1) + 4);
    grdDays->SetColCount(kDaysPerWeek);
    grdDays->SetRowCount(kWeekRows + 1);
    grdDays->SetFixedCols(0);
    grdDays->SetFixedRows(1);
    grdDays->SetDefaultColWidth(kCellWidth);
    grdDays->SetDefaultRowHeight(kCellHeight);
    grdDays->SetScrollBars(vcl::ssNone);
    grdDays->SetOptions(grdDays->Options() - vcl::TGridOptions{vcl::goRangeSelect});
    const std::vector<std::string> weekDays = WeekDayNames(language);
    for (int column = 0; column < kDaysPerWeek; ++column) grdDays->SetCells(column, 0, weekDays[column]);
    grdDays->OnSelectCell = vcl::TSelectCellEvent(this, &TfrmInputDay::grdDaysSelectCell);
    grdDays->OnDblClick = vcl::TNotifyEvent(this, &TfrmInputDay::grdDaysDblClick);

    const int entryTop = grdDays->Top() + grdDays->Height() + kMargin;
    lblDate = new vcl::TLabel(this);
    lblDate->SetName("lblDate");
    lblDate->SetParent(this);
    lblDate->SetBounds(kMargin, entryTop + 4, 40, 13);
    lblDate->SetCaption(ShellText(TShellText::Date, language));
    edDate = new vcl::TEdit(this);
    edDate->SetName("edDate");
    edDate->SetParent(this);
    edDate->SetBounds(52, entryTop, 90, 21);
    edDate->SetMaxLength(8);
    edDate->OnExit = vcl::TNotifyEvent(this, &TfrmInputDay::edDateExit);
    btnToday = button("btnToday", ShellText(TShellText::Today, language), width - kMargin - 60, entryTop - 2, 60);
    btnToday->OnClick = vcl::TNotifyEvent(this, &TfrmInputDay::btnTodayClick);

    const int buttonTop = ClientHeight() - 25 - kMargin;
    // Its modal result starts the close that FormCloseQuery checks.
    btnOk = button("btnOk", ShellText(TShellText::Ok, language), width - 2 * (75 + kMargin), buttonTop, 75);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(vcl::mrOk);
    btnCancel = button("btnCancel", ShellText(TShellText::Cancel, language), width - 75 - kMargin, buttonTop, 75);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
}

void TfrmInputDay::Choose(rtl::TDateTime date) {
    // The time of day is dropped, so chosen_ compares and formats as a plain date.
    chosen_ = rtl::DateOf(date);
    int year = 0;
    int month = 0;
    int day = 0;
    rtl::DecodeDate(chosen_, year, month, day);
    // year_ and month_ start at 0, so the first Choose always fills the grid.
    if (year != year_ || month != month_) ShowMonth(year, month);
    edDate->SetText(EntryText(chosen_, republicYears_));
    MarkDay(day);
}

void TfrmInputDay::ShowMonth(int year, int month) {
    year_ = year;
    month_ = month;
    const int shownYear = republicYears_ ? year - kRepublicEra : year;
    lblMonth->SetCaption(rtl::Format(republicYears_ ? "%.3d/%.2d" : "%.4d/%.2d", shownYear, month));
    FillDays();
}

// Writes the days of the shown month into their week-day columns, week by week.
void TfrmInputDay::FillDays() {
    // All six week rows are cleared first because each month places its days differently.
    for (int row = 1; row <= kWeekRows; ++row)
        for (int column = 0; column < kDaysPerWeek; ++column) grdDays->SetCells(column, row, "");
    const int first = FirstColumnOfMonth(year_, month_);
    const int days = rtl::DaysInAMonth(year_, month_);
    for (int day = 1; day <= days; ++day) {
        // Cells count from the first row's Sunday: a month starting on Friday (first 5) puts day 3
        // at cell 7, column 0 of row 2. The largest cell, 6 + 31 - 1 = 36, stays within six rows
        // of seven.
        const int cell = first + day - 1;
        grdDays->SetCells(cell % kDaysPerWeek, 1 + cell / kDaysPerWeek, std::to_string(day));
    }
}

bool TfrmInputDay::DateAtCell(int column, int row, rtl::TDateTime& date) const {
    if (row < 1 || column < 0 || column >= kDaysPerWeek) return false;
    // Inverts FillDays: blank cells before day 1 give a day below 1, and those after the last day
    // fail TryEncodeDate.
    const int day = (row - 1) * kDaysPerWeek + column - FirstColumnOfMonth(year_, month_) + 1;
    return day >= 1 && rtl::TryEncodeDate(year_, month_, day, date);
}

// Makes the cell of a day of the shown month the grid's current cell.
void TfrmInputDay::MarkDay(int day) {
    const int cell = FirstColumnOfMonth(year_, month_) + day - 1;
    // Tells grdDaysSelectCell that this focus move comes from Choose, which has already set
    // chosen_ and the entry.
    marking_ = true;
    grdDays->FocusCell(cell % kDaysPerWeek, 1 + cell / kDaysPerWeek);
    marking_ = false;
}

void TfrmInputDay::ChooseFromScript(std::string_view choice) {
    rtl::TDateTime date;
    // Script choices always use 'YYYYMMDD', even when the entry shows era years.
    if (!rtl::TryStoredDateToDate(rtl::Trim(choice), date))
        throw EScriptError("\"" + std::string(choice) + "\" is not a date \"YYYYMMDD\"");
    Choose(date);
}

// Navigation moves the chosen date, not just the view, so the entry follows.
void TfrmInputDay::btnPrevMonthClick(vcl::TObject*) { Choose(rtl::IncMonth(chosen_, -1)); }

void TfrmInputDay::btnNextMonthClick(vcl::TObject*) { Choose(rtl::IncMonth(chosen_, 1)); }

void TfrmInputDay::btnTodayClick(vcl::TObject*) { Choose(rtl::Date()); }

// A day cell chosen by the user becomes the date; empty cells cannot be chosen.
void TfrmInputDay::grdDaysSelectCell(vcl::TObject*, int column, int row, bool& canSelect) {
    rtl::TDateTime date;
    // Refusing selection keeps focus off the header and blank cells.
    canSelect = DateAtCell(column, row, date);
    if (!canSelect || marking_) return;
    chosen_ = date;
    edDate->SetText(EntryText(chosen_, republicYears_));
}

// A double-click acts as OK, so the entry is still checked in FormCloseQuery.
void TfrmInputDay::grdDaysDblClick(vcl::TObject*) { btnOk->Click(); }

// A valid entry is shown in the calendar; another stays for the OK check.
void TfrmInputDay::edDateExit(vcl::TObject*) {
    rtl::TDateTime date;
    // An invalid entry is left as typed, without a message.
    if (TryEntryDate(edDate->Text(), republicYears_, date)) Choose(date);
}

// OK takes the entry's date; an entry that names no date keeps the picker open.
void TfrmInputDay::FormCloseQuery(vcl::TObject*, bool& canClose) {
    // Cancel and other results close without checking the entry.
    if (ModalResult() != vcl::mrOk) return;
    rtl::TDateTime date;
    // On OK the entry text decides the date; grid choices reach it because grdDaysSelectCell
    // rewrites the entry.
    canClose = TryEntryDate(edDate->Text(), republicYears_, date);
    if (canClose) {
        chosen_ = rtl::DateOf(date);
        return;
    }
    // The invalid text is formatted into the language's InvalidDate message, and canClose stays
    // false.
    vcl::MessageDlg(rtl::Format(ShellText(TShellText::InvalidDate, language_), edDate->Text()), vcl::mtError,
                    {vcl::mbOK});
}

}  // namespace shell
