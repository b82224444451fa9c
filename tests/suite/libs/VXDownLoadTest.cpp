// The download library: which local files need the server's copy, fetching
// an archive from a server folder, and unpacking archives safely.

#include "suite/libs/VXDownLoad/VXDownLoad.h"

#include "PackageTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ziptest::WriteZip;

// Reads all bytes of the file; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The local time stamp the shell's file list gives for an instant.
std::string Stamp(std::chrono::system_clock::time_point instant) {
    // Local time to the second, as year-month-day hours:minutes:seconds, so the cases can put
    // stamps two seconds or five minutes away from the file's time.
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::LocalDateTime(instant));
}

// Every file and folder below the folder, with each file's contents, but for
// the record of installed versions (see InstalledVersions).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Keys are paths relative to the folder with forward slashes. A link is recorded as "<link>"
    // without being followed, and a folder as "<folder>", so two snapshots differ whenever
    // anything in the folder changed. packages.installed is left out, because a successful unpack
    // writes it.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        if (name == "packages.installed") continue;
        entries[name] = entry.is_symlink() ? "<link>" : entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
    }
    return entries;
}

// The folder's record of installed versions as "name version" texts.
std::vector<std::string> InstalledVersions(const std::string& folder) {
    std::vector<std::string> versions;
    // A folder never unpacked into has no record and gives an empty list.
    if (!fs::exists(folder + "packages.installed")) return versions;
    for (const suite::packages::TPackage& package : suite::packages::ParsePackageList(ReadFile(folder + "packages.installed")))
        versions.push_back(package.name + " " + std::to_string(package.version));
    return versions;
}

void SetFileTime(const std::string& path, std::chrono::system_clock::time_point instant) {
    // Sets the file's modification time from a system-clock instant by converting it to the file
    // clock.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(instant));
}

// A workstation that trusts the test's signer, and archives published in the
// test's folder under the list that signer signs.
class VXDownLoadTest : public ostest::TempFolderTest {
protected:
    // A message buffer as the module passes it, filled with a marker.
    char message[kDownloadMessageSize];
    // Each fixture has a new signing key; SetUp writes a registry that trusts it.
    ziptest::TPackageSigner signer;

    void SetUp() override {
        TempFolderTest::SetUp();
        // The 'x' fill shows whether the library wrote and terminated a message: an untouched
        // buffer never reads as "".
        std::fill(std::begin(message), std::end(message), 'x');
        WriteFile("registry.reg", signer.RegistryKey());
        registry_.emplace("VX_REGISTRY", Folder() + "registry.reg");
    }
    // Resets the registry variable before the base class tears down.
    void TearDown() override {
        registry_.reset();
        TempFolderTest::TearDown();
    }

    // The archive written into the test's folder and signed; its full name.
    std::string Publish(const std::string& name, const std::vector<ziptest::TZipEntry>& entries, std::time_t time = 0) {
        // Archive and list are written into the test's folder itself, so packages.manifest and its
        // signature lie beside every published archive.
        signer.Publish(Folder(), name, entries, time);
        return Folder() + name;
    }
    int Unzip(const std::string& zip, const std::string& folder) {
        return UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr);
    }

private:
    std::optional<ostest::ScopedEnv> registry_;
};

// ---- CompareFileToDown ------------------------------------------------------------------------

TEST_F(VXDownLoadTest, ALocalFileIsReplacedWhenMissingOrOlderThanTheServersStamp) {
    // The local file is an hour old, so stamps five minutes on either side of its time are still
    // in the past.
    const auto written = std::chrono::system_clock::now() - std::chrono::hours(1);
    const std::string local = WriteFile("pkg/TRQB58S.so", "old");
    SetFileTime(local, written);
    // CompareFileToDown answers 1 when the server's copy must be fetched: the local file is
    // missing, or its time lies before the server's stamp by more than the rounding. A stamp two
    // seconds ahead counts as the same time. An empty stamp, or one in another form, keeps the
    // file. Asked about TRQB58S.DLL with a newer stamp, it answers 1.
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

// The archive comes with its folder's signed list; a link planted at the
// target's name is replaced, never written through.
TEST_F(VXDownLoadTest, TheServersArchiveIsFetchedWithItsSignedListWhateverTheCaseOfItsName) {
    // The server's folder and file names differ in case from the source path. A stale archive
    // already sits at the target, and a link named packages.manifest in the target folder points
    // at a file outside it.
    WriteFile("Server/S_PKG/TRQB58S.DLL.zip", "archive bytes");
    WriteFile("Server/S_PKG/Packages.Manifest", "list");
    WriteFile("Server/S_PKG/packages.manifest.sig", "signature");
    WriteFile("tmp/TRQB58S.DLL.zip", "stale");
    WriteFile("victim", "precious");
    fs::create_symlink(Folder() + "victim", Folder() + "tmp/packages.manifest");
    const std::string source = Folder() + "server/s_pkg/trqb58s.dll.zip";
    const std::string target = Folder() + "tmp/TRQB58S.DLL.zip";
    // Starts at -1 so the test can see that the size was written.
    std::int32_t size = -1;
    // The fetch copies the archive and both list files beside the target. It replaces the link
    // instead of writing through it, so the outside file keeps its contents. It reports the
    // archive's 13 bytes and leaves the message empty.
    ASSERT_EQ(VXDownLoadFileEx(0, "", "TORV", "60", source.c_str(), target.c_str(), &size, message, nullptr, 0), 1)
        << message;
    EXPECT_EQ(ReadFile(target), "archive bytes");
    EXPECT_EQ(ReadFile(Folder() + "tmp/packages.manifest"), "list");
    EXPECT_EQ(ReadFile(Folder() + "tmp/packages.manifest.sig"), "signature");
    EXPECT_EQ(ReadFile(Folder() + "victim"), "precious");
    EXPECT_EQ(size, 13);
    EXPECT_STREQ(message, "");
    // Exactly the archive and the two list files remain in tmp, so the fetch leaves nothing of its
    // own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder() + "tmp"), fs::directory_iterator()), 3);
}

// A source without a folder would be looked up in the current folder, where
// anyone may have put an archive.
TEST_F(VXDownLoadTest, ASourceWithoutAServerFolderOrSignedListIsNotFetched) {
    // A bare name and a backslash path name no server folder. A full path whose folder has no
    // packages.manifest is refused as unsigned. None of them creates the target.
    WriteFile("pkg/trqb58s.dll.zip", "archive bytes");
    const std::string target = Folder() + "tmp/TRQB58S.DLL.zip";
    const std::string unsigned_ = Folder() + "pkg/trqb58s.dll.zip";
    const struct {
        std::string source;
        const char* reason;
    } cases[] = {
        {"trqb58s.dll.zip", "No server folder is named for trqb58s.dll.zip"},
        {"pkg\\trqb58s.dll.zip", "No server folder is named for"},
        {unsigned_, "no signed package list (packages.manifest)"},
    };
    // tmp exists, so a refusal cannot come from a missing target folder.
    fs::create_directories(Folder() + "tmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(VXDownLoadFileEx(0, "", "TORV", "60", c.source.c_str(), target.c_str(), nullptr, message, nullptr, 0), 0);
        EXPECT_THAT(std::string(message), HasSubstr(c.reason));
        EXPECT_FALSE(fs::exists(target));
    }
}

// The 400-character folder makes the message longer than the buffer. It is cut to
// kDownloadMessageSize - 1 characters, leaving room for the terminator, and the existing target
// stays as it was.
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
    // Entry times lie a day back so they can be told apart from the time of unpacking. The two
    // seconds allowed below cover the archive's two-second time resolution.
    const std::time_t time = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 86400;
    Publish("new.zip", {{"TRQB58S.so", "new library"}, {"res/", ""}, {"res/texts.txt", "texts"}}, time);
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
    // No .vxpart part file is left beside the entry once it is in place.
    EXPECT_FALSE(fs::exists(folder + "TRQB58S.so.vxpart"));
}

// The loader and the fetch match names without regard to case, so an entry
// must replace the installed file whatever its case, not land beside it.
TEST_F(VXDownLoadTest, AnEntryReplacesTheFileAndFolderItsNameMatchesInAnyCase) {
    // Each case starts from TRQB58S.so and Res/Texts.txt. An entry spelled in another case
    // overwrites the installed file and keeps the installed spelling. A new file goes into the
    // existing Res folder instead of a new res.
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
        // The folder is rebuilt for each case so no case sees what an earlier one unpacked.
        fs::remove_all(folder);
        WriteFile("pkg/TRQB58S.so", "old");
        WriteFile("pkg/Res/Texts.txt", "old texts");
        Publish("case.zip", c.entries);
        const std::string zip = Folder() + "case.zip";
        ASSERT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 1) << message;
        EXPECT_EQ(Snapshot(folder), c.expected);
    }
}

// The two entries differ only in case and would land on one installed file, so the archive is
// refused before the folder changes.
TEST_F(VXDownLoadTest, TwoEntriesForOneInstalledFileAreRefusedAndNothingChanges) {
    WriteFile("pkg/TRQB58S.so", "old");
    const std::string folder = Folder() + "pkg/";
    const auto before = Snapshot(folder);
    Publish("twice.zip", {{"trqb58s.so", "one"}, {"Trqb58s.so", "two"}});
    const std::string zip = Folder() + "twice.zip";
    EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
    EXPECT_THAT(std::string(message), HasSubstr("names the same file"));
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(VXDownLoadTest, AnArchiveWithAnEntryOutsideTheFolderIsRefusedAndNothingChanges) {
    // Parent steps, absolute Unix and drive paths, backslash forms and a UNC-style name must all
    // be refused. The valid first entry is not unpacked either, and no file appears outside the
    // target.
    for (const char* unsafe : {"../escaped.so", "/tmp/absolute.so", "C:\\drive.so", "sub/../../up.so",
                               "sub\\..\\..\\back.so", "..", "\\\\server\\share.so"}) {
        SCOPED_TRACE(unsafe);
        Publish("bad.zip", {{"TRQB58S.so", "new library"}, {unsafe, "payload"}});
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
    // Each archive puts a conflicting entry after a valid keep.txt. The conflicts are a name that
    // would have to be both file and folder, one path spelled two ways, and an entry that clashes
    // with an existing file or folder. The last is the installed-versions record's name in another
    // case. Each refuses the whole archive.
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
        {"the name of the folder's record of installed versions", {{"Packages.Installed", "1 x"}}},
    };
    WriteFile("pkg/keep.txt", "old");
    WriteFile("pkg/dir/inner.txt", "inner");
    const std::string folder = Folder() + "pkg/";
    const auto before = Snapshot(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<ziptest::TZipEntry> entries{{"keep.txt", "new"}};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        Publish("bad.zip", entries);
        const std::string zip = Folder() + "bad.zip";
        EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
        EXPECT_THAT(std::string(message), HasSubstr("Refused archive entry"));
        // An unchanged snapshot also shows that the valid keep.txt entry was not applied.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// The 300-character name passes every check and fails only when it is moved into place, after
// keep.txt and added.txt. The unchanged snapshot shows that both are put back: keep.txt reads
// "old" again and added.txt is gone.
TEST_F(VXDownLoadTest, AMoveThatFailsHalfwayPutsBackWhatWasMovedBefore) {
    WriteFile("pkg/keep.txt", "old");
    const std::string folder = Folder() + "pkg/";
    const auto before = Snapshot(folder);
    // A name longer than the file system takes fails only when it is moved into place.
    Publish("long.zip", {{"keep.txt", "new"}, {"added.txt", "added"}, {"sub/" + std::string(300, 'n'), "x"}});
    const std::string zip = Folder() + "long.zip";
    EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
    EXPECT_THAT(std::string(message), HasSubstr("Cannot replace"));
    EXPECT_EQ(Snapshot(folder), before);
}

// Names ending in .vxpart or starting with .vxunzip- must not clash with the unpacker's own files;
// all four land with their own contents.
TEST_F(VXDownLoadTest, EntriesNamedLikeTheUnpackersOwnFilesLandAsTheyAre) {
    const std::vector<ziptest::TZipEntry> entries{
        {"x.vxpart", "B"}, {"x", "A"}, {"x.vxpart.vxpart", "C"}, {".vxunzip-abcdef/y", "D"}};
    Publish("parts.zip", entries);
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

// The folder is signed after the two files are written. A file that starts like a zip but is none,
// an empty file and a missing file all fail as archives that cannot be opened, and the installed
// file is kept.
TEST_F(VXDownLoadTest, WhatIsNoReadableArchiveFailsWithoutTouchingTheFolder) {
    WriteFile("pkg/TRQB58S.so", "old library");
    WriteFile("broken.zip", "PK\x03\x04 not really an archive");
    WriteFile("empty.zip", "");
    signer.Sign(Folder());
    const std::string folder = Folder() + "pkg/";
    for (const std::string& zip : {Folder() + "broken.zip", Folder() + "empty.zip", Folder() + "missing.zip"}) {
        SCOPED_TRACE(zip);
        EXPECT_EQ(UnZipFilesOrDir(zip.c_str(), folder.c_str(), message, nullptr), 0);
        EXPECT_THAT(std::string(message), HasSubstr("Cannot open archive"));
        EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "old library");
    }
}

// ---- Verification ----------------------------------------------------------------------------

// Nothing is unpacked unless the list beside the archive is signed with the
// installation's key and gives the archive's very digest.
TEST_F(VXDownLoadTest, AnArchiveTheSignedListDoesNotVouchForIsRefusedBeforeAnythingIsUnpacked) {
    // A second signer whose key the workstation does not trust.
    const ziptest::TPackageSigner stranger;
    // Every case starts from a freshly published new.zip and a trusting registry, then breaks one
    // link in the chain. The broken link is the archive's digest, the list or its signature, the
    // signing key, the list's contents, the archive's name, or the key in the registry. Appending
    // a line to the list keeps the old signature, which then no longer matches.
    const struct {
        const char* label;
        std::function<void()> prepare;
        const char* reason;
    } cases[] = {
        {"tampered after signing", [&] { WriteZip(Folder() + "new.zip", {{"TRQB58S.so", "evil"}}); },
         "its SHA-256 is not the one the signed package list gives"},
        {"unsigned: no list", [&] { fs::remove(Folder() + "packages.manifest"); }, "it is not signed"},
        {"unsigned: no signature", [&] { fs::remove(Folder() + "packages.manifest.sig"); }, "it is not signed"},
        {"signed by another key",
         [&] {
             fs::remove(Folder() + "packages.manifest");
             stranger.Sign(Folder());
         },
         "its package list is not signed with the installation's key"},
        {"a list edited after signing",
         [&] { std::ofstream(Folder() + "packages.manifest", std::ios::app) << "9 " << std::string(64, '0') << " x.zip\n"; },
         "its package list is not signed with the installation's key"},
        {"not in the list", [&] { fs::rename(Folder() + "new.zip", Folder() + "other.zip"); }, "does not name it"},
        {"no key on the workstation", [&] { WriteFile("registry.reg", ""); }, "no package key is configured"},
        {"a malformed key", [&] { WriteFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n\"PublicKey\"=\"abc\"\n"); },
         "not 64 hexadecimal digits"},
    };
    const std::string folder = Folder() + "pkg/";
    WriteFile("pkg/TRQB58S.so", "old library");
    const auto before = Snapshot(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("registry.reg", signer.RegistryKey());
        // Removes what the previous case left, so each case publishes into a clean folder.
        for (const char* file : {"other.zip", "packages.manifest", "packages.manifest.sig"}) fs::remove(Folder() + file);
        Publish("new.zip", {{"TRQB58S.so", "new library"}, {"added.txt", "added"}});
        c.prepare();
        // The renamed case unpacks other.zip, which the list does not name.
        const std::string zip = fs::exists(Folder() + "other.zip") ? Folder() + "other.zip" : Folder() + "new.zip";
        EXPECT_EQ(Unzip(zip, folder), 0);
        EXPECT_THAT(std::string(message), StartsWith("Refused archive " + fs::path(zip).filename().string() + ": "));
        EXPECT_THAT(std::string(message), HasSubstr(c.reason));
        EXPECT_EQ(Snapshot(folder), before);
        // A refused archive records no installed version.
        EXPECT_THAT(InstalledVersions(folder), ::testing::IsEmpty());
    }
}

// A list and archive signed earlier stay valid signatures; the folder's
// record of the version it holds keeps them from bringing an old version back.
TEST_F(VXDownLoadTest, AnOlderSignedVersionThanTheInstalledOneIsRefused) {
    const std::string folder = Folder() + "pkg/";
    const std::string zip = Publish("trqb58s.dll.zip", {{"TRQB58S.so", "version one"}});
    // A copy of version 1 with its signed list is set aside, to be offered again after version 2
    // is installed.
    fs::create_directories(Folder() + "replay");
    for (const char* file : {"trqb58s.dll.zip", "packages.manifest", "packages.manifest.sig"})
        fs::copy_file(Folder() + file, Folder() + "replay/" + file);
    // Unpacking records the archive's name and version in the folder's packages.installed.
    ASSERT_EQ(Unzip(zip, folder), 1) << message;
    EXPECT_EQ(InstalledVersions(folder), std::vector<std::string>{"trqb58s.dll.zip 1"});

    // Publishing again signs the list anew, and the archive becomes version 2.
    Publish("trqb58s.dll.zip", {{"TRQB58S.so", "version two"}});
    ASSERT_EQ(Unzip(zip, folder), 1) << message;
    EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "version two");
    EXPECT_EQ(InstalledVersions(folder), std::vector<std::string>{"trqb58s.dll.zip 2"});

    // The old copy still verifies, but its version 1 is below the recorded 2. It is refused, and
    // neither the file nor the record changes.
    EXPECT_EQ(Unzip(Folder() + "replay/trqb58s.dll.zip", folder), 0);
    EXPECT_THAT(std::string(message),
                StartsWith("Refused archive trqb58s.dll.zip: it is version 1, older than version 2 installed in " + folder));
    EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "version two");
    EXPECT_EQ(InstalledVersions(folder), std::vector<std::string>{"trqb58s.dll.zip 2"});

    // The same version again repairs the folder.
    WriteFile("pkg/TRQB58S.so", "damaged");
    // An equal version is accepted, so installing version 2 again restores the damaged file.
    ASSERT_EQ(Unzip(zip, folder), 1) << message;
    EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "version two");
}

// ---- Links in the target folder ---------------------------------------------------------------

TEST_F(VXDownLoadTest, UnpackingReplacesALinkAtAFilesNameAndRefusesOneWhereAFolderMustBe) {
    WriteFile("outside/TRQB58S.so", "precious");
    WriteFile("outside/res/texts.txt", "precious texts");
    const std::string folder = Folder() + "pkg/";
    fs::create_directories(folder);
    // One link sits at a file's name and one at a folder's name, both pointing outside the target.
    fs::create_symlink(Folder() + "outside/TRQB58S.so", folder + "TRQB58S.so");
    fs::create_symlink(Folder() + "outside/res", folder + "res");

    const std::string file = Publish("file.zip", {{"TRQB58S.so", "new library"}});
    // The file link is replaced by a regular file, and the file it pointed to keeps its contents.
    ASSERT_EQ(Unzip(file, folder), 1) << message;
    EXPECT_FALSE(fs::is_symlink(folder + "TRQB58S.so"));
    EXPECT_EQ(ReadFile(folder + "TRQB58S.so"), "new library");
    EXPECT_EQ(ReadFile(Folder() + "outside/TRQB58S.so"), "precious");

    const auto before = Snapshot(folder);
    // The entry under Res would have to go through the res link, matched without regard to case.
    // So the whole archive is refused, TRQB58S.so included, and the outside texts stay as they
    // were.
    const std::string linked = Publish("linked.zip", {{"TRQB58S.so", "newer"}, {"Res/texts.txt", "evil"}});
    EXPECT_EQ(Unzip(linked, folder), 0);
    EXPECT_THAT(std::string(message), HasSubstr("the target folder has a link named res"));
    EXPECT_EQ(ReadFile(Folder() + "outside/res/texts.txt"), "precious texts");
    EXPECT_EQ(Snapshot(folder), before);
}

}  // namespace
