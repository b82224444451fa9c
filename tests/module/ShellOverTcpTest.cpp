// The built module in the shell against the application server daemon: the
// workstation names a server other than "127.0.0.1", so the program form
// reaches "ReportCounterS.dmReportCounter" through vxappserver over TCP,
// not in its own process.

#include "platform/ado/VxADO.h"
#include "platform/os/SysInfo.h"
#include "tests/platform/midas/MidasTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The output lines of a command (standard error joined).
std::vector<std::string> OutputOf(const std::string& command) {
    // Reads the whole output before splitting it, so a line that spans two 4096-byte reads stays
    // whole. If popen fails the result is empty, which the tests see as an empty vector or as
    // missing lines.
    std::vector<std::string> lines;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return lines;
    std::string output;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
    pclose(pipe);
    std::istringstream stream(output);
    // std::getline drops each newline, so lines.back() is the last printed line without its
    // terminator.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class ShellOverTcpTest : public ::testing::Test {
protected:
    // Each test gets its own sequence of steps: a fresh temporary folder, a demo install into it,
    // a daemon on that install's registry, and then the client ini pointed at the daemon. Each
    // ASSERT ends SetUp at the first failure, so no later step runs against a missing install or
    // daemon.
    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxshell_tcp_XXXXXX";
        // mkdtemp overwrites the XXXXXX in the buffer of pattern, so afterwards pattern names the
        // folder it created.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        const std::string install = os::ExecutableFolder() + "vxmkinstall " + folder_ + "demo > " + folder_ +
                                    "install.log 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << midastest::ReadFile(folder_ + "install.log");
        registry_ = folder_ + "demo/registry.reg";
        // Port 0 lets the daemon take any free port. Port() reports the port it got, and a value
        // of 0 or less means it did not come up, so its log is printed.
        daemon_.emplace(std::vector<std::string>{"--registry", registry_, "--port", "0"}, folder_ + "daemon.log");
        const int port = daemon_->Port();
        ASSERT_GT(port, 0) << daemon_->Log();
        // Writes "localhost" and the daemon's port into the demo client's ini, so the module's
        // server calls go to this test's daemon.
        midastest::PointWorkstationAt(folder_ + "demo/client/CoravelC.ini", "localhost", port);
    }
    void TearDown() override {
        // Stops the daemon before deleting the folder that holds its registry and log.
        daemon_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Writes the script to session.vxs, replacing any earlier one, and runs vxshell headless on
    // the module library with that script. Each script line is one shell command, and the returned
    // lines are the shell's combined output.
    std::vector<std::string> RunSession(const std::string& script) const {
        const std::string scriptFile = folder_ + "session.vxs";
        std::ofstream(scriptFile) << script;
        return OutputOf(os::ExecutableFolder() + "vxshell --headless --registry " + registry_ + " --password ds-demo " + os::ExecutableFolder() +
                        "TRQB58C.so " + scriptFile);
    }

    // Opens the server's database file in the install directly, without the daemon, so the test
    // sees what the server stored.
    rtl::Variant ServerRows(const std::string& sql) const {
        ado::TVxADOConnection connection("Provider=SQLite;Data Source=" + folder_ + "demo/server/Data/VXSERVER.db");
        return ado::SelectRows(connection, sql);
    }

    std::string folder_;
    std::string registry_;
    std::optional<midastest::Daemon> daemon_;
};

TEST_F(ShellOverTcpTest, TheProgramFormSubmitsToTheJobQueueThroughTheDaemon) {
    // Opens a session and shows the form. It types A003 into ed01 and RMB into ed04, clicks OK,
    // waits for the run, then frees the module.
    const std::vector<std::string> lines = RunSession(
        "session DS VXDEMO DEMO 0 x\nshow\ninfo\ntype ed01 A003\nfocus ed04\ntype ed04 RMB\nfocus btnOk\n"
        "click btnOk\nwait\nfree\n");
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines, Contains("initialize 0")) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines, Contains(::testing::StartsWith("info DS|VXDEMO|TRQB58|")));
    // The result line's "00000001" must also be the RQ001 of the single request row checked below.
    EXPECT_EQ(lines.back(), "result 1|00000001") << ::testing::PrintToString(lines);

    // Every server call travelled over TCP: the module created no server object itself.
    const std::string log = daemon_->Log();
    // The daemon logged each of these calls, which shows that each one reached it over the
    // connection.
    for (const char* call : {"SQLType", "GetPower", "LoadTable", "Request"}) EXPECT_THAT(log, HasSubstr(call)) << call;
    // Exactly one request row exists, holding the number, the program and the user.
    EXPECT_EQ(ServerRows("SELECT RQ001, RQ002, RQ004 FROM VXREQUEST"),
              rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"00000001", "TRQB58", "DS"})}));
}

// A direct run on the server: the host's command 5 runs the month through
// ExecSvrDLL in the daemon; the user sees the server part's summary, and the
// server keeps it when the client ends the run.
TEST_F(ShellOverTcpTest, ADirectRunOnTheServerShowsAndKeepsTheServerPartsSummary) {
    // The text the server part produces for this run; it must appear both in the user's dialog and
    // in the stored request row.
    const std::string summary = "TRQB58 month batch of A003 202405 RMB: 1 deposit, interest 1750.00";
    // Command 5 runs directly with ed01, ed03 and ed04 set; ed03 is given an empty string.
    const std::vector<std::string> lines =
        RunSession("session DS VXDEMO DEMO 0 x\nshow\nparams 5 ed01 A003 ed03 \"\" ed04 RMB\nwait\nfree\n");
    EXPECT_THAT(lines, Contains(::testing::AllOf(::testing::StartsWith("dialog Information|"),
                                                 HasSubstr("处理完毕! " + summary))))
        << ::testing::PrintToString(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "result 1|00000001") << ::testing::PrintToString(lines);
    EXPECT_THAT(daemon_->Log(), HasSubstr("ExecSvrDLL"));

    // The request row is read after "free", so it shows what the server kept once the client ended
    // the run.
    const rtl::Variant request = ServerRows("SELECT RQ008, RQ011 FROM VXREQUEST WHERE RQ001 = '00000001'");
    ASSERT_EQ(request.Length(), 1);
    // RQ008 must be "D" for this direct run, and RQ011 must hold the summary.
    EXPECT_EQ(request[0][0], rtl::Variant("D"));
    EXPECT_THAT(request[0][1].AsString(), HasSubstr(summary));
}

}  // namespace
