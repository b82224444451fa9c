// vxshell on real windows, offscreen: the demo scripts give the transcripts
// they give headless, and a script saves pictures of its windows.

#include "ShellTestFixture.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace shell::test {
namespace {

using ::testing::HasSubstr;

// A port on the loopback that nothing listens on now.
std::uint16_t FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

bool Listening(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// The installation's portal service (vxportal), running while this lives.
class TPortalService {
public:
    TPortalService(const std::string& registry, std::uint16_t port) {
        const std::string program = os::ExecutableFolder() + "vxportal";
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(program.c_str(), program.c_str(), "--registry", registry.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !Listening(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~TPortalService() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    TPortalService(const TPortalService&) = delete;
    TPortalService& operator=(const TPortalService&) = delete;

private:
    pid_t pid_ = -1;
};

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

    // A new demo installation (each run starts from the same data) with its
    // portal service on the port; its registry file.
    std::string Install(const std::string& name, std::uint16_t portalPort) {
        const std::string folder = folder_ + name;
        const int status = std::system((os::ExecutableFolder() + "vxmkinstall " + folder + " --replace --portal-port " +
                                        std::to_string(portalPort) + " >/dev/null")
                                           .c_str());
        EXPECT_EQ(status, 0);
        return folder + "/registry.reg";
    }

    // The transcript (standard output only: Qt may note things on standard
    // error) of a demo script run in a new installation, its portal service running.
    TShellRun RunDemo(const std::string& script, const std::string& windows, const std::string& extra = "") {
        const std::uint16_t port = FreePort();
        const std::string registry = Install(windows.substr(2) + std::to_string(++runs_), port);
        const TPortalService portal(registry, port);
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
    const struct {
        const char* script;
        const char* shows;  // a line that proves the session got where it should
    } cases[] = {
        {"suite/data/demo/session.vxs", "\nresult 1|00000002\n"},
        {"suite/data/demo/periodic.vxs", "\nresult 1|00000001\n"},
        {"suite/data/demo/portal.vxs", "\nrow grUser|P0002|"},
    };
    for (const auto& c : cases) {
        const TShellRun headless = RunDemo(Source(c.script), "--headless");
        const TShellRun windows = RunDemo(Source(c.script), "--window");
        EXPECT_EQ(headless.status, 0) << c.script << "\n" << headless.output;
        EXPECT_THAT(headless.output, HasSubstr(c.shows)) << c.script;
        EXPECT_EQ(windows.status, headless.status) << c.script;
        EXPECT_EQ(windows.output, headless.output) << c.script;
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
