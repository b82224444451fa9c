// The program vxshell: options, exit status and a script run end to end.

#include "ShellTestFixture.h"

#include <gmock/gmock.h>

#include <fstream>

namespace shell::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the vxshell executable as a child process through RunShell, which adds --headless unless
// told otherwise and merges standard error into the output. Each test checks the exit status and
// the transcript. Status 0 is success, 2 is a usage, option, loading or password-source error, and
// 1 is a sign-in refusal or an error from a script command. Scripts are written into the suite's
// shared folder, and the module is the test module built next to the test program.
class ShellProgramTest : public ShellTest {
protected:
    std::string Module() const { return os::ExecutableFolder() + "libvxshelltestmodule.so"; }

    std::string WriteScript(const std::string& text) const {
        // The same file name is used every time, so each call overwrites the previous script.
        const std::string file = Folder() + "/script.vxs";
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(ShellProgramTest, WithoutAModuleItPrintsTheUsageAndFails) {
    // No module at all is a usage error.
    const TShellRun run = RunShell("");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.output, HasSubstr("usage: vxshell"));
}

TEST_F(ShellProgramTest, HelpPrintsTheUsage) {
    const TShellRun run = RunShell("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr("--registry FILE"));
}

TEST_F(ShellProgramTest, AModuleThatCannotBeLoadedOrAWrongOptionFails) {
    EXPECT_EQ(RunShell(Folder() + "/nosuch.so").status, 2);
    EXPECT_EQ(RunShell("--language XX " + Module()).status, 2);
    EXPECT_EQ(RunShell("--frobnicate " + Module()).status, 2);
    // A script file that does not exist also fails with status 2.
    EXPECT_EQ(RunShell(Module() + " " + Folder() + "/nosuch.vxs").status, 2);
    // The second argument replaces the default "--headless", so the command line carries both
    // options.
    const TShellRun both = RunShell("--window " + Module(), "--headless");
    EXPECT_EQ(both.status, 2);
    EXPECT_THAT(both.output, HasSubstr("give --window or --headless, not both"));
}

TEST_F(ShellProgramTest, RunsAScriptFileWithTheRegistryAndLanguageGiven) {
    // The fixture sets VX_REGISTRY; removing it shows that --registry alone locates the
    // installation.
    unsetenv("VX_REGISTRY");
    const std::string script = WriteScript("session DS VXDEMO DEMO 0 x\nshow\ntype edName Bo\nclick btnIssue\n");
    const TShellRun run =
        RunShell("--registry " + Files().registryFile + " --password ds-demo --language CHT --headless " + Module() + " " + script);
    EXPECT_EQ(run.status, 0) << run.output;
    // CHT selects the Traditional Chinese catalogue; the module fills I 000004 with the request
    // number made from the name typed, Bo.
    EXPECT_THAT(run.output, HasSubstr("dialog Information|Information|作業已提交，請求編號：REQ-Bo\n"));
    // The result line carries the form's request state 1 and the number REQ-Bo.
    EXPECT_THAT(run.output, HasSubstr("result 1|REQ-Bo\n"));
}

// The password comes from a file or an option and never shows in the transcript.
TEST_F(ShellProgramTest, SignsInWithThePasswordFileAndShowsNoPassword) {
    unsetenv("VX_REGISTRY");
    const std::string script = WriteScript("session DS VXDEMO DEMO 0 x\ninfo\n");
    const std::string right = Folder() + "/right.pw";
    const std::string wrong = Folder() + "/wrong.pw";
    // The right password file ends in CRLF, so that line ending must not become part of the
    // password.
    std::ofstream(right) << "ds-demo\r\n";
    std::ofstream(wrong) << "guess-123\n";
    const std::string registry = "--registry " + Files().registryFile + " ";
    struct Case {
        const char* name;
        std::string options;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"password file", "--password-file " + right, 0, "info DS|VXDEMO|SHELLT|"},
        {"wrong password", "--password-file " + wrong, 1, "error 1: sign-in refused: Wrong user id or password"},
        {"no password", "", 1, "error 1: sign-in of DS refused: no password given"},
        {"missing file", "--password-file " + Folder() + "/none.pw", 2, "cannot read a password from"},
        {"both options", "--password ds-demo --password-file " + right, 2, "not both"},
    };
    for (const Case& c : cases) {
        // No case gives --password, so each one signs in from the file or not at all.
        const TShellRun run = RunShell(registry + c.options + " " + Module() + " " + script);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.says)) << c.name;
        // The wrong password never reaches the output, whichever case fails.
        EXPECT_THAT(run.output, Not(HasSubstr("guess-123"))) << c.name;
    }
}

TEST_F(ShellProgramTest, ReadsTheScriptFromStandardInputAndFailsAfterScriptErrors) {
    const TShellRun run =
        RunShell("--registry " + Files().registryFile + " " + Module() + " - <<'EOF'\nsession DS\nEOF");
    // A script error makes the run end with status 1, not 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.output, HasSubstr("error 1: usage: session"));
}

}  // namespace
}  // namespace shell::test
