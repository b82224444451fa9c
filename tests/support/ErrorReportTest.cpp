/*
 * Checks that WriteErrorReport appends reports to the day's Alert_Kestrune log under the client
 * folder named in the installation key, and what each kind of exception writes there. Each report
 * starts with a dashed header line. With an error, it adds a label line, the error's own lines and
 * a count. A programmer message line follows when that message is not blank. ReportLines reads the
 * whole day's log back, so a test sees every report its calls wrote, in order.
 */
#include "support/ErrorReport.h"

#include "SupportTestFixture.h"

#include "platform/rtl/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ios>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace vx;
using supporttest::CrLfLines;
using supporttest::ReadFile;
using supporttest::TodayStamp;
using ::testing::ElementsAre;

// Half of the header rule: a header is two of these joined directly, or joined around " on <place>
// " when a non-blank place is given.
const std::string kDashes(34, '-');

class ErrorReportTest : public supporttest::SupportTest {
protected:
    // ClientPath must be written before any report, since ReportLines reads the log from the Log
    // folder under it.
    void SetUp() override {
        SupportTest::SetUp();
        WriteInstallationKey({{"ClientPath", Folder() + "client"}});
    }

    // The report's lines without their stamps ("[...] "); a line of the
    // report that holds a line break shows as two lines.
    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        for (const std::string& line :
             CrLfLines(ReadFile(Folder() + "client/Log/Alert_Kestrune_" + TodayStamp() + ".log"))) {
            // Only a line that starts with '[' loses its stamp, up to the first "] "; for "[x]
            // text" the kept part is "text".
            std::size_t stampEnd = line.starts_with('[') ? line.find("] ") : std::string::npos;
            lines.push_back(stampEnd == std::string::npos ? line : line.substr(stampEnd + 2));
        }
        return lines;
    }
};

TEST_F(ErrorReportTest, WithoutAnErrorOrPlaceOnlyTheHeaderAndTheProgrammerMessage) {
    // The second call writes only a bare header, which is the third expected line: a blank place
    // adds no " on " part and a message of spaces writes no message line, while the first message
    // keeps its trailing space.
    WriteErrorReport(nullptr, "", "check the settings ");
    WriteErrorReport(nullptr, "  ", "  ");
    EXPECT_THAT(ReportLines(), ElementsAre(kDashes + kDashes, "Programer Message: check the settings ", kDashes + kDashes));
}

TEST_F(ErrorReportTest, PlaceGoesIntoTheHeader) {
    WriteErrorReport(nullptr, "LoadSettings", "");
    EXPECT_THAT(ReportLines(), ElementsAre(kDashes + " on LoadSettings " + kDashes));
}

TEST_F(ErrorReportTest, DatabaseEngineErrorWritesOneNumberedLinePerError) {
    // Errors are numbered from 01 in two digits, and the '%' in a message comes out as it is.
    EDBEngineError error("engine failed", {{17, "no server"}, {4060, "no database"}, {18456, "login 100% wrong"}});
    WriteErrorReport(&error, "Open", "");
    EXPECT_THAT(ReportLines(), ElementsAre(kDashes + " on Open " + kDashes, "讯息信息:",
                                           "EDBEngineError Error 01: Code: 17, Message: no server",
                                           "EDBEngineError Error 02: Code: 4060, Message: no database",
                                           "EDBEngineError Error 03: Code: 18456, Message: login 100% wrong",
                                           "ErrorMessage Count: 3"));
}

TEST_F(ErrorReportTest, DatabaseEngineErrorWithoutErrorsCountsNone) {
    EDBEngineError error("engine failed", {});
    WriteErrorReport(&error, "", "");
    EXPECT_THAT(ReportLines(), ElementsAre(kDashes + kDashes, "讯息信息:", "ErrorMessage Count: 0"));
}

TEST_F(ErrorReportTest, SystemAndInputOutputErrorsCarryTheirCodes) {
    // Each of these three reports is four lines (header, label, numbered line, count), so the
    // numbered lines sit at 2, 6 and 10 and the last count at 11. A system_error is reported as
    // EWin32Error, and both filesystem_error and ios_base::failure as EInOutError, each with its
    // error code's value.
    const std::system_error system(std::error_code(ENOENT, std::generic_category()), "open");
    const std::filesystem::filesystem_error files("copy", std::error_code(EACCES, std::generic_category()));
    const std::ios_base::failure stream("read");
    WriteErrorReport(&system, "", "");
    WriteErrorReport(&files, "", "");
    WriteErrorReport(&stream, "", "");
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], "EWin32Error Error 01: Code: 2, Message: " + std::string(system.what()));
    EXPECT_EQ(lines[6], "EInOutError Error 01: Code: 13, Message: " + std::string(files.what()));
    EXPECT_EQ(lines[10], "EInOutError Error 01: Code: " + std::to_string(stream.code().value()) +
                             ", Message: " + std::string(stream.what()));
    EXPECT_EQ(lines[11], "ErrorMessage Count: 1");
}

TEST_F(ErrorReportTest, OtherExceptionsNameTheirClassAndKeepTheMessageAsItIs) {
    const rtl::EConvertError error("50% of %s %d");
    WriteErrorReport(&error, "place", "解析 Sa 时发生错误!");
    EXPECT_THAT(ReportLines(),
                ElementsAre(kDashes + " on place " + kDashes, "讯息信息:", "Exception is EConvertError",
                            "Message 01: 50% of %s %d", "ErrorMessage Count: 1", "Programer Message: 解析 Sa 时发生错误!"));
}

// Namespace qualifiers are dropped, so rtl::EConvertError gives EConvertError.
TEST(ExceptionClassName, DropsNamespaces) {
    EXPECT_EQ(ExceptionClassName(rtl::EConvertError("x")), "EConvertError");
    EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "runtime_error");
    EXPECT_EQ(ExceptionClassName(EDBEngineError("x", {})), "EDBEngineError");
}

}  // namespace
