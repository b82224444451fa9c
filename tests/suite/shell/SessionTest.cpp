// The session object: its services, messages in the three languages, help
// requests and server package files.

#include "ShellTestFixture.h"

#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "tests/platform/ado/AdoTestSupport.h"

#include <gmock/gmock.h>

#include <fstream>

namespace shell::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Builds a TShellSession from the fixture's Context and drives it by name through GetProperty and
// Call, as a program module does. The message tests compare GetMessage answers with the catalogue
// texts of each language, fill their "%s" places with rtl::Format, and check the fallback text for
// numbers with no entry. The help test watches both the recorded HelpRequests list and the
// OnHelpRequested callback. The GetFileList tests write files into the first server package
// folder, make their calls, then delete the files so the shared folder is left as it was found.
class SessionTest : public ShellTest {};

TEST_F(SessionTest, OffersItsServicesAndTheProduct) {
    TShellSession session(Context());
    // Each of the three service names must answer an object, not an empty or numeric value.
    for (const char* property : {"Com_Counter", "Com_Validator", "Com_F2Window"}) {
        SCOPED_TRACE(property);
        EXPECT_TRUE(session.GetProperty(property).IsObject());
    }
    // Property names are matched without regard to case, and both spellings answer the very same
    // object.
    EXPECT_EQ(session.GetProperty("com_counter").AsObject(), session.GetProperty("Com_Counter").AsObject());
    EXPECT_TRUE(session.GetProperty("ProductID").IsNumeric());
}

TEST_F(SessionTest, GetMessageAnswersTheTextOfTheSessionsLanguage) {
    const struct {
        TLanguage language;
        const char* text;
    } cases[] = {
        {TLanguage::SimplifiedChinese, "作业已提交，请求编号：%s"},
        {TLanguage::TraditionalChinese, "作業已提交，請求編號：%s"},
        {TLanguage::English, "The request has been submitted as number %s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LanguageName(c.language));
        TShellSession session(Context(c.language));
        // The type letter and the six-digit number go as two separate arguments.
        const std::string text = session.Call("GetMessage", {"I", "000004"}).AsString();
        EXPECT_EQ(text, c.text);
        // With one argument Format fills the single "%s", so "…as number %s." becomes "…as number
        // 2024050700001.", the same as plain replacement.
        EXPECT_EQ(rtl::Format(text, "2024050700001"), rtl::StringReplace(c.text, "%s", "2024050700001", rtl::rfNone));
    }
}

TEST_F(SessionTest, MessageTextsTakeTheirArgumentsInOrder) {
    TShellSession session(Context(TLanguage::English));
    const std::string text = session.Call("GetMessage", {"W", "000002"}).AsString();
    // W 000002 has three places, filled left to right with "Account", "3" and "2".
    EXPECT_EQ(rtl::Format(text, "Account", "3", "2"), "The number of Account does not match: 3 expected, 2 found.");
}

TEST_F(SessionTest, TheTypeLetterSelectsTheMessage) {
    TShellSession session(Context(TLanguage::English));
    // I 000003 and W 000003 are different entries, so the number alone does not pick a message.
    EXPECT_NE(session.Call("GetMessage", {"I", "000003"}).AsString(),
              session.Call("GetMessage", {"W", "000003"}).AsString());
}

TEST_F(SessionTest, AMessageMissingFromTheCatalogueSaysSo) {
    TShellSession session(Context(TLanguage::English));
    // An unknown number answers a text built from the letter and the number instead of raising an
    // error.
    EXPECT_EQ(session.Call("GetMessage", {"E", "999999"}).AsString(), "Message E999999 is not defined");
}

// The form must be able to say that it cannot read its company data while
// another program holds the company database locked.
TEST_F(SessionTest, WhileTheCompanyDatabaseIsLockedMessagesComeFromTheShippedCatalogue) {
    // The lock lasts for the whole test, so every GetMessage below runs while the company database
    // cannot be opened.
    const adotest::ScopedExclusiveLock lock("Data Source=" + Files().companyDatabase);
    TShellSession session(Context(TLanguage::English));
    EXPECT_EQ(session.Call("GetMessage", {"E", "000039"}).AsString(),
              "The company data cannot be read; the program cannot run. %s");
    // The fallback for unknown numbers works here as well.
    EXPECT_EQ(session.Call("GetMessage", {"E", "999999"}).AsString(), "Message E999999 is not defined");
}

TEST_F(SessionTest, TellsOfEveryMessageRequest) {
    TShellSession session(Context());
    std::vector<std::string> requests;
    // The callback receives every request, including one that finds no text.
    session.OnMessageRequested = [&](const std::string& type, const std::string& number) {
        requests.push_back(type + " " + number);
    };
    session.Call("GetMessage", {"E", "000038"});
    session.Call("GetMessage", {"E", "999999"});
    EXPECT_EQ(requests, (std::vector<std::string>{"E 000038", "E 999999"}));
}

TEST_F(SessionTest, CallHelpRecordsTheRequest) {
    TShellSession session(Context());
    std::vector<std::string> told;
    session.OnHelpRequested = [&](const THelpRequest& request) { told.push_back(request.Subsystem + request.HelpId); };
    // CallHelp takes one argument: an array of subsystem and help id.
    session.Call("CallHelp", {rtl::Variant::ArrayOf({"TRQ", "13580000"})});
    ASSERT_EQ(session.HelpRequests().size(), 1u);
    EXPECT_EQ(session.HelpRequests()[0].Subsystem, "TRQ");
    EXPECT_EQ(session.HelpRequests()[0].HelpId, "13580000");
    EXPECT_EQ(told, std::vector<std::string>{"TRQ13580000"});
    // A bare string in place of that array raises EOleError.
    EXPECT_THROW(session.Call("CallHelp", {"TRQ"}), rtl::EOleError);
}

TEST_F(SessionTest, GetFileListDescribesAServerPackageFile) {
    const TShellContextPtr context = Context();
    ASSERT_FALSE(context->Installation.ServerPackageFolders.empty());
    const std::string folder = context->Installation.ServerPackageFolders.front();
    // The folder may not exist yet in a fresh installation, so it is created before the file is
    // written.
    os::ForceDirectories(folder);
    // The file is named TRQB58S.so while the request below names trqb58s.dll; the session must
    // find the .so for that lower-case .dll name.
    std::ofstream(os::NativePath(folder) + "TRQB58S.so") << "server part";

    TShellSession session(context);
    const std::string description = session.Call("GetFileList", {rtl::Variant::ArrayOf({"trqb58s.dll"})}).AsString();
    // The description is a Modify timestamp in yyyy-mm-dd hh:mm:ss form, followed by the file's
    // Path.
    EXPECT_THAT(description, MatchesRegex("<Modify>[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}</Modify>"
                                          "<Path>.*TRQB58S\\.so</Path>"));
    // A name with no file answers an empty string, not an error.
    EXPECT_EQ(session.Call("GetFileList", {rtl::Variant::ArrayOf({"nosuch.dll"})}).AsString(), "");
    // Removed so that later tests find the folder without it.
    os::DeleteFile(os::NativePath(folder) + "TRQB58S.so");
}

// A package folder that holds only the file's archive describes the archive:
// its folder is where workstations fetch the file from.
TEST_F(SessionTest, GetFileListDescribesTheArchiveOfAFileThePackageFolderHoldsOnlyPacked) {
    const TShellContextPtr context = Context();
    const std::string folder = os::NativePath(context->Installation.ServerPackageFolders.front());
    os::ForceDirectories(folder);
    std::ofstream(folder + "TRQB58S.DLL.zip") << "archive";

    TShellSession session(context);
    const std::string description = session.Call("GetFileList", {rtl::Variant::ArrayOf({"trqb58s.dll"})}).AsString();
    // The path ends at the archive itself, which sits directly in the folder.
    EXPECT_THAT(description, MatchesRegex("<Modify>[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}</Modify>"
                                          "<Path>.*/TRQB58S\\.DLL\\.zip</Path>"));
    // The same session, asked again once the unpacked file exists, describes that file instead, so
    // the plain file wins over its archive.
    std::ofstream(folder + "TRQB58S.so") << "server part";
    EXPECT_THAT(session.Call("GetFileList", {rtl::Variant::ArrayOf({"trqb58s.dll"})}).AsString(),
                HasSubstr("TRQB58S.so</Path>"));
    // Both files go, so the next test starts with an empty folder.
    os::DeleteFile(folder + "TRQB58S.so");
    os::DeleteFile(folder + "TRQB58S.DLL.zip");
}

}  // namespace
}  // namespace shell::test
