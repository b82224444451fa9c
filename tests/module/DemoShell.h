#pragma once
// The built module in the shell: vxmkinstall lays out a demo installation in
// a temporary folder for one edition of the module, vxshell loads that
// edition's TRQB58C.so and runs a session script, and the transcript shows
// what the module did.

#include "platform/ado/VxADO.h"
#include "platform/os/SysInfo.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace demoshell {

struct TRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs a program of the build folder; its output (standard error joined) as lines.
inline TRun RunProgram(const std::string& program, const std::string& arguments) {
    const std::string command = os::ExecutableFolder() + program + " " + arguments + " 2>&1";
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string output;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) run.lines.push_back(line);
    return run;
}

// The module of an edition as the build lays it out: the current edition (9)
// beside the shell, the earlier one (7) in edition7/.
inline std::string ModuleFile(int edition) {
    return os::ExecutableFolder() + (edition == 7 ? "edition7/" : "") + "TRQB58C.so";
}

class DemoShellTest : public ::testing::Test {
protected:
    explicit DemoShellTest(int edition = 9) : edition_(edition) {}

    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxmodule_e2e_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        const TRun install =
            RunProgram("vxmkinstall", folder_ + "demo" + (edition_ == 9 ? "" : " --edition " + std::to_string(edition_)));
        ASSERT_EQ(install.status, 0) << ::testing::PrintToString(install.lines);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The transcript of a session script run by vxshell on the demo installation.
    TRun RunSession(const std::string& script) {
        const std::string scriptFile = folder_ + "session.vxs";
        std::ofstream(scriptFile) << script;
        return RunProgram("vxshell", "--headless --registry " + folder_ + "demo/registry.reg --password ds-demo " +
                                         ModuleFile(edition_) + " " + scriptFile);
    }
    // The rows of a SELECT on the installation's company (DEMO) or server (VXSERVER) database.
    rtl::Variant Rows(const std::string& database, const std::string& sql) const {
        ado::TVxADOConnection connection("Provider=SQLite;Data Source=" + folder_ + "demo/server/Data/" + database +
                                         ".db");
        return ado::SelectRows(connection, sql);
    }
    // The installation's folder, with a trailing "/".
    std::string InstallationFolder() const { return folder_ + "demo/"; }

private:
    int edition_;
    std::string folder_;
};

}  // namespace demoshell
