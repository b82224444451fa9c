/*
 * Tests the alert log writers: the file name AlertLogFileName builds from a base folder, log name,
 * period code and time; the base folder each writer picks from the installation key; the stamp on
 * each line; and whole lines when two processes write at once. Each fixture test writes the
 * installation key with WriteInstallationKey before the log call it should steer. Logs that land
 * beside the test program sit outside the test folder, so RemoveProgramLog deletes them
 * afterwards. Every line ends in CR LF, which CrLfLines and the "\r\n" patterns rely on.
 */
#include "support/AlertLog.h"

#include "SupportTestFixture.h"

#include "platform/os/SysInfo.h"
#include "platform/rtl/DateTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace vx;
using supporttest::CrLfLines;
using supporttest::ReadFile;
using supporttest::TodayStamp;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

TEST(AlertLogFileName, PeriodChoosesTheStampAndADottedNameGetsNoExtension) {
    // The time is late in the day, yet every day stamp still reads 20240305.
    const rtl::TDateTime fifthOfMarch = rtl::EncodeDateTime(2024, 3, 5, 23, 59, 0, 0);
    struct Case {
        const char* logName;
        const char* period;
        const char* expected;
    };
    const Case cases[] = {
        {"libstrs", "M", "L\\Alert_libstrs_202403.log"},
        {"libstrs", "Y", "L\\Alert_libstrs_2024.log"},
        {"libstrs", "D", "L\\Alert_libstrs_20240305.log"},
        {"libstrs", "m", "L\\Alert_libstrs_20240305.log"},  // period codes are exact
        {"libstrs", "", "L\\Alert_libstrs_20240305.log"},
        {"trace.txt", "M", "L\\Alert_trace.txt_202403"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlertLogFileName("L", c.logName, c.period, fifthOfMarch), c.expected) << c.logName << " " << c.period;
}

class AlertLogTest : public supporttest::SupportTest {
protected:
    // The alert log file of today below the base folder.
    static std::string TodaysLog(const std::string& baseFolder, const std::string& logName) {
        // The path uses backslashes as AlertLogFileName does, and its stamp is the daily one
        // matching period D. ReadFile reads it directly, and RemoveProgramLog passes it through
        // os::NativePath first.
        return baseFolder + "\\Log\\Alert_" + logName + "_" + TodayStamp() + ".log";
    }
    // Removes a log written beside the test program, and its folder when nothing else is in it.
    static void RemoveProgramLog(const std::string& logName) {
        std::filesystem::remove(os::NativePath(TodaysLog(os::ExecutableFolder(), logName)));
        std::error_code notEmpty;
        // The error_code overload does not throw when the Log folder still holds other files; the
        // folder simply stays.
        std::filesystem::remove(os::NativePath(os::ExecutableFolder() + "Log"), notEmpty);
    }
};

TEST_F(AlertLogTest, AppendsStampedLinesBelowTheClientFolder) {
    WriteInstallationKey({{"ClientPath", Folder() + "client"}, {"ServerPath", Folder() + "server"}});
    EXPECT_EQ(GetLogBaseFolder(), Folder() + "client");
    ASSERT_TRUE(WriteAlertLog("libstrs", "first", "D"));
    // The second message holds a percent sign and a CR LF. The percent sign arrives unchanged, and
    // only the first of the two lines gets a stamp.
    ASSERT_TRUE(WriteAlertLog("libstrs", "100% two\r\nlines", "D"));
    // The stamp under the default settings is [yyyy/mm/dd hh:nn:ss:zzz], with milliseconds after a
    // colon, followed by a space.
    const std::string stamp = R"(\[[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}\] )";
    EXPECT_THAT(CrLfLines(ReadFile(TodaysLog(Folder() + "client", "libstrs"))),
                ElementsAre(MatchesRegex(stamp + "first"), MatchesRegex(stamp + "100% two"), "lines"));
}

TEST_F(AlertLogTest, StampUsesTheDateAndTimeSeparatorsOfTheSettings) {
    WriteInstallationKey({{"ClientPath", Folder() + "client"}});
    const rtl::TFormatSettings original = rtl::GetFormatSettings();
    rtl::TFormatSettings dashed = original;
    dashed.DateSeparator = '-';
    dashed.TimeSeparator = '.';
    rtl::SetFormatSettings(dashed);
    // The result is kept and the original settings are restored before any assertion, so a failing
    // ASSERT cannot leave the dashed separators in place for later tests.
    const bool written = WriteAlertLog("sep", "text", "D");
    rtl::SetFormatSettings(original);
    ASSERT_TRUE(written);
    EXPECT_THAT(ReadFile(TodaysLog(Folder() + "client", "sep")),
                MatchesRegex(R"(\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\.[0-9]{2}\.[0-9]{2}\.[0-9]{3}\] text)" "\r\n"));
}

TEST_F(AlertLogTest, ServerFolderServesWhenTheClientFolderIsEmptyAndKeepsItsSeparator) {
    // An empty ClientPath falls through to ServerPath. That folder comes back with its trailing
    // slash as written, and the log lands below it.
    WriteInstallationKey({{"ClientPath", ""}, {"ServerPath", Folder() + "server/"}});
    EXPECT_EQ(GetLogBaseFolder(), Folder() + "server/");
    ASSERT_TRUE(WriteAlertLog("VXDownLoadNewFileU", "x", "M"));
    const std::string monthly = "Alert_VXDownLoadNewFileU_" + rtl::FormatDateTime("yyyymm", rtl::Now()) + ".log";
    EXPECT_TRUE(std::filesystem::exists(Folder() + "server/Log/" + monthly));
}

// With no key at all, GetLogBaseFolder is empty. WriteAlertLog then falls back to the executable's
// folder and WriteKestruneLog to TempDir.
TEST_F(AlertLogTest, WithoutInstallationFoldersAlertLogsGoBelowTheProgramAndKestruneBelowTemp) {
    EXPECT_EQ(GetLogBaseFolder(), "");
    // The process id keeps this name apart from other runs of the test program, because this file
    // lands outside the test folder.
    const std::string logName = "vxsupport_test_" + std::to_string(::getpid());
    ASSERT_TRUE(WriteAlertLog(logName, "beside the program", "D"));
    const std::string programLog = TodaysLog(os::ExecutableFolder(), logName);
    EXPECT_THAT(ReadFile(programLog), ::testing::HasSubstr("beside the program"));
    RemoveProgramLog(logName);

    ASSERT_TRUE(WriteKestruneLog("in temp"));
    EXPECT_THAT(ReadFile(TodaysLog(TempDir(), "Kestrune")), ::testing::EndsWith("] in temp\r\n"));
}

// WriteDownloadLog ignores ClientPath: its file goes beside the program and the client folder is
// never created.
TEST_F(AlertLogTest, DownloadLogAlwaysGoesBelowTheProgram) {
    WriteInstallationKey({{"ClientPath", Folder() + "client"}});
    const std::string logName = "vxsupport_download_" + std::to_string(::getpid());
    ASSERT_TRUE(WriteDownloadLog(logName, "fetched", "D"));
    const std::string programLog = TodaysLog(os::ExecutableFolder(), logName);
    EXPECT_THAT(ReadFile(programLog), ::testing::HasSubstr("fetched"));
    RemoveProgramLog(logName);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "client"));
}

TEST_F(AlertLogTest, KestruneLineCarriesTheShortDateAndLongTime) {
    WriteInstallationKey({{"ClientPath", Folder() + "client"}});
    ASSERT_TRUE(WriteKestruneLog("report"));
    // The Kestrune stamp is a date with an optional time and no milliseconds.
    EXPECT_THAT(ReadFile(TodaysLog(Folder() + "client", "Kestrune")),
                MatchesRegex(R"(\[[0-9]{4}/[0-9]{2}/[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?\] report)" "\r\n"));
}

TEST_F(AlertLogTest, LongLinesFromTwoProcessesStayWhole) {
    WriteInstallationKey({{"ClientPath", Folder() + "client"}});
    constexpr int kLinesPerProcess = 200;
    constexpr std::size_t kLineLength = 20000;  // several stdio buffers long
    std::vector<pid_t> writers;
    for (char letter : {'a', 'b'}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child only writes and then leaves through _exit, so it skips the gtest and static
        // teardown it inherited. Its exit status carries the result to the parent.
        if (pid == 0) {
            bool allWritten = true;
            for (int i = 0; i < kLinesPerProcess; ++i)
                allWritten = WriteAlertLog("shared", std::string(kLineLength, letter), "D") && allWritten;
            ::_exit(allWritten ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> lines = CrLfLines(ReadFile(TodaysLog(Folder() + "client", "shared")));
    // Two writers times 200 lines gives 400 lines. A line split in two would add to this count.
    EXPECT_EQ(lines.size(), 2u * kLinesPerProcess);
    int torn = 0;
    for (const std::string& line : lines) {
        // The text begins two characters after "] ". A line is whole only when it holds exactly
        // kLineLength copies of its first letter, so a cut line or one mixing a and b counts as
        // torn.
        const std::size_t text = line.find("] ") + 2;
        const bool whole = line.size() == text + kLineLength &&
                           line.find_first_not_of(line[text], text) == std::string::npos;
        torn += whole ? 0 : 1;
    }
    EXPECT_EQ(torn, 0);
}

TEST_F(AlertLogTest, ALogThatCannotBeWrittenGivesFalse) {
    // The installation folder is a file, so no Log folder can be made below it.
    WriteFile("occupied", "not a folder");
    WriteInstallationKey({{"ClientPath", Folder() + "occupied"}});
    EXPECT_FALSE(WriteAlertLog("libstrs", "lost", "D"));
    EXPECT_FALSE(WriteKestruneLog("lost"));
    // The failed writes leave the file in the way untouched.
    EXPECT_EQ(ReadFile(Folder() + "occupied"), "not a folder");
}

}  // namespace
