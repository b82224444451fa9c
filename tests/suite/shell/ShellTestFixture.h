#pragma once
// A demo installation in a temporary folder, with the registry variable
// pointing at it, and rows of the shell's tests in its company database:
// the company TESTCO and the table TSTITEM with CHECK and LOOKUP definitions.

#include "platform/ado/VxADO.h"
#include "platform/os/DynLib.h"
#include "platform/os/SysInfo.h"
#include "platform/vcl/UIDriver.h"
#include "suite/data/DemoInstallation.h"
#include "suite/shell/ShellSession.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <memory>
#include <string>

namespace shell::test {

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = os::TempFolder() + "vxshell-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        suite::TDemoInstallationOptions options;
        options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
        files_ = suite::LayOutDemoInstallation(folder_, options);
        ado::TVxADOConnection company("Data Source=" + files_.companyDatabase);
        company.ExecSQL(kTestRows);
    }

    static void TearDownTestSuite() {
        std::filesystem::remove_all(folder_);
        unsetenv("VX_REGISTRY");
    }

    void SetUp() override {
        setenv("VX_REGISTRY", files_.registryFile.c_str(), 1);
        vcl::HeadlessDriver().Reset();
    }

    void TearDown() override { vcl::HeadlessDriver().Reset(); }

    // A context of the demo installation for a session of TESTCO on DEMO.
    static TShellContextPtr Context(TLanguage language = TLanguage::English) {
        TShellInstallation installation = TShellInstallation::FromConfiguration();
        installation.Language = language;
        return std::make_shared<TShellContext>(TShellContext{installation, {"DS", "TESTCO", "DEMO"}});
    }

    static const suite::TDemoInstallation& Files() { return files_; }
    static const std::string& Folder() { return folder_; }

private:
    static constexpr const char* kTestRows = R"SQL(
        INSERT INTO VXSETTING (SY001, SY002, SY003) VALUES
            ('TESTCO', 'Sys001', '4'), ('TESTCO', 'VXR002', 'Test Co.');
        CREATE TABLE TSTITEM (IT001 VARCHAR(10) PRIMARY KEY, IT002 VARCHAR(30), IT003 VARCHAR(1));
        INSERT INTO TSTITEM VALUES ('P01', 'Pencil', 'Y'), ('P02', 'Paper', 'Y'), ('R01', 'Ruler', 'N');
        INSERT INTO VXQUERY (QD001, QD002, QD003, QD004, QD005, QD006, QD007) VALUES
            ('CHECK', 'TSTITEM', '01', 'COMPANY', 'SELECT IT001, IT002 FROM $$TSTITEM WHERE IT001 = :P1', '', ''),
            ('CHECK', 'TSTITEM', '02', 'COMPANY',
             'SELECT IT001, IT002 FROM $$TSTITEM WHERE IT003 = :P1 ORDER BY IT001', '', ''),
            ('LOOKUP', 'TSTITEM', '01', 'COMPANY',
             'SELECT IT001, IT002 FROM $$TSTITEM WHERE IT003 = :P1 ORDER BY IT001', 'Code;Name', 'Items'),
            ('LOOKUP', 'PHRASE', '01', 'COMPANY',
             'SELECT IT002 FROM $$TSTITEM WHERE IT003 = ''Y'' AND :P1 <> '''' ORDER BY IT001', 'Phrase', '');
    )SQL";

    static inline std::string folder_;
    static inline suite::TDemoInstallation files_;
};

// The demo installation with the shell's test module loaded, which serves
// every program the tests open.
class ShellModuleTest : public ShellTest {
protected:
    static void SetUpTestSuite() {
        ShellTest::SetUpTestSuite();
        module_ = std::make_unique<os::TDynamicLibrary>(os::ExecutableFolder() + "libvxshelltestmodule.so");
    }
    static void TearDownTestSuite() {
        module_.reset();
        ShellTest::TearDownTestSuite();
    }

    static inline std::unique_ptr<os::TDynamicLibrary> module_;
};

// The exit status and output (standard error joined) of the program vxshell.
struct TShellRun {
    int status = -1;
    std::string output;
};

// The exit status and standard output of a shell command line.
inline TShellRun RunCommand(const std::string& command) {
    TShellRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs vxshell next to the test program with the arguments (a shell command
// line), headless unless the windows option says otherwise, so that nothing
// depends on whether the machine has a display; standard error joins the output.
inline TShellRun RunShell(const std::string& arguments, const std::string& windows = "--headless") {
    return RunCommand(os::ExecutableFolder() + "vxshell " + windows + " " + arguments + " 2>&1");
}

}  // namespace shell::test
