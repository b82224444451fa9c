#pragma once
// The shell's own window: the user signs in (user, password, database and
// company of the installation) and then opens a program from the program
// list of the company database. Enter signs in and opens the chosen program,
// a double click on the list opens it too, Esc closes the window. A program
// is opened as every shell session opens one (TProgramSession), with this
// window as its host; once the program's form has gone, its session is
// finished. The password is never kept: the entry is emptied after each try.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "suite/shell/ProgramSession.h"
#include "suite/shell/ShellInstallation.h"
#include "suite/shell/ShellTexts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {

class TfrmShell : public vcl::TForm {
public:
    // The module of a program id (its GetController); nullptr when none serves it.
    using TModuleFinder = std::function<TGetControllerProc(const std::string& programId)>;

    TfrmShell(TShellInstallation installation, TModuleFinder findModule);
    ~TfrmShell() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The program opened from the list; nullptr when none is open.
    TProgramSession* Program() const { return program_.get(); }
    // The list shows the programs (after the sign-in).
    bool SignedIn() const { return lvPrograms->Visible(); }

    vcl::TLabel* lblUser;
    vcl::TEdit* edUser;
    vcl::TLabel* lblPassword;
    vcl::TEdit* edPassword;
    vcl::TLabel* lblDatabase;
    vcl::TComboBox* cbDatabase;
    vcl::TLabel* lblCompany;
    vcl::TComboBox* cbCompany;
    vcl::TButton* btnSignIn;
    vcl::TLabel* lblSession;
    vcl::TListView* lvPrograms;
    vcl::TButton* btnOpen;
    vcl::TButton* btnClose;

protected:
    void WndProc(vcl::TMessage& message) override;

private:
    template <class T>
    T* AddControl(const std::string& name, int left, int top, int width, int height);
    vcl::TLabel* AddLabel(const std::string& name, TShellText text, int top);
    void CreateControls();
    void ShowPage(bool programs);
    void FillDatabases();
    void FillCompanies();
    void FillPrograms();
    void Refuse(const std::string& text);
    void OpenChosenProgram();
    void ProgramNotified(int code);

    void cbDatabaseSelect(vcl::TObject* sender);
    void btnSignInClick(vcl::TObject* sender);
    void btnOpenClick(vcl::TObject* sender);
    void btnCloseClick(vcl::TObject* sender);
    void lvProgramsDblClick(vcl::TObject* sender);

    TShellInstallation installation_;
    TModuleFinder findModule_;
    TSessionInfo session_;
    std::unique_ptr<TProgramSession> program_;
};

}  // namespace shell
