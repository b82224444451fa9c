// The built module TRQB58C.so in vxshell, driven by a script over the demo installation.

#include "ShellTestFixture.h"

#include <gmock/gmock.h>

#include <fstream>

namespace shell::test {
namespace {

using ::testing::ContainsRegex;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class ModuleEndToEndTest : public ShellTest {
protected:
    TShellRun RunModule(const std::string& script) const {
        const std::string file = Folder() + "/module.vxs";
        std::ofstream(file) << script;
        return RunShell("--registry " + Files().registryFile + " --password ds-demo --language ENG " + os::ExecutableFolder() +
                        "TRQB58C.so " + file);
    }
};

TEST_F(ModuleEndToEndTest, AFullSessionOpensTheFormAndHandsBackNoRequest) {
    const TShellRun run = RunModule("session DS VXDEMO DEMO 0 x\nshow\ninfo\ntext\nfree\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, StartsWith("notify 0x100\ninitialize 0\nnotify 0x110\n"));
    EXPECT_THAT(run.output, HasSubstr("\ninfo DS|VXDEMO|TRQB58|"));
    EXPECT_THAT(run.output, ContainsRegex("\ntext frmTRQB58\\|[^\n]*\\[示范科技股份有限公司\\]\n"));
    EXPECT_THAT(run.output, EndsWith("notify 0x130\nresult 0|\n"));
}

TEST_F(ModuleEndToEndTest, AThreeElementSessionReportsE000038AndTheFormClosesItself) {
    const TShellRun run = RunModule("session DS VXDEMO DEMO\nwait\ninfo\nfree\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("message E 000038\ndialog Error|"));
    EXPECT_THAT(run.output, HasSubstr("The session parameters are incomplete; the program cannot run.\n"
                                      "initialize 0\nnotify 0x130\ninfo -1\nresult 0|\n"));
}

// The submit closes the form; what the script does next, before the message
// loop has freed it, must not free it under a running method, and once it is
// gone an action on it is a script error.
TEST_F(ModuleEndToEndTest, ActionsAfterASubmitThatClosedTheFormNeitherCrashNorActOnAFreedForm) {
    const TShellRun run = RunModule(
        "session DS VXDEMO DEMO 0 x\nshow\ntype ed01 A003\ntype ed04 RMB\nclick btnOk\n"
        "key F2 ed01\nwait\ninfo\nclick btnOk\nfree\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("\ndialog TfrmLookup|"));
    EXPECT_THAT(run.output, HasSubstr("notify 0x130\ninfo -1\nerror 9: the controller has no form\n"));
    EXPECT_THAT(run.output, ContainsRegex("\nresult 1\\|[0-9]+\n$"));
}

}  // namespace
}  // namespace shell::test
