#pragma once
// TfrmBaseOpt: the program form with execution options. Every program form
// whose work runs on the application server as a request derives from it.
// On top of the generic program form it offers:
//  - the run mode on the system page: the work queue, real time, or a given
//    date and time;
//  - the periodic switch (btnPeriod) and its page: time of day, cycle (every
//    n days, weeks on a weekday, months on a day or the k-th weekday, every
//    n hours), range (no end, n runs, an end date) and the dynamic date
//    options that move with each run;
//  - the completion notice whose receivers travel with the request (in the
//    earlier edition the notice kinds of grpAlarm, and no hourly cycle);
//  - the submit (btnOk): the request goes to the application server's job
//    queue with "Request"; a split menu chooses closing or staying open;
//  - the list of controls whose values a condition scheme saves.

#include "controls/BtChkBox.h"
#include "controls/F2Button.h"
#include "controls/VxRadioButton.h"
#include "controls/VxSpin.h"
#include "controls/VxrEdit.h"
#include "framework/BaseGene.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Spin.h"

#include <memory>
#include <string>
#include <vector>

class TfrmBaseOpt : public TfrmBaseGene {
public:
    explicit TfrmBaseOpt(vcl::TComponent* owner);
    ~TfrmBaseOpt() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // ---- Components: the system page -------------------------------------------------------------
    vcl::TGroupBox* grpGenTime;
    TVxRadioButton* rdoRealTime;    // run mode 1
    TVxRadioButton* rdoQueue;       // run mode 0
    TVxRadioButton* rdoExceptTime;  // run mode 2, at the time below
    vcl::TPanel* pnlTime;
    vcl::TMaskEdit* edDate;
    TF2Button* btnDate;
    vcl::TSpinEdit* edHour;
    vcl::TSpinEdit* edMin;
    vcl::TSpinEdit* edSec;
    vcl::TLabel* lblHour;
    vcl::TLabel* lblMin;
    vcl::TLabel* lblSec;
    TBitCheckBox* chkNotify;           // the completion notice (current edition; else null)
    TF2Button* btnNotify;
    vcl::TGroupBox* grpAlarm;          // notice kinds: hidden and unread in the current edition
    TBitCheckBox* chkAlarm;
    TBitCheckBox* chkVxPager;

    // ---- Components: the periodic page --------------------------------------------------------------
    vcl::TTabSheet* tsPeriodOption;
    vcl::TLabel* lblRunTime;
    vcl::TSpinEdit* sePeriodHour;
    vcl::TLabel* lblPeriodHour;
    vcl::TSpinEdit* sePeriodMin;
    vcl::TLabel* lblPeriodMin;
    vcl::TGroupBox* gbCycleStyle;
    vcl::TRadioButton* rdoEveryday;
    vcl::TRadioButton* rdoEveryWeek;
    vcl::TRadioButton* rdoEveryMonth;
    vcl::TRadioButton* rbEveryHour;     // the hourly cycle (current edition; else null)
    vcl::TPanel* pnDay;
    vcl::TLabel* lblDayEvery;
    TVxSpinEdit* meDay;
    vcl::TLabel* lblDayUnit;
    vcl::TPanel* pnWeek;
    vcl::TLabel* lblWeekEvery;
    TVxSpinEdit* meWeek;
    vcl::TLabel* lblWeekUnit;
    vcl::TComboBox* cboDayofWeek;
    vcl::TPanel* pnMonth;
    vcl::TRadioButton* rdomonth_1;
    TVxSpinEdit* meMonth_M1;
    vcl::TLabel* lblMonthOf1;
    TVxSpinEdit* meMonth_D;
    vcl::TLabel* lblMonthDay;
    vcl::TRadioButton* rdomonth_2;
    TVxSpinEdit* meMonth_M2;
    vcl::TLabel* lblMonthOf2;
    vcl::TComboBox* cbo1Month_M2;
    vcl::TComboBox* cbo2Month_M2;
    vcl::TPanel* pnEveryHour;           // null without the hourly cycle, as its controls
    vcl::TLabel* lblEveryHour;
    TVxEdit* edEveryHour;
    vcl::TLabel* lblEveryHourEx;
    vcl::TGroupBox* gbCycleRang;
    vcl::TLabel* lblStartDate;
    vcl::TMaskEdit* meStartDate;
    TF2Button* btnStartDate;
    vcl::TRadioButton* rbCycleRang_1;
    vcl::TRadioButton* rbCycleRang_2;
    TVxSpinEdit* meCycleRang_2;
    vcl::TLabel* lblCycleRang_2;
    vcl::TRadioButton* rbCycleRang_3;
    vcl::TMaskEdit* meEndDate;
    TF2Button* btnEndDate;
    // The dynamic date options: one row for a single date, two for a range.
    vcl::TGroupBox* gbDynamicFields;
    vcl::TLabel* lblDynamicCondition;
    vcl::TComboBox* cbocondition;
    vcl::TPanel* pnEdit;
    TBitCheckBox* edChangeDate;
    TVxSpinEdit* seDay1;
    vcl::TComboBox* cboDay1;
    vcl::TComboBox* cboDay2;
    TVxSpinEdit* seDay2;
    vcl::TPanel* pnSp;
    TBitCheckBox* spChangeDate_B;
    TVxSpinEdit* seDay_B1;
    vcl::TComboBox* cboDay_B1;
    vcl::TComboBox* cboDay_B2;
    TVxSpinEdit* seDay_B2;
    TBitCheckBox* spChangeDate_E;
    TVxSpinEdit* seDay_E1;
    vcl::TComboBox* cboDay_E1;
    vcl::TComboBox* cboDay_E2;
    TVxSpinEdit* seDay_E2;
    // The runs ahead: each run's date and time and the values the switched-on
    // dynamic date options take at it.
    vcl::TLabel* lblNextRuns;
    vcl::TListView* lvNextRuns;

    // ---- Components: the button panel ------------------------------------------------------------------
    vcl::TSpeedButton* btnPeriod;      // stays down while the request is periodic
    vcl::TSpeedButton* btnSpd;         // drops down pmOKExit below btnOk
    vcl::TPopupMenu* pmOKExit;
    vcl::TMenuItem* miOKExit;
    vcl::TMenuItem* miOKNoExit;
    vcl::TBitBtn* btnOK01;             // hidden; the picture of submit-and-stay (current edition; else null)
    vcl::TBitBtn* btnOK02;             // hidden; the picture of submit-and-close (current edition; else null)

    // ---- Virtual operations added by this level, in slot order ------------------------------------------
    // Asks the application server for the user's rights and applies them.
    virtual void ApplyUserRights();
    // Defaults, start date, dynamic date options and the chosen cycle of the periodic page.
    virtual void PreparePeriodPage();
    // Cycle := the cycle array of the periodic page's choices.
    virtual void BuildCycle();
    // Writes the dynamic date option rows back into the chosen item.
    virtual void StoreDynamicField();
    // SchemeControlList := "name.property;" for every option control of the program's pages.
    virtual void CollectSchemeControls();

    // ---- Framework operations -------------------------------------------------------------------------
    void ConfigureProgram() override;
    bool Initialize(const rtl::Variant& params) override;
    void ConnectionPrepared(midas::TSocketConnection* connection) override;
    void ArrangeSystemPage() override;
    void RightsReceived() override;
    // The program's own entries and the run-option entries are each replaced
    // as a half, the other half kept (see the definition).
    void SetRequiredControls(const std::string& list) override;
    bool BuildRequest() override;
    bool GetEnvironment(rtl::Variant& environment, int count) override;
    // F2 on the run date, the start date or the end date opens the date picker.
    void LookupKeyPressed(vcl::WORD& key, vcl::TControl* control) override;
    // Saving a scheme asks for its name and the relative-date rules of the
    // date options, then saves and lists it again.
    void btnInsertClick(vcl::TObject* sender) override;

    // ---- Schedules -------------------------------------------------------------------------------------
    // The first run on or after the stored start date for the cycle array;
    // "" for the hourly cycle. An unreadable cycle gives what was computed so far.
    static std::string ComputeFirstRun(const std::string& startDate, const rtl::Variant& cycle);
    // The option values of [values, period, dynamic fields] with every
    // switched-on dynamic date option moved relative to the first run date
    // (its year-month for a year-month option).
    static rtl::Variant ShiftDynamicDates(const rtl::Variant& request, const std::string& firstRunDate);
    // The client machine's name (at most 15 characters); "Unknown" when it cannot be read.
    static std::string ComputerName();

    // ---- Event handlers ----------------------------------------------------------------------------------
    void FormCreate(vcl::TObject* sender);
    void FormShow(vcl::TObject* sender);
    void FormDestroy(vcl::TObject* sender);
    void btnOkClick(vcl::TObject* sender) override;
    void btnCancelClick(vcl::TObject* sender);
    void btnSpdClick(vcl::TObject* sender);
    void miOKExitClick(vcl::TObject* sender);
    void miOKNoExitClick(vcl::TObject* sender);
    void btnPeriodClick(vcl::TObject* sender);
    void pgOptionChange(vcl::TObject* sender);
    void tsPeriodOptionShow(vcl::TObject* sender);
    void rdoQueueClick(vcl::TObject* sender);
    void rdoExceptTimeClick(vcl::TObject* sender);
    void rdoEverydayClick(vcl::TObject* sender);
    void rdoEveryWeekClick(vcl::TObject* sender);
    void rdoEveryMonthClick(vcl::TObject* sender);
    void rbEveryHourClick(vcl::TObject* sender);
    void rdomonth_1Click(vcl::TObject* sender);
    void rdomonth_2Click(vcl::TObject* sender);
    void rbCycleRang_1Click(vcl::TObject* sender);
    void rbCycleRang_2Click(vcl::TObject* sender);
    void rbCycleRang_3Click(vcl::TObject* sender);
    void meCycleRang_2Change(vcl::TObject* sender);
    void meEndDateChange(vcl::TObject* sender);
    void meDayExit(vcl::TObject* sender);
    void meMonth_DExit(vcl::TObject* sender);
    void sePeriodHourExit(vcl::TObject* sender);
    void seDay_B1Exit(vcl::TObject* sender);
    void meEndDateExit(vcl::TObject* sender);
    void edEveryHourExit(vcl::TObject* sender);
    void edEveryHourKeyPress(vcl::TObject* sender, char32_t& key);
    void chkNotifyClick(vcl::TObject* sender);
    // Reads the company's portal settings and lets the user edit the receivers of the notice.
    void btnNotifyClick(vcl::TObject* sender);
    // The dynamic date options.
    void cboconditionChange(vcl::TObject* sender);
    void edChangeDateClick(vcl::TObject* sender);
    void spChangeDate_BClick(vcl::TObject* sender);
    void spChangeDate_EClick(vcl::TObject* sender);
    void cboDay2Change(vcl::TObject* sender);
    void cboDay_B2Change(vcl::TObject* sender);
    void cboDay_E2Change(vcl::TObject* sender);
    void seDay1Change(vcl::TObject* sender);
    void seDay_B1Change(vcl::TObject* sender);
    void seDay1Enter(vcl::TObject* sender);
    void seDay_B1Enter(vcl::TObject* sender);

protected:
    // ---- State of the execution options -----------------------------------------------------------------
    bool CloseAfterSubmit = true;       // close the form after a successful submit
    std::string TimeRequired;           // "edDate" while run mode 2 is chosen
    std::string CycleRequired;          // the chosen cycle's required controls
    std::string RangeRequired;          // "", "meCycleRang_2" or "meEndDate"
    std::string BaseRequired;           // the required list when the periodic page was first prepared
    bool ChangingRunOptions = false;    // a run-option handler replaces its half of the required list
    bool FirstPeriodPreparation = false;
    std::string SchemeControlList;
    // The dynamic date options: one #3-separated item per entry of cbocondition.
    std::unique_ptr<vcl::TStringList> DynamicFields;
    rtl::Variant Cycle;
    std::string FirstRunDate;           // "YYYYMMDD"; empty for the hourly cycle
    std::string NotifyXml;              // the receivers of the completion notice
    std::string PortalStartup;
    std::string PortalServiceUrl;
    bool EditingDynamicField = false;   // the user is in a row control of the dynamic options

private:
    void BuildSystemPage();
    void BuildTimePanel();
    void BuildNoticeControls();
    void ArrangeNoticeControls();
    void BuildHourlyPanel();
    void BuildSubmitPictures();
    void ShowSubmitChoice(bool closeAfterSubmit);
    // Element [12] of the request's environment.
    rtl::Variant NoticeElement() const;
    void BuildPeriodPage();
    void BuildCyclePanels();
    void BuildCycleRange();
    void BuildDynamicFields();
    void BuildNextRuns();
    void BuildButtons();
    void HookHandlers();
    // Every control of the periodic page's schedule refreshes the list of
    // the runs ahead after its own handler.
    void FollowWithNextRuns();

    // Replaces the run-option half of the required list by the non-empty parts.
    void ReplaceRunOptionRequired(std::initializer_list<std::string> parts);
    // The control lies on the system or the periodic page.
    bool OnRunOptionPage(const vcl::TControl* control) const;
    std::string MonthRuleRequired() const;
    void ShowCyclePanel(vcl::TPanel* panel);
    // Replaces with the base, cycle, range and time parts.
    void ApplyCycleRequired();
    void ReapplyCycle();

    rtl::Variant OptionCaptions();
    void BuildDynamicFieldList(const rtl::Variant& captions);
    void LoadDynamicField();
    void EnableDynamicRow(bool begin, bool end);
    bool YearMonthItem() const;
    rtl::Variant PeriodArray();
    rtl::Variant DynamicFieldArray(const rtl::Variant& captions) const;
    bool PlanRunTime(rtl::Variant& environment, bool periodic);
    void PreviewFirstRun();
    std::string TodayStored() const;
    void Submit();

    // ---- The runs ahead (BaseOptPreview.cpp) --------------------------------------------------------
    // Rebuilds lvNextRuns from the periodic page: the runs, or one line
    // saying why there are none.
    void RefreshNextRuns();
    void ShowNextRuns(const std::vector<rtl::TDateTime>& runs);
    void ShowNoRuns(const std::string& why);
    // The end date of the range lies before its start date.
    bool EndsBeforeStart();
    // A periodic request whose first run lies after its end date is refused
    // (reported, the end date focused); false then, and nothing is sent.
    bool PeriodicRequestRuns();
    // A periodic request whose first run lies in the past is told that the
    // server makes up for that run at once.
    void NoticePastFirstRun();
    // The date and time of a run, and a stored date or year-month, as the
    // company's date style shows them.
    std::string ShownRunTime(rtl::TDateTime run);
    std::string ShownStored(const std::string& stored);
    // The trimmed, non-empty entries of a comma list.
    static std::vector<std::string> ListEntries(const std::string& list);

    bool loadingDynamicField_ = false;  // a chosen item is being put into the rows
};
