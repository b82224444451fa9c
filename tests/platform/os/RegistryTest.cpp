/*
 * Tests the registry that is read from a text file named by the VX_REGISTRY environment variable.
 * The file holds bracketed key lines under a hive name, each followed by quoted name-value lines,
 * and keys and names compare without regard to case. The RegistryFile fixture writes the file into
 * the test's temporary folder and points the variable at it, restoring the variable afterwards.
 * The tests cover lookups, escapes, skipping of malformed lines, key paths relative to the open
 * key, reading the file again on each open, and a missing or unreadable file acting as an empty
 * registry.
 */
#include "platform/os/Registry.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace os;

// The installation's registry file with case differences, escapes and malformed lines.
const std::string kRegistryText =
    "\xEF\xBB\xBF; installation keys\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\r\n"
    "\"ClientPath\"=\"D:\\\\Coravel\\\\Client\\\\\"\r\n"
    "\"ProfileType\"=\"1\"\r\n"
    "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
    "\"Unterminated\"=\"value\r\n"
    "\"BadEscape\"=\"a\\nb\"\r\n"
    "\"Trailing\"=\"x\" junk\r\n"
    "\"NoValue\"=\r\n"
    "just some words\r\n"
    "\"Latin1\"=\"caf\xE9\"\r\n"
    "@=\"default text\"\r\n"
    "\r\n"
    "  \"Spaced\" = \"kept inside \" \r\n"
    "\"名称\"=\"银行\"\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n"
    "\"GoAhead\"=\"1\"\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Caf\xE9]\n"
    "\"Lost\"=\"key line not in UTF-8\"\n"
    "[HKEY_NOWHERE\\Software\\VXR\\Coravel]\n"
    "\"Lost\"=\"unknown hive\"\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Unclosed\n"
    "\"Lost\"=\"unclosed key\"\n"
    "[HKEY_CURRENT_USER\\Software\\VXR\\Coravel]\n"
    "\"ClientPath\"=\"per user\"\n"
    "[hkey_local_machine\\SOFTWARE\\vxr\\coravel\\]\n"
    "\"profiletype\"=\"0\"\n"
    "\"ServerPath\"=\"E:\\\\Server\"\n";

// Gives each test its own registry file, built from kRegistryText unless the test calls
// UseRegistry with other text.
class RegistryFile : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        UseRegistry(kRegistryText);
    }
    // The old guard is reset first so that it restores the variable before the new guard records
    // it. Without the reset, the new guard would be built while the old one still lived, and the
    // old one's destructor during assignment would put the earlier value back over the new file
    // name. WriteFile overwrites the same registry.txt each time.
    void UseRegistry(const std::string& text) {
        registryVariable_.reset();
        registryVariable_ = std::make_unique<ostest::ScopedEnv>("VX_REGISTRY", WriteFile("registry.txt", text));
    }

private:
    // Holds the variable setting for as long as the fixture object lives, which is after TearDown
    // has removed the folder.
    std::unique_ptr<ostest::ScopedEnv> registryVariable_;
};

TEST_F(RegistryFile, ReadsValuesWithoutRegardToCaseOfKeysAndNames) {
    struct Case {
        TRootKey root;
        const char* key;
        const char* name;
        const char* expected;
    };
    // Key paths match in any case, with or without leading and trailing backslashes. An empty name
    // reads the value written with @, and escaped backslashes and quotes become single characters.
    // Spaces around the equals sign and outside the quotes are dropped, while spaces inside are
    // kept. The later lowercase bracket line with a trailing backslash names the same key, so its
    // ProfileType replaces the earlier one.
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, "Software\\VXR\\Coravel", "ClientPath", "D:\\Coravel\\Client\\"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\vxr\\CORAVEL", "clientpath", "D:\\Coravel\\Client\\"},
        {HKEY_LOCAL_MACHINE, "\\Software\\VXR\\Coravel\\", "Quoted", "say \"hi\""},
        {HKEY_LOCAL_MACHINE, "Software\\VXR\\Coravel", "", "default text"},
        {HKEY_LOCAL_MACHINE, "Software\\VXR\\Coravel", "Spaced", "kept inside "},
        {HKEY_LOCAL_MACHINE, "Software\\VXR\\Coravel", "名称", "银行"},
        {HKEY_LOCAL_MACHINE, "Software\\VXR\\Coravel", "ProfileType", "0"},  // the later line wins
        {HKEY_LOCAL_MACHINE, "Software\\VXR\\Coravel", "ServerPath", "E:\\Server"},
        {HKEY_LOCAL_MACHINE, "Software\\TORV\\Fenwold", "GoAhead", "1"},
        {HKEY_CURRENT_USER, "Software\\VXR\\Coravel", "ClientPath", "per user"},
    };
    for (const auto& c : cases) {
        // A fresh TRegistry for each case, so each open reads the file on its own.
        TRegistry reg;
        reg.RootKey = c.root;
        ASSERT_TRUE(reg.OpenKeyReadOnly(c.key)) << c.key;
        EXPECT_TRUE(reg.ValueExists(c.name)) << c.key << " " << c.name;
        EXPECT_EQ(reg.ReadString(c.name), c.expected) << c.key << " " << c.name;
    }
}

TEST_F(RegistryFile, MalformedLinesAreSkippedAndTheRestStillCounts) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\VXR\\Coravel"));
    // Names come in order of first appearance, with the spelling first used. The later lowercase
    // profiletype adds no second entry, and ServerPath from the repeated section goes last. Lines
    // with an unterminated quote, a bad escape, text after the closing quote, no value or no
    // quotes are missing, and so is the line whose bytes are not UTF-8.
    const std::vector<std::string> expected = {"ClientPath", "ProfileType", "Quoted", "",
                                               "Spaced", "名称", "ServerPath"};
    EXPECT_EQ(reg.GetValueNames(), expected);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\TORV\\Fenwold"));
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"GoAhead"});
    // A key line with no closing bracket creates no key.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Unclosed"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\VXR\\Coravel\\Lost"));
}

TEST_F(RegistryFile, MissingKeysAndValues) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // With no key open, a read gives an empty string rather than raising.
    EXPECT_EQ(reg.ReadString("ClientPath"), "") << "no key open";
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\VXR\\Missing"));
    EXPECT_TRUE(reg.GetValueNames().empty());
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\TORV\\Fenwold"));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Nowhere"));
    // CurrentPath reports the path relative to the hive as it was passed, without a leading
    // backslash.
    EXPECT_EQ(reg.CurrentPath(), "Software\\TORV\\Fenwold") << "a failed open keeps the open key";
    EXPECT_FALSE(reg.ValueExists("ClientPath"));
    EXPECT_EQ(reg.ReadString("ClientPath"), "");
    // After CloseKey no values are visible, not even those of the key that was open.
    reg.CloseKey();
    EXPECT_FALSE(reg.ValueExists("GoAhead"));
    reg.RootKey = HKEY_CLASSES_ROOT;
    // Keys are kept per hive, so the same path under another root is not found.
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\VXR\\Coravel")) << "another hive";
}

TEST_F(RegistryFile, KeyPathsAreRelativeToTheOpenKeyUnlessTheyStartWithABackslash) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // A key with no lines of its own exists when deeper keys lie below it; opening it lists no
    // values.
    EXPECT_TRUE(reg.KeyExists("Software\\VXR")) << "a key with keys below it exists";
    ASSERT_TRUE(reg.OpenKeyReadOnly("software"));
    EXPECT_TRUE(reg.GetValueNames().empty());
    ASSERT_TRUE(reg.OpenKeyReadOnly("VXR\\Coravel"));
    // A relative path is appended to the open key with a backslash, keeping the spelling given at
    // each step.
    EXPECT_EQ(reg.CurrentPath(), "software\\VXR\\Coravel");
    EXPECT_EQ(reg.ReadString("GoAhead"), "");
    // Relative to "software", this would mean software\\Software, which does not exist. A leading
    // backslash instead starts again from the hive.
    EXPECT_FALSE(reg.KeyExists("Software"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\TORV\\Fenwold"));
}

TEST_F(RegistryFile, FileIsReadAgainForEveryOpen) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\TORV\\Fenwold"));
    UseRegistry("[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n\"GoAhead\"=\"0\"\n");
    // KeyExists reads the file again too, so the key that only the old text held is gone.
    EXPECT_EQ(reg.ReadString("GoAhead"), "1") << "an open key keeps what it read";
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\TORV\\Fenwold"));
    EXPECT_EQ(reg.ReadString("GoAhead"), "0");
    EXPECT_FALSE(reg.KeyExists("\\Software\\VXR"));
}

TEST_F(RegistryFile, MissingVariableOrFileIsAnEmptyRegistry) {
    // Two cases: the variable unset, and the variable naming a file that does not exist. Both act
    // as a registry with no keys and leave ReadError clear.
    for (std::optional<std::string> file : {std::optional<std::string>(), std::optional(Folder() + "none.txt")}) {
        ostest::ScopedEnv variable("VX_REGISTRY", file);
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\VXR\\Coravel"));
        EXPECT_FALSE(reg.KeyExists("Software"));
        EXPECT_EQ(reg.ReadString("ClientPath"), "");
        EXPECT_FALSE(reg.ReadError()) << "a missing file is no failure";
    }
}

TEST_F(RegistryFile, UnreadableFileIsAnEmptyRegistryWithoutRaising) {
    // A folder stands where the file should be. Opening returns false without throwing, and
    // ReadError keeps the reason as is_a_directory.
    std::filesystem::create_directories(Folder() + "registry.d");
    ostest::ScopedEnv variable("VX_REGISTRY", Folder() + "registry.d");
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    bool opened = true;
    ASSERT_NO_THROW(opened = reg.OpenKeyReadOnly("Software\\VXR\\Coravel"));
    EXPECT_FALSE(opened);
    bool exists = true;
    ASSERT_NO_THROW(exists = reg.KeyExists("Software"));
    EXPECT_FALSE(exists);
    EXPECT_EQ(reg.ReadError(), std::errc::is_a_directory);
}

// ParseRegistryText works on the text directly. Keys come back in file order with the hive written
// out in uppercase, even where the file spells it in mixed case, and the @ value has an empty
// name.
TEST(RegistryText, ParsesKeysInFileOrderWithTheirHivesSpelledOut) {
    std::vector<TRegistryKey> keys = ParseRegistryText(
        "[HKEY_CLASSES_ROOT\\VxTest.Echo\\InprocServer32]\n@=\"VxTestEcho.dll\"\n"
        "[Hkey_Current_User]\n\"a\"=\"b\"\n");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].path, "HKEY_CLASSES_ROOT\\VxTest.Echo\\InprocServer32");
    ASSERT_EQ(keys[0].values.size(), 1u);
    EXPECT_EQ(keys[0].values[0].name, "");
    EXPECT_EQ(keys[0].values[0].value, "VxTestEcho.dll");
    EXPECT_EQ(keys[1].path, "HKEY_CURRENT_USER");
}

}  // namespace
