#pragma once
// The date picker: a month calendar (a grid of days with month navigation)
// and a text entry, from which the user chooses a date and confirms with OK.
// The entry takes the date as eight digits "YYYYMMDD", or, when the company
// counts Republic-of-China years, as the year since 1911 followed by month
// and day ("1130305" for 5 March 2024).

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "suite/shell/ScriptSyntax.h"
#include "suite/shell/ShellInstallation.h"

#include <string>

namespace shell {

struct TDatePickerOptions {
    bool RepublicYears = false;
    // The date shown first, "YYYYMMDD"; today when it is no valid date.
    std::string StartDate;
    TLanguage Language = TLanguage::SimplifiedChinese;
};

// Shows the date picker; the chosen date "YYYYMMDD", or empty after Cancel.
std::string PickDate(const TDatePickerOptions& options);

// The date as the entry shows it: "YYYYMMDD", or with Republic-of-China years "YYYMMDD".
std::string EntryText(rtl::TDateTime date, bool republicYears);
// The date an entry text names; false when it names none.
bool TryEntryDate(std::string_view text, bool republicYears, rtl::TDateTime& date);

class TfrmInputDay : public vcl::TForm, public TScriptChoice {
public:
    explicit TfrmInputDay(const TDatePickerOptions& options);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The chosen date (the one the calendar marks).
    rtl::TDateTime Chosen() const { return chosen_; }
    // Chooses a date and shows its month.
    void Choose(rtl::TDateTime date);
    // The month the calendar shows: year and month of its first day.
    int ShownYear() const { return year_; }
    int ShownMonth() const { return month_; }
    void ShowMonth(int year, int month);

    // "YYYYMMDD" chooses that date.
    void ChooseFromScript(std::string_view choice) override;

    vcl::TButton* btnPrevMonth;
    vcl::TLabel* lblMonth;
    vcl::TButton* btnNextMonth;
    vcl::TStringGrid* grdDays;
    vcl::TLabel* lblDate;
    vcl::TEdit* edDate;
    vcl::TButton* btnToday;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;

private:
    void CreateControls(TLanguage language);
    void FillDays();
    // The date in a cell of the day grid; false for an empty cell or the header row.
    bool DateAtCell(int column, int row, rtl::TDateTime& date) const;
    void MarkDay(int day);
    void btnPrevMonthClick(vcl::TObject* sender);
    void btnNextMonthClick(vcl::TObject* sender);
    void btnTodayClick(vcl::TObject* sender);
    void grdDaysSelectCell(vcl::TObject* sender, int column, int row, bool& canSelect);
    void grdDaysDblClick(vcl::TObject* sender);
    void edDateExit(vcl::TObject* sender);
    void FormCloseQuery(vcl::TObject* sender, bool& canClose);

    bool republicYears_;
    TLanguage language_;
    rtl::TDateTime chosen_;
    bool marking_ = false;
    int year_ = 0;
    int month_ = 0;
};

}  // namespace shell
