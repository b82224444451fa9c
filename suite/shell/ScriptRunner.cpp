/*
 * Runs a line-based test script against a program module and writes a transcript of what happens.
 * Run splits each line into words and dispatches them to an action from a fixed table, which
 * checks the argument count. Actions open or free a program session, call the controller, act on
 * the form's controls through the TScriptInput, or queue answers and actions for the next modal
 * dialog. Each modal form, notification, result and error becomes one transcript line with fields
 * escaped by TranscriptField. While a queued action runs, dialogs_ holds its dialog, so Form aims
 * control lookups there instead of at the program's form.
 */
#include "suite/shell/ScriptRunner.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/UIDriver.h"
#include "suite/data/Credentials.h"
#include "suite/shell/SignIn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace shell {

namespace {

// This marks an action that takes any number of arguments.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

std::string DialogTypeName(vcl::TMsgDlgType type) {
    switch (type) {
    case vcl::mtWarning: return "Warning";
    case vcl::mtError: return "Error";
    case vcl::mtInformation: return "Information";
    case vcl::mtConfirmation: return "Confirmation";
    case vcl::mtCustom: break;
    }
    // mtCustom, and any value the switch does not name, gives "Custom".
    return "Custom";
}

std::string HexCode(int code) {
    char text[16];
    // The code is cast to unsigned, so a negative code prints as its unsigned bit pattern with no
    // minus sign; 255 prints as "0xff".
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
    return text;
}

int IntegerArgument(const std::string& word, const char* what) {
    int value = 0;
    if (!rtl::TryStrToInt(word, value))
        throw EScriptError(std::string(what) + " must be an integer, not \"" + word + "\"");
    return value;
}

// The component of that name owned by the root or, depth first, by its components.
vcl::TComponent* FindComponentDeep(const vcl::TComponent& root, const std::string& name) {
    // The root's own components are searched first, then each owned component's subtree in turn;
    // the first match wins.
    if (vcl::TComponent* found = root.FindComponent(name)) return found;
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (vcl::TComponent* found = FindComponentDeep(*root.Components(i), name)) return found;
    return nullptr;
}

// A button of the form that closes it with the result, when one can be clicked.
vcl::TControl* ButtonWithResult(const vcl::TCustomForm& form, vcl::TModalResult result) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<vcl::TControl*>(form.Components(i));
        if (!control || !control->Showing() || !control->Enabled()) continue;
        // The property is read through run-time type info, so any control with a ModalResult
        // property counts, not only buttons. Controls without the property are skipped.
        const vcl::TPropInfo* info = vcl::GetPropInfo(control, "ModalResult");
        if (info && info->GetOrd(*control) == result) return control;
    }
    return nullptr;
}

}  // namespace

std::string TranscriptField(std::string_view text) {
    std::string field;
    // Carriage returns, line feeds and tabs are escaped, so every transcript entry stays on one
    // line; a line feed becomes a backslash followed by n.
    for (char c : text) {
        switch (c) {
        case '\r': field += "\\r"; break;
        case '\n': field += "\\n"; break;
        case '\t': field += "\\t"; break;
        default: field += c;
        }
    }
    return field;
}

std::string DescribeDialog(const vcl::TCustomForm& form) {
    // A message box gives "Warning|caption|message". Any other form gives its class name, its
    // caption and an empty third field, as in "TfrmLookup|Customers|".
    if (const auto* dialog = dynamic_cast<const vcl::TMessageForm*>(&form))
        return DialogTypeName(dialog->DialogType()) + "|" + TranscriptField(form.Caption()) + "|" +
               TranscriptField(dialog->Message());
    return form.ClassName() + "|" + TranscriptField(form.Caption()) + "|";
}

TScriptRunner::TScriptRunner(TGetControllerProc getController, TShellInstallation installation,
                             std::ostream& transcript, std::unique_ptr<TScriptInput> input)
    : getController_(getController),
      installation_(std::move(installation)),
      transcript_(transcript),
      input_(std::move(input)) {
    // Every modal form the input's driver runs is written as a dialog line before it runs.
    input_->Attach([this](vcl::TCustomForm& form) { Write("dialog " + DescribeDialog(form)); });
}

TScriptRunner::~TScriptRunner() {
    try {
        FinishSession();
    } catch (...) {
        // A destructor must not throw; the transcript already shows what happened.
    }
}

int TScriptRunner::Run(std::istream& script) {
    std::string line;
    // Numbering starts at 1. RunLine catches each line's failures, so one bad line never stops the
    // script.
    for (int number = 1; std::getline(script, line); ++number) RunLine(number, line);
    // A session still open at the end is finished, so its result line is written too.
    FinishSession();
    // Answers queued with answer or within that no dialog ever took count together as a single
    // error.
    if (const int unused = vcl::HeadlessDriver().PendingAnswers(); unused > 0) {
        ++errors_;
        Write("error: " + std::to_string(unused) + " queued answer(s) found no dialog");
    }
    return errors_;
}

void TScriptRunner::RunLine(int lineNumber, const std::string& line) {
    // The number is kept for queued answers, which report their errors against the line that
    // queued them.
    lineNumber_ = lineNumber;
    ReportingFailures(lineNumber, [&] {
        const TWords words = SplitScriptWords(line);
        // Lines without words are skipped before the echo, so they leave no trace in the
        // transcript.
        if (words.empty()) return;
        if (echo_) Write("> " + TranscriptField(line));
        Dispatch(words);
    });
}

// A script error counts against the line; an error the module raised is written and the script goes on.
template <class Body>
void TScriptRunner::ReportingFailures(int lineNumber, Body&& body) {
    try {
        body();
    } catch (const EScriptError& e) {
        // Only script errors raise the count that Run returns; exceptions from the module are
        // written but not counted.
        ScriptError(lineNumber, e.what());
    } catch (const std::exception& e) {
        Write("exception " + TranscriptField(e.what()));
    } catch (...) {
        Write("exception (not a standard exception)");
    }
}

void TScriptRunner::ScriptError(int lineNumber, const std::string& message) {
    ++errors_;
    Write("error " + std::to_string(lineNumber) + ": " + TranscriptField(message));
}

struct TScriptRunner::TAction {
    const char* Name;
    std::size_t MinArgs;
    std::size_t MaxArgs;
    const char* Usage;
    // This points to the member that runs the action; it receives all the words, the action name
    // included.
    void (TScriptRunner::*Run)(const TWords& words);
};

const TScriptRunner::TAction& TScriptRunner::FindAction(const std::string& name) {
    // The array size must match the number of entries. Names are matched without regard to case,
    // by a linear search.
    static const std::array<TAction, 20> actions{{
        {"session", 3, 5, "session USER COMPANY DATABASE [HWND [EXTRA]]", &TScriptRunner::OpenSession},
        {"show", 0, 0, "show", &TScriptRunner::Show},
        {"hide", 0, 0, "hide", &TScriptRunner::Hide},
        {"info", 0, 0, "info", &TScriptRunner::WriteInformation},
        {"visible", 0, 0, "visible", &TScriptRunner::WriteVisible},
        {"version", 0, 0, "version", &TScriptRunner::WriteVersion},
        {"params", 1, kAnyCount, "params MODE [NAME VALUE]...", &TScriptRunner::SetParameters},
        {"modal", 0, 0, "modal", &TScriptRunner::ShowModal},
        {"focus", 1, 1, "focus CONTROL", &TScriptRunner::FocusControl},
        {"type", 2, 2, "type CONTROL TEXT", &TScriptRunner::TypeText},
        {"key", 1, 2, "key KEY [CONTROL]", &TScriptRunner::PressKey},
        {"click", 1, 1, "click CONTROL", &TScriptRunner::ClickControl},
        {"answer", 1, 2, "answer BUTTON [CHOICE]", &TScriptRunner::QueueAnswer},
        {"within", 1, kAnyCount, "within ACTION [ARGUMENT]...", &TScriptRunner::QueueWithin},
        {"text", 0, 1, "text [CONTROL]", &TScriptRunner::WriteText},
        {"focused", 0, 0, "focused", &TScriptRunner::WriteFocused},
        {"rows", 1, 1, "rows CONTROL", &TScriptRunner::WriteRows},
        {"wait", 0, 0, "wait", &TScriptRunner::ProcessMessages},
        {"screenshot", 1, 1, "screenshot FILE", &TScriptRunner::SaveScreenshot},
        {"free", 0, 0, "free", &TScriptRunner::Free},
    }};
    for (const TAction& action : actions)
        if (rtl::SameText(name, action.Name)) return action;
    throw EScriptError("unknown action \"" + name + "\"");
}

// The action the words name, with as many arguments as it takes.
const TScriptRunner::TAction& TScriptRunner::CheckedAction(const TWords& words, const char* usagePrefix) {
    const TAction& action = FindAction(words[0]);
    const std::size_t count = words.size() - 1;
    // The count leaves out the action name, so "key F2 edName" has 2 arguments. The prefix lets
    // within report "usage: within key KEY [CONTROL]".
    if (count < action.MinArgs || count > action.MaxArgs)
        throw EScriptError(std::string("usage: ") + usagePrefix + action.Usage);
    return action;
}

void TScriptRunner::Dispatch(const TWords& words) {
    const TAction& action = CheckedAction(words, "");
    // wait is the shell's own message loop; every other action is a call into
    // the module from that loop, under which no form is freed.
    if (action.Run == &TScriptRunner::ProcessMessages) {
        (this->*action.Run)(words);
        return;
    }
    // The handler lives for the whole action, and afterwards Settle lets the input finish what the
    // action set off.
    const vcl::TRunningHandler handler;
    (this->*action.Run)(words);
    input_->Settle();
}

// ---- The controller -------------------------------------------------------------------

void TScriptRunner::OpenSession(const TWords& words) {
    // The parameters, including the integer check of HWND, are built before the open-session
    // check. words[1] to words[3] are the user, the company and the database.
    std::vector<rtl::Variant> params{words[1], words[2], words[3]};
    if (words.size() > 4) params.emplace_back(IntegerArgument(words[4], "HWND"));
    if (words.size() > 5) params.emplace_back(words[5]);
    if (program_) throw EScriptError("a session is open: free it first");
    // Sign-in comes before any program session exists, so a refusal opens nothing.
    SignIn({words[1], words[2], words[3]});

    TProgramEvents events;
    events.MessageRequested = [this](const std::string& type, const std::string& number) {
        Write("message " + type + " " + number);
    };
    events.HelpRequested = [this](const THelpRequest& request) {
        Write("help " + request.Subsystem + "|" + request.HelpId);
    };
    events.Notified = [this](int code) { Write("notify " + HexCode(code)); };
    // The context carries the installation and the session's user, company and database.
    auto context = std::make_shared<TShellContext>(TShellContext{installation_, {words[1], words[2], words[3]}});
    try {
        program_ = std::make_unique<TProgramSession>(getController_, std::move(context), std::move(events));
    } catch (const EProgramError& e) {
        // The error becomes a script error, so a module without a controller counts against this
        // line.
        throw EScriptError(e.Message());
    }
    // The controller's answer to Initialize is written as "initialize N".
    Write("initialize " + std::to_string(program_->Initialize(std::move(params))));
}

// Signs the session's user in, unless the process is signed in as that user
// already; a refusal is a script error and opens no session.
void TScriptRunner::SignIn(const rtl::TPrincipal& principal) {
    // Sign-in is skipped only when the last sign-in was this principal and the process still runs
    // as that principal.
    if (principal == signedIn_ && rtl::ProcessPrincipal() == principal) return;
    // This is cleared before the attempt, so a failed sign-in forces a new attempt the next time.
    signedIn_ = {};
    if (password_.empty())
        throw EScriptError("sign-in of " + principal.User + " refused: no password given (vxshell --password-file FILE)");
    try {
        SignInProcess(principal, password_);
    } catch (const suite::ESignInError& e) {
        throw EScriptError("sign-in refused: " + e.Message());
    } catch (const std::exception& e) {
        throw EScriptError("sign-in of " + principal.User + " failed: " + e.what());
    }
    signedIn_ = principal;
}

void TScriptRunner::FinishSession() {
    if (!program_) return;
    const TProgramResult result = program_->Finish();
    // With program_ reset, Controller reports that no session is open from here on.
    program_.reset();
    Write("result " + std::to_string(result.Flag) + "|" + TranscriptField(result.Value));
}

void TScriptRunner::Show(const TWords&) { Controller().SetVisible(-1); }

void TScriptRunner::Hide(const TWords&) { Controller().SetVisible(0); }

void TScriptRunner::WriteVisible(const TWords&) { Write("visible " + std::to_string(Controller().GetVisible())); }

void TScriptRunner::ProcessMessages(const TWords&) { input_->DeliverMessages(); }

// screenshot FILE: a PNG of the window the script acts on; a relative name
// is taken in the screenshot folder.
void TScriptRunner::SaveScreenshot(const TWords& words) {
    std::filesystem::path file(words[1]);
    // With folder "out", "shot.png" becomes "out/shot.png". An absolute path, or any path when no
    // folder is set, is used as given.
    if (file.is_relative() && !screenshotFolder_.empty()) file = std::filesystem::path(screenshotFolder_) / file;
    input_->Screenshot(Form(), file.string());
}

void TScriptRunner::Free(const TWords&) {
    // The call is made only for its check: with no session open, free is a script error rather
    // than doing nothing.
    Controller();
    FinishSession();
}

void TScriptRunner::WriteInformation(const TWords&) {
    rtl::Variant information;
    // A nonzero return writes "info -1". Otherwise the elements from the low to the high bound are
    // written joined by "|".
    if (Controller().GetInformation(information) != 0) {
        Write("info -1");
        return;
    }
    std::string line = "info ";
    for (int i = information.LowBound(); i <= information.HighBound(); ++i) {
        if (i > information.LowBound()) line += "|";
        line += TranscriptField(rtl::VarToStr(information[i]));
    }
    Write(line);
}

void TScriptRunner::WriteVersion(const TWords&) {
    std::string version;
    Controller().GetVersion(version);
    Write("version " + TranscriptField(version));
}

// params MODE [NAME VALUE]...: the run request [MODE, [false, [NAME, VALUE, ...]]]
// passed as element [1] of the host's array.
void TScriptRunner::SetParameters(const TWords& words) {
    // words holds "params" and MODE and then the pairs, so an even count means every name has a
    // value. "params 1 A" has 3 words and is refused.
    if (words.size() % 2 != 0) throw EScriptError("params needs a value for every name");
    const int mode = IntegerArgument(words[1], "MODE");
    std::vector<rtl::Variant> request{mode};
    if (words.size() > 2) {
        // "params 2 NAME Bob" sends [false, [2, [false, [NAME, Bob]]]], and "params 2" sends
        // [false, [2]]. The values stay strings.
        std::vector<rtl::Variant> pairs(words.begin() + 2, words.end());
        request.push_back(rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf(std::move(pairs))}));
    }
    const rtl::Variant params = rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf(std::move(request))});
    Write("params " + std::to_string(Controller().SetParameters(params)));
}

void TScriptRunner::ShowModal(const TWords&) {
    rtl::Variant result;
    Controller().ShowModal(result);
    Write("modal " + TranscriptField(rtl::VarToStr(result)));
}

TDLLBaseController& TScriptRunner::Controller() {
    if (!program_) throw EScriptError("no session is open");
    return program_->Controller();
}

// ---- The form and its controls -----------------------------------------------------------

vcl::TCustomForm& TScriptRunner::Form() {
    // Inside a queued action, the innermost dialog is the form acted on.
    if (!dialogs_.empty()) return *dialogs_.back();
    const vcl::HWND handle = Controller().GetWindowHandle();
    auto* form = dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(handle));
    // The script error is raised when the controller's window handle names no form.
    if (!form) throw EScriptError("the controller has no form");
    return *form;
}

vcl::TControl& TScriptRunner::FindControl(const std::string& name) {
    vcl::TCustomForm& form = Form();
    auto* control = dynamic_cast<vcl::TControl*>(FindComponentDeep(form, name));
    if (!control) throw EScriptError("the form " + form.Name() + " has no control \"" + name + "\"");
    return *control;
}

vcl::TWinControl& TScriptRunner::FocusableControl(const std::string& name) {
    auto* control = dynamic_cast<vcl::TWinControl*>(&FindControl(name));
    if (!control) throw EScriptError("the control \"" + name + "\" cannot take the focus");
    if (!control->CanFocus())
        throw EScriptError("the control \"" + name + "\" cannot take the focus now (hidden or disabled)");
    return *control;
}

void TScriptRunner::FocusControl(const TWords& words) { input_->Focus(FocusableControl(words[1])); }

void TScriptRunner::TypeText(const TWords& words) {
    vcl::TWinControl& control = FocusableControl(words[1]);
    // The handle is taken before focusing. Text is typed only if the same control still owns that
    // handle and has the focus after Focus; otherwise nothing is typed and no error is raised.
    const vcl::HWND handle = control.Handle();
    input_->Focus(control);
    if (vcl::FindControl(handle) == &control && control.Focused()) input_->Type(control, words[2]);
}

void TScriptRunner::PressKey(const TWords& words) {
    TKeyStroke stroke;
    if (!TryParseKey(words[1], stroke)) throw EScriptError("unknown key \"" + words[1] + "\"");
    if (words.size() > 2) {
        vcl::TWinControl& control = FocusableControl(words[2]);
        const vcl::HWND handle = control.Handle();
        input_->Focus(control);
        if (vcl::FindControl(handle) != &control || !control.Focused()) return;
        input_->Key(control, stroke.Key, stroke.Shift);
        return;
    }
    // Without a control, the key goes to the current form (the dialog inside within) and from
    // there to its focused control.
    input_->Key(Form(), stroke.Key, stroke.Shift);
}

void TScriptRunner::ClickControl(const TWords& words) {
    vcl::TControl& control = FindControl(words[1]);
    if (!control.Showing() || !control.Enabled())
        throw EScriptError("the control \"" + words[1] + "\" cannot be clicked now (hidden or disabled)");
    input_->Click(control);
}

void TScriptRunner::WriteText(const TWords& words) {
    // Without a control name, the form's name and caption are written; with one, the control's
    // name and text.
    if (words.size() == 1) {
        const vcl::TCustomForm& form = Form();
        Write("text " + form.Name() + "|" + TranscriptField(form.Caption()));
        return;
    }
    const vcl::TControl& control = FindControl(words[1]);
    Write("text " + control.Name() + "|" + TranscriptField(control.Text()));
}

// A list view's column captions, then each row: its caption and the texts
// of its further columns. A string grid's fixed rows are its columns line.
void TScriptRunner::WriteRows(const TWords& words) {
    const vcl::TControl& control = FindControl(words[1]);
    if (const auto* grid = dynamic_cast<const vcl::TStringGrid*>(&control)) {
        WriteGridRows(*grid);
        return;
    }
    const auto* list = dynamic_cast<const vcl::TCustomListView*>(&control);
    if (!list) throw EScriptError("the control \"" + words[1] + "\" is no list view or string grid");
    std::string columns;
    for (int i = 0; i < list->Columns()->Count(); ++i) columns += "|" + TranscriptField(list->Columns()->Items(i)->Caption());
    Write("columns " + list->Name() + columns);
    for (int i = 0; i < list->Items()->Count(); ++i) {
        const vcl::TListItem& item = *list->Items()->Item(i);
        std::string row = "row " + list->Name() + "|" + TranscriptField(item.Caption());
        for (int k = 0; k < item.SubItems()->Count(); ++k) row += "|" + TranscriptField(item.SubItems()->Strings(k));
        Write(row);
    }
}

void TScriptRunner::WriteGridRows(const vcl::TStringGrid& grid) {
    for (int row = 0; row < grid.RowCount(); ++row) {
        // Rows above FixedRows are written as columns lines. Every line holds all the grid's
        // columns, the fixed ones included.
        std::string line = (row < grid.FixedRows() ? "columns " : "row ") + grid.Name();
        for (int col = 0; col < grid.ColCount(); ++col) line += "|" + TranscriptField(grid.Cells(col, row));
        Write(line);
    }
}

void TScriptRunner::WriteFocused(const TWords&) {
    const vcl::TWinControl* active = Form().ActiveControl();
    // "-" stands for no active control.
    Write("focused " + (active ? active->Name() : std::string("-")));
}

// ---- Answers to modal dialogs ----------------------------------------------------------------

void TScriptRunner::QueueAnswer(const TWords& words) {
    vcl::TModalResult result = vcl::mrNone;
    if (!TryParseModalResult(words[1], result))
        throw EScriptError("unknown answer \"" + words[1] +
                                 "\" (OK, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll)");
    const std::string choice = words.size() > 2 ? words[2] : std::string();
    // The line number is captured now because the answer runs later, when a dialog appears, and
    // its errors must go against this line.
    const int line = lineNumber_;
    vcl::HeadlessDriver().QueueAction(
        [this, result, choice, line](vcl::TCustomForm& form) { AnswerForm(form, result, choice, line); });
}

// Queues an action for the next modal window: it acts on that window's
// controls, which stays open for the next queued answer or action.
void TScriptRunner::QueueWithin(const TWords& words) {
    static const std::array<const char*, 8> onWindows{"focus", "type", "key", "click", "text", "focused", "rows",
                                                      "screenshot"};
    const TWords action(words.begin() + 1, words.end());
    // Only actions that work on a window's controls are allowed, compared without regard to case.
    const bool allowed = std::any_of(onWindows.begin(), onWindows.end(),
                                     [&](const char* name) { return rtl::SameText(action[0], name); });
    if (!allowed)
        throw EScriptError("within takes focus, type, key, click, text, focused, rows or screenshot, not \"" +
                           action[0] + "\"");
    // The arguments are checked now, so a wrong count is reported against this line before any
    // dialog appears.
    CheckedAction(action, "within ");
    const int line = lineNumber_;
    vcl::HeadlessDriver().QueueAction(
        [this, action, line](vcl::TCustomForm& form) { RunWithin(form, action, line); });
}

void TScriptRunner::RunWithin(vcl::TCustomForm& form, const TWords& action, int lineNumber) {
    // While the dialog is on dialogs_, Form and FindControl act on it. ReportingFailures catches
    // every exception, so the pop below always runs.
    dialogs_.push_back(&form);
    ReportingFailures(lineNumber, [&] { (this->*FindAction(action[0]).Run)(action); });
    dialogs_.pop_back();
}

// Makes the answer's choice, then presses the button with the answer's result
// (or, when the form has none, closes it with that result). A choice the form
// cannot take is a script error and cancels the form.
void TScriptRunner::AnswerForm(vcl::TCustomForm& form, vcl::TModalResult result, const std::string& choice,
                               int lineNumber) {
    if (!choice.empty()) {
        try {
            auto* choosing = dynamic_cast<TScriptChoice*>(&form);
            if (!choosing) throw EScriptError("the dialog " + form.ClassName() + " takes no choice");
            choosing->ChooseFromScript(choice);
        } catch (const EScriptError& e) {
            ScriptError(lineNumber, e.what());
            // A choice the form cannot take cancels the form, so its modal run returns instead of
            // waiting.
            form.SetModalResult(vcl::mrCancel);
            return;
        }
    }
    // Clicking the button runs its click handling as a user's click would. The result is set
    // directly only when no visible, enabled control carries it.
    if (vcl::TControl* button = ButtonWithResult(form, result)) input_->Click(*button);
    else form.SetModalResult(result);
}

// The stream is flushed after every line, so the transcript is complete up to the last event even
// if the run stops abruptly.
void TScriptRunner::Write(const std::string& line) { transcript_ << line << '\n' << std::flush; }

}  // namespace shell
