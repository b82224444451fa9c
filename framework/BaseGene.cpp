/*
 * Builds a generic program form and runs its session. The constructor creates the button panel,
 * the condition-scheme pane and the two option pages. Initialize reads the host's session array,
 * attaches the session's counter, validator and lookup services, reads the company settings and
 * the program master, and connects to the application server. A failed step reports a message code
 * and posts a close rather than closing at once. Messages collect in MessageCodes and MessageTexts
 * and pass through VxConverter between database and user-interface text; virtual hooks such as
 * ConfigureProgram, ArrangeSystemPage and ExecuteHostCommand let derived forms add their own
 * behaviour.
 */
#include "framework/BaseGene.h"

#include "controls/F2Button.h"
#include "framework/BaseGeneU.h"
#include "framework/Edition.h"
#include "platform/os/ComServer.h"
#include "platform/rtl/AutoObject.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibRTTI.h"

#include <algorithm>
#include <utility>

namespace {

// The OK button's pictures as the earlier edition's form holds them: a check
// mark, normal and disabled, side by side.
void SetOkPictures(vcl::TBitBtn* button) {
    // Olive is only the transparent background; the two 16 by 16 halves hold the same mark, in
    // green for the normal picture and gray for the disabled one.
    const vcl::TColor background = vcl::clOlive;
    vcl::TBitmap glyph(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) glyph.SetPixel(x, y, background);
    // Each mark is a short stroke down and right, from (offset+2, 8) to (offset+5, 11), then a
    // long stroke up and right, from (offset+6, 11) to (offset+13, 4).
    for (const auto& [offset, color] : {std::pair{0, vcl::clGreen}, std::pair{16, vcl::clGray}}) {
        for (int i = 0; i < 4; ++i) glyph.SetPixel(offset + 2 + i, 8 + i, color);
        for (int i = 0; i < 8; ++i) glyph.SetPixel(offset + 6 + i, 11 - i, color);
    }
    glyph.SetTransparentColor(background);
    button->SetGlyph(&glyph);
    // Two glyphs tell the button to split the 32-pixel bitmap into its normal and disabled
    // pictures.
    button->SetNumGlyphs(2);
}

// The automation class a stand-alone test program takes its session from.
constexpr const char* kStandAloneSessionClass = "TesselWorkCenter.Manager";
// The session array a stand-alone test program initialises itself with.
rtl::Variant StandAloneSession() {
    // Same layout as a host's session array: user, company and database at indexes 0 to 2. With no
    // index 3, Initialize sets HostWindow to 0.
    return rtl::Variant::ArrayOf({"796", "QWTest60", "QWTest60"});
}

template <class T>
T* MakeComponent(vcl::TComponent* owner, const char* name) {
    // Owned by owner, so freed with it; the name is set at once so that FindComponent can find the
    // component by name.
    auto* component = new T(owner);
    component->SetName(name);
    return component;
}

template <class T>
T* MakeControl(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name) {
    T* control = MakeComponent<T>(owner, name);
    // Owner and parent differ for controls on panels and pages: the form owns them while the panel
    // or page shows them.
    control->SetParent(parent);
    return control;
}

bool IsNonEmptyArray(const rtl::Variant& value) {
    // A non-array value and an array with no element both count as empty.
    return value.IsArray() && value.Length() > 0;
}

// A control whose value a host may preset by name.
bool TakesHostValue(const vcl::TComponent& component) {
    // Select panels and combo boxes qualify by class; any other control qualifies by having one of
    // the listed value properties.
    if (component.InheritsFrom("TSelectPanel") || component.InheritsFrom("TCustomComboBox")) return true;
    for (const char* property : {"ItemIndex", "Checked", "Text", "Lines"}) {
        if (vx::HasProperty(&component, property)) return true;
    }
    return false;
}

// The first child of the page in tab order that is enabled: tab order 0,
// or, while the control of the order searched is disabled, the next order.
vcl::TWinControl* FirstEnabledInTabOrder(const vcl::TWinControl& page) {
    // There is no upper bound: the loop ends when an order has no child, giving nullptr, or its
    // child is enabled. Example: order 0 disabled and order 1 enabled gives the order-1 child;
    // order 0 disabled and no order 1 gives nullptr.
    for (int order = 0;; ++order) {
        vcl::TWinControl* found = nullptr;
        for (int i = 0; i < page.ControlCount() && !found; ++i) {
            // Non-windowed controls such as labels have no tab order and are skipped.
            auto* child = dynamic_cast<vcl::TWinControl*>(page.Controls(i));
            if (child && child->TabOrder() == order) found = child;
        }
        if (!found || found->Enabled()) return found;
    }
}

}  // namespace

// ---- The form resource ----------------------------------------------------------------------

const vcl::TClassInfo& TfrmBaseGene::StaticClass() {
    // WantLog is published with no setter; in this file only LookupProgramMaster sets it.
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TfrmBaseGene>(
        "TfrmBaseGene", &TVXForm::StaticClass(),
        [](vcl::TPropertyTable<TfrmBaseGene>& p) { p.Property("WantLog", &TfrmBaseGene::WantLog); });
    return info;
}

TfrmBaseGene::TfrmBaseGene(vcl::TComponent* owner) : TVXForm(owner) {
    SetName("frmBaseGene");
    SetCaption("frmBaseGene");
    // Keeps the current position and sets a 509 by 355 size; poScreenCenter below centres the form
    // when it is shown.
    SetBounds(Left(), Top(), 509, 355);
    SetBorderIcons({vcl::biMaximize});
    // Key preview lets FormKeyDown and FormKeyPress see keys before the focused control does.
    SetKeyPreview(true);
    SetPosition(vcl::poScreenCenter);
    OnClose = vcl::TCloseEvent(this, &TfrmBaseGene::FormClose);
    OnCreate = vcl::TNotifyEvent(this, &TfrmBaseGene::FormCreate);
    OnDestroy = vcl::TNotifyEvent(this, &TfrmBaseGene::FormDestroy);
    OnResize = vcl::TNotifyEvent(this, &TfrmBaseGene::FormResize);
    OnShow = vcl::TNotifyEvent(this, &TfrmBaseGene::FormShow);
    OnKeyDown = vcl::TKeyEvent(this, &TfrmBaseGene::FormKeyDown);
    OnKeyPress = vcl::TKeyPressEvent(this, &TfrmBaseGene::FormKeyPress);

    // ToolButton1 comes from BuildConditionPane, so that call must run before ToolButton1 gets
    // mnList below.
    BuildButtonPanel();
    BuildConditionPane();
    BuildOptionPages();
    MainMidas = MakeComponent<midas::TSocketConnection>(this, "MainMidas");
    ObjBroker = MakeComponent<midas::TSimpleObjectBroker>(this, "ObjBroker");
    muOperation = MakeComponent<vcl::TPopupMenu>(this, "muOperation");
    mnList = MakeComponent<vcl::TPopupMenu>(this, "mnList");
    ImageList1 = MakeComponent<vcl::TImageList>(this, "ImageList1");
    ImageList2 = MakeComponent<vcl::TImageList>(this, "ImageList2");
    ToolButton1->SetDropdownMenu(mnList);
    BuildSchemeComponents();
    // pgOption holds the first focus until FormShow moves it to the first enabled control of the
    // first page.
    SetActiveControl(pgOption);
}

void TfrmBaseGene::BuildButtonPanel() {
    Panel1 = MakeControl<vcl::TPanel>(this, this, "Panel1");
    Panel1->SetCaption("");
    Panel1->SetAlign(vcl::alBottom);
    Panel1->SetHeight(43);
    btnOk = MakeControl<vcl::TBitBtn>(this, Panel1, "btnOk");
    btnOk->SetCaption("确定");
    btnOk->SetHint("确定");
    btnOk->SetBounds(316, 9, 80, 25);
    // Without library dialog buttons, the OK button gets the drawn check mark.
    if (!edition::kHasLibraryDialogButtons) SetOkPictures(btnOk);
    btnOk->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::btnOkClick);
    btnCancel = MakeControl<vcl::TBitBtn>(this, Panel1, "btnCancel");
    // The earlier edition uses the class library's standard cancel button.
    if constexpr (!edition::kHasLibraryDialogButtons) btnCancel->SetKind(vcl::bkCancel);
    btnCancel->SetCaption("取消");
    // Cancel makes Escape click the button; the modal result ends a modal showing, and
    // btnCancelClick closes the form otherwise.
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
    btnCancel->SetBounds(408, 9, 80, 25);
    btnCancel->OnClick = vcl::TNotifyEvent(this, &TfrmBaseGene::btnCancelClick);
}

void TfrmBaseGene::BuildConditionPane() {
    pnlCondition = MakeControl<vcl::TPanel>(this, this, "pnlCondition");
    pnlCondition->SetCaption("");
    pnlCondition->SetAlign(vcl::alLeft);
    pnlCondition->SetWidth(151);
    lblCondition = MakeControl<vcl::TLabel>(this, pnlCondition, "lblCondition");
    lblCondition->SetCaption(" 条件方案");
    lblCondition->SetAlign(vcl::alTop);
    ToolBar1 = MakeControl<vcl::TToolBar>(this, pnlCondition, "ToolBar1");
    ToolBar1->SetAlign(vcl::alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetFlat(true);
    // Each entry fills the field at its address, so adding a tool button means adding its field
    // and a row here.
    const std::pair<vcl::TToolButton**, const char*> buttons[] = {
        {&btnInsert, "btnInsert"}, {&btnOpen, "btnOpen"}, {&btnDelete, "btnDelete"}, {&ToolButton1, "ToolButton1"}};
    for (const auto& [field, name] : buttons) *field = MakeControl<vcl::TToolButton>(this, ToolBar1, name);
    btnInsert->SetCaption("保存(&S)");
    btnOpen->SetCaption("开启(&O)");
    btnDelete->SetCaption("删除(&D)");
    ToolButton1->SetCaption("ViewIcon");
    // Drop-down style shows the arrow that opens mnList, which the constructor attaches.
    ToolButton1->SetStyle(vcl::tbsDropDown);
    lstCondition = MakeControl<vcl::TListView>(this, pnlCondition, "lstCondition");
    lstCondition->SetAlign(vcl::alClient);

    Splitter1 = MakeControl<vcl::TSplitter>(this, this, "Splitter1");
    // Left is set to the pane's width before alLeft, so the splitter is aligned to the right of
    // pnlCondition and not to its left.
    Splitter1->SetLeft(pnlCondition->Width());
    Splitter1->SetAlign(vcl::alLeft);
}

void TfrmBaseGene::BuildOptionPages() {
    pgOption = MakeControl<TExtPageControl>(this, this, "pgOption");
    pgOption->SetAlign(vcl::alClient);
    pgOption->SetHint("请输入选项条件");
    pgOption->OnChange = vcl::TNotifyEvent(this, &TfrmBaseGene::pgOptionChange);
    pgOption->OnChanging = vcl::TTabChangingEvent(this, &TfrmBaseGene::pgOptionChanging);
    // Tab sheets get a page control instead of a parent; they join pgOption in creation order, so
    // tsOption1 is page 0.
    tsOption1 = MakeComponent<vcl::TTabSheet>(this, "tsOption1");
    tsOption1->SetPageControl(pgOption);
    tsOption1->SetCaption("基本选项");
    tsOption2 = MakeComponent<vcl::TTabSheet>(this, "tsOption2");
    tsOption2->SetPageControl(pgOption);
    tsOption2->SetCaption("系统选项");
    // The system page is laid out once, on its first showing; see tsOption2Show.
    tsOption2->OnShow = vcl::TNotifyEvent(this, &TfrmBaseGene::tsOption2Show);

    edPrintDate = MakeControl<vcl::TMaskEdit>(this, tsOption2, "edPrintDate");
    edPrintDate->SetHint("[F2]日期快手");
    edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
    lblToday = MakeControl<TDBLabel>(this, tsOption2, "lblToday");
    lblToday->SetCaption("制表日期");
    lblToday->SetFocusControl(edPrintDate);
    btnPrintDate = MakeControl<TF2Button>(this, tsOption2, "btnPrintDate");
    btnPrintDate->SetHint("日期快手");
    btnPrintDate->SetGlyphIndex(9);
    btnPrintDate->SetFlat(true);
    btnPrintDate->SetF2Control(edPrintDate);
}

// ---- Creation, showing and closing --------------------------------------------------------

void TfrmBaseGene::FormCreate(vcl::TObject* sender) {
    TVXForm::FormCreate(sender);
    // Under system code page 950 the date separator follows the locale, and the change goes into
    // the global format settings.
    if (GetSystemCodePage() == "950") {
        rtl::TFormatSettings settings = rtl::GetFormatSettings();
        settings.DateSeparator = LocaleDateSeparator();
        rtl::SetFormatSettings(settings);
    }
    VersionText = "870401-0.00.00";
    SetParentWindow(0);
    CompanyId.clear();
    ProgramId.clear();
    ProgramName.clear();
    DateControls.clear();
    CheckFailed = false;
    QuietChecks = false;
    SystemPageArranged = false;
    // LastFocused starts at the form itself, so MessageBox has something to refocus; WndProc and
    // Notification keep it current.
    LastFocused = this;
    Interactive = true;
    HookDataSetTexts();
}

void TfrmBaseGene::HookDataSetTexts() {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<vcl::TCustomClientDataSet*>(Components(i));
        if (!dataSet) continue;
        // Controls are disabled around the loop so that changing the display labels does not
        // repaint bound controls field by field.
        dataSet->DisableControls();
        for (int f = 0; f < dataSet->FieldCount(); ++f) HookFieldTexts(*dataSet->Fields()[f]);
        dataSet->EnableControls();
    }
}

// Handlers already set by the program are left as they are.
void TfrmBaseGene::HookFieldTexts(vcl::TField& field) {
    // Display labels are converted for every field type; only string and memo fields get text
    // handlers.
    field.SetDisplayLabel(rtl::VarToStr(VxConverter->DBToUI(field.DisplayLabel())));
    if (field.DataType() != vcl::ftString && field.DataType() != vcl::ftMemo) return;
    // Existing handlers stay, so a program's own text handling wins over the conversion.
    if (!field.OnGetText) field.OnGetText = vcl::TFieldGetTextEvent(this, &TfrmBaseGene::FieldGetDisplayText);
    if (!field.OnSetText) field.OnSetText = vcl::TFieldSetTextEvent(this, &TfrmBaseGene::FieldSetStoredText);
}

void TfrmBaseGene::FieldGetDisplayText(vcl::TField* field, std::string& text, bool) {
    // Shows the stored text converted from database to UI; FieldSetStoredText is the reverse, so
    // edited text is stored converted back.
    text = rtl::VarToStr(VxConverter->DBToUI(field->AsString()));
}

void TfrmBaseGene::FieldSetStoredText(vcl::TField* field, const std::string& text) {
    field->SetAsString(rtl::VarToStr(VxConverter->UIToDB(text)));
}

void TfrmBaseGene::FormShow(vcl::TObject* sender) {
    TVXForm::FormShow(sender);
    ShowProgramCaption();
    // Page 0 is activated and pgOptionChange is called directly, because setting the page in code
    // raises no change event.
    pgOption->SetActivePageIndex(0);
    pgOptionChange(pgOption);
    ConvertForm();
    PrepareSchemeList();
}

void TfrmBaseGene::ShowProgramCaption() {
    // Example: ProgramCaption "Orders" and CompanyTitle "Main" give "Orders[Main]".
    SetCaption(ProgramCaption + "[" + CompanyTitle + "]");
}

// The form is freed by the message loop once no handler runs any more, so a
// close that arrives while one of its message boxes shows is safe.
void TfrmBaseGene::FormClose(vcl::TObject*, vcl::TCloseAction& action) {
    action = vcl::caFree;
}

void TfrmBaseGene::FormDestroy(vcl::TObject*) {
    // The session's service objects are dropped before the form's components go; the socket is
    // closed only when it was used, since a local server is an object in this process.
    Settings.Clear();
    PageEndControls.clear();
    CounterService = rtl::Variant();
    ValidatorService = rtl::Variant();
    LookupService = rtl::Variant();
    if (!LocalServer) MainMidas->Close();
    AppServer = rtl::Variant();
    SessionObject = rtl::Variant();
}

void TfrmBaseGene::FormResize(vcl::TObject*) {
    // The host window is repainted so that it follows the form's new size; with no control at
    // HostWindow, as with 0, nothing happens.
    if (vcl::TWinControl* host = vcl::FindControl(HostWindow)) host->Invalidate();
}

// Empty here; derived forms supply what OK does.
void TfrmBaseGene::btnOkClick(vcl::TObject*) {}

void TfrmBaseGene::btnCancelClick(vcl::TObject*) {
    Close();
}

void TfrmBaseGene::PostClose() {
    // Posted rather than calling Close, so the close happens once the message loop runs, after the
    // current handler has returned.
    vcl::PostMessage(Handle(), vcl::WM_CLOSE);
}

// ---- Option pages ------------------------------------------------------------------------------

void TfrmBaseGene::pgOptionChange(vcl::TObject*) {
    FocusFirstControl(pgOption->ActivePage());
}

void TfrmBaseGene::FocusFirstControl(vcl::TTabSheet* page) {
    if (!page) return;
    vcl::TWinControl* control = FirstEnabledInTabOrder(*page);
    // A control on a hidden page or form cannot take focus; then the active control stays as it
    // is.
    if (control && control->CanFocus()) SetActiveControl(control);
}

void TfrmBaseGene::pgOptionChanging(vcl::TObject*, bool& allowChange) {
    // The page switch is refused while the focused control's check fails, so the user stays on the
    // value to correct.
    allowChange = FocusedControlPassesExitCheck();
}

// The exit checks of the focused control and of the containers it sits in
// on its page run as leaving them would, quietly; true when none refused.
// The failed-check state is the answer of these checks alone, so a value
// corrected since its check failed is not held against the user.
bool TfrmBaseGene::FocusedControlPassesExitCheck() {
    CheckFailed = false;
    // TScopedValue restores QuietChecks on leaving; MessageBox still shows errors while checks are
    // quiet.
    const vcl::TScopedValue quiet(QuietChecks, true);
    const vcl::TTabSheet* page = pgOption->ActivePage();
    // Walks from the focused control up through its parents, stopping at the page, at the form or
    // at the first failed check. Example: an edit in a group box runs the edit's OnExit, then the
    // group box's.
    for (vcl::TWinControl* control = ActiveControl(); control && control != page && control != this && !CheckFailed;
         control = control->Parent()) {
        if (control->OnExit) control->OnExit(control);
    }
    return !CheckFailed;
}

void TfrmBaseGene::tsOption2Show(vcl::TObject*) {
    // FormCreate resets the flag, so the arrangement runs only on the first showing after
    // creation.
    if (SystemPageArranged) return;
    SystemPageArranged = true;
    ArrangeSystemPage();
}

void TfrmBaseGene::ArrangeSystemPage() {
    tsOption2->SetParentFont(true);
    tsOption2->Font()->SetSize(9);
    // These only grow the form; a form that is already larger keeps its size.
    SetHeight(std::max(Height(), 110));
    SetWidth(std::max(Width(), 315));
    lblToday->SetAutoSize(true);
    lblToday->SetBounds(8, 12, lblToday->Width(), lblToday->Height());
    edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
    // Runs after edPrintDate has its bounds, which AlignToControl works from.
    btnPrintDate->AlignToControl();
}

// ---- Session -------------------------------------------------------------------------------------

void TfrmBaseGene::SetModuleFileName(const std::string& name) {
    ModuleFileName = name;
    // A library file name leaves initialisation to the host; any other name runs stand-alone with
    // the fixed session array.
    if (IsLibraryFileName(name)) return;
    StandAlone = true;
    // Initialize runs before the caption is built, because ProgramName comes from the program
    // master read during it.
    Initialize(StandAloneSession());
    ProgramCaption = ProgramName + GetText("TfrmBaseGene", "sExeVer", true, "[您现在运行的是Exe版本!]");
    SetCaption(ProgramCaption);
}

bool TfrmBaseGene::Initialize(const rtl::Variant& params) {
    // A form that already has a company has a session; a second Initialize answers false and
    // leaves that session as it is.
    if (!CompanyId.empty()) return false;
    try {
        ResetSession();
        const int high = params.HighBound();
        // Index 3 is the host window; a shorter array leaves 0, so FormResize finds no host.
        HostWindow = high >= 3 ? params[3].AsInteger() : 0;
        if (high >= 4) {
            SessionReserve = params[4];
        } else {
            RefuseSession("E;000038");
        }
        Hide();
        ReadSessionParameters(params);
        PrepareSession();
        if (!CompanyDataError.empty()) {
            // Without its settings the form can show neither its caption nor
            // its month: it says so and closes, and nothing is registered.
            PostClose();
            ReportCompanyDataUnreadable(CompanyDataError);
            return false;
        }
        // On a name mismatch the refusal is reported but true is returned, and the posted close
        // ends the form.
        if (!MatchesProgram()) {
            RefuseSession("E;000036");
            return true;
        }
        // An earlier connection is closed before the configuration sets a new address and port.
        MainMidas->Close();
        bool connected = ConfigureConnection();
        if (connected) {
            ConnectionPrepared(MainMidas);
            // With no server name the connection step is skipped and the session is accepted
            // without an application server; AppServerAvailable reports that later.
            if (!MainMidas->ServerName().empty()) connected = ConnectAppServer();
        }
        if (!connected) {
            RefuseSession("E;000006");
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        return false;
    }
}

// Reports why the session is refused and closes the form once the message
// loop runs; the close is posted also when the report fails (the failure
// then goes on to the caller).
void TfrmBaseGene::RefuseSession(const std::string& code) {
    PostClose();
    ReportMessage(code);
}

void TfrmBaseGene::ResetSession() {
    Settings.Clear();
    CompanyDataError.clear();
    PageEndControls.clear();
    CounterService = rtl::Variant();
    ValidatorService = rtl::Variant();
    LookupService = rtl::Variant();
    // One option is reserved by default; ConfigureProgram in a derived form may raise it, as the
    // batch form does with 2.
    ReservedOptionCount = 1;
    MessageCodes.clear();
    MessageTexts.clear();
    edPrintDate->SetText("");
    AutoRun = false;
}

void TfrmBaseGene::ReadSessionParameters(const rtl::Variant& params) {
    try {
        // Each read may throw on a short array; the values read before the failure stay.
        UserId = rtl::VarToStr(params[0]);
        CompanyId = rtl::VarToStr(params[1]);
        DatabaseName = rtl::VarToStr(params[2]);
    } catch (const std::exception&) {
        // A session array too short for them leaves the rest empty.
    }
}

// The form's name carries the subsystem letters of its program at characters
// 4 to 6 ("frmTRQB58" for TRQB58).
bool TfrmBaseGene::MatchesProgram() const {
    return rtl::SameText(rtl::Copy(Name(), 4, 3), rtl::Copy(ProgramId, 1, 3));
}

void TfrmBaseGene::PrepareSession() {
    // Services come first, because ConfigureProgram reads the program master through the
    // validator; the lookup window comes last, because it tests the ServiceFlags that
    // ConfigureProgram sets.
    RecordControlColors();
    AttachServices();
    try {
        // A session without ProductID leaves 0, which CallValidator then passes to the validator.
        ProductCode = SessionProperty("ProductID").AsInteger();
    } catch (const std::exception&) {
        ProductCode = 0;
    }
    ConfigureProgram();
    AttachLookupWindow();
}

rtl::Variant TfrmBaseGene::SessionProperty(const std::string& name) const {
    return SessionObject.AsObject()->GetProperty(name);
}

// Each service on its own, so that a service the session cannot supply
// leaves only that one empty. A counter service that cannot read the
// company's settings is a company database out of reach (locked by another
// program, say): the reason is kept, and the session is refused.
void TfrmBaseGene::AttachServices() {
    if (StandAlone) {
        try {
            // A stand-alone run creates its own session object; if that fails, each
            // SessionProperty below throws and each service stays empty.
            SessionObject = rtl::Variant(os::CreateOleObject(kStandAloneSessionClass));
        } catch (const std::exception&) {
            SessionObject = rtl::Variant();
        }
    }
    try {
        CounterService = SessionProperty("Com_Counter");
    } catch (const std::exception&) {
        CounterService = rtl::Variant();
    }
    try {
        LoadSettings();
        CompanyTitle = GetSetting("VXR002");
    } catch (const std::exception& error) {
        CompanyDataError = error.what();
        // Clearing the counter service makes CallCounter and LoadSettings return early instead of
        // reaching the company database again.
        CounterService = rtl::Variant();
    }
    try {
        ValidatorService = SessionProperty("Com_Validator");
    } catch (const std::exception&) {
        ValidatorService = rtl::Variant();
    }
}

void TfrmBaseGene::AttachLookupWindow() {
    // Flag value 4 asks for the lookup window; ConfigureProgram clears all flags, so only a
    // derived form that sets it gets the window.
    if ((ServiceFlags & 4) == 0) return;
    try {
        LookupService = SessionProperty("Com_F2Window");
    } catch (const std::exception&) {
        LookupService = rtl::Variant();
    }
}

void TfrmBaseGene::ConfigureProgram() {
    SetDateControls("edPrintDate");
    ProgramKind = "R";
    EnvironmentCount = 9;
    ServiceFlags = 0;
    // ApplyProgramId reads the program master, so it needs the validator attached in
    // AttachServices.
    ApplyProgramId(ProgramIdOfFile(ModuleFileName));
    SetOptionCount(0);
}

void TfrmBaseGene::ApplyProgramId(const std::string& programId) {
    ProgramId = rtl::UpperCase(programId);
    // Example: program id "abc12" becomes "ABC12" with server class "ABC12S.Class1".
    ServerClassName = ProgramId + "S.Class1";
    LookupProgramMaster();
    ProgramCaption = ProgramName;
}

// The program's name and log switch from its program master record; the
// English name on an English user interface when the record has one.
void TfrmBaseGene::LookupProgramMaster() {
    rtl::Variant row;
    try {
        // A company database out of reach is not asked again.
        if (CompanyDataError.empty() && CheckValue("ADMMB", "01", rtl::Variant::ArrayOf({ProgramId}), row)) {
            // Row fields used: 0 the name, 4 the log flag ("Y" turns logging on), and 7 the other
            // name when the row has at least eight fields.
            ProgramName = rtl::VarToStr(row[0]);
            WantLog = rtl::VarToStr(row[4]) == "Y";
            if (row.Length() >= 8 && GetUICodePage() == "437") ProgramName = rtl::VarToStr(row[7]);
            return;
        }
    } catch (const std::exception&) {
        // Any failure falls back to the program id below.
    }
    ProgramName = ProgramId;
    WantLog = false;
}

void TfrmBaseGene::SetOptionCount(int n) {
    // Example: ReservedOptionCount 1 and OptionCount 0 make SetOptionCount(0) store 1; when
    // OptionCount already exceeds the reserved count, a call stores n alone.
    OptionCount = ReservedOptionCount < OptionCount ? n : n + ReservedOptionCount;
}

bool TfrmBaseGene::ApplyHostOptionValues(const rtl::Variant&) {
    // The base takes no positional host values; derived forms that can apply them override this.
    return false;
}

void TfrmBaseGene::RightsReceived() {}

void TfrmBaseGene::ConnectionPrepared(midas::TSocketConnection*) {}

bool TfrmBaseGene::ExecuteHostCommand(int) {
    return true;
}

void TfrmBaseGene::ApplyRights(const rtl::Variant& record) {
    // The rights are copied first and RightsReceived is called last, so derived forms see the
    // fields already set.
    const TRights rights = UnpackRights(record);
    DataRestriction = rights.DataRestriction;
    LookupRightA = rights.LookupRightA;
    LookupRightB = rights.LookupRightB;
    RightsReceived();
}

// ---- The application server ----------------------------------------------------------------

// The first application server of the workstation configuration.
bool TfrmBaseGene::ConfigureConnection() {
    try {
        // Reading the workstation configuration reports problems through ErrorCode, which is
        // thrown here so that the catch logs it as free text.
        const edition::TClientIni configuration;
        if (!configuration.ErrorCode.empty()) throw rtl::Exception(configuration.ErrorCode);
        const rtl::Variant& servers = configuration.Servers;
        // Servers is two-dimensional: row LowBound(1) holds the addresses and the next row the
        // ports, one column per server, and only the first column is used. An empty array leaves
        // address and port unchanged and still succeeds.
        if (servers.IsArray() && servers.HighBound(2) >= servers.LowBound(2)) {
            const int row = servers.LowBound(1);
            const int first = servers.LowBound(2);
            MainMidas->SetAddress(rtl::VarToStr(servers.At({row, first})));
            MainMidas->SetObjectBroker(nullptr);
            MainMidas->SetPort(servers.At({row + 1, first}).AsInteger());
        }
        return true;
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        return false;
    }
}

// The local machine's server object is created in this process; any other
// address is reached over the socket connection.
bool TfrmBaseGene::ConnectAppServer() {
    try {
        AppServer = rtl::Variant();
        if (MainMidas->Connected()) MainMidas->Close();
        LocalServer = MainMidas->Address() == "127.0.0.1";
        if (LocalServer) {
            const rtl::Variant server(os::CreateOleObject(MainMidas->ServerName()));
            MainMidas->SetAppServer(server);
            AppServer = server;
        } else {
            MainMidas->Open();
            // A connection that did not open leaves AppServer empty while the method still answers
            // true.
            if (MainMidas->Connected()) AppServer = MainMidas->AppServer();
        }
        return true;
    } catch (const std::exception& error) {
        ReportFreeText(error.what());
        return false;
    }
}

// ---- Run parameters ------------------------------------------------------------------------------

void TfrmBaseGene::ApplyRunParameters(const rtl::Variant& params) {
    // params[1] is the request [mode, options], and options is [named, values].
    if (!params.IsArray() || params.HighBound() < 1) return;
    const rtl::Variant request = params[1];
    if (!request.IsArray()) return;
    const int mode = request[0].AsInteger();
    // Modes 0 and 1 are interactive; mode 0 never runs automatically, and modes above 2 become
    // host commands when the values were accepted.
    Interactive = mode == 0 || mode == 1;
    AutoRun = false;
    bool accepted = false;
    if (request.HighBound() >= 1 && IsNonEmptyArray(request[1])) {
        const rtl::Variant& options = request[1];
        const bool named = options[0].AsBoolean();
        const rtl::Variant values = options.HighBound() >= 1 ? options[1] : rtl::Variant();
        // Named values are only checked here; positional ones go to ApplyHostOptionValues, which
        // takes none in this class.
        if (IsNonEmptyArray(values)) accepted = named ? CheckNamedControls(values) : ApplyHostOptionValues(values);
        AutoRun = accepted && mode != 0;
    }
    // The host may drive the form before it has been converted, so conversion runs here when it
    // has not happened yet.
    if (!Converted) {
        ConvertForm();
        if (GetSystemCodePage() == "950") {
            ProgramCaption = VxConverter->GBToBig5(ProgramCaption);
            ShowProgramCaption();
        }
    }
    // Example: mode 5 with accepted values runs ExecuteHostCommand(5), mode 1 with accepted values
    // clicks OK, and mode 0 does neither.
    if (mode > 2 && accepted) ExecuteHostCommand(mode);
    else if (AutoRun) btnOk->Click();
}

// values[0] lists [caption, control name] for every option the host names;
// each must be a control that can take a value.
bool TfrmBaseGene::CheckNamedControls(const rtl::Variant& values) {
    // The first element lists [caption, name] pairs, and element 1 of each pair is the control
    // name.
    const rtl::Variant& captions = values[values.LowBound()];
    for (int i = captions.LowBound(); i <= captions.HighBound(); ++i) {
        const vcl::TComponent* control = FindComponent(rtl::VarToStr(captions[i][1]));
        // The first missing or unsuitable control stops the check with W;000014, and the host's
        // values count as not accepted.
        if (!control || !TakesHostValue(*control)) {
            ReportMessage("W;000014");
            return false;
        }
    }
    return true;
}

// ---- Shell services ---------------------------------------------------------------------------

bool TfrmBaseGene::CheckValue(const std::string& table, const std::string& key, const rtl::Variant& arguments,
                              rtl::Variant& row) {
    return CallValidator("CheckValue", table, key, arguments, row);
}

bool TfrmBaseGene::QueryData(const std::string& table, const std::string& key, const rtl::Variant& arguments,
                             rtl::Variant& rows) {
    return CallValidator("QueryData", table, key, arguments, rows);
}

// The validator is told the product and the user's data restriction before
// each call; a failure of any kind is a negative answer.
bool TfrmBaseGene::CallValidator(const char* method, const std::string& table, const std::string& key,
                                 const rtl::Variant& arguments, rtl::Variant& answer) {
    // Without a validator object the answer is false and no call is made.
    if (!ValidatorService.IsObject()) return false;
    try {
        const rtl::AutoObjectPtr validator = ValidatorService.AsObject();
        auto tell = [&validator](const char* name, const rtl::Variant& value) {
            try {
                validator->SetProperty(name, value);
            } catch (const std::exception&) {
                // A validator without the property is asked all the same.
            }
        };
        tell("ProductID", ProductCode);
        tell("BaseLimited", DataRestriction);
        // Element 4 is an output slot that the validator fills with the answer, which is read back
        // after Invoke.
        std::vector<rtl::Variant> args{table, key, DatabaseName, VxConverter->UIToDB(arguments), rtl::Variant()};
        const bool found = validator->Invoke(method, args).AsBoolean();
        // The answer is stored even when found is false.
        answer = ForDisplay(args[4]);
        return found;
    } catch (const std::exception&) {
        return false;
    }
}

rtl::Variant TfrmBaseGene::ForDisplay(const rtl::Variant& answer) const {
    // Before the form is converted, answers stay in database text.
    return Converted ? VxConverter->DBToUI(answer) : answer;
}

rtl::Variant TfrmBaseGene::CallCounter(const std::string& name, const rtl::Variant& arguments) {
    if (!CounterService.IsObject()) return {};
    const rtl::Variant answer = CounterService.AsObject()->Call(
        "GetCounter", {rtl::UpperCase(name), VxConverter->UIToDB(arguments),
                       rtl::Variant::ArrayOf({CompanyId, DatabaseName})});
    return ForDisplay(answer);
}

void TfrmBaseGene::FillPhrase(vcl::TControl* control) {
    if (!LookupService.IsObject()) return;
    const std::string phrase = rtl::VarToStr(ForDisplay(
        LookupService.AsObject()->Call("GetPhrase", {UserId, DatabaseName, static_cast<int>(Handle())})));
    // An empty phrase leaves the control's text as it was.
    if (!phrase.empty()) vx::SetStringProperty(control, "Text", phrase);
}

// ---- Settings ------------------------------------------------------------------------------------

// The counter service answers two rows: setting names, then their values.
void TfrmBaseGene::LoadSettings() {
    if (!CounterService.IsObject()) return;
    const rtl::Variant answer = CounterService.AsObject()->Call("GetSysInfo", {VxConverter->UIToDB(CompanyId)});
    // Anything but a two-dimensional array leaves Settings as they were.
    if (!answer.IsArray() || answer.DimCount() != 2) return;
    const int names = answer.LowBound(1);
    // Example: a names row [Sys001, Sys002] with a values row [2, -] sets Sys001 to 2 and Sys002
    // to -.
    for (int i = answer.LowBound(2); i <= answer.HighBound(2); ++i)
        Settings.SetValue(rtl::VarToStr(answer.At({names, i})), rtl::VarToStr(answer.At({names + 1, i})));
}

std::string TfrmBaseGene::GetSetting(const std::string& key) {
    // An empty key reloads the settings from the counter service and answers empty.
    if (key.empty()) {
        LoadSettings();
        return {};
    }
    std::string value = Settings.Values(key);
    // A missing or empty setting falls back to a default for the UI code page in editions with
    // setting defaults.
    if (value.empty() && edition::kHasSettingDefaults) value = CategorySchemeDefault(key, GetUICodePage());
    return Converted ? rtl::VarToStr(VxConverter->DBToUI(value)) : value;
}

int TfrmBaseGene::GetDateStyle() {
    // A missing or non-numeric Sys001 gives 1.
    return rtl::StrToIntDef(GetSetting("Sys001"), 1);
}

std::string TfrmBaseGene::GetDateSeparator() {
    const std::string separator = GetSetting("Sys002");
    // An empty Sys002 gives "/".
    return separator.empty() ? "/" : separator;
}

// ---- Messages ------------------------------------------------------------------------------------

std::string TfrmBaseGene::GetMessageText(const std::string& type, const std::string& number) {
    std::string text;
    // Without a session object the text names the type and number instead of giving the message.
    if (SessionObject.IsObject())
        text = rtl::VarToStr(SessionObject.AsObject()->Call("GetMessage", {type, number}));
    else
        text = rtl::Format("Can not Get Message\rType= %s, ID= %s ", type, number);
    return rtl::VarToStr(VxConverter->DBToUI(text));
}

// The earlier edition reports and checks also while the user leaves by btnCancel.
bool TfrmBaseGene::CancelIsActive() const {
    return edition::kQuietOnCancel && ActiveControl() == btnCancel;
}

void TfrmBaseGene::LogText(const std::string& text) {
    // Each text is logged once: a text already found anywhere in MessageTexts, even inside a
    // longer one, is not added again.
    if (MessageTexts.find(text) == std::string::npos) MessageTexts += text + "; ";
}

void TfrmBaseGene::ReportMessage(const std::string& code) {
    if (CancelIsActive()) return;
    // The empty code clears both logs instead of adding to them.
    if (code.empty()) {
        MessageCodes.clear();
        MessageTexts.clear();
        return;
    }
    MessageCodes += code + "; ";
    const TMessageCode message = ParseMessageCode(code);
    const std::string text = FillMessageText(GetMessageText(message.Type, message.Number), message.Arguments);
    LogText(text);
    // The text is always logged, and shown in a box only when the parsed code asks for it.
    if (message.Shown) MessageBox(text, MessageBoxKind(message.Type), {vcl::mbOK});
}

// The reason goes in as the message's argument; a ";" in it would split it.
void TfrmBaseGene::ReportCompanyDataUnreadable(const std::string& reason) {
    ReportMessage("E;000039;" + rtl::StringReplace(rtl::Trim(reason), ";", ",", rtl::rfReplaceAll));
}

bool TfrmBaseGene::AppServerAvailable() {
    if (AppServer.IsObject()) return true;
    ReportMessage("E;000006");
    return false;
}

void TfrmBaseGene::ReportFreeText(const std::string& text) {
    if (CancelIsActive()) return;
    const std::string trimmed = rtl::Trim(text);
    // A blank text clears both logs, as an empty code does in ReportMessage.
    if (trimmed.empty()) {
        MessageCodes.clear();
        MessageTexts.clear();
        return;
    }
    // Free texts have no code of their own; "E;-1" marks one in MessageCodes.
    MessageCodes += "E;-1; ";
    LogText(trimmed);
}

vcl::TModalResult TfrmBaseGene::ShowMessageCode(const std::string& type, const std::string& number,
                                                const std::vector<std::string>& arguments,
                                                vcl::TMsgDlgButtons buttons) {
    const std::string text = FillMessageText(GetMessageText(type, number), arguments);
    // Empty buttons take the default set for the message type.
    return MessageBox(text, MessageBoxKind(type), buttons.Empty() ? MessageCodeButtons(type) : buttons);
}

vcl::TModalResult TfrmBaseGene::MessageBox(const std::string& text, vcl::TMsgDlgType kind,
                                           vcl::TMsgDlgButtons buttons) {
    // While checks are quiet, only errors are shown; other kinds answer mrNone without a box.
    if (QuietChecks && kind != vcl::mtError) return vcl::mrNone;
    vcl::TModalResult result = vcl::mrNone;
    {
        // The owned pointer frees the dialog when the block ends, before the focus is restored.
        const vcl::TOwnedPtr<vcl::TMessageForm> dialog(vcl::CreateMessageDialog(text, kind, buttons));
        dialog->SetCaption(Caption());
        // Button captions are replaced with converted ones under every UI code page except 437.
        if (GetUICodePage() != "437") {
            for (int i = 0; i < dialog->ComponentCount(); ++i) {
                auto* button = dynamic_cast<vcl::TMessageButton*>(dialog->Components(i));
                if (button)
                    button->SetCaption(rtl::VarToStr(VxConverter->ResToUI(MessageButtonCaption(button->Name()))));
            }
        }
        TCodeConverter::ApplyModeFont(VxConverter->UIConvertMode(), *dialog->Font());
        result = dialog->ShowModal();
    }
    // After an error, the focus goes back to the last focused control, so the user lands on the
    // value to correct.
    if (kind == vcl::mtError && LastFocused && LastFocused->CanFocus()) LastFocused->SetFocus();
    return result;
}

// ---- Messages of the form ----------------------------------------------------------------------

void TfrmBaseGene::WndProc(vcl::TMessage& message) {
    if (message.Msg == vcl::CM_FOCUSCHANGED) {
        // Each focus change updates LastFocused; a non-windowed or missing control falls back to
        // the form.
        auto* control = dynamic_cast<vcl::TWinControl*>(vcl::LParamToControl(message.LParam));
        LastFocused = control ? control : this;
    }
    // The lookup message is handled as an F2 key on the control it names and is not passed to the
    // base.
    if (message.Msg == WM_F2LOOKUP) {
        vcl::WORD key = vcl::VK_F2;
        LookupKeyPressed(key, vcl::LParamToControl(message.LParam));
        return;
    }
    TVXForm::WndProc(message);
}

void TfrmBaseGene::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    if (operation == vcl::opRemove) {
        // Freed components leave LastFocused and PageEndControls, so neither keeps a pointer to
        // them.
        if (component == LastFocused) LastFocused = this;
        std::erase(PageEndControls, component);
    }
    TVXForm::Notification(component, operation);
}
