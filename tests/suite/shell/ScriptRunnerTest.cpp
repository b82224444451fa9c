// The script runner driving the test module (module/ShellTestModule.cpp).

#include "ShellTestFixture.h"

#include "platform/os/DynLib.h"
#include "platform/rtl/Principal.h"
#include "suite/data/DemoInstallation.h"
#include "suite/shell/ScriptRunner.h"

#include <gmock/gmock.h>

#include <sstream>

namespace shell::test {
namespace {

using ::testing::HasSubstr;

class ScriptRunnerTest : public ShellModuleTest {
protected:
    // The transcript of the script; `errors` gets the number of script errors.
    std::string Run(const std::string& script, int* errors = nullptr, bool echo = false,
                    const std::string& password = std::string(suite::kDemoPassword)) {
        // If the module did not load, this check fails and reports the loader's own error text.
        EXPECT_TRUE(module_->Loaded()) << os::LastLibraryError();
        std::ostringstream transcript;
        std::istringstream input(script);
        // The runner calls into the module through its exported controller entry point. It works
        // over the English context's installation and writes each outcome as one line to
        // transcript.
        TScriptRunner runner(module_->Proc<TGetControllerProc>(GetControllerExportName),
                             Context(TLanguage::English)->Installation, transcript);
        // Echo and password must be set before Run, since Run opens every session of the script.
        // The password defaults to the demo password, so sessions sign in unless a test passes
        // another one.
        runner.SetEcho(echo);
        runner.SetPassword(password);
        // Run returns the number of script errors. A session still open at the end of the script
        // is freed here: scripts without "free" still end with notify 0x130 and a result line.
        const int count = runner.Run(input);
        if (errors) *errors = count;
        return transcript.str();
    }

};

// A dialog line reads class|caption|text. The final "result 1|REQ-Alice" carries the flag and the
// value the form handed back after btnIssue submitted the typed name.
TEST_F(ScriptRunnerTest, AFullSessionIssuesARequestAndHandsItToTheShell) {
    // errors starts at -1 so that a Run that never reports a count fails the check at the end.
    int errors = -1;
    EXPECT_EQ(Run("# a full session\n"
                  "session DS VXDEMO DEMO 0 x\n"
                  "show\n"
                  "info\n"
                  "type edName Alice\n"
                  "text edName\n"
                  "click btnIssue\n"
                  "free\n",
                  &errors),
              "notify 0x100\n"
              "initialize 0\n"
              "notify 0x110\n"
              "info DS|VXDEMO|SHELLT|Shell test\n"
              "text edName|Alice\n"
              "message I 000004\n"
              "dialog Information|Information|The request has been submitted as number REQ-Alice.\n"
              "notify 0x120\n"
              "notify 0x130\n"
              "result 1|REQ-Alice\n");
    EXPECT_EQ(errors, 0);
}

// Three session elements instead of five are reported as E 000038 before initialize. After that,
// info shows empty user and company fields. The form closes only once "wait" lets messages run:
// the second info then answers -1 and free gives "result 0|".
TEST_F(ScriptRunnerTest, AShortSessionArrayIsReportedAndTheFormClosesOnceMessagesRun) {
    EXPECT_EQ(Run("session DS VXDEMO DEMO\n"
                  "info\n"
                  "wait\n"
                  "info\n"
                  "free\n"),
              "notify 0x100\n"
              "message E 000038\n"
              "dialog Error|Error|The session parameters are incomplete; the program cannot run.\n"
              "initialize 0\n"
              "info ||SHELLT|Shell test\n"
              "notify 0x130\n"
              "info -1\n"
              "result 0|\n");
}

// "key Tab" moves the focus from btnIssue to btnClose, as a user's Tab would. The OK queued by
// "answer" is used up by the error dialog that Enter on btnIssue raises for an empty name. Because
// no request was issued, the result is "0|".
TEST_F(ScriptRunnerTest, KeysButtonsAndTheFocusAsAUserWorksThem) {
    EXPECT_EQ(Run("session DS VXDEMO DEMO 0 x\n"
                  "show\n"
                  "focus btnIssue\n"
                  "focused\n"
                  "key Tab\n"
                  "focused\n"
                  "key F1 edName\n"
                  "answer OK\n"
                  "key Enter btnIssue\n"
                  "click btnClose\n"
                  "wait\n"
                  "free\n"),
              "notify 0x100\n"
              "initialize 0\n"
              "notify 0x110\n"
              "focused btnIssue\n"
              "focused btnClose\n"
              "help TST|10010000\n"
              "message E 000001\n"
              "dialog Error|Error|The name entered does not exist. Please enter it again.\n"
              "notify 0x120\n"
              "notify 0x130\n"
              "result 0|\n");
}

TEST_F(ScriptRunnerTest, AnswersPickARowOfTheLookupWindowAndADateOfThePicker) {
    int errors = -1;
    EXPECT_EQ(Run("session DS VXDEMO DEMO 0 x\n"
                  "show\n"
                  "answer OK 2\n"
                  "key F2 edName\n"
                  "text edName\n"
                  "answer Cancel\n"
                  "key F2 edName\n"
                  "text edName\n"
                  "answer OK 20240305\n"
                  "key F3\n"
                  "text edName\n"
                  "answer OK 20241305\n"
                  "key F3\n"
                  "text edName\n",
                  &errors),
              "notify 0x100\n"
              "initialize 0\n"
              "notify 0x110\n"
              "dialog TfrmLookup|Items|\n"
              "text edName|P02\n"
              "dialog TfrmLookup|Items|\n"
              "text edName|P02\n"
              "dialog TfrmInputDay|Pick a Date|\n"
              "text edName|20240305\n"
              "dialog TfrmInputDay|Pick a Date|\n"
              "error 12: \"20241305\" is not a date \"YYYYMMDD\"\n"
              "text edName|20240305\n"
              "notify 0x120\n"
              "notify 0x130\n"
              "result 0|\n");
    EXPECT_EQ(errors, 1);
}

// Queued actions act on the next modal window, which stays open for the next
// one; an action that cannot act on a window is refused when it is queued.
TEST_F(ScriptRunnerTest, WithinActsOnTheModalWindowUntilAnAnswerClosesIt) {
    // Starts at -1 so that a Run that never reports a count fails the check at the end.
    int errors = -1;
    const std::string transcript = Run("session DS VXDEMO DEMO 0 x\n"
                                       "show\n"
                                       "within rows lvRows\n"
                                       "within type edFilter P02\n"
                                       "within rows lvRows\n"
                                       "within text edName\n"
                                       "answer OK 1\n"
                                       "key F2 edName\n"
                                       "text edName\n"
                                       "within free\n",
                                       &errors);
    EXPECT_THAT(transcript, HasSubstr("dialog TfrmLookup|Items|\n"
                                      "columns lvRows|"));
    EXPECT_THAT(transcript, HasSubstr("row lvRows|P02|"));
    EXPECT_THAT(transcript, HasSubstr("error 6: the form frmLookup has no control \"edName\"\n"));
    EXPECT_THAT(transcript, HasSubstr("text edName|P02\n"));
    EXPECT_THAT(transcript, HasSubstr("error 10: within takes focus, type, key, click, text, focused, rows or screenshot, not \"free\"\n"));
    EXPECT_EQ(errors, 2);
}

// "params" hands the run request to the controller: mode 0, then name/value pairs. The quoted
// value keeps its spaces. No "show" runs here, so no notify 0x110 appears.
TEST_F(ScriptRunnerTest, ParamsPassTheRunRequestToTheController) {
    EXPECT_EQ(Run("session DS VXDEMO DEMO 0 x\n"
                  "params 0 edName \"from the host\"\n"
                  "text edName\n"),
              "notify 0x100\n"
              "initialize 0\n"
              "params 0\n"
              "text edName|from the host\n"
              "notify 0x130\n"
              "result 0|\n");
}

// The columns line lists the headers, and each row line lists the cells. The tab inside a cell is
// written as the two characters \t, so every row stays on one transcript line.
TEST_F(ScriptRunnerTest, RowsShowAListViewsColumnsAndRows) {
    int errors = -1;
    EXPECT_EQ(Run("session DS VXDEMO DEMO 0 x\n"
                  "rows lvItems\n"
                  "rows edName\n"
                  "free\n",
                  &errors),
              "notify 0x100\n"
              "initialize 0\n"
              "columns lvItems|Item|Note\n"
              "row lvItems|first|first\\tnote\n"
              "row lvItems|second|second\\tnote\n"
              "error 3: the control \"edName\" is no list view or string grid\n"
              "notify 0x130\n"
              "result 0|\n");
    EXPECT_EQ(errors, 1);
}

TEST_F(ScriptRunnerTest, ScriptErrorsAreReportedAndTheScriptGoesOn) {
    int errors = 0;
    const std::string transcript = Run("show\n"
                                       "dance\n"
                                       "session DS VXDEMO\n"
                                       "session DS VXDEMO DEMO 0 x\n"
                                       "session DS VXDEMO DEMO 0 x\n"
                                       "session DS VXDEMO DEMO zero x\n"
                                       "click edNothing\n"
                                       "focus edName\n"
                                       "key Hyper+Q\n"
                                       "answer Maybe\n"
                                       "type edName \"unclosed\n"
                                       "params 0 edName\n"
                                       "screenshot form.png\n"
                                       "info\n",
                                       &errors);
    EXPECT_EQ(transcript,
              "error 1: no session is open\n"
              "error 2: unknown action \"dance\"\n"
              "error 3: usage: session USER COMPANY DATABASE [HWND [EXTRA]]\n"
              "notify 0x100\n"
              "initialize 0\n"
              "error 5: a session is open: free it first\n"
              "error 6: HWND must be an integer, not \"zero\"\n"
              "error 7: the form frmShellTest has no control \"edNothing\"\n"
              "error 8: the control \"edName\" cannot take the focus now (hidden or disabled)\n"
              "error 9: unknown key \"Hyper+Q\"\n"
              "error 10: unknown answer \"Maybe\" (OK, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll)\n"
              "error 11: the quoted word is not closed\n"
              "error 12: params needs a value for every name\n"
              "error 13: screenshot needs real windows: run vxshell with --window\n"
              "info DS|VXDEMO|SHELLT|Shell test\n"
              "notify 0x130\n"
              "result 0|\n");
    EXPECT_EQ(errors, 12);
}

TEST_F(ScriptRunnerTest, AChoiceADialogCannotTakeAndUnusedAnswersAreErrors) {
    int errors = 0;
    const std::string transcript = Run("session DS VXDEMO DEMO 0 x\n"
                                       "show\n"
                                       "answer OK 2\n"
                                       "click btnIssue\n"
                                       "answer Yes\n"
                                       "free\n",
                                       &errors);
    EXPECT_THAT(transcript, HasSubstr("error 3: the dialog TMessageForm takes no choice\n"));
    EXPECT_THAT(transcript, HasSubstr("error: 1 queued answer(s) found no dialog\n"));
    EXPECT_EQ(errors, 2);
}

// A session opens only for a user whose password the shell checked; a refusal
// is an error line that shows no password, and the script goes on.
TEST_F(ScriptRunnerTest, ASessionOpensOnlyAfterItsUserSignedIn) {
    // A case is a label, a one-line script, the password given to the runner, and the exact
    // transcript expected.
    struct Case {
        const char* name;
        const char* script;
        const char* password;
        const char* transcript;
    };
    const Case cases[] = {
        {"wrong password", "session DS VXDEMO DEMO\n", "ds-demo-wrong",
         "error 1: sign-in refused: Wrong user id or password (user DS, company VXDEMO, database DEMO)\n"},
        {"no password", "session DS VXDEMO DEMO\n", "",
         "error 1: sign-in of DS refused: no password given (vxshell --password-file FILE)\n"},
        {"another user's password", "session FIN01 VXDEMO DEMO\n", "ds-demo",
         "error 1: sign-in refused: Wrong user id or password (user FIN01, company VXDEMO, database DEMO)\n"},
    };
    // The refusal text names user, company and database but never the password. The
    // missing-password case tells how to pass one to vxshell.
    for (const Case& c : cases) {
        int errors = 0;
        EXPECT_EQ(Run(c.script, &errors, false, c.password), c.transcript) << c.name;
        EXPECT_EQ(errors, 1) << c.name;
        // After a refusal the process principal stays empty, so no signed-in user carries over
        // into the next case.
        EXPECT_TRUE(rtl::ProcessPrincipal().Empty()) << c.name;
    }
}

// Only action lines are echoed, prefixed "> " and ahead of their outcome lines; the comment line
// is not.
TEST_F(ScriptRunnerTest, EchoShowsEachActionBeforeItsOutcome) {
    EXPECT_EQ(Run("# not echoed\nsession DS VXDEMO DEMO 0 x\nfree\n", nullptr, true),
              "> session DS VXDEMO DEMO 0 x\n"
              "notify 0x100\n"
              "initialize 0\n"
              "> free\n"
              "notify 0x130\n"
              "result 0|\n");
}

// TranscriptField escapes CR, LF and tab as \r, \n and \t, so one field never breaks a transcript
// line.
TEST(TranscriptFieldTest, WritesLineBreaksAndTabsAsEscapes) {
    EXPECT_EQ(TranscriptField("VXR DLL Internal Error :\rNot Assign\n\tx"),
              "VXR DLL Internal Error :\\rNot Assign\\n\\tx");
}

}  // namespace
}  // namespace shell::test
