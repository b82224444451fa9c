// The earlier edition's TRQB58C.so as it ships: its one export and its
// version, and sessions of vxshell on an installation laid out for it.

#include "tests/module/DemoShell.h"

#include "module/DLLBaseCtrller.h"
#include "platform/os/DynLib.h"
#include "platform/rtl/DateTime.h"
#include "suite/appserver/jobs/RequestStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using demoshell::TRun;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Reads the whole file as raw bytes, so the version text can be searched for inside a binary
// module. A file that cannot be opened leaves the stream failed and gives an empty string, so a
// missing module fails the substring check below instead of throwing.
std::string FileText(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Loads the edition 7 module and resolves symbols by name through the platform loader. The
// controller export must resolve, while the class symbols and the mangled function name must not.
TEST(EarlierModule, ExportsGetControllerAloneAndCarriesItsVersion) {
    const os::TDynamicLibrary module(demoshell::ModuleFile(7));
    ASSERT_TRUE(module.Loaded()) << os::LastLibraryError();
    EXPECT_NE(os::GetProcAddress(module.Handle(), GetControllerExportName), nullptr);
    // Each name is streamed into the failure message, so a failure names the symbol that was
    // unexpectedly exported.
    for (const char* hidden : {"DLLControllerClass", "frmBaseBatchClass", "_Z15LibraryFileNamev"})
        EXPECT_EQ(os::GetProcAddress(module.Handle(), hidden), nullptr) << hidden;

    // The version lines are matched as plain text in the module bytes, newline included. Both
    // edition 7 and edition 9 are checked, so a module file built for the wrong edition fails
    // here.
    const struct {
        int edition;
        const char* version;
    } cases[] = {{7, "FileVersion=7.0.10.0\nProductVersion=7.0\n"}, {9, "FileVersion=9.0.0.0\nProductVersion=9.0\n"}};
    for (const auto& c : cases) {
        const std::string text = FileText(demoshell::ModuleFile(c.edition));
        EXPECT_THAT(text, HasSubstr(c.version)) << c.edition;
    }
}

// Each test in this fixture runs vxshell against the installation laid out for edition 7.
class EarlierEditionSession : public demoshell::DemoShellTest {
protected:
    EarlierEditionSession() : DemoShellTest(7) {}
};

// The options form's language file exists in each of the three language folders, while the notify
// and portal-user dialogs have no package there.
TEST_F(EarlierEditionSession, TheInstallationHasNoPackagesOfTheReceiversDialogs) {
    for (const char* language : {"CHS", "CHT", "ENG"}) {
        const std::string folder = InstallationFolder() + "client/MultiLanguage/" + language + "/";
        EXPECT_TRUE(std::filesystem::exists(folder + "TfrmBaseOpt.Lng")) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder + "TfrmNotify.Lng")) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder + "TfrmPortalUser.Lng")) << folder;
    }
}

// The options form offers the notice kinds; a background request with both
// ticked carries kind 4 to the server.
TEST_F(EarlierEditionSession, ABackgroundRequestCarriesTheNoticeKindBoth) {
    // The script logs in and fills the bank and currency fields, then moves to the option page
    // with Ctrl+Tab. It ticks both notice boxes and asks for chkNotify, which does not exist, so
    // the shell must report the missing control and keep going.
    const TRun run = RunSession(
        "session DS VXDEMO DEMO 0 x\nshow\ntype ed01 A003\nfocus ed04\ntype ed04 RMB\nkey Ctrl+Tab pgOption\n"
        "text grpAlarm\nclick chkAlarm\nclick chkVxPager\ntext chkNotify\nclick btnOk\nwait\nfree\n");
    EXPECT_THAT(run.lines, Contains("text grpAlarm|通知方式"));
    EXPECT_THAT(run.lines, Contains(HasSubstr("has no control \"chkNotify\"")));
    ASSERT_FALSE(run.lines.empty());
    // The last output line is the session's result: state 1 and the issued request number. All
    // lines are printed when it fails.
    EXPECT_EQ(run.lines.back(), "result 1|00000001") << ::testing::PrintToString(run.lines);

    // The stored request is read back from the server database by its number and decoded from
    // RQ010. Element [0][12] holds the notice kind.
    const rtl::Variant rows = Rows("VXSERVER", "SELECT RQ010 FROM VXREQUEST WHERE RQ001 = '00000001'");
    ASSERT_EQ(rows.Length(), 1);
    const rtl::Variant request = jobs::DecodeRequestArray(rtl::VarToStr(rows[0][0]));
    EXPECT_EQ(request[0][12], rtl::Variant(4));
}

// A direct run writes no task message, shows the end message and leaves the
// focus on the direct-run button.
TEST_F(EarlierEditionSession, ADirectRunShowsTheEndMessageAndWritesNoTaskMessage) {
    // The script focuses and clicks the direct-run button, then asks which control has the focus
    // before freeing the form.
    const TRun run = RunSession(
        "session DS VXDEMO DEMO 0 x\nshow\ntype ed01 A003\nfocus ed04\ntype ed04 RMB\nfocus btnQuery\n"
        "click btnQuery\nfocused\nfree\n");
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(run.lines);
    EXPECT_THAT(run.lines, Contains(StartsWith("dialog Information|银行存款月结批次[示范科技股份有限公司]|处理完毕! TRQB58 "
                                               "month batch of A003 202405 RMB: 1 deposit, interest 1750.00")));
    EXPECT_THAT(run.lines, Contains("focused btnQuery"));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "result 1|00000001");
    // ADMTC stays empty because the edition has no task message to write. The deposit's TS008 must
    // equal the interest 1750.00 reported in the end message.
    EXPECT_EQ(Rows("DEMO", "SELECT TC001 FROM ADMTC").Length(), 0);
    EXPECT_EQ(Rows("DEMO", "SELECT TS008 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'"),
              rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({1750.0})}));
}

}  // namespace
