/*
 * Tests two file helpers. ReplaceFileContent returns false when it succeeds and true when it
 * fails. MakePrivateFolder creates a new folder that only its owner can use. EntryCount counts the
 * entries in the temporary folder, which shows whether a replace left anything else behind.
 */
#include "platform/os/FileIO.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FileIOTest : public ostest::TempFolderTest {
protected:
    std::string Read(const std::string& name) const { return os::ReadFileContent(Folder() + name).bytes; }
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()));
    }
};

// A link planted at the name is replaced by the file; what it points to stays as it was.
TEST_F(FileIOTest, ReplacingAFileNeverWritesThroughALink) {
    WriteFile("victim", "precious");
    fs::create_symlink(Folder() + "victim", Folder() + "target");
    // The link itself is replaced by a regular file, so "victim" keeps its bytes; a second replace
    // then writes to the plain file.
    ASSERT_FALSE(os::ReplaceFileContent(Folder() + "target", "new bytes"));
    EXPECT_FALSE(fs::is_symlink(Folder() + "target"));
    EXPECT_EQ(Read("target"), "new bytes");
    EXPECT_EQ(Read("victim"), "precious");
    ASSERT_FALSE(os::ReplaceFileContent(Folder() + "target", "again"));
    EXPECT_EQ(Read("target"), "again");
    EXPECT_EQ(EntryCount(), 2u);  // nothing left beside
}

TEST_F(FileIOTest, AFileThatCannotBeReplacedStaysAsItWas) {
    fs::create_directory(Folder() + "folder");
    // A directory target and a missing parent folder both fail, and the only entry left is
    // "folder".
    EXPECT_TRUE(os::ReplaceFileContent(Folder() + "folder", "bytes"));
    EXPECT_TRUE(fs::is_directory(Folder() + "folder"));
    EXPECT_TRUE(os::ReplaceFileContent(Folder() + "missing/file", "bytes"));
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIOTest, APrivateFolderIsNewAndTheOwnersOnly) {
    std::error_code error;
    const std::string first = os::MakePrivateFolder(Folder(), "work-", error);
    ASSERT_FALSE(error) << error.message();
    const std::string second = os::MakePrivateFolder(Folder(), "work-", error);
    EXPECT_NE(first, second);
    // The name must start with the parent folder plus the prefix, and it ends with "/".
    EXPECT_EQ(first.rfind(Folder() + "work-", 0), 0u);
    EXPECT_EQ(first.back(), '/');
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // Permission bits 0700 mean read, write and search for the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A parent folder that does not exist gives "" and sets the error.
    EXPECT_EQ(os::MakePrivateFolder(Folder() + "missing", "work-", error), "");
    EXPECT_TRUE(error);
}

}  // namespace
