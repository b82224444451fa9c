// Self-update of the server part's local copy: the registry switch, the
// server's file description, fetching and unpacking through the download
// library, the Abort/Retry dialog and the download log.

#include "support/VXDownLoadNewFileU.h"

#include "SupportTestFixture.h"
#include "tests/suite/libs/PackageTestSupport.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/UIDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vx;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// ---- The server's description -----------------------------------------------------------------

TEST(FileDescriptionTest, TakesTaggedOrAssignedFieldsAndNothingElse) {
    // Fields are taken from <Tag>value</Tag> or from Name = 'value'. A tag without its closing
    // mark gives an empty field, and so does an assignment without its closing quote. When both
    // forms are present, the tagged value wins ("2", not "1").
    const struct {
        const char* description;
        const char* modify;
        const char* path;
    } cases[] = {
        {"<Modify>2024-03-05 10:00:00</Modify><Path>D:\\S_PKG\\TRQB58S.DLL</Path>", "2024-03-05 10:00:00",
         "D:\\S_PKG\\TRQB58S.DLL"},
        {"Name = 'x' Modify = '2024-03-05 10:00:00' Path = '/srv/S_PKG/TRQB58S.so' Size = '9'",
         "2024-03-05 10:00:00", "/srv/S_PKG/TRQB58S.so"},
        {"<Modify>2024-03-05<Path>/srv/a.so</Path>", "", "/srv/a.so"},        // no closing mark
        {"Modify = '1' <Modify>2</Modify> Path = '/p/x.so", "2", ""},           // tags first
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const TFileDescription fields = ParseFileDescription(c.description);
        EXPECT_EQ(fields.Modify, c.modify);
        EXPECT_EQ(fields.Path, c.path);
    }
}

// ---- Updating a file --------------------------------------------------------------------------

class SelfUpdateTest : public supporttest::SupportTest {
protected:
    void SetUp() override {
        // The headless driver is reset so that shown dialogs and queued answers start empty in
        // each test.
        SupportTest::SetUp();
        vcl::HeadlessDriver().Reset();
        // An hour back, so a local copy written by WriteLocal is older than the five-minute-old
        // server stamp from Description.
        lastHour_ = std::chrono::system_clock::now() - std::chrono::hours(1);
    }
    void TearDown() override {
        vcl::HeadlessDriver().Reset();
        SupportTest::TearDown();
    }

    // The upgrade switch: no key at all (nullopt), or the key with GoAhead
    // and the public key of the server's signer.
    void WriteSwitch(const std::optional<std::string>& goAhead) const {
        // ClientPath points at the test folder in every case. The GoAhead key and the signer's
        // public key are written only when goAhead holds a value.
        std::string text = "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ClientPath\"=\"" + Folder() + "\"\n";
        if (goAhead)
            text += "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n\"GoAhead\"=\"" + *goAhead + "\"\n" + signer_.PublicKeyLine();
        WriteFile("registry.reg", text);
    }
    // The local copy, written an hour ago.
    std::string WriteLocal(const std::string& bytes) const {
        const std::string file = WriteFile("client/S_PKG/TRQB58S.so", bytes);
        // The mtime is set explicitly, because a freshly written file would be newer than the
        // server's stamp and no update would happen.
        fs::last_write_time(file, std::chrono::file_clock::from_sys(lastHour_));
        return file;
    }
    // The server's copy, as the server keeps it: its archive beside it, in
    // the folder's signed package list.
    std::string WriteServerArchive(const std::vector<ziptest::TZipEntry>& entries) const {
        // A plain server library sits beside the archive. Publish writes the archive under a
        // lower-case name together with the signed package list that the tampering test copies as
        // packages.manifest and packages.manifest.sig.
        WriteFile("Server/S_PKG/TRQB58S.so", "server library");
        signer_.Publish(Folder() + "Server/S_PKG/", "trqb58s.so.zip", entries);
        return Folder() + "Server/S_PKG/TRQB58S.so";
    }
    // The names in the temporary folder.
    std::vector<std::string> TempEntries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(TempDir()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The description the server gives of its copy, changed five minutes ago.
    std::string Description(const std::string& serverFile) const {
        // The same tagged form that ParseFileDescription reads in its first case.
        return "<Modify>" + Stamp(std::chrono::system_clock::now() - std::chrono::minutes(5)) + "</Modify><Path>" +
               serverFile + "</Path>";
    }
    static std::string Stamp(std::chrono::system_clock::time_point instant) {
        return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::LocalDateTime(instant));
    }
    // The lines of today's download log that mention the text (the log below
    // the test program is shared by every test).
    static std::vector<std::string> LogLinesWith(const std::string& text) {
        // The log is dated by today's stamp and shared across tests, so counts are taken only over
        // lines mentioning a text particular to the test.
        const std::string log = os::ExecutableFolder() + "Log/Alert_VXDownLoadNewFileU_" +
                                supporttest::TodayStamp() + ".log";
        std::vector<std::string> lines = supporttest::CrLfLines(supporttest::ReadFile(log));
        std::erase_if(lines, [&text](const std::string& line) { return line.find(text) == std::string::npos; });
        return lines;
    }
    static vcl::THeadlessDriver& Driver() { return vcl::HeadlessDriver(); }

    ziptest::TPackageSigner signer_;

private:
    std::chrono::system_clock::time_point lastHour_;
};

TEST_F(SelfUpdateTest, TheRegistrySwitchIsOnOnlyForGoAheadOne) {
    const struct {
        std::optional<std::string> goAhead;
        bool enabled;
    } cases[] = {{"1", true}, {" 1 ", true}, {"0", false}, {"", false}, {"11", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goAhead.value_or("no key"));
        WriteSwitch(c.goAhead);
        EXPECT_EQ(IsUpgradeEnabled(), c.enabled);
    }
}

TEST_F(SelfUpdateTest, WithTheSwitchOffNothingIsFetchedAndAMissingKeyIsLogged) {
    const std::string local = WriteLocal("local library");
    const std::string description = Description(WriteServerArchive({{"TRQB58S.so", "new library"}}));
    for (const std::optional<std::string>& goAhead : {std::optional<std::string>("0"), std::optional<std::string>()}) {
        WriteSwitch(goAhead);
        std::string message = "untouched";
        // With the switch off the call succeeds and leaves message untouched, so a caller sees no
        // change to report.
        EXPECT_TRUE(UpdateFileFromDescription(description, local, message, true));
        EXPECT_EQ(message, "untouched");
        EXPECT_EQ(supporttest::ReadFile(local), "local library");
        EXPECT_FALSE(fs::exists(TempDir() + "TRQB58S.so.zip"));
    }
    // The missing key is written to the log; the "0" case alone would not log it.
    EXPECT_THAT(LogLinesWith("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"), Not(IsEmpty()));
}

// The archive is fetched into a private folder that goes afterwards: a link
// planted at a name anyone could guess in the temporary folder is not followed.
TEST_F(SelfUpdateTest, AnOlderLocalCopyIsReplacedFromTheServersArchiveFetchedInLowerCase) {
    WriteSwitch("1");
    const std::string local = WriteLocal("local library");
    const std::string description = Description(WriteServerArchive({{"TRQB58S.so", "new library"}}));
    const std::string victim = WriteFile("victim", "precious");
    // The link at the guessable temp name points at an unrelated file that must survive the
    // update.
    fs::create_symlink(victim, TempDir() + "TRQB58S.so.zip");
    std::string message;
    EXPECT_TRUE(UpdateFileFromDescription(description, local, message, true)) << message;
    EXPECT_EQ(supporttest::ReadFile(local), "new library");
    EXPECT_EQ(supporttest::ReadFile(victim), "precious");
    // Only the planted link is left in the temporary folder, so the private fetch folder was
    // removed after use.
    EXPECT_EQ(TempEntries(), std::vector<std::string>{"TRQB58S.so.zip"});
    EXPECT_THAT(Driver().Shown(), IsEmpty());
}

// Without the server's description the archive would be looked up in the
// current folder, where anyone may have left one.
TEST_F(SelfUpdateTest, AMissingCopyIsNeverFetchedFromTheCurrentFolder) {
    WriteSwitch("1");
    // The archive sits directly in the test folder with a valid signature, so only the missing
    // server folder stops the fetch.
    signer_.Publish(Folder(), "trqb58s.so.zip", {{"TRQB58S.so", "planted library"}});
    const std::string local = Folder() + "client/S_PKG/TRQB58S.so";
    std::string message;
    EXPECT_FALSE(UpdateFileFromDescription("", local, message, false));
    EXPECT_EQ(message, "DownLoad new file[" + local + "] failed. No server folder is named for trqb58s.so.zip");
    EXPECT_FALSE(fs::exists(local));
    // Exactly one log line carries the whole message.
    EXPECT_EQ(LogLinesWith(message).size(), 1u);
}

// A refused archive fails the unpacking step: the old library stays, the
// reason is the caller's message and the log's line.
TEST_F(SelfUpdateTest, ATamperedReplayedOrUnsignedArchiveIsRefusedAndTheOldLibraryStays) {
    const std::string folder = Folder() + "Server/S_PKG/";
    // keep and restore copy the archive, the package list and its signature as one set, so an
    // earlier published state can be served again.
    const auto keep = [&](const std::string& into) {
        fs::create_directories(Folder() + into);
        for (const char* file : {"trqb58s.so.zip", "packages.manifest", "packages.manifest.sig"})
            fs::copy_file(folder + file, Folder() + into + file, fs::copy_options::overwrite_existing);
    };
    const auto restore = [&](const std::string& from) {
        for (const char* file : {"trqb58s.so.zip", "packages.manifest", "packages.manifest.sig"})
            fs::copy_file(Folder() + from + file, folder + file, fs::copy_options::overwrite_existing);
    };
    const std::string local = Folder() + "client/S_PKG/TRQB58S.so";
    const std::string refused = "Unzip new file[" + local + "] failed. Refused archive TRQB58S.so.zip: ";
    const struct {
        const char* label;
        std::function<void()> serve;
        std::string failure;
    } cases[] = {
        {"tampered", [&] { ziptest::WriteZip(folder + "trqb58s.so.zip", {{"TRQB58S.so", "evil library"}}); },
         refused + "its SHA-256 is not the one the signed package list gives"},
        {"replayed older", [&] { restore("version1/"); },
         refused + "it is version 1, older than version 2 installed in " + Folder() + "client/S_PKG/"},
        {"unsigned", [&] { fs::remove(folder + "packages.manifest.sig"); },
         "DownLoad new file[" + local + "] failed. The server's package folder has no signed package list"},
    };
    // Versions 1 and 2 are installed in turn so the client folder records version 2. Each case
    // then restores version 2, resets the local copy and alters what the server serves.
    WriteSwitch("1");
    std::string message;
    const std::string serverFile = WriteServerArchive({{"TRQB58S.so", "version 1"}});
    keep("version1/");
    // The local copy is rewritten an hour back so the server's copy counts as newer and the update
    // runs again.
    WriteLocal("local library");
    ASSERT_TRUE(UpdateFileFromDescription(Description(serverFile), local, message, false)) << message;
    WriteServerArchive({{"TRQB58S.so", "version 2"}});
    keep("version2/");
    WriteLocal("local library");
    ASSERT_TRUE(UpdateFileFromDescription(Description(serverFile), local, message, false)) << message;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        restore("version2/");
        WriteLocal("local library");
        c.serve();
        EXPECT_FALSE(UpdateFileFromDescription(Description(serverFile), local, message, false));
        EXPECT_THAT(message, StartsWith(c.failure));
        EXPECT_EQ(supporttest::ReadFile(local), "local library");
        EXPECT_EQ(LogLinesWith(message).size(), 1u);
    }
    EXPECT_THAT(Driver().Shown(), IsEmpty());
    EXPECT_THAT(TempEntries(), IsEmpty());
}

TEST_F(SelfUpdateTest, AnUpToDateCopyIsKeptEvenWithoutAStamp) {
    WriteSwitch("1");
    const std::string local = WriteLocal("local library");
    const std::string serverFile = WriteServerArchive({{"TRQB58S.so", "new library"}});
    std::string message;
    // This Modify has no time and no closing tag, so the field is empty and the local copy stays.
    EXPECT_TRUE(UpdateFileFromDescription("<Modify>2024-03-05<Path>" + serverFile + "</Path>", local, message, true));
    // A server stamp three hours back is older than the local copy's hour-old mtime, so nothing is
    // fetched.
    EXPECT_TRUE(UpdateFile(Stamp(std::chrono::system_clock::now() - std::chrono::hours(3)),
                           os::ExtractFilePath(serverFile), local, message, true));
    EXPECT_EQ(supporttest::ReadFile(local), "local library");
}

TEST_F(SelfUpdateTest, AFileOnANetworkPathFailsBeforeAnyDownload) {
    WriteSwitch("1");
    // The path starts with two backslashes; the process id keeps the name distinct between runs.
    const std::string local = "\\\\srv\\share\\S_PKG\\TRQB58S" + std::to_string(::getpid()) + ".DLL";
    std::string message;
    EXPECT_FALSE(UpdateFile("2024-03-05 10:00:00", Folder() + "Server/S_PKG/", local, message, true));
    EXPECT_EQ(message, "Net File can't update![" + local + "]");
    EXPECT_EQ(LogLinesWith(message).size(), 1u);
    EXPECT_THAT(Driver().Shown(), IsEmpty());
}

TEST_F(SelfUpdateTest, RetryRepeatsTheDownloadAndAbortEndsItWithOneLogLine) {
    WriteSwitch("1");
    const std::string local = Folder() + "client/S_PKG/TRQB58S.DLL";  // not there yet
    // Three Retry answers, then Abort, make four attempts. Each one shows the same error dialog,
    // yet only one line reaches the log.
    for (int i = 0; i < 3; ++i) Driver().QueueAnswer(vcl::mrRetry);
    Driver().QueueAnswer(vcl::mrAbort);
    std::string message;
    EXPECT_FALSE(UpdateFile("2024-03-05 10:00:00", Folder() + "Server/Missing/", local, message, true));
    const std::string expected = "DownLoad new file[" + local + "] failed. File not found on the server: " +
                                 rtl::LowerCase(Folder() + "Server/Missing/TRQB58S.DLL") + ".zip";
    EXPECT_EQ(message, expected);
    ASSERT_EQ(Driver().Shown().size(), 4u);
    for (const vcl::TShownDialog& dialog : Driver().Shown()) {
        EXPECT_EQ(dialog.DialogType, vcl::mtError);
        EXPECT_EQ(dialog.Text, expected);
    }
    EXPECT_EQ(LogLinesWith(local).size(), 1u);
}

TEST_F(SelfUpdateTest, AnArchiveThatCannotBeUnpackedFailsQuietlyWhenNotInteractive) {
    WriteSwitch("1");
    const std::string local = WriteLocal("local library");
    // The entry name climbs out of the unpack folder with "../".
    const std::string serverFile = WriteServerArchive({{"../TRQB58S.so", "escaping"}});
    std::string message;
    EXPECT_FALSE(UpdateFileFromDescription(Description(serverFile), local, message, false));
    EXPECT_THAT(message, StartsWith("Unzip new file[" + local + "] failed. Refused archive entry"));
    EXPECT_EQ(supporttest::ReadFile(local), "local library");
    // Nothing was written into the parent folder of the local copy's folder.
    EXPECT_FALSE(fs::exists(Folder() + "client/TRQB58S.so"));
    // With the interactive flag false, no dialog is shown even though the update fails.
    EXPECT_THAT(Driver().Shown(), IsEmpty());
    EXPECT_EQ(LogLinesWith(local).size(), 1u);
}

}  // namespace
