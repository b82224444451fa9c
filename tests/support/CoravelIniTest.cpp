/*
 * Tests the TCoravelIniC and TCoravelIniS readers of the workstation and server configuration, and
 * the ScramblePassword and UnscramblePassword pair. A reader fills its public fields during
 * construction. It finds the installation folder from the key that WriteInstallationKey writes,
 * picks an ini file, and takes file values or defaults. Problems are reported through ErrorCode
 * and the Kestrune alert log rather than by throwing. Each test therefore writes the key and files
 * before constructing a reader. Servers and DBSettings are two-dimensional Variants, which
 * ServersOf and the row and column loops take apart.
 */
#include "support/CoravelINI.h"

#include "SupportTestFixture.h"

#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vx;
using rtl::Variant;
using supporttest::ReadFile;
using supporttest::TodayStamp;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using ServerList = std::vector<std::pair<std::string, int>>;

// The servers of the workstation reader as (name, port) by column.
ServerList ServersOf(const TCoravelIniC& ini) {
    ServerList servers;
    // A reader with no server list holds a non-array Variant, which yields an empty list.
    if (!ini.Servers.IsArray()) return servers;
    // Row 0 holds the names and row 1 the ports, one column per server.
    EXPECT_EQ(ini.Servers.LowBound(1), 0);
    EXPECT_EQ(ini.Servers.HighBound(1), 1);
    for (int column = ini.Servers.LowBound(2); column <= ini.Servers.HighBound(2); ++column)
        servers.emplace_back(ini.Servers.At({0, column}).AsString(), ini.Servers.At({1, column}).AsInteger());
    return servers;
}

class CoravelIniTest : public supporttest::SupportTest {
protected:
    // Client and server installation folders in the test's folder.
    std::string ClientFolder() const { return Folder() + "client/"; }
    std::string ServerFolder() const { return Folder() + "server/"; }

    // An empty profileType still writes the ProfileType value, as an empty string.
    void InstallBoth(const std::string& profileType = "") const {
        WriteInstallationKey({{"ClientPath", Folder() + "client"},
                              {"ServerPath", Folder() + "server"},
                              {"ProfileType", profileType}});
    }
    // These paths match the folders InstallBoth names, so the readers find these files.
    void WriteClientIni(const std::string& text) const { WriteFile("client/CoravelC.ini", text); }
    void WriteServerIni(const std::string& text) const { WriteFile("server/CoravelS.ini", text); }
};

// ---- Registry and file location ---------------------------------------------------------

TEST_F(CoravelIniTest, MissingRegistryKeyGivesE000015AndDefaultCodePages) {
    // With no key, the code page defaults still follow the system code page: 950 gives UI 950, DB
    // 936 and both modes 2. Both readers set E;000015.
    rtl::SetSystemCodePage(950);
    TCoravelIniC client;
    EXPECT_EQ(client.ErrorCode, "E;000015");
    EXPECT_EQ(client.InstallPath, "");
    EXPECT_TRUE(client.Servers.IsEmpty());
    EXPECT_EQ(client.UICodePage, "950");
    EXPECT_EQ(client.DBCodePage, "936");
    EXPECT_EQ(client.UIConvertMode, 2);
    EXPECT_EQ(client.DBConvertMode, 2);
    EXPECT_FALSE(client.Load());
    TCoravelIniS server;
    EXPECT_EQ(server.ErrorCode, "E;000015");
}

TEST_F(CoravelIniTest, EmptyInstallationFolderFailsWithoutACode) {
    // An empty ClientPath is not a missing key. No error code is set, but Load fails, Servers
    // stays empty and UserName stays Default, while ProfileType is still read from the key.
    WriteInstallationKey({{"ClientPath", ""}, {"ProfileType", "1"}});
    TCoravelIniC client;
    EXPECT_FALSE(client.Load());
    EXPECT_EQ(client.ErrorCode, "");
    EXPECT_EQ(client.InstallPath, "");
    EXPECT_EQ(client.ProfileType, "1");
    EXPECT_EQ(client.UserName, "Default");
    EXPECT_TRUE(client.Servers.IsEmpty());
}

TEST_F(CoravelIniTest, MissingFileGivesEveryDefault) {
    InstallBoth();
    TCoravelIniC client;
    EXPECT_TRUE(client.Load());
    EXPECT_EQ(client.ErrorCode, "");
    EXPECT_EQ(client.InstallPath, ClientFolder());
    EXPECT_EQ(client.ProfilePath, ClientFolder());
    EXPECT_EQ(client.IniFileName, ClientFolder() + "CoravelC.ini");
    EXPECT_EQ(client.ProfileType, "");
    EXPECT_EQ(client.UserName, "Default");
    EXPECT_EQ(client.LangType, "ENG");
    EXPECT_EQ(client.Version, "");
    EXPECT_EQ(client.CreateGifBeforeSendEF, "Y");
    EXPECT_FALSE(client.SupportCallBack);
    EXPECT_EQ(ServersOf(client), (ServerList{{"127.0.0.1", 211}}));
    EXPECT_THAT(client.WorkDLLPaths, ElementsAre(ClientFolder() + "C_PKG/"));
    EXPECT_EQ(client.AutoCheckNewMsg, "1");
    EXPECT_EQ(client.CheckInterval, "1");
    EXPECT_EQ(client.PopupMsg, "1");
    EXPECT_EQ(client.LoginCheck, "0");
}

TEST_F(CoravelIniTest, PerUserProfileFileIsReadWhenItExists) {
    // ProfileType 1 with a file under Profile/<user>/ makes that file win over the installation
    // file: CHT, not CHS.
    InstallBoth("1");
    const std::string profile = ClientFolder() + "Profile/" + os::UserName() + "/";
    WriteFile(profile + "CoravelC.ini", "[Client Components]\nLangType=CHT\n");
    WriteClientIni("[Client Components]\nLangType=CHS\n");
    TCoravelIniC client;
    EXPECT_EQ(client.UserName, os::UserName());
    EXPECT_EQ(client.ProfilePath, profile);
    EXPECT_EQ(client.IniFileName, profile + "CoravelC.ini");
    EXPECT_EQ(client.LangType, "CHT");
}

TEST_F(CoravelIniTest, PerUserProfileFallsBackToTheInstallationFile) {
    // "yes" also selects per-user mode, since UserName becomes the login name. With no per-user
    // file, the reader falls back to the installation file and folder.
    InstallBoth("yes");
    WriteClientIni("[Client Components]\nLangType=CHS\n");
    TCoravelIniC client;
    EXPECT_EQ(client.UserName, os::UserName());
    EXPECT_EQ(client.ProfilePath, ClientFolder());
    EXPECT_EQ(client.IniFileName, ClientFolder() + "CoravelC.ini");
    EXPECT_EQ(client.LangType, "CHS");
}

TEST_F(CoravelIniTest, ProfileTypeZeroMeansOneFileForAllUsers) {
    // "0" keeps one shared file and UserName Default. The per-user file is ignored, and with no
    // installation file LangType stays ENG.
    InstallBoth("0");
    WriteFile(ClientFolder() + "Profile/" + os::UserName() + "/CoravelC.ini", "[Client Components]\nLangType=CHT\n");
    TCoravelIniC client;
    EXPECT_EQ(client.UserName, "Default");
    EXPECT_EQ(client.LangType, "ENG");
}

TEST_F(CoravelIniTest, UnreadableFilesGiveDefaultsAndTheReasonInTheLog) {
    InstallBoth();
    // Folders standing in place of the ini files make both reads fail.
    std::filesystem::create_directories(ClientFolder() + "CoravelC.ini");
    std::filesystem::create_directories(ServerFolder() + "CoravelS.ini");
    std::optional<TCoravelIniC> client;
    // Construction must not throw: defaults stay, ErrorCode stays empty, and the reasons go to the
    // client folder's Kestrune log for both readers.
    ASSERT_NO_THROW(client.emplace());
    EXPECT_EQ(client->ErrorCode, "");
    EXPECT_EQ(client->LangType, "ENG");
    EXPECT_EQ(ServersOf(*client), (ServerList{{"127.0.0.1", 211}}));
    std::optional<TCoravelIniS> server;
    ASSERT_NO_THROW(server.emplace());
    EXPECT_EQ(server->DBSettings.At({0, 0}).AsString(), "Tessel");
    const std::string log = ReadFile(ClientFolder() + "Log/Alert_Kestrune_" + TodayStamp() + ".log");
    EXPECT_THAT(log, HasSubstr("Cannot read " + ClientFolder() + "CoravelC.ini: Is a directory"));
    EXPECT_THAT(log, HasSubstr("Cannot read " + ServerFolder() + "CoravelS.ini: Is a directory"));
}

TEST_F(CoravelIniTest, UnreadableRegistryGivesE000015AndTheReasonInTheLog) {
    // The key is stored in registry.reg in the test folder, so a folder by that name makes the key
    // unreadable. That is treated like a missing key, and the report goes to TempDir's Log because
    // no installation folder is known.
    std::filesystem::create_directories(Folder() + "registry.reg");
    std::optional<TCoravelIniC> client;
    ASSERT_NO_THROW(client.emplace());
    EXPECT_EQ(client->ErrorCode, "E;000015");
    EXPECT_EQ(client->InstallPath, "");
    const std::string log = ReadFile(TempDir() + "Log/Alert_Kestrune_" + TodayStamp() + ".log");
    EXPECT_THAT(log, HasSubstr("Cannot read " + Folder() + "registry.reg: Is a directory"));
}

// ---- Workstation values -----------------------------------------------------------------

TEST_F(CoravelIniTest, ServerListIsSplitAtSemicolonsWithOnePort) {
    InstallBoth();
    struct Case {
        const char* computerName;
        const char* port;
        ServerList servers;
    };
    // ComputerName splits at each semicolon. "a;b;" gives two servers, while "a;;b" and "a;b;;"
    // give three, one of them empty. ";;" gives two empty names with no error, and spaces are
    // kept. All servers share one port; "0x00D3", "x" and an empty value all end at 211.
    const Case cases[] = {
        {"a;b;", "300", {{"a", 300}, {"b", 300}}},
        {"a;;b", "300", {{"a", 300}, {"", 300}, {"b", 300}}},
        {"a ; b", "0x00D3", {{"a ", 211}, {" b", 211}}},
        {"a;b;;", "x", {{"a", 211}, {"b", 211}, {"", 211}}},
        {";;", "1", {{"", 1}, {"", 1}}},
        {"solo", "", {{"solo", 211}}},
    };
    for (const auto& c : cases) {
        WriteClientIni(std::string("[Server Information]\nComputerName=") + c.computerName + "\nServerPort=" + c.port +
                       "\n");
        TCoravelIniC client;
        EXPECT_EQ(client.ErrorCode, "") << c.computerName;
        EXPECT_EQ(ServersOf(client), c.servers) << c.computerName;
    }
}

TEST_F(CoravelIniTest, NoServerNameGivesE000016AndKeepsTheRestOfTheFile) {
    InstallBoth();
    // ";", "" and " ; " each give E;000016 and an empty Servers, yet the other sections are still
    // read.
    for (const char* computerName : {";", "", " ; "}) {
        WriteClientIni(std::string("[Client Components]\nLangType=CHS\n[Server Information]\nComputerName=") +
                       computerName + "\n[WorkDLLPath]\n1=D:\\Lib\n2=Rel\n[TaskMessageCenter Setting]\nPopupMsg=0\n");
        TCoravelIniC client;
        EXPECT_FALSE(client.Load()) << computerName;
        EXPECT_EQ(client.ErrorCode, "E;000016") << computerName;
        EXPECT_TRUE(client.Servers.IsEmpty()) << computerName;
        EXPECT_EQ(client.LangType, "CHS");
        EXPECT_EQ(client.PopupMsg, "0");
        // With this error, WorkDLLPaths holds the raw key=value lines.
        EXPECT_THAT(client.WorkDLLPaths, ElementsAre("1=D:\\Lib", "2=Rel"));
    }
}

TEST_F(CoravelIniTest, SupportCallBackTakesOneYAndYesAndTrueInAnyCase) {
    InstallBoth();
    // SupportCallBack is true for yes, Y, 1 and True in any case; 2, on, empty and no give false.
    const std::pair<const char*, bool> cases[] = {
        {"yes", true}, {"Y", true}, {"1", true}, {"True", true}, {"2", false}, {"on", false}, {"", false}, {"no", false},
    };
    for (const auto& [text, expected] : cases) {
        WriteClientIni(std::string("[Server Information]\nSupportCallBack=") + text + "\n");
        // The server reader takes SupportCallBack from [DBPasswordCtrl]. [Server Information] is
        // set to 1 to show it is ignored.
        WriteServerIni(std::string("[Server Information]\nSupportCallBack=1\n[DBPasswordCtrl]\nSupportCallBack=") +
                       text + "\n");
        EXPECT_EQ(TCoravelIniC().SupportCallBack, expected) << text;
        EXPECT_EQ(TCoravelIniS().SupportCallBack, expected) << text;
    }
}

TEST_F(CoravelIniTest, WorkFoldersResolveAgainstTheInstallationFolder) {
    // "C:\App" names a folder below the test's current folder here.
    WriteInstallationKey({{"ClientPath", "C:\\App"}});
    WriteFile("C:/App/CoravelC.ini",
              "[WorkDLLPath]\n"
              "1=D:\\Lib\n"
              "2=\\Sub\n"
              "3=Rel\n"
              "4=\n"
              "5=\\\\srv\\share\\pkg\\\n"
              "6=/opt/vx/lib\n"
              "1=Other\n"
              "7=Deep\\Er/\n");
    TCoravelIniC client;
    EXPECT_EQ(client.InstallPath, "C:\\App\\");
    // A relative value, a value with a leading backslash, or an empty value is placed below
    // InstallPath. A drive, UNC or slash path is kept. Each entry gets a trailing separator in its
    // own style unless it already ends in one, as Deep\Er/ does.
    EXPECT_THAT(client.WorkDLLPaths,
                ElementsAre("D:\\Lib\\", "C:\\App\\Sub\\", "C:\\App\\Rel\\", "C:\\App\\", "\\\\srv\\share\\pkg\\",
                            "/opt/vx/lib/", "D:\\Lib\\", "C:\\App\\Deep\\Er/"));
}

TEST_F(CoravelIniTest, NoWorkFolderSectionGivesThePackageFolder) {
    WriteInstallationKey({{"ClientPath", "C:\\App"}, {"ServerPath", "\\\\srv\\Coravel\\"}});
    TCoravelIniC client;
    EXPECT_THAT(client.WorkDLLPaths, ElementsAre("C:\\App\\C_PKG\\"));
    TCoravelIniS server;
    EXPECT_EQ(server.InstallPath, "\\\\srv\\Coravel\\");
    // With no WorkDLLPath section, the client uses C_PKG and the server S_PKG below their own
    // folders.
    EXPECT_THAT(server.WorkDLLPaths, ElementsAre("\\\\srv\\Coravel\\S_PKG\\"));
    std::vector<std::string> list{"stale"};
    // GetWorkDLLPaths replaces the list's contents rather than appending to them.
    server.GetWorkDLLPaths(list);
    EXPECT_EQ(list, server.WorkDLLPaths);
}

TEST_F(CoravelIniTest, CodePagesAndConversionModes) {
    InstallBoth();
    struct Case {
        int systemCodePage;
        const char* codePageSection;  // "" writes no section
        const char* systemText;
        const char* ui;
        const char* db;
        int uiMode;
        int dbMode;
    };
    // Examples from the table: system 950 with UI 936 and DB 950 gives modes 4 and 1, while the
    // same file on a 936 system gives 0 and 1. A 1252 system reports "437", and "0950" is kept as
    // text and gives mode 0.
    const Case cases[] = {
        {950, "", "950", "950", "936", 2, 2},
        {950, "UICodePage=936\nDBCodePage=950\n", "950", "936", "950", 4, 1},
        {1252, "", "437", "437", "936", 0, 0},
        {936, "", "936", "936", "936", 0, 0},
        {936, "UICodePage=936\nDBCodePage=950\n", "936", "936", "950", 0, 1},
        {936, "UICodePage=0950\n", "936", "0950", "936", 0, 0},
        {950, "UICodePage=437\nDBCodePage=950\n", "950", "437", "950", 0, 0},
    };
    for (const auto& c : cases) {
        rtl::SetSystemCodePage(c.systemCodePage);
        // An empty section writes an empty file, not a missing one.
        std::string section = *c.codePageSection ? std::string("[CodePage]\n") + c.codePageSection : "";
        WriteClientIni(section);
        WriteServerIni(section);
        TCoravelIniC client;
        TCoravelIniS server;
        // Both readers share the TCoravelIni base fields, so each case is checked through the base
        // on both.
        for (const TCoravelIni* ini : {static_cast<const TCoravelIni*>(&client), static_cast<const TCoravelIni*>(&server)}) {
            SCOPED_TRACE(std::to_string(c.systemCodePage) + " " + c.codePageSection);
            EXPECT_EQ(ini->SystemCodePage, c.systemText);
            EXPECT_EQ(ini->UICodePage, c.ui);
            EXPECT_EQ(ini->DBCodePage, c.db);
            EXPECT_EQ(ini->UIConvertMode, c.uiMode);
            EXPECT_EQ(ini->DBConvertMode, c.dbMode);
        }
    }
}

TEST_F(CoravelIniTest, GbkFileIsReadOnA936Workstation) {
    // The system code page is set to 936 first, so the GBK bytes decode into UTF-8 fields. Names
    // are split after decoding, and the work path is resolved below the client folder.
    rtl::SetSystemCodePage(936);
    InstallBoth();
    const std::string gbkFile = rtl::ToCodePage(
        "[ProductVersion]\r\nVersion=九点零版\r\n[Server Information]\r\nComputerName=主服务器;备用\r\n"
        "[WorkDLLPath]\r\n甲=程序库\r\n",
        936, true);
    ASSERT_EQ(gbkFile.find("主服务器"), std::string::npos);  // the bytes are GBK, not UTF-8
    WriteClientIni(gbkFile);
    TCoravelIniC client;
    EXPECT_EQ(client.Version, "九点零版");
    EXPECT_EQ(ServersOf(client), (ServerList{{"主服务器", 211}, {"备用", 211}}));
    EXPECT_THAT(client.WorkDLLPaths, ElementsAre(ClientFolder() + "程序库/"));
}

// ---- Server values -----------------------------------------------------------------------

TEST_F(CoravelIniTest, ServerSettingsFillTheirCells) {
    InstallBoth();
    WriteServerIni("[ProductVersion]\nVersion=9.0\n"
                   "[DBE Setting]\n"
                   "MainUserName=admin\nXXXXXX=" + ScramblePassword("s3cret") + "\nMainAlias=Main\n"
                   "MainDBType=oracle\nMainDBName=COMP01\nMainServerName=dbhost\n"
                   "SystemControlAddress=  \nOtherSystemControlAddress=ctl2\n"
                   "MainConnectionTimeOut=60\nMainCommandTimeOut=abc\n"
                   "TempAlias=T\nTempUserName=tu\nTempPassword=" + ScramblePassword("") + "\nTempDBType=SQLITE\n"
                   "TempDBName=tmpdb\nTempDriverName=drv\nTempConnectionTimeOut=5\nTempCommandTimeOut=6\n"
                   "DataBaseCodeOrder=Chinese_PRC_BIN\nEctAlias=E\nEctUserName=eu\nEctPassword=0a0b\n"
                   "[DBPasswordCtrl]\nComputerName= apphost \nServerPort=2211\nClientSocketPort=x\n"
                   "[Server Information]\nComputerName=ignored\nServerPort=9\n");
    TCoravelIniS server;
    EXPECT_EQ(server.ErrorCode, "");
    EXPECT_EQ(server.Version, "9.0");
    const Variant& s = server.DBSettings;
    // Row 0 holds the Main settings, row 1 the Temp settings, row 2 the [DBPasswordCtrl] values
    // plus DataBaseCodeOrder, and row 3 the Ect settings.
    ASSERT_EQ(s.Bounds(), (std::vector<rtl::ArrayBound>{{0, 3}, {0, 7}}));
    // "abc" falls back to 3000 and "x" to 1024, and " apphost " is trimmed. The password stored
    // under XXXXXX is unscrambled, while EctPassword comes back as stored.
    const std::vector<Variant> expected[4] = {
        {"Main", "admin", "s3cret", "oracle", "COMP01", "dbhost", 60, 3000},
        {"T", "tu", "", "SQLITE", "tmpdb", "drv", 5, 6},
        {"apphost", 2211, 1024, "Chinese_PRC_BIN", Variant(), Variant(), Variant(), Variant()},
        {"E", "eu", "0a0b", Variant(), Variant(), Variant(), Variant(), Variant()},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(s.At({row, column}), expected[row][column]) << "[" << row << "," << column << "]";
    EXPECT_EQ(server.DBKind, 1);
    // A SystemControlAddress of spaces falls back to MainServerName.
    EXPECT_EQ(server.SystemControlAddress, "dbhost");
    EXPECT_EQ(server.OtherSystemControlAddress, "ctl2");
}

TEST_F(CoravelIniTest, ServerDefaultsWithoutAFile) {
    InstallBoth();
    TCoravelIniS server;
    const Variant& s = server.DBSettings;
    // Without a file, every cell takes its default. Row 2 holds port 211 and client port 1024, and
    // the unused cells are empty Variants.
    const std::vector<Variant> expected[4] = {
        {"Tessel", "sa", "", "MSSQL", "", "", 300, 3000},
        {"TesselTemp", "sa", "", "PARADOX", "", "PostgreSQL", 300, 3000},
        {"", 211, 1024, "Chinese_Taiwan_Stroke_BIN", Variant(), Variant(), Variant(), Variant()},
        {"EDIDATA", "sa", "", Variant(), Variant(), Variant(), Variant(), Variant()},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(s.At({row, column}), expected[row][column]) << "[" << row << "," << column << "]";
    EXPECT_EQ(server.DBKind, 0);
    EXPECT_EQ(server.SystemControlAddress, "");
    EXPECT_EQ(server.InstallPath, ServerFolder());
}

TEST_F(CoravelIniTest, DatabaseKindFromTheMainType) {
    InstallBoth();
    // Matching ignores case and trailing space. ORACLE8 matches nothing and gives 0.
    const std::pair<const char*, int> cases[] = {{"oracle", 1}, {"ORACLE", 1}, {"Db2", 2}, {"MSSQL", 0}, {"DB2 ", 2}, {"ORACLE8", 0}};
    for (const auto& [type, kind] : cases) {
        WriteServerIni(std::string("[DBE Setting]\nMainDBType=") + type + "\n");
        EXPECT_EQ(TCoravelIniS().DBKind, kind) << type;
    }
}

TEST_F(CoravelIniTest, UnreadablePasswordGivesTheMarkerAReportAndReadingGoesOn) {
    InstallBoth();
    const std::string stored = ScramblePassword("topsecret");
    // Replacing characters 6 and 7 with zz breaks one hex pair.
    const std::string broken = stored.substr(0, 6) + "zz" + stored.substr(8);
    WriteServerIni("[DBE Setting]\nXXXXXX=" + broken + "\nTempPassword=" + ScramblePassword("temp") +
                   "\nMainDBName=after\n");
    TCoravelIniS server;
    // The broken password becomes the marker text, while the keys after it are still read.
    EXPECT_EQ(server.DBSettings.At({0, 2}).AsString(), "VX_Say_Password_Error");
    EXPECT_EQ(server.DBSettings.At({1, 2}).AsString(), "temp");
    EXPECT_EQ(server.DBSettings.At({0, 4}).AsString(), "after");
    const std::string report = ReadFile(Folder() + "client/Log/Alert_Kestrune_" + TodayStamp() + ".log");
    // The report carries the scrambled form of DecodeSQLSa, the exception class and the message.
    EXPECT_THAT(report, HasSubstr(" on " + ScramblePassword("DecodeSQLSa") + " "));
    EXPECT_THAT(report, HasSubstr("Exception is EConvertError\r\nMessage 01: "));
    EXPECT_THAT(report, HasSubstr("Programer Message: 解析 Sa 时发生错误!"));
    // No part of the stored or clear password reaches the report.
    EXPECT_THAT(report, Not(HasSubstr(broken.substr(0, 6))));
    EXPECT_THAT(report, Not(HasSubstr("zz")));
    EXPECT_THAT(report, Not(HasSubstr("topsecret")));
}

// Every database a session opens reads the server configuration again: one
// unreadable password is one report, naming where it is stored, until the
// password reads well again.
TEST_F(CoravelIniTest, AnUnreadablePasswordIsReportedOnceHoweverOftenItIsRead) {
    InstallBoth();
    const std::string broken = "zz" + ScramblePassword("topsecret").substr(2);
    const auto reports = [this] {
        const std::string log = ReadFile(Folder() + "client/Log/Alert_Kestrune_" + TodayStamp() + ".log");
        std::size_t count = 0;
        // Each report holds one Programer Message line, so counting those lines counts the
        // reports.
        for (std::size_t at = log.find("Programer Message"); at != std::string::npos; at = log.find("Programer Message", at + 1))
            ++count;
        return count;
    };
    WriteServerIni("[DBE Setting]\nXXXXXX=" + broken + "\nTempPassword=" + broken + "\n");
    // Five reads with two broken keys add only two reports.
    for (int read = 0; read < 5; ++read) EXPECT_EQ(TCoravelIniS().DBSettings.At({0, 2}).AsString(), "VX_Say_Password_Error");
    EXPECT_EQ(reports(), 2u) << "one for each key";
    const std::string log = ReadFile(Folder() + "client/Log/Alert_Kestrune_" + TodayStamp() + ".log");
    // Each report names the file, section and key, and says which character pair failed.
    EXPECT_THAT(log, HasSubstr("CoravelS.ini [DBE Setting] XXXXXX: Character pair 1 of the stored password is not a hexadecimal number"));
    EXPECT_THAT(log, HasSubstr("CoravelS.ini [DBE Setting] TempPassword: "));
    EXPECT_THAT(log, Not(HasSubstr("zz")));

    WriteServerIni("[DBE Setting]\nXXXXXX=" + ScramblePassword("topsecret") + "\n");
    EXPECT_EQ(TCoravelIniS().DBSettings.At({0, 2}).AsString(), "topsecret");
    WriteServerIni("[DBE Setting]\nXXXXXX=" + broken + "\n");
    TCoravelIniS();
    TCoravelIniS();
    // The good read in between clears the record, so the next broken read reports once more.
    EXPECT_EQ(reports(), 3u) << "broken again after reading well";
}

// ---- Passwords ------------------------------------------------------------------------------

TEST(Password, EveryByteSurvivesAtEveryPosition) {
    // Shifting the bytes by each offset puts all 256 byte values at every position.
    for (int offset = 0; offset < 256; ++offset) {
        std::string clear;
        for (int position = 0; position < 256; ++position) clear.push_back(static_cast<char>((position + offset) & 0xFF));
        const std::string stored = ScramblePassword(clear);
        // Each byte is stored as two lowercase hex digits.
        ASSERT_EQ(stored.size(), 2 * clear.size());
        ASSERT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos);
        ASSERT_EQ(UnscramblePassword(stored), clear) << "offset " << offset;
    }
}

TEST(Password, TransformationDependsOnThePosition) {
    const std::string stored = ScramblePassword("aaaa");
    EXPECT_NE(stored.substr(0, 2), stored.substr(2, 2));
    EXPECT_NE(stored.substr(2, 2), stored.substr(4, 2));
    // 61 is the hex of 'a'.
    EXPECT_NE(stored.substr(0, 2), "61");  // not the clear byte
}

TEST(Password, EmptyPasswordAndOddDigits) {
    // An empty password is stored as the scramble of this marker text, and unscrambling that gives
    // back the empty password.
    EXPECT_EQ(ScramblePassword(""), ScramblePassword("VX_Say_NoPassWord_ThePassWordIsEmpty"));
    EXPECT_EQ(UnscramblePassword(ScramblePassword("")), "");
    EXPECT_EQ(UnscramblePassword(""), "");
    // A trailing odd digit is ignored, and a single digit alone gives empty.
    EXPECT_EQ(UnscramblePassword(ScramblePassword("ab") + "f"), "ab");
    EXPECT_EQ(UnscramblePassword("A"), "");
    const std::string upper = rtl::UpperCase(ScramblePassword("Pw"));
    // Uppercase hex digits unscramble as well.
    EXPECT_EQ(UnscramblePassword(upper), "Pw");
}

}  // namespace
