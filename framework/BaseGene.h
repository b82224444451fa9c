#pragma once
// TfrmBaseGene: the generic program form every program form derives from.
// It takes the session from the controller, works out which program it is
// from the library's file name, attaches the shell's services, loads the
// company settings, connects to the application server of the workstation
// configuration, takes the host's run parameters, and reports messages by
// code through the shell's message service.
//
// Every level extends the virtual operations below by calling the inherited
// one first. The condition-scheme, request, lookup and in-process run
// operations join the slot order in their places when those features come.

#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "framework/BaseGeneU.h"
#include "framework/VXForm.h"
#include "platform/midas/ClientDataSet.h"
#include "platform/midas/ObjectBroker.h"
#include "platform/midas/SocketConnection.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TfrmBaseGene : public TVXForm {
public:
    explicit TfrmBaseGene(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // ---- Components -----------------------------------------------------------------
    // The condition-scheme pane.
    vcl::TPanel* pnlCondition;
    vcl::TLabel* lblCondition;
    vcl::TToolBar* ToolBar1;
    vcl::TToolButton* btnInsert;
    vcl::TToolButton* btnOpen;
    vcl::TToolButton* btnDelete;
    vcl::TToolButton* ToolButton1;
    vcl::TListView* lstCondition;
    vcl::TSplitter* Splitter1;
    // The option pages: the program's own options and the system options.
    TExtPageControl* pgOption;
    vcl::TTabSheet* tsOption1;
    vcl::TTabSheet* tsOption2;
    TDBLabel* lblToday;
    vcl::TMaskEdit* edPrintDate;
    TF2Button* btnPrintDate;
    vcl::TPanel* Panel1;
    vcl::TBitBtn* btnOk;
    vcl::TBitBtn* btnCancel;
    midas::TSocketConnection* MainMidas;
    midas::TSimpleObjectBroker* ObjBroker;
    vcl::TPopupMenu* muOperation;
    vcl::TPopupMenu* mnList;
    vcl::TImageList* ImageList1;
    vcl::TImageList* ImageList2;

    // ---- Session, services and program identity ------------------------------------------
    rtl::Variant SessionObject;
    rtl::Variant AppServer;
    rtl::Variant CounterService;
    rtl::Variant ValidatorService;
    rtl::Variant LookupService;
    std::string UserId;
    std::string CompanyId;
    std::string DatabaseName;
    vcl::HWND HostWindow = 0;      // refreshed whenever the form is resized
    rtl::Variant SessionReserve;   // session element [4], kept as it came
    std::string ModuleFileName;
    std::string ProgramId;
    std::string ServerClassName;   // ProgramId + "S.Class1"
    std::string ProgramName;
    std::string ProgramCaption;
    std::string CompanyTitle;
    std::string VersionText;
    std::string ProgramKind;       // "R" generic, "B" batch forms
    bool WantLog = false;
    bool StandAlone = false;       // run from a test program, not from a library

    // ---- Options and requests ---------------------------------------------------------------
    int EnvironmentCount = 0;
    int OptionCount = 0;
    int ReservedOptionCount = 0;
    std::uint8_t ServiceFlags = 0;  // 4 attaches the lookup service
    int ProductCode = 0;
    std::string DataRestriction;
    bool LookupRightA = true;
    bool LookupRightB = true;
    bool LocalServer = false;       // the application server runs in this process
    bool Interactive = true;        // messages about an issued request are shown
    bool AutoRun = false;           // the host's run parameters ask for an automatic OK
    int RequestState = 0;           // 0 nothing issued, 1 issued, 2 cancelled
    rtl::Variant RequestNumber;
    std::string DateControls;
    std::vector<vcl::TControl*> PageEndControls;  // Enter there turns to the next page
    vcl::TWinControl* LastFocused = nullptr;
    bool CheckFailed = false;
    bool QuietChecks = false;       // only error boxes are shown (page changes)
    bool SystemPageArranged = false;

    // ---- Settings and messages ------------------------------------------------------------------
    std::string MessageCodes;       // every code reported, each followed by "; "
    std::string MessageTexts;       // every distinct text, each followed by "; "
    vcl::TStringList Settings;      // company settings, names without regard to case
    std::string CompanyDataError;   // why the company settings could not be read; "" when they could

    // ---- Virtual operations, in slot order ------------------------------------------------------
    // The first showing of the system options page lays it out.
    virtual void ArrangeSystemPage();
    // Each level configures itself: options, date controls, program identity.
    virtual void ConfigureProgram();
    // Puts the phrase chosen in the lookup service into the control.
    virtual void FillPhrase(vcl::TControl* control);
    // Every client data set of the form shows its field labels and texts on
    // the display code page and stores typed texts back on the stored one.
    virtual void HookDataSetTexts();
    // Services, product code, program configuration and lookup window.
    virtual void PrepareSession();
    // Takes the session parameter array [user, company, database, window, reserve];
    // false when the form was initialised already or could not connect.
    virtual bool Initialize(const rtl::Variant& params);
    // The host's preset option values; the generic form takes none.
    virtual bool ApplyHostOptionValues(const rtl::Variant& values);
    // Told after the rights record was unpacked.
    virtual void RightsReceived();
    // Told after the connection's address and port are set, before connecting.
    virtual void ConnectionPrepared(midas::TSocketConnection* connection);
    // A host command above 2 (5 = run now and close); the generic form accepts it.
    virtual bool ExecuteHostCommand(int command);

    // ---- Entries of the controller ----------------------------------------------------------------
    // The module's file name; any other than a library's makes the form a
    // stand-alone test program that initialises itself.
    void SetModuleFileName(const std::string& name);
    // The host's run parameters: element [1] is the run request [mode, [named, values]].
    void ApplyRunParameters(const rtl::Variant& params);

    // ---- Shell services ---------------------------------------------------------------------------
    // True when the validator finds the key values; row receives the record's columns.
    bool CheckValue(const std::string& table, const std::string& key, const rtl::Variant& arguments,
                    rtl::Variant& row);
    // True when the validator finds data; rows receives it.
    bool QueryData(const std::string& table, const std::string& key, const rtl::Variant& arguments,
                   rtl::Variant& rows);
    // The counter service's answer for the name (sent in upper case); empty without the service.
    rtl::Variant CallCounter(const std::string& name, const rtl::Variant& arguments);
    // Unpacks the application server's rights record, then RightsReceived.
    void ApplyRights(const rtl::Variant& record);
    // OptionCount := n + ReservedOptionCount, or n when the reserved count is
    // below the current option count.
    void SetOptionCount(int n);

    // ---- Settings and messages ------------------------------------------------------------------
    void LoadSettings();
    // The setting's value (category scheme names with their defaults); an
    // empty key reloads the settings and gives "".
    std::string GetSetting(const std::string& key);
    int GetDateStyle();
    std::string GetDateSeparator();
    std::string GetMessageText(const std::string& type, const std::string& number);
    // Logs a message code and shows it when its number is positive; an empty
    // code clears the log.
    void ReportMessage(const std::string& code);
    // Tells the user that the company data cannot be read, with the reason.
    void ReportCompanyDataUnreadable(const std::string& reason);
    // True when there is an application server to call; otherwise the user
    // is told that it cannot be reached ("E;000006").
    bool AppServerAvailable();
    // Logs a text without code; an empty text clears the log.
    void ReportFreeText(const std::string& text);
    // Shows a message whatever its number; buttons other than none replace the type's.
    vcl::TModalResult ShowMessageCode(const std::string& type, const std::string& number,
                                      const std::vector<std::string>& arguments, vcl::TMsgDlgButtons buttons);
    vcl::TModalResult MessageBox(const std::string& text, vcl::TMsgDlgType kind, vcl::TMsgDlgButtons buttons);

    // ---- Dates and option controls --------------------------------------------------------------
    // Registered option controls (comma lists). A required item is
    // "name[;flag][;part]": flag "N" keeps the control coloured but unchecked;
    // the part (0 all, 1 edBegin, 2 edFinal, 3 ListBox) says which parts of a
    // TSelectPanel are coloured.
    std::string YearMonthControls;
    std::string RequiredControls;
    // The request of the last run: [environment, captions, values].
    rtl::Variant Request;

    // The company's date style and separator with their masks and conversions.
    TDateFormat DateFormat();
    std::string DateMask();
    std::string YearMonthMask();
    std::string BlankDateText();
    std::string BlankYearMonthText();
    std::string DisplayDateToStored(const std::string& text);
    std::string DisplayYearMonthToStored(const std::string& text);
    // Entering gives the control the mask (a plain edit the blank text when
    // empty); leaving checks its dates, reports "E;000005" and focuses the
    // first wrong edit. Controls other than edits and panels are refused.
    bool CheckDateControl(vcl::TControl* control, bool entering);
    bool CheckYearMonthControl(vcl::TControl* control, bool entering);
    // The shell's date picker, starting at the text's date; the shown form
    // of the chosen date, or the text unchanged when cancelled, unavailable
    // or when the chosen date cannot be shown.
    std::string PickDate(const std::string& text);
    // The shown form of a stored date ("YYYYMMDD") or year-month ("YYYYMM")
    // in the company's style; "" for a text that names none. A date the style
    // cannot show is refused: reported as "E;000005" with the stored text,
    // and false.
    bool ShowStoredDate(const std::string& stored, std::string& shown);
    bool ShowStoredYearMonth(const std::string& stored, std::string& shown);

    // Registers date and year-month controls: their enter and exit handlers
    // are replaced by the date checks, which run the control's own handlers
    // after a passed check. A date list without "edPrintDate" keeps the
    // current controls behind it.
    void SetDateControls(const std::string& list);
    void SetYearMonthControls(const std::string& list);
    // Colours every required control and puts the required check before the
    // run buttons' own click handlers.
    virtual void SetRequiredControls(const std::string& list);
    // Keeps every control's colour (and each panel part's) to restore later.
    void RecordControlColors();
    // True, with "E;000037" and the focus on it, when a required control of
    // the list is empty.
    bool RequiredEmpty(const std::string& list);

    // Packs environment, option captions and values into Request; false,
    // with the message saying why, when the option arrays are incomplete.
    virtual bool BuildRequest();
    // Each level writes its own elements; offset = OptionCount - ReservedOptionCount.
    virtual bool GetOptionCaptions(rtl::Variant& captions, int offset);
    virtual bool GetOptionValues(rtl::Variant& values, int offset);
    virtual bool GetEnvironment(rtl::Variant& environment, int count);

    // Handlers installed on date controls and run buttons.
    void OnDateFieldEnter(vcl::TObject* sender);
    void OnDateFieldExit(vcl::TObject* sender);
    void OnRequiredExit(vcl::TObject* sender);

    // ---- Condition schemes ------------------------------------------------------------------------
    // A scheme keeps the values of a control list ("Component.Property;..."),
    // one line per item, under a name per user and program on the
    // application server; the list pane shows the user's schemes.
    midas::TClientDataSet* ClientDataSet1;  // provider "pvdConSave" of the application server
    vcl::TMenuItem* N2;                     // muOperation: open
    vcl::TMenuItem* N3;                     // muOperation: delete
    vcl::TMenuItem* N7;                     // mnList: large icons, small icons, list, details
    vcl::TMenuItem* N8;
    vcl::TMenuItem* N9;
    vcl::TMenuItem* N10;
    // The relative-date rules of the date options, one entry of #3-separated
    // fields per option (kind, control name, rule...); the condition dialog
    // fills it before a scheme is saved.
    vcl::TStringList RelativeDateList;

    // Reads the user's schemes of the program into ClientDataSet1 and the
    // list; false without an application server.
    virtual bool LoadSchemeList();
    // Stores the values of the control list under the name; an existing
    // scheme of that name only when `replace`. False when the server refuses.
    virtual bool SaveScheme(const std::string& controlList, const std::string& schemeName, bool replace);
    // Puts the value lines back into the controls of the list, item by item;
    // an item whose control is gone is skipped with its line.
    virtual bool ApplyScheme(const std::string& controlList, const std::string& valueText);
    // Told after a scheme was opened.
    virtual bool SchemeOpened();
    // Told before and after each control gets its value from a scheme.
    virtual void BeforeSchemeValue(vcl::TComponent* control, const std::string& text);
    virtual void AfterSchemeValue(vcl::TComponent* control, const std::string& text);
    // Saving a scheme: the generic form runs the exit check of the active
    // control; the option forms ask for the name and save.
    virtual void btnInsertClick(vcl::TObject* sender);
    void btnOpenClick(vcl::TObject* sender);
    void btnDeleteClick(vcl::TObject* sender);
    // A scheme renamed in the list: refused names keep the old one.
    void lstConditionEdited(vcl::TObject* sender, vcl::TListItem* item, std::string& text);
    // Cycles the list through the four views.
    void ToolButton1Click(vcl::TObject* sender);
    void ViewIconExecute(vcl::TObject* sender);
    void ViewSmallIconExecute(vcl::TObject* sender);
    void ViewListExecute(vcl::TObject* sender);
    void ViewReportExecute(vcl::TObject* sender);

    // ---- Keyboard, help, lookups and in-process run ----------------------------------------------
    // Set once GetOptionCaptions of the generic form ran; the in-process run
    // passes it on to the server part.
    bool OptionCaptionsBuilt = false;
    // Runs the program's server part in this process through its library
    // "<program id>S.DLL", taken from the first server folder whose copy is up
    // to date with the server's (else from the package folder, refreshed);
    // false when no copy could be readied, loaded or run. The server part's
    // message and any failure go to the message log.
    virtual bool RunServerPartInProcess(const rtl::Variant& requestNumber, const std::string& programId,
                                        const std::string& emptyText, const std::string& companyId,
                                        const std::string& userId, const std::string& serverClass,
                                        const std::string& kind, const std::string& databaseName,
                                        const rtl::Variant& optionValues, int one,
                                        const std::string& subRequestNumber);
    // F2 on a control (or the lookup buttons' WM_F2LOOKUP): focuses it; on the print date
    // it opens the date picker. Program forms add their own lookups.
    virtual void LookupKeyPressed(vcl::WORD& key, vcl::TControl* control);
    // The shell's lookup window over the table code and key; result receives
    // the chosen rows, empty when cancelled or without the lookup service.
    virtual void OpenLookup(const std::string& tableCode, const std::string& key, rtl::Variant& result, bool flag,
                            const std::string& currentText, const rtl::Variant& extraKeys);
    // F1: the shell's help on the program; programs of other types have none.
    void ShowHelp();
    // The form previews every key: Esc, F1, F2, Ctrl+Alt+V and the page keys
    // here, Enter in FormKeyPress.
    void FormKeyDown(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void FormKeyPress(vcl::TObject* sender, char32_t& key);

    // ---- Event handlers of the form resource --------------------------------------------------
    void FormCreate(vcl::TObject* sender);
    void FormShow(vcl::TObject* sender);
    void FormClose(vcl::TObject* sender, vcl::TCloseAction& action);
    void FormDestroy(vcl::TObject* sender);
    void FormResize(vcl::TObject* sender);
    void pgOptionChange(vcl::TObject* sender);
    void pgOptionChanging(vcl::TObject* sender, bool& allowChange);
    void tsOption2Show(vcl::TObject* sender);
    // The generic form runs nothing on OK; the option and batch forms do.
    virtual void btnOkClick(vcl::TObject* sender);
    void btnCancelClick(vcl::TObject* sender);

protected:
    // Message-style operations, overridable by descendants.
    virtual void AttachServices();
    virtual void AttachLookupWindow();

    // Keeps the control that last received the focus.
    void WndProc(vcl::TMessage& message) override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    // ---- Dates and option controls (private) ----
    std::map<std::string, vcl::TNotifyEvent> SavedHandlers;     // "name.OnEnter", "name.OnExit"
    std::map<std::string, vcl::TNotifyEvent> RequiredHandlers;  // "name.OnClick"
    std::map<std::string, vcl::TColor> ControlColors;           // "name", "panel.edBegin", ...

    bool CheckDateEdits(vcl::TControl* control, bool entering, bool yearMonth);
    using TShowDate = std::string (*)(int style, std::string_view separator, rtl::TDateTime date);
    bool ShowStored(const std::string& stored, rtl::TDateTime date, TShowDate show, std::string& shown);
    void HookDateControls(const std::string& list);
    void UnhookDateControls(const std::string& list);
    void RunSavedHandler(const std::map<std::string, vcl::TNotifyEvent>& handlers, vcl::TObject* sender,
                         const std::string& event);
    void CheckDateField(vcl::TObject* sender, bool entering, const char* event);
    void RestoreRequiredMarks();
    void MarkRequired(const std::string& name, int part);
    void RecordColors(vcl::TWinControl* container);
    bool IsEmptyRequired(const vcl::TControl& control);
    void ShowEmptyRequired(vcl::TControl& control);
    bool CompleteOptionArray(const rtl::Variant& array, int expected, const char* key, const char* fallback);
    std::string PrintDateValue();

    // ---- Condition schemes (private) ----
    void BuildSchemeComponents();
    void PrepareSchemeList();
    void ShowListView(vcl::TViewStyle style, vcl::TMenuItem* item);
    std::string SchemeLine(const std::string& item);
    std::string PropertyLine(vcl::TComponent& component, const std::string& property);
    std::string RelativeDateValue(const vcl::TComponent& control);
    void ApplySchemeLine(vcl::TComponent& component, const std::string& property, const std::string& line,
                         bool& walkEnds);
    bool IsDateControl(const vcl::TComponent& control) const;
    bool IsYearMonthControl(const vcl::TComponent& control) const;
    bool FindSelectedScheme();
    std::string SchemeNameRefusal(const vcl::TListItem& item, const std::string& name) const;
    rtl::Variant SchemeKey(const std::string& name) const;

    // ---- Keyboard, help, lookups and in-process run (private) ----
    void HandleEnter(char32_t& key);
    bool IsPageEndControl(vcl::TWinControl* control) const;
    void SelectNextPageUnlessLast();
    void ShowModuleProperties();
    std::string ReadyServerPart(const std::string& programId);
    bool ServerPartCopyIsReady(const std::string& file);
    std::string ServerFileDescription(const std::string& fileName);
    bool ExecuteServerPart(const std::string& file, const rtl::Variant& arguments);

    void HookFieldTexts(vcl::TField& field);
    void FieldGetDisplayText(vcl::TField* field, std::string& text, bool displayText);
    void FieldSetStoredText(vcl::TField* field, const std::string& text);
    void BuildConditionPane();
    void BuildOptionPages();
    void BuildButtonPanel();

    void ResetSession();
    void ReadSessionParameters(const rtl::Variant& params);
    bool MatchesProgram() const;
    void PostClose();
    void RefuseSession(const std::string& code);
    void ApplyProgramId(const std::string& programId);
    void LookupProgramMaster();
    rtl::Variant SessionProperty(const std::string& name) const;
    bool CallValidator(const char* method, const std::string& table, const std::string& key,
                       const rtl::Variant& arguments, rtl::Variant& answer);
    rtl::Variant ForDisplay(const rtl::Variant& answer) const;
    // Shows why the application server refused a scheme call.
    void ReportServerRefusal(const std::string& answer);
    bool ConfigureConnection();
    bool ConnectAppServer();
    bool CheckNamedControls(const rtl::Variant& values);
    void ShowProgramCaption();
    void FocusFirstControl(vcl::TTabSheet* page);
    bool FocusedControlPassesExitCheck();
    bool CancelIsActive() const;
    void LogText(const std::string& text);
};
