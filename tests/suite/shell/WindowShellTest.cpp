// vxshell on real windows, offscreen: the demo scripts give the transcripts
// they give headless, and a script saves pictures of its windows.

#include "ShellTestFixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace shell::test {
namespace {

using ::testing::HasSubstr;

class WindowShellTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !VXSHELL_WINDOWS
        GTEST_SKIP() << "this build has no real windows (Qt 6 Widgets not found)";
#endif
        std::string pattern = os::TempFolder() + "vxshell-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_SCALE_FACTOR", "1", 1);
    }

    void TearDown() override {
        // The job queue's worker of an installation ends once its registry file is gone.
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("QT_SCALE_FACTOR");
    }

    // A new demo installation (each run starts from the same data); its registry file.
    std::string Install(const std::string& name) {
        const std::string folder = folder_ + name;
        const int status = std::system((os::ExecutableFolder() + "vxmkinstall " + folder + " --replace >/dev/null").c_str());
        EXPECT_EQ(status, 0);
        return folder + "/registry.reg";
    }

    // The transcript (standard output only: Qt may note things on standard
    // error) of a demo script run in a new installation.
    TShellRun RunDemo(const std::string& script, const std::string& windows, const std::string& extra = "") {
        const std::string registry = Install(windows.substr(2) + std::to_string(++runs_));
        return RunCommand(os::ExecutableFolder() + "vxshell " + windows + " --registry " + registry +
                          " --password-file " + Source("suite/data/demo/ds.password") + " --echo " + extra + " " +
                          os::ExecutableFolder() + "TRQB58C.so " + script + " 2>>" + folder_ + "stderr.txt");
    }

    std::string WriteScript(const std::string& text) {
        const std::string file = folder_ + "script" + std::to_string(++runs_) + ".vxs";
        std::ofstream(file) << text;
        return file;
    }

    static std::string Source(const std::string& path) { return std::string(VX_SOURCE_DIR) + "/" + path; }

    std::string folder_;
    int runs_ = 0;
};

// The same session through the model's calls and through the window system
// (clicks at the controls' middles, key clicks, modal windows in Qt's loop).
TEST_F(WindowShellTest, TheDemoScriptsGiveTheSameTranscriptInWindows) {
    for (const char* script : {"suite/data/demo/session.vxs", "suite/data/demo/periodic.vxs"}) {
        const TShellRun headless = RunDemo(Source(script), "--headless");
        const TShellRun windows = RunDemo(Source(script), "--window");
        EXPECT_EQ(headless.status, 0) << script << "\n" << headless.output;
        EXPECT_EQ(windows.status, headless.status) << script;
        EXPECT_EQ(windows.output, headless.output) << script;
        EXPECT_THAT(headless.output, HasSubstr("\nresult ")) << script;
    }
}

TEST_F(WindowShellTest, ScreenshotSavesAPngOfTheWindowTheScriptActsOn) {
    const std::string pictures = folder_ + "pictures";
    const std::string script = WriteScript(
        "session DS VXDEMO DEMO 0 x\nshow\nscreenshot program.png\ntype ed01 A003\nfocus ed04\n"
        "within screenshot lookup.png\nanswer OK 1\nkey F2 ed04\nscreenshot " + folder_ + "elsewhere.png\nfree\n");
    const TShellRun run = RunDemo(script, "--window", "--screenshots " + pictures);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& file : {pictures + "/program.png", pictures + "/lookup.png", folder_ + "elsewhere.png"}) {
        std::ifstream picture(file, std::ios::binary);
        const std::string head(std::istreambuf_iterator<char>(picture), {});
        EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
    }
}

}  // namespace
}  // namespace shell::test
