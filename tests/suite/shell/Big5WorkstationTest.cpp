// The built module in vxshell on a Big5 workstation: the suite's translator
// library shows the program form in traditional characters.

#include "ShellTestFixture.h"

#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace shell::test {
namespace {

using ::testing::ContainsRegex;
using ::testing::EndsWith;

// Each test gets a new temporary folder holding a demo installation laid out for code page 950,
// with the server library taken from the executable's folder. TearDown removes the folder.
class Big5WorkstationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxshell-big5-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern then names the folder it made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        suite::TDemoInstallationOptions options;
        options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
        options.uiCodePage = "950";
        files_ = suite::LayOutDemoInstallation(folder_, options);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    TShellRun RunModule(const std::string& script) const {
        const std::string file = folder_ + "/module.vxs";
        // The temporary stream is flushed and closed at the end of this statement, before the
        // shell reads the file.
        std::ofstream(file) << script;
        return RunShell("--registry " + files_.registryFile + " --password ds-demo " + os::ExecutableFolder() + "TRQB58C.so " + file);
    }

    std::string folder_;
    suite::TDemoInstallation files_;
};

TEST_F(Big5WorkstationTest, TheProgramFormIsShownInTraditionalCharacters) {
    const ostest::ScopedEnv codePage("VX_CODEPAGE", "950");
    const TShellRun run = RunModule("session DS VXDEMO DEMO 0 x\nshow\ntext\nfree\n");
    EXPECT_EQ(run.status, 0) << run.output;
    // The form's text line must hold the bracketed text in traditional characters, and the run
    // must end with the notify and result lines.
    EXPECT_THAT(run.output, ContainsRegex("\ntext frmTRQB58\\|[^\n]*\\[示範科技股份有限公司\\]\n"));
    EXPECT_THAT(run.output, EndsWith("notify 0x130\nresult 0|\n"));
}

}  // namespace
}  // namespace shell::test
