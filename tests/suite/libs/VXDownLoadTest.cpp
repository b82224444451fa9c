// The download library: which local files need the server's copy, fetching
// an archive from a server folder, and unpacking archives safely.

#include "suite/libs/VXDownLoad/VXDownLoad.h"

#include "ZipTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ziptest::WriteZip;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The local time stamp the shell's file list gives for an instant.
std::string Stamp(std::chrono::system_clock::time_point instant) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::LocalDateTime(instant));
}

// Every file and folder below the folder, with each file's contents.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        entries[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
    }
    return entries;
}

void SetFileTime(const std::string& path, std::chrono::system_clock::time_point instant) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(instant));
}

class VXDownLoadTest : public ostest::TempFolderTest {
protected:
    // A message buffer as the module passes it, filled with a marker.
    char message[kDownloadMessageSize];
    void SetUp() override {
        TempFolderTest::SetUp();
        std::fill(std::begin(message), std::end(message), 'x');
    }
};

// ---- CompareFileToDown ------------------------------------------------------------------------

TEST_F(VXDownLoadTest, ALocalFileIsReplacedWhenMissingOrOlderThanTheServersStamp) {
    const auto written = std::chrono::system_clock::now() - std::chrono::hours(1);
    const std::string local = WriteFile("pkg/TRQB58S.so", "old");
    SetFileTime(local, written);
    const struct {
        const char* label;
        std::string stamp;
        std::string file;
        int replace;
    } cases[] = {
        {"missing local file", Stamp(written), Folder() + "pkg/OTHER.so", 1},
        {"server newer", Stamp(written + std::chrono::minutes(5)), local, 1},
        {"same time", Stamp(written), local, 0},
        {"within the archive's rounding", Stamp(written + std::chrono::seconds(2)), local, 0},
        {"server older", Stamp(written - std::chrono::minutes(5)), local, 0},
        {"library name finds the shared library", Stamp(written + std::chrono::minutes(5)),
         Folder() + "pkg/TRQB58S.DLL", 1},
        {"empty stamp keeps the file", "", local, 0},
        {"stamp in another form keeps the file", "20240101", local, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CompareFileToDown(c.stamp.c_str(), c.file.c_str()), c.replace);
    }
}

// ---- VXDownLoadFileEx -------------------------------------------------------------------------

TEST_F(VXDownLoadTest, TheServersArchiveIsFetchedWhateverTheCaseOfItsName) {
    WriteFile("Server/S_PKG/TRQB58S.DLL.zip", "archive bytes");
    WriteFile("tmp/TRQB58S.DLL.zip", "stale");
    const std::string source = Folder() + "server/s_pkg/trqb58s.dll.zip";
    const std::string target = Folder() + "tmp/TRQB58S.DLL.zip";
    std::int32_t size = -1;
    ASSERT_EQ(VXDownLoadFileEx(0, "", "TORV", "60", source.c_str(), target.c_str(), &size, message, nullptr, 0), 1)
        << message;
    EXPECT_EQ(ReadFile(target), "archive bytes");
    EXPECT_EQ(size, 13);
    EXPECT_STREQ(message, "");
}

TEST_F(VXDownLoadTest, AMissingServerFileFailsWithAMessageThatFitsTheBuffer) {
    WriteFile("tmp/keep.zip", "kept");
    const std::string source = Folder() + std::string(400, 'd') + "/trqb58s.dll.zip";
    const std::string target = Folder() + "tmp/keep.zip";
    EXPECT_EQ(VXDownLoadFileEx(0, "", "TORV", "60", source.c_str(), target.c_str(), nullptr, message, nullptr, 0), 0);
    EXPECT_THAT(std::string(message), HasSubstr("File not found on the server"));
    EXPECT_EQ(std::string(message).size(), static_cast<std::size_t>(kDownloadMessageSize - 1));
    EXPECT_EQ(ReadFile(target), "kept");
}

// ---- UnZipFilesOrDir --------------------------------------------------------------------------

TEST_F(VXDownLoadTest, AnArchiveIsUnpackedOverTheFolderWithItsEntriesTimes) {
    const std::time_t time = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 86400;
    WriteZip(Folder() + "new.zip", {{"TRQB58S.so", "new library"}, {"res/", ""}, {"res/texts.txt", "texts"}}, time);
    WriteFile("pkg/TRQB58S.so", "old library");
    WriteFile("pkg/other.txt", "untouched");
    const std::string zip = Folder() + "new.zip";
    const std::string folder = Folder() + "pkg/";
    ASSERT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 1) << message;
    EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "new library");
    EXPECT_EQ(ReadFile(folder + "res/texts.txt"), "texts");
    EXPECT_EQ(ReadFile(folder + "other.txt"), "untouched");
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(folder + "TRQB58S.so"));
    EXPECT_LE(std::chrono::abs(written - std::chrono::system_clock::from_time_t(time)), std::chrono::seconds(2));
    EXPECT_FALSE(fs::exists(folder + "TRQB58S.so.vxpart"));
}

// The loader and the fetch match names without regard to case, so an entry
// must replace the installed file whatever its case, not land beside it.
TEST_F(VXDownLoadTest, AnEntryReplacesTheFileAndFolderItsNameMatchesInAnyCase) {
    const struct {
        const char* label;
        std::vector<ziptest::TZipEntry> entries;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"a file in another case", {{"trqb58s.so", "new"}}, {{"TRQB58S.so", "new"}, {"Res", "<folder>"},
                                                             {"Res/Texts.txt", "old texts"}}},
        {"a folder and its file in another case", {{"RES/texts.TXT", "new texts"}},
         {{"TRQB58S.so", "old"}, {"Res", "<folder>"}, {"Res/Texts.txt", "new texts"}}},
        {"a new file in an existing folder", {{"res/added.txt", "added"}},
         {{"TRQB58S.so", "old"}, {"Res", "<folder>"}, {"Res/Texts.txt", "old texts"}, {"Res/added.txt", "added"}}},
    };
    const std::string folder = Folder() + "pkg/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(folder);
        WriteFile("pkg/TRQB58S.so", "old");
        WriteFile("pkg/Res/Texts.txt", "old texts");
        WriteZip(Folder() + "case.zip", c.entries);
        const std::string zip = Folder() + "case.zip";
        ASSERT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 1) << message;
        EXPECT_EQ(Snapshot(folder), c.expected);
    }
}

TEST_F(VXDownLoadTest, TwoEntriesForOneInstalledFileAreRefusedAndNothingChanges) {
    WriteFile("pkg/TRQB58S.so", "old");
    const std::string folder = Folder() + "pkg/";
    const auto before = Snapshot(folder);
    WriteZip(Folder() + "twice.zip", {{"trqb58s.so", "one"}, {"Trqb58s.so", "two"}});
    const std::string zip = Folder() + "twice.zip";
    EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
    EXPECT_THAT(std::string(message), HasSubstr("names the same file"));
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(VXDownLoadTest, AnArchiveWithAnEntryOutsideTheFolderIsRefusedAndNothingChanges) {
    for (const char* unsafe : {"../escaped.so", "/tmp/absolute.so", "C:\\drive.so", "sub/../../up.so",
                               "sub\\..\\..\\back.so", "..", "\\\\server\\share.so"}) {
        SCOPED_TRACE(unsafe);
        WriteZip(Folder() + "bad.zip", {{"TRQB58S.so", "new library"}, {unsafe, "payload"}});
        WriteFile("pkg/sub/TRQB58S.so", "old library");
        const std::string zip = Folder() + "bad.zip";
        const std::string folder = Folder() + "pkg/sub/";
        EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
        EXPECT_THAT(std::string(message), HasSubstr("Refused archive entry"));
        EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "old library");
        EXPECT_FALSE(fs::exists(Folder() + "pkg/escaped.so"));
        EXPECT_FALSE(fs::exists(Folder() + "escaped.so"));
        EXPECT_FALSE(fs::exists(Folder() + "pkg/up.so"));
        EXPECT_FALSE(fs::exists(Folder() + "pkg/back.so"));
    }
}

TEST_F(VXDownLoadTest, AnArchiveWhoseEntriesCannotAllLandIsRefusedAndNothingChanges) {
    const struct {
        const char* label;
        std::vector<ziptest::TZipEntry> entries;
    } cases[] = {
        {"a file that is the folder of an earlier entry", {{"a/b", "x"}, {"a", "y"}}},
        {"a file that is the folder of a later entry", {{"a", "y"}, {"a/b", "x"}}},
        {"a file and a folder entry of one name", {{"a/", ""}, {"a", "y"}}},
        {"two separators for one path", {{"a/b", "x"}, {"a\\b", "y"}}},
        {"two spellings of one path", {{"a//b", "x"}, {"a/./b", "y"}}},
        {"a file where the folder has a folder", {{"dir", "y"}}},
        {"a folder where the folder has a file", {{"keep.txt/inner", "y"}}},
    };
    WriteFile("pkg/keep.txt", "old");
    WriteFile("pkg/dir/inner.txt", "inner");
    const std::string folder = Folder() + "pkg/";
    const auto before = Snapshot(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<ziptest::TZipEntry> entries{{"keep.txt", "new"}};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        WriteZip(Folder() + "bad.zip", entries);
        const std::string zip = Folder() + "bad.zip";
        EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
        EXPECT_THAT(std::string(message), HasSubstr("Refused archive entry"));
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST_F(VXDownLoadTest, AMoveThatFailsHalfwayPutsBackWhatWasMovedBefore) {
    WriteFile("pkg/keep.txt", "old");
    const std::string folder = Folder() + "pkg/";
    const auto before = Snapshot(folder);
    // A name longer than the file system takes fails only when it is moved into place.
    WriteZip(Folder() + "long.zip", {{"keep.txt", "new"}, {"added.txt", "added"}, {"sub/" + std::string(300, 'n'), "x"}});
    const std::string zip = Folder() + "long.zip";
    EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
    EXPECT_THAT(std::string(message), HasSubstr("Cannot replace"));
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(VXDownLoadTest, EntriesNamedLikeTheUnpackersOwnFilesLandAsTheyAre) {
    const std::vector<ziptest::TZipEntry> entries{
        {"x.vxpart", "B"}, {"x", "A"}, {"x.vxpart.vxpart", "C"}, {".vxunzip-abcdef/y", "D"}};
    WriteZip(Folder() + "parts.zip", entries);
    const std::string zip = Folder() + "parts.zip";
    const std::string folder = Folder() + "pkg/";
    ASSERT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 1) << message;
    const std::map<std::string, std::string> expected{{"x.vxpart", "B"},
                                                      {"x", "A"},
                                                      {"x.vxpart.vxpart", "C"},
                                                      {".vxunzip-abcdef", "<folder>"},
                                                      {".vxunzip-abcdef/y", "D"}};
    EXPECT_EQ(Snapshot(folder), expected);
}

TEST_F(VXDownLoadTest, WhatIsNoReadableArchiveFailsWithoutTouchingTheFolder) {
    WriteFile("pkg/TRQB58S.so", "old library");
    WriteFile("broken.zip", "PK\x03\x04 not really an archive");
    const std::string folder = Folder() + "pkg/";
    for (const std::string& zip : {Folder() + "broken.zip", Folder() + "missing.zip"}) {
        SCOPED_TRACE(zip);
        EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
        EXPECT_THAT(std::string(message), HasSubstr("Cannot open archive"));
        EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "old library");
    }
}

}  // namespace
