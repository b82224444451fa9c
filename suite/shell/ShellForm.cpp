/*
 * Runs the shell's window as two pages on one form. The sign-in page lists the .db files beside
 * the server database and the companies in the chosen database's settings table. The program page
 * is filled from the company's program table once SignInProcess accepts the password. Opening a
 * program builds a TProgramSession with this window as host and keeps it in program_, so a second
 * open only shows it again. When the program reports its form destroyed, the shell posts itself
 * WM_PROGRAM_GONE and finishes the session from WndProc; the destructor finishes any session still
 * held.
 */
#include "suite/shell/ShellForm.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "suite/data/Credentials.h"
#include "suite/data/Databases.h"
#include "suite/shell/ShellDatabase.h"
#include "suite/shell/SignIn.h"

#include <algorithm>
#include <filesystem>

namespace shell {
namespace {

constexpr int kMargin = 12;
constexpr int kLabelWidth = 90;
constexpr int kFieldLeft = kMargin + kLabelWidth;
constexpr int kFieldWidth = 240;
constexpr int kRowHeight = 30;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
// 12 + 90 + 240 + 12 = 354 pixels: a label column, a field column and a margin on each side.
constexpr int kClientWidth = kFieldLeft + kFieldWidth + kMargin;
// Four field rows and the button row with three margins: 4 × 30 + 25 + 3 × 12 = 181 pixels.
constexpr int kClientHeight = 4 * kRowHeight + kButtonHeight + 3 * kMargin;

// Posted to itself once the program's form has gone: its session is finished from the message loop.
constexpr vcl::UINT WM_PROGRAM_GONE = vcl::WM_USER + 58;

// The names of the installation's company databases: the database files
// beside the server database, which is not one of them.
std::vector<std::string> CompanyDatabases() {
    const suite::TDatabaseLocation location = suite::LocateDatabases();
    std::vector<std::string> names;
    std::error_code error;
    // With an error_code the iterator ends at once on a missing or unreadable folder, giving an
    // empty list rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(location.folder, error)) {
        if (entry.path().extension() != ".db") continue;
        const std::string name = entry.path().stem().string();
        // The server database is skipped by name regardless of case, as are stems that
        // IsValidDatabaseName rejects.
        if (suite::IsValidDatabaseName(name) && !rtl::SameText(name, location.serverDatabase)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The program's name in the language (simplified Chinese when the language's is empty).
std::string ProgramName(const std::vector<rtl::Variant>& row, TLanguage language) {
    // Columns follow the program query: 1 is MB002, 2 is MB007 for traditional Chinese, 3 is MB008
    // for English.
    const std::size_t column = language == TLanguage::TraditionalChinese ? 2 : language == TLanguage::English ? 3 : 1;
    const std::string name = rtl::Trim(rtl::VarToStr(row[column]));
    // The fallback is column 1 untrimmed, so an English row with a blank MB008 shows the MB002
    // name.
    return name.empty() ? rtl::VarToStr(row[1]) : name;
}

}  // namespace

TfrmShell::TfrmShell(TShellInstallation installation, TModuleFinder findModule)
    : vcl::TForm(nullptr), installation_(std::move(installation)), findModule_(std::move(findModule)) {
    SetName("frmShell");
    SetCaption(ShellText(TShellText::ShellCaption, installation_.Language));
    SetBorderStyle(vcl::bsSingle);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    // Order matters: the controls must exist before FillDatabases fills cbDatabase and ShowPage
    // hides half of them.
    CreateControls();
    FillDatabases();
    ShowPage(false);
}

TfrmShell::~TfrmShell() {
    try {
        // A program still open when the shell window goes is finished here.
        if (program_) program_->Finish();
    } catch (...) {
        // A destructor must not throw; the program's form is gone either way.
    }
}

const vcl::TClassInfo& TfrmShell::StaticClass() {
    static const vcl::TClassInfo info("TfrmShell", &vcl::TForm::StaticClass());
    return info;
}

template <class T>
T* TfrmShell::AddControl(const std::string& name, int left, int top, int width, int height) {
    auto* control = new T(this);
    control->SetName(name);
    control->SetParent(this);
    control->SetBounds(left, top, width, height);
    return control;
}

vcl::TLabel* TfrmShell::AddLabel(const std::string& name, TShellText text, int top) {
    // Labels sit 4 pixels below their row so their 13-pixel text lines up with a 21-pixel field,
    // and stop 8 pixels short of the field column.
    auto* label = AddControl<vcl::TLabel>(name, kMargin, top + 4, kLabelWidth - 8, 13);
    label->SetCaption(ShellText(text, installation_.Language));
    return label;
}

void TfrmShell::CreateControls() {
    const TLanguage language = installation_.Language;
    lblUser = AddLabel("lblUser", TShellText::User, kMargin);
    edUser = AddControl<vcl::TEdit>("edUser", kFieldLeft, kMargin, kFieldWidth, 21);
    lblPassword = AddLabel("lblPassword", TShellText::Password, kMargin + kRowHeight);
    edPassword = AddControl<vcl::TEdit>("edPassword", kFieldLeft, kMargin + kRowHeight, kFieldWidth, 21);
    edPassword->SetPasswordChar(U'*');
    lblDatabase = AddLabel("lblDatabase", TShellText::Database, kMargin + 2 * kRowHeight);
    cbDatabase = AddControl<vcl::TComboBox>("cbDatabase", kFieldLeft, kMargin + 2 * kRowHeight, kFieldWidth, 21);
    cbDatabase->SetStyle(vcl::csDropDownList);
    cbDatabase->OnSelect = vcl::TNotifyEvent(this, &TfrmShell::cbDatabaseSelect);
    lblCompany = AddLabel("lblCompany", TShellText::Company, kMargin + 3 * kRowHeight);
    cbCompany = AddControl<vcl::TComboBox>("cbCompany", kFieldLeft, kMargin + 3 * kRowHeight, kFieldWidth, 21);
    cbCompany->SetStyle(vcl::csDropDownList);

    lblSession = AddControl<vcl::TLabel>("lblSession", kMargin, kMargin, kClientWidth - 2 * kMargin, 13);
    const int listTop = kMargin + 20;
    // The list fills the width inside the margins and the height between the session label and the
    // button row: 181 − 32 − 25 − 24 = 100 pixels.
    lvPrograms = AddControl<vcl::TListView>("lvPrograms", kMargin, listTop, kClientWidth - 2 * kMargin,
                                            kClientHeight - listTop - kButtonHeight - 2 * kMargin);
    lvPrograms->SetViewStyle(vcl::vsReport);
    lvPrograms->SetReadOnly(true);
    lvPrograms->SetRowSelect(true);
    lvPrograms->SetHideSelection(false);
    lvPrograms->OnDblClick = vcl::TNotifyEvent(this, &TfrmShell::lvProgramsDblClick);
    vcl::TListColumn* idColumn = lvPrograms->Columns()->Add();
    idColumn->SetCaption(ShellText(TShellText::ProgramId, language));
    idColumn->SetWidth(80);
    vcl::TListColumn* nameColumn = lvPrograms->Columns()->Add();
    nameColumn->SetCaption(ShellText(TShellText::ProgramName, language));
    // The name column takes the rest of the list: 354 − 24 − 80 − 4 = 246 pixels.
    nameColumn->SetWidth(kClientWidth - 2 * kMargin - 80 - 4);

    const int buttonTop = kClientHeight - kButtonHeight - kMargin;
    const int secondLeft = kClientWidth - kButtonWidth - kMargin;
    const int firstLeft = secondLeft - kButtonWidth - 8;
    // btnSignIn and btnOpen share one place at left 174; ShowPage makes only one of them visible,
    // so the spot reads Sign In on the first page and Open on the second.
    btnSignIn = AddControl<vcl::TButton>("btnSignIn", firstLeft, buttonTop, kButtonWidth, kButtonHeight);
    btnSignIn->SetCaption(ShellText(TShellText::SignIn, language));
    btnSignIn->OnClick = vcl::TNotifyEvent(this, &TfrmShell::btnSignInClick);
    btnOpen = AddControl<vcl::TButton>("btnOpen", firstLeft, buttonTop, kButtonWidth, kButtonHeight);
    btnOpen->SetCaption(ShellText(TShellText::Open, language));
    btnOpen->OnClick = vcl::TNotifyEvent(this, &TfrmShell::btnOpenClick);
    btnClose = AddControl<vcl::TButton>("btnClose", secondLeft, buttonTop, kButtonWidth, kButtonHeight);
    btnClose->SetCaption(ShellText(TShellText::Close, language));
    // As the cancel button it is pressed by Esc on either page.
    btnClose->SetCancel(true);
    btnClose->OnClick = vcl::TNotifyEvent(this, &TfrmShell::btnCloseClick);
}

// The sign-in fields, or the program list; Enter presses the page's own button.
void TfrmShell::ShowPage(bool programs) {
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{
             lblUser, edUser, lblPassword, edPassword, lblDatabase, cbDatabase, lblCompany, cbCompany, btnSignIn})
        control->SetVisible(!programs);
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{lblSession, lvPrograms, btnOpen})
        control->SetVisible(programs);
    btnSignIn->SetDefault(!programs);
    btnOpen->SetDefault(programs);
    // On the sign-in page focus goes to the user field only when it is empty, otherwise straight
    // to the password.
    SetActiveControl(programs ? static_cast<vcl::TWinControl*>(lvPrograms)
                              : edUser->Text().empty() ? edUser : edPassword);
}

void TfrmShell::FillDatabases() {
    cbDatabase->Items()->Clear();
    try {
        for (const std::string& name : CompanyDatabases()) cbDatabase->Items()->Add(name);
    } catch (const std::exception&) {
        // An installation without databases offers none; signing in says why.
    }
    // With no database the index is left as it is, and FillCompanies lists companies only for an
    // index of 0 or more.
    if (cbDatabase->Items()->Count() > 0) cbDatabase->SetItemIndex(0);
    FillCompanies();
}

// The companies whose settings the chosen database holds.
void TfrmShell::FillCompanies() {
    cbCompany->Items()->Clear();
    if (cbDatabase->ItemIndex() >= 0) {
        try {
            TShellDatabase database(TDatabaseKind::Company, cbDatabase->Text());
            for (const auto& row : database.Query("SELECT DISTINCT SY001 FROM VXSETTING ORDER BY SY001").Rows)
                cbCompany->Items()->Add(rtl::Trim(rtl::VarToStr(row[0])));
        } catch (const std::exception&) {
            // A database that cannot be read offers no company; signing in says why.
        }
    }
    if (cbCompany->Items()->Count() > 0) cbCompany->SetItemIndex(0);
}

void TfrmShell::FillPrograms() {
    vcl::TListItems& items = *lvPrograms->Items();
    items.BeginUpdate();
    items.Clear();
    // Any failure to open or query propagates to btnSignInClick, which reports it as a refused
    // sign-in.
    TShellDatabase database(TDatabaseKind::Company, session_.DatabaseName);
    for (const auto& row : database.Query("SELECT MB001, MB002, MB007, MB008 FROM ADMMB ORDER BY MB001").Rows) {
        vcl::TListItem* item = items.Add();
        item->SetCaption(rtl::Trim(rtl::VarToStr(row[0])));
        item->SubItems()->Add(ProgramName(row, installation_.Language));
    }
    items.EndUpdate();
    if (items.Count() > 0) lvPrograms->SetItemIndex(0);
}

void TfrmShell::Refuse(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, {vcl::mbOK});
}

void TfrmShell::cbDatabaseSelect(vcl::TObject*) { FillCompanies(); }

// Checks the password against the company database; the entry is emptied
// whatever the outcome, so the password stays nowhere.
void TfrmShell::btnSignInClick(vcl::TObject*) {
    // The user id is trimmed; company and database are taken exactly as the combo boxes show them.
    const TSessionInfo wanted{rtl::Trim(edUser->Text()), cbCompany->Text(), cbDatabase->Text()};
    const std::string password = edPassword->Text();
    // Cleared before any check, so every path, the early return included, leaves the entry empty.
    edPassword->SetText("");
    const TLanguage language = installation_.Language;
    if (wanted.UserId.empty() || password.empty() || wanted.CompanyId.empty() || wanted.DatabaseName.empty()) {
        Refuse(ShellText(TShellText::SignInIncomplete, language));
        SetActiveControl(wanted.UserId.empty() ? edUser : edPassword);
        return;
    }
    try {
        // A refused password comes back as ESignInError; session_ and the program list change only
        // after this returns.
        SignInProcess({wanted.UserId, wanted.CompanyId, wanted.DatabaseName}, password);
        // Set before FillPrograms because FillPrograms opens session_.DatabaseName.
        session_ = wanted;
        FillPrograms();
    } catch (const suite::ESignInError& e) {
        Refuse(rtl::Format(ShellText(TShellText::SignInRefused, language), e.Message()));
        SetActiveControl(edPassword);
        return;
    } catch (const std::exception& e) {
        Refuse(rtl::Format(ShellText(TShellText::SignInRefused, language), e.what()));
        SetActiveControl(edPassword);
        return;
    }
    lblSession->SetCaption(rtl::Format(ShellText(TShellText::Programs, language), session_.UserId,
                                       session_.CompanyId, session_.DatabaseName));
    ShowPage(true);
}

void TfrmShell::btnOpenClick(vcl::TObject*) { OpenChosenProgram(); }

void TfrmShell::lvProgramsDblClick(vcl::TObject*) {
    // A double click on empty space leaves no selection and opens nothing.
    if (lvPrograms->Selected()) OpenChosenProgram();
}

void TfrmShell::btnCloseClick(vcl::TObject*) { Close(); }

// Opens the chosen program for the signed-in user, as a session action does,
// with this window as the program's host; a program already open is shown again.
void TfrmShell::OpenChosenProgram() {
    const vcl::TListItem* item = lvPrograms->Selected();
    if (!item) return;
    const std::string programId = item->Caption();
    const TLanguage language = installation_.Language;
    // One program at a time: while its form exists, asking again only brings it back.
    if (program_ && program_->Form()) {
        program_->Show();
        return;
    }
    try {
        // A session whose form has gone but whose WM_PROGRAM_GONE has not yet been handled is
        // finished here before the new one starts.
        if (program_) program_->Finish();
        program_.reset();
        const TGetControllerProc getController = findModule_ ? findModule_(programId) : nullptr;
        // With no finder or no module the error is thrown into the catch below, so it is reported
        // like any other opening failure.
        if (!getController) throw EProgramError(rtl::Format(ShellText(TShellText::NoModule, language), programId));
        TProgramEvents events;
        events.Notified = [this](int code) { ProgramNotified(code); };
        auto context = std::make_shared<TShellContext>(TShellContext{installation_, session_});
        program_ = std::make_unique<TProgramSession>(getController, std::move(context), std::move(events));
        const int initialized = program_->Initialize(
            {session_.UserId, session_.CompanyId, session_.DatabaseName, static_cast<int>(Handle()), std::string()});
        // Only a zero result with a form to show opens the window; otherwise program_ keeps the
        // session without showing anything.
        if (initialized == 0 && program_->Form()) program_->Show();
    } catch (const std::exception& e) {
        Refuse(rtl::Format(ShellText(TShellText::ProgramNotOpened, language), programId, e.what()));
    }
}

// The program's form went: its session is finished once the message loop
// runs again, not under the form's own code.
void TfrmShell::ProgramNotified(int code) {
    // Finishing the session inside the notification would run while the program's form is being
    // destroyed; posting defers it to a later pass of the message loop.
    if (code == NOTIFY_DESTROYED) vcl::Application->PostMessage(Handle(), WM_PROGRAM_GONE, 0, 0);
}

void TfrmShell::WndProc(vcl::TMessage& message) {
    if (message.Msg != WM_PROGRAM_GONE) {
        vcl::TForm::WndProc(message);
        return;
    }
    // If a new program was opened between the post and now, it has a form and is kept; only a
    // session whose form is gone is finished.
    if (program_ && !program_->Form()) {
        program_->Finish();
        program_.reset();
    }
}

}  // namespace shell
