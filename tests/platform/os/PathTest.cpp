/*
 * Checks the path helpers in two layers. The plain string tests split a name into folder, file
 * name and extension at either kind of separator or after a drive letter, change extensions, tell
 * absolute paths, turn backslashes into slashes and add a trailing separator. The PathFiles tests
 * work on disk: they create nested folders, tell files from folders, delete files and look up a
 * file whose last component matches without regard to case. They inherit SetUp and TearDown, so
 * each one starts in its own empty temporary folder.
 */
#include "platform/os/Path.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace os;

// One input path and the three parts it should split into; the folder keeps its trailing separator
// and the extension keeps its dot.
struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
};

TEST(Path, SplitsNamesAtEitherSeparatorAndAfterADrive) {
    // The extension is looked for only after the last separator. So "folder.d\\noext" has none
    // even though its folder holds a dot, and "file.tar.gz" gives only ".gz". A name that ends in
    // a separator has an empty name and an empty extension.
    const SplitCase cases[] = {
        {"C:\\App\\Client\\CoravelC.ini", "C:\\App\\Client\\", "CoravelC.ini", ".ini"},
        {"/opt/app/TRQB58C.so", "/opt/app/", "TRQB58C.so", ".so"},
        {"D:/Lib\\mixed/file.tar.gz", "D:/Lib\\mixed/", "file.tar.gz", ".gz"},
        {"\\\\srv\\share\\Vxlanguage.dll", "\\\\srv\\share\\", "Vxlanguage.dll", ".dll"},
        {"C:file.txt", "C:", "file.txt", ".txt"},
        {"folder.d\\noext", "folder.d\\", "noext", ""},
        {"plain", "", "plain", ""},
        {"C:\\App\\", "C:\\App\\", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
}

TEST(Path, ChangesOnlyTheFileNamesExtension) {
    EXPECT_EQ(ChangeFileExt("C:\\App\\TRQB58C.dll", ".so"), "C:\\App\\TRQB58C.so");
    // The dot in the folder "v1.2" is not taken as an extension, so the new one is appended to the
    // bare name.
    EXPECT_EQ(ChangeFileExt("/opt/v1.2/TRQB58S", ".dll"), "/opt/v1.2/TRQB58S.dll");
    EXPECT_EQ(ChangeFileExt("archive.tar.gz", ""), "archive.tar");
}

TEST(Path, AbsolutePathsArePosixDriveOrShare) {
    // A drive letter counts only when it is alphabetic and followed by a separator, so "1:\\x" and
    // "C:App" are relative. A single leading backslash is relative, while two leading separators
    // of either kind mark a share.
    const std::pair<const char*, bool> cases[] = {
        {"/usr/lib", true},   {"C:\\App", true},  {"c:/App", true},    {"\\\\srv\\share", true},
        {"//srv/share", true}, {"\\Sub", false},  {"C:App", false},    {"Rel\\Dir", false},
        {"C:", false},        {"", false},        {"1:\\x", false},
    };
    for (const auto& [path, absolute] : cases) EXPECT_EQ(IsAbsolutePath(path), absolute) << path;
}

TEST(Path, NativePathTurnsBackslashesIntoSlashesKeepingPrefixes) {
    EXPECT_EQ(NativePath("C:\\App\\Client\\"), "C:/App/Client/");
    EXPECT_EQ(NativePath("\\\\srv\\share\\x"), "//srv/share/x");
    EXPECT_EQ(NativePath("/already/native"), "/already/native");
}

TEST(Path, TrailingSeparatorFollowsThePathsOwnKind) {
    // The separator added is the kind the path already uses: a backslash for "C:\\App", a slash
    // for everything else, including a bare "name". An empty path stays empty rather than becoming
    // a lone separator.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\App", "C:\\App\\"}, {"/opt/app", "/opt/app/"}, {"/opt/app/", "/opt/app/"},
        {"C:\\App\\", "C:\\App\\"}, {"name", "name/"},       {"", ""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(IncludeTrailingSeparator(path), expected) << path;
}

class PathFiles : public ostest::TempFolderTest {};

TEST_F(PathFiles, ForceDirectoriesCreatesEveryMissingLevelGivenWithBackslashes) {
    std::string nested = Folder() + "a\\b\\c";
    // Backslashes in the argument act as separators, so three nested levels appear on disk under
    // their slash-separated names.
    EXPECT_TRUE(ForceDirectories(nested));
    EXPECT_TRUE(DirectoryExists(Folder() + "a/b/c"));
    EXPECT_TRUE(ForceDirectories(nested + "\\")) << "an existing folder is fine";
    WriteFile("file", "x");
    // Creation fails when an existing component is a file. An empty path also fails rather than
    // meaning the current folder.
    EXPECT_FALSE(ForceDirectories(Folder() + "file\\sub")) << "a file is in the way";
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(PathFiles, FilesAndFoldersAreToldApart) {
    std::string file = WriteFile("data.txt", "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_TRUE(DirectoryExists(Folder()));
    EXPECT_FALSE(FileExists(Folder()));
    EXPECT_FALSE(FileExists(Folder() + "missing.txt"));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(DeleteFile(file));
}

TEST_F(PathFiles, FindFileNoCaseMatchesTheLastComponentWithoutRegardToCase) {
    std::string exact = WriteFile("CoravelC.ini", "x");
    WriteFile("coravelc.INI.bak", "x");
    ForceDirectories(Folder() + "Vxlanguage.dll");  // a folder of that name is not a file
    EXPECT_EQ(FindFileNoCase(exact), exact);
    EXPECT_EQ(FindFileNoCase(Folder() + "CORAVELC.ini"), exact);
    // The backslash is turned into a slash and the folder part is kept as given, doubled separator
    // included. Only the last component takes the spelling found on disk.
    EXPECT_EQ(FindFileNoCase(Folder() + "\\coravelc.ini"), Folder() + "/CoravelC.ini");
    // A folder with a matching name is not a file and gives an empty result, as do a missing name
    // and a path that ends in a separator.
    EXPECT_EQ(FindFileNoCase(Folder() + "Vxlanguage.dll"), "");
    EXPECT_EQ(FindFileNoCase(Folder() + "missing.ini"), "");
    EXPECT_EQ(FindFileNoCase(Folder()), "");
}

TEST_F(PathFiles, FindFileNoCasePrefersTheExactNameAmongCaseVariants) {
    WriteFile("NAME.so", "upper");
    std::string lower = WriteFile("name.so", "lower");
    EXPECT_EQ(FindFileNoCase(lower), lower);
    // With two case variants and no exact match, the first name in byte order wins. Uppercase
    // letters sort before lowercase, so "NAME.so" comes ahead of "name.so".
    EXPECT_EQ(FindFileNoCase(Folder() + "Name.so"), Folder() + "NAME.so") << "the first in byte order";
}

}  // namespace
