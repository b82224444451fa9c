#pragma once
// Runs a shell session from a script, one action a line, and writes what
// happens as a transcript (see suite/shell/README.md for the language).
//
//   TScriptRunner runner(module, installation, std::cout);   // or with the Qt side's input
//   int errors = runner.Run(scriptStream);

#include "module/DLLBaseCtrller.h"
#include "platform/rtl/Principal.h"
#include "platform/vcl/Grids.h"
#include "suite/shell/ProgramSession.h"
#include "suite/shell/ScriptInput.h"
#include "suite/shell/ScriptSyntax.h"
#include "suite/shell/ShellSession.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace shell {

class TScriptRunner {
public:
    // The module must stay loaded while the runner lives. The input is the
    // side of the seam the script's user input goes through (headless by default).
    TScriptRunner(TGetControllerProc getController, TShellInstallation installation, std::ostream& transcript,
                  std::unique_ptr<TScriptInput> input = MakeHeadlessInput());
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    // Writes each action line, prefixed with "> ", before its outcome.
    void SetEcho(bool echo) { echo_ = echo; }
    // The password the session action signs its user in with.
    void SetPassword(std::string password) { password_ = std::move(password); }
    // The folder a relative screenshot file name is taken in (the working folder when empty).
    void SetScreenshotFolder(std::string folder) { screenshotFolder_ = std::move(folder); }

    // Runs every line of the script, then frees a controller that is still
    // open. Returns the number of script errors (each also an "error" line).
    int Run(std::istream& script);
    // Runs one line (a script's line number is used in error lines).
    void RunLine(int lineNumber, const std::string& line);
    // Frees the open controller, if any, writing its result.
    void FinishSession();

    int ErrorCount() const { return errors_; }

private:
    using TWords = std::vector<std::string>;

    struct TAction;
    static const TAction& FindAction(const std::string& name);
    static const TAction& CheckedAction(const TWords& words, const char* usagePrefix);
    void Dispatch(const TWords& words);
    void ScriptError(int lineNumber, const std::string& message);

    // The actions; words[0] is the action's name.
    void OpenSession(const TWords& words);
    void Show(const TWords& words);
    void Hide(const TWords& words);
    void WriteInformation(const TWords& words);
    void WriteVisible(const TWords& words);
    void WriteVersion(const TWords& words);
    void SetParameters(const TWords& words);
    void ShowModal(const TWords& words);
    void FocusControl(const TWords& words);
    void TypeText(const TWords& words);
    void PressKey(const TWords& words);
    void ClickControl(const TWords& words);
    void QueueAnswer(const TWords& words);
    void QueueWithin(const TWords& words);
    void WriteText(const TWords& words);
    void WriteFocused(const TWords& words);
    void WriteRows(const TWords& words);
    void ProcessMessages(const TWords& words);
    void SaveScreenshot(const TWords& words);
    void Free(const TWords& words);

    void AnswerForm(vcl::TCustomForm& form, vcl::TModalResult result, const std::string& choice, int lineNumber);
    // Runs an action of the script on a modal window instead of the program's form.
    void RunWithin(vcl::TCustomForm& form, const TWords& action, int lineNumber);
    template <class Body>
    void ReportingFailures(int lineNumber, Body&& body);
    void WriteGridRows(const vcl::TStringGrid& grid);

    TDLLBaseController& Controller();
    vcl::TCustomForm& Form();
    vcl::TControl& FindControl(const std::string& name);
    vcl::TWinControl& FocusableControl(const std::string& name);

    void SignIn(const rtl::TPrincipal& principal);
    void Write(const std::string& line);

    TGetControllerProc getController_;
    TShellInstallation installation_;
    std::ostream& transcript_;
    std::unique_ptr<TScriptInput> input_;
    std::unique_ptr<TProgramSession> program_;
    bool echo_ = false;
    std::string password_;
    std::string screenshotFolder_;
    rtl::TPrincipal signedIn_;  // whom the process signed in as with password_
    int errors_ = 0;
    int lineNumber_ = 0;
    // The modal windows that queued actions act on, innermost last.
    std::vector<vcl::TCustomForm*> dialogs_;
};

// The text of a transcript field: carriage returns, line feeds and tabs written as \r, \n, \t.
std::string TranscriptField(std::string_view text);
// A modal form as a transcript's dialog line shows it: KIND|CAPTION|TEXT, a
// message box's type and message, or another form's class name.
std::string DescribeDialog(const vcl::TCustomForm& form);

}  // namespace shell
