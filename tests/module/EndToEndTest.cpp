// The built module in the shell: vxmkinstall lays out a demo installation in
// a temporary folder, vxshell loads TRQB58C.so and runs a session script,
// and the transcript shows what the module did.

#include "tests/module/DemoShell.h"

#include "platform/rtl/DateTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using demoshell::TRun;

// The fixture's default edition is 9, so these sessions load the module beside the shell, not the
// one in edition7/.
class EndToEndTest : public demoshell::DemoShellTest {};

TEST_F(EndToEndTest, AFullSessionOpensTheFormAndEndsWithoutARequest) {
    // A five-element session, then show, info, text and free; the transcript is checked line by
    // line below.
    const TRun run = RunSession("session DS VXDEMO DEMO 0 x\nshow\ninfo\ntext\nfree\n");
    EXPECT_EQ(run.status, 0);
    // ASSERT stops the test on any other count, so the fixed indexes 0 to 7 used below stay in
    // range.
    ASSERT_EQ(run.lines.size(), 8u) << ::testing::PrintToString(run.lines);
    EXPECT_THAT(std::vector<std::string>(run.lines.begin(), run.lines.begin() + 3),
                ElementsAre("notify 0x100", "initialize 0", "notify 0x110"));

    const std::string infoPrefix = "info DS|VXDEMO|TRQB58|";
    ASSERT_THAT(run.lines[3], ::testing::StartsWith(infoPrefix));
    // The program name is whatever follows the fixed prefix; it is only required to be non-empty
    // and is then reused to build the expected caption.
    const std::string programName = run.lines[3].substr(infoPrefix.size());
    EXPECT_FALSE(programName.empty());
    // The caption: the program name, then the company title in brackets.
    const std::string captionPrefix = "text frmTRQB58|" + programName + "[";
    EXPECT_THAT(run.lines[4], ::testing::StartsWith(captionPrefix));
    EXPECT_THAT(run.lines[4], ::testing::EndsWith("]"));
    // Together with EndsWith("]") the +1 demands at least one character between the brackets, so
    // an empty company title fails.
    EXPECT_GT(run.lines[4].size(), captionPrefix.size() + 1);

    EXPECT_THAT(std::vector<std::string>(run.lines.begin() + 5, run.lines.end()),
                ElementsAre("notify 0x120", "notify 0x130", "result 0|"));
}

TEST_F(EndToEndTest, AThreeElementSessionReportsE000038AndTheFormCloses) {
    // Only three session elements: the module asks message E 000038 and shows an error dialog, yet
    // initialize still reports 0; info then answers -1 because the form is gone.
    const TRun run = RunSession("session DS VXDEMO DEMO\nwait\ninfo\nfree\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 7u) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(run.lines[0], "notify 0x100");
    EXPECT_EQ(run.lines[1], "message E 000038");
    EXPECT_THAT(run.lines[2], ::testing::StartsWith("dialog Error|"));
    EXPECT_THAT(std::vector<std::string>(run.lines.begin() + 3, run.lines.end()),
                ElementsAre("initialize 0", "notify 0x130", "info -1", "result 0|"));
}

// The month batch run directly by a user: account and currency entered and
// checked, the request registered, the server part run in the module's
// process, the task message written and the request number handed to the shell.
TEST_F(EndToEndTest, ADirectRunRunsTheMonthWritesTheTaskMessageAndHandsTheRequestNumberToTheShell) {
    // Account A003 and currency RMB are typed with focus moves in between so each entry is
    // checked, then the bank name and currency label are read before the query button is clicked.
    const TRun run = RunSession(
        "session DS VXDEMO DEMO 0 x\nshow\ntype ed01 A003\nfocus ed04\ntype ed04 RMB\nfocus btnQuery\n"
        "text ed02\ntext lbl041\nclick btnQuery\nfree\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.lines, ::testing::Contains("text ed02|工商银行深圳分行"));
    EXPECT_THAT(run.lines, ::testing::Contains("text lbl041|人民币"));
    EXPECT_THAT(run.lines, ::testing::Contains(::testing::StartsWith(
                               "dialog Information|银行存款月结批次[示范科技股份有限公司]|处理完毕! TRQB58 month batch "
                               "of A003 202405 RMB: 1 deposit, interest 1750.00")));
    ASSERT_FALSE(run.lines.empty());
    // The last transcript line hands flag 1 and request number 00000001 to the shell.
    EXPECT_EQ(run.lines.back(), "result 1|00000001") << ::testing::PrintToString(run.lines);

    // These rows are read straight from the installation's SQLite files after vxshell has exited,
    // so they show what the module wrote.
    EXPECT_EQ(Rows("DEMO", "SELECT TS008, TS012 FROM NOTTS WHERE TS001 = 'A003' AND TS002 = '202405'"),
              rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({1750.0, "N"})}));
    // The task message key starts with the current date in yyyymmdd form followed by a sequence,
    // so the expectation is computed at run time.
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Now());
    EXPECT_EQ(Rows("DEMO", "SELECT TC001, TC002, TC006 FROM ADMTC"),
              rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({today + "000001", "DS", "银行存款月结已完成"})}));
    // The server database holds exactly one request, numbered as the shell was told and made for
    // TRQB58.
    EXPECT_EQ(Rows("VXSERVER", "SELECT RQ001, RQ002, RQ014 FROM VXREQUEST"),
              rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"00000001", "TRQB58", "C"})}));
}

TEST_F(EndToEndTest, AConfirmedMonthIsRefusedBeforeAnythingIsSent) {
    // Account A001 in USD is a month already confirmed, so the query is refused with E 200280.
    const TRun run = RunSession(
        "session DS VXDEMO DEMO 0 x\nshow\ntype ed01 A001\ntype ed04 USD\nfocus btnQuery\nclick btnQuery\nfree\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.lines, ::testing::Contains("message E 200280"));
    EXPECT_THAT(run.lines, ::testing::Contains(::testing::StartsWith("dialog Error|")));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "result 0|") << ::testing::PrintToString(run.lines);
    // Zero rows in both databases show that neither a request nor a task message was written.
    EXPECT_EQ(Rows("VXSERVER", "SELECT COUNT(*) FROM VXREQUEST"), rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({0})}));
    EXPECT_EQ(Rows("DEMO", "SELECT COUNT(*) FROM ADMTC"), rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({0})}));
}

}  // namespace
