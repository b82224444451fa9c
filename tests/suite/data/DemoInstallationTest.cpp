/*
 * Lays out a demo installation in a temporary folder and checks what it leaves behind. The checks
 * cover the client and server configuration, the registered library of the in-process server, and
 * the company and server databases with their settings, messages, query definitions and indexes.
 * They also cover the language packages and the signed package of server parts. The fixture points
 * VX_REGISTRY at the installation's registry file, so the configuration and database readers find
 * this layout; RunDefinition replays a stored query definition the way the shell's services run
 * it. DatabaseLocationTest writes its own server configuration and registry, to check how the
 * database folder and connection strings are derived and when locating them fails.
 */
#include "suite/data/DemoInstallation.h"

#include "platform/ado/SqlDialect.h"
#include "platform/ado/VxADO.h"
#include "platform/crypto/Signature.h"
#include "platform/os/ComServer.h"
#include "platform/os/Registry.h"
#include "suite/data/Databases.h"
#include "suite/data/LanguagePackages.h"
#include "suite/libs/VXDownLoad/PackageList.h"
#include "support/CoravelINI.h"
#include "tests/suite/data/SourceMessageCodes.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using rtl::Variant;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string rather than an
// error.
std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A demo installation in a temporary folder, registered as the process's registry.
class DemoInstallationTest : public ostest::TempFolderTest {
protected:
    // Each test starts from a fresh layout. VX_REGISTRY is set only after LayOutDemoInstallation
    // returns, because the layout is what writes the registry file it names. registry_ is an
    // optional so that the ScopedEnv can be built here rather than in the constructor.
    void SetUp() override {
        TempFolderTest::SetUp();
        options_.serverLibrary = "/opt/vx/libReportCounterS.so";
        files_ = suite::LayOutDemoInstallation(Folder() + "demo", options_);
        registry_.emplace("VX_REGISTRY", files_.registryFile);
    }

    // Rows of a query definition run with the key values, as the shell's services run them.
    Variant RunDefinition(const std::string& service, const std::string& table, const std::string& key,
                          const std::vector<Variant>& keys) {
        // The definition comes from the company's VXQUERY table, keyed by service, table and key.
        // QD004 says which database runs it and QD005 holds its SQL. Exactly one row must match,
        // or the test throws.
        ado::TVxADOConnection company(suite::DatabaseConnectionString(suite::kDemoDatabase));
        const Variant definition = ado::SelectRows(
            company, "SELECT QD004, QD005 FROM VXQUERY WHERE QD001 = :S AND QD002 = :T AND QD003 = :K",
            {{"S", service}, {"T", table}, {"K", key}});
        if (definition.Length() != 1) throw rtl::Exception("no definition " + service + " " + table + " " + key);
        const std::string sql = definition[0][1].AsString();
        ado::TParameterValues values;
        const std::vector<std::string> names = ado::SqlParameterNames(sql);
        // Keys bind by position to P1, P2 and so on: keys {"A001","USD","Y"} against three
        // parameters give P1=A001, P2=USD, P3=Y. Whichever list is longer is cut to the shorter
        // one. The parameter names read from the SQL are used only for their count.
        for (std::size_t i = 0; i < names.size() && i < keys.size(); ++i) values.emplace_back("P" + std::to_string(i + 1), keys[i]);
        // A definition marked SERVER runs on the server database; anything else runs on the demo
        // company's database.
        const bool server = definition[0][0].AsString() == "SERVER";
        ado::TVxADOConnection db(server ? suite::ServerDatabaseConnectionString()
                                        : suite::DatabaseConnectionString(suite::kDemoDatabase));
        return ado::SelectRows(db, sql, values);
    }

    // Options of the fixture's own layout; tests copy them and change a field to lay out elsewhere
    // or again.
    suite::TDemoInstallationOptions options_;
    // What the fixture's layout returned: the registry file, the client and server folders and the
    // database paths the tests compare against.
    suite::TDemoInstallation files_;
    std::optional<ostest::ScopedEnv> registry_;
};

TEST_F(DemoInstallationTest, ConfigurationLeadsToTheServerAndTheDatabases) {
    const vx::TCoravelIniC client;
    EXPECT_EQ(client.ErrorCode, "");
    EXPECT_EQ(client.InstallPath, files_.clientFolder);
    EXPECT_EQ(client.UICodePage, "936");
    EXPECT_EQ(client.Servers.At({0, 0}), Variant("127.0.0.1"));
    EXPECT_EQ(client.Servers.At({1, 0}), Variant(211));

    // The company DEMO and the server database both resolve to files in the server folder's Data
    // folder. The in-process server's class resolves to the library named in the options.
    const suite::TDatabaseLocation location = suite::LocateDatabases();
    EXPECT_EQ(location.folder, files_.serverFolder + "Data/");
    EXPECT_EQ(suite::DatabaseFileName(location, "DEMO"), files_.companyDatabase);
    EXPECT_EQ(suite::DatabaseFileName(location, location.serverDatabase), files_.serverDatabase);
    EXPECT_EQ(os::InprocServerFileName("ReportCounterS.dmReportCounter"), options_.serverLibrary);
}

// Emptying NOTMA marks the existing company database. A layout over the existing folder without
// replace throws and leaves the registry file unchanged byte for byte. A replacing layout rewrites
// the library entry and brings back NOTMA's three demo rows.
TEST_F(DemoInstallationTest, ExistingInstallationIsKeptUnlessReplacingIsAsked) {
    ado::TVxADOConnection(suite::DatabaseConnectionString("DEMO")).ExecSQL("DELETE FROM NOTMA");
    const std::string registry = ReadFile(files_.registryFile);
    suite::TDemoInstallationOptions other = options_;
    other.serverLibrary = "/elsewhere/lib.so";
    EXPECT_THROW(suite::LayOutDemoInstallation(Folder() + "demo", other), rtl::Exception);
    EXPECT_EQ(ReadFile(files_.registryFile), registry);

    other.replace = true;
    suite::LayOutDemoInstallation(Folder() + "demo", other);
    EXPECT_EQ(os::InprocServerFileName("ReportCounterS.dmReportCounter"), "/elsewhere/lib.so");
    ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
    EXPECT_EQ(ado::SelectRows(company, "SELECT COUNT(*) FROM NOTMA")[0][0], Variant(3));
}

// An invalid code page is refused before anything is written, so the target folder is never
// created.
TEST_F(DemoInstallationTest, RefusesInvalidOptionsWritingNothing) {
    suite::TDemoInstallationOptions bad = options_;
    bad.uiCodePage = "1252";
    EXPECT_THROW(suite::LayOutDemoInstallation(Folder() + "other", bad), rtl::Exception);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "other"));
}

// A listed server part is copied into the server's part folder under its own name. A part that
// does not exist fails the whole layout, again before its folder is created.
TEST_F(DemoInstallationTest, ServerPartsLandInTheServersWorkFolder) {
    const std::string part = Folder() + "TRQB58S.so";
    std::ofstream(part) << "library";
    suite::TDemoInstallationOptions withPart = options_;
    withPart.serverParts = {part};
    const suite::TDemoInstallation other = suite::LayOutDemoInstallation(Folder() + "other", withPart);
    EXPECT_EQ(ReadFile(other.serverPartFolder + "TRQB58S.so"), "library");

    withPart.serverParts = {Folder() + "missing.so"};
    EXPECT_THROW(suite::LayOutDemoInstallation(Folder() + "third", withPart), rtl::Exception);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "third"));
}

// The server part is published as a package: its archive in the package list
// signed with the installation's key, whose public half the workstation's
// registry holds; the private key stays the publisher's, kept across layouts.
TEST_F(DemoInstallationTest, ServerPartsArePublishedSignedWithTheInstallationsKey) {
    const std::string part = Folder() + "TRQB58S.so";
    std::ofstream(part) << "library";
    suite::TDemoInstallationOptions withPart = options_;
    withPart.serverParts = {part};
    // replace is needed because the fixture has already laid out this very folder; without it the
    // layout throws.
    withPart.replace = true;
    const suite::TDemoInstallation files = suite::LayOutDemoInstallation(Folder() + "demo", withPart);

    // Reads the workstation's public key from the registry and turns the stored hex into bytes. It
    // is called again after the relayouts to show the key is kept.
    const auto registryKey = [] {
        os::TRegistry registry;
        registry.RootKey = os::HKEY_LOCAL_MACHINE;
        EXPECT_TRUE(registry.OpenKeyReadOnly("\\Software\\TORV\\Fenwold"));
        return crypto::FromHex(registry.ReadString("PublicKey"));
    };
    const std::string publicKey = registryKey();
    const std::string folder = files.serverPartFolder;
    // VerifyArchive must accept the archive against the package list, the list's signature and the
    // registry's key. The first publication of the part is version 1.
    const suite::packages::TPackage package = suite::packages::VerifyArchive(
        ReadFile(folder + "packages.manifest"), ReadFile(folder + "packages.manifest.sig"), publicKey,
        "trqb58s.dll.zip", ReadFile(folder + "trqb58s.dll.zip"));
    EXPECT_EQ(package.version, 1u);

    namespace fs = std::filesystem;
    // The private key file may be read and written only by its owner, and lies in a folder only
    // its owner may enter. It lies outside both the client and the server folder: rfind(prefix, 0)
    // gives npos exactly when the path does not start with that folder. Its public half must equal
    // the key in the registry.
    EXPECT_EQ(fs::status(files.packageKeyFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(fs::path(files.packageKeyFile).parent_path()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(files.packageKeyFile.rfind(files.clientFolder, 0), std::string::npos);
    EXPECT_EQ(files.packageKeyFile.rfind(files.serverFolder, 0), std::string::npos);
    EXPECT_EQ(crypto::Ed25519PublicKey(crypto::ReadEd25519PrivateKeyFile(files.packageKeyFile)), publicKey);

    // Two more layouts follow, the first after the part's content changed. The registry key stays
    // the same, and the package list's first package ends at version 2.
    std::ofstream(part) << "library, changed";
    suite::LayOutDemoInstallation(Folder() + "demo", withPart);
    suite::LayOutDemoInstallation(Folder() + "demo", withPart);
    EXPECT_EQ(registryKey(), publicKey);
    EXPECT_EQ(suite::packages::ParsePackageList(ReadFile(folder + "packages.manifest")).front().version, 2u);
}

// Each language package must lie at MultiLanguage/<language>/<class>.Lng under the client folder
// with its exact text. Together the packages must cover exactly CHS, CHT and ENG.
TEST_F(DemoInstallationTest, LanguagePackagesOfEveryLanguageLieInTheWorkstationsFolder) {
    std::set<std::string_view> languages;
    for (const suite::TLanguagePackage& package : suite::LanguagePackages()) {
        const std::string file = files_.clientFolder + "MultiLanguage/" + std::string(package.language) + "/" +
                                 std::string(package.className) + ".Lng";
        EXPECT_EQ(ReadFile(file), package.text) << file;
        languages.insert(package.language);
    }
    EXPECT_EQ(languages, (std::set<std::string_view>{"CHS", "CHT", "ENG"}));
}

// Settings are VXSETTING rows of company VXDEMO collected into a map; a setting that is missing
// reads as "" through operator[] and fails its check.
TEST_F(DemoInstallationTest, SettingsOfTheDemoCompany) {
    ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
    const Variant rows = ado::SelectRows(company, "SELECT SY002, SY003 FROM VXSETTING WHERE SY001 = :C", {{"C", "VXDEMO"}});
    std::map<std::string, std::string> settings;
    for (const Variant& row : rows.Elements()) settings[row[0].AsString()] = row[1].AsString();
    EXPECT_EQ(settings["Sys001"], "1");
    EXPECT_EQ(settings["Sys002"], "/");
    EXPECT_EQ(settings["VXR002"], "示范科技股份有限公司");
    EXPECT_EQ(settings["sys021"], "202405");
}

// Every message the module and the suite report, as their sources name
// them, in three languages with the same placeholders.
TEST_F(DemoInstallationTest, CatalogueHoldsEveryMessageOfTheSources) {
    // The scan must find no message call whose code cannot be read from its literals. The four
    // codes listed next must each be found, which shows the tree was scanned at all before any
    // code is looked up in the catalogue.
    const datatest::TSourceMessageCodes sources = datatest::ScanSourceTree(VX_SOURCE_DIR);
    EXPECT_EQ(sources.Unreadable, std::vector<std::string>{})
        << "write a message's type and number out as literals where it is reported";
    for (const char* written : {"E000005", "E000001", "W000002", "E200236"})
        EXPECT_EQ(sources.Codes.count(written), 1u) << written << ": the sources were not read";
    ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
    for (const std::string& code : sources.Codes) {
        SCOPED_TRACE(code);
        // A code such as "E000005" is looked up as type "E" and number "000005"; MS003 to MS005
        // are its three texts.
        const Variant rows = ado::SelectRows(company, "SELECT MS003, MS004, MS005 FROM VXMESSAGE WHERE MS001 = :T AND MS002 = :N",
                                             {{"T", code.substr(0, 1)}, {"N", code.substr(1)}});
        if (rows.Length() != 1) {
            ADD_FAILURE() << code << " is not in the catalogue";
            continue;
        }
        // Counts the placeholders of each text so the three counts can be compared. For "Cannot
        // open %s" the loop finds one % at index 12, checks that "%s" starts there, and counts 1.
        std::vector<std::size_t> placeholders;
        for (const Variant& text : rows[0].Elements()) {
            const std::string s = text.AsString();
            EXPECT_NE(s, "");
            std::size_t count = 0;
            // The count rises with each search, so a text without % counts 0. The next search
            // starts one past the last %, so "%%" is seen as two % and fails at the first.
            for (std::size_t at = s.find('%'); at != std::string::npos; at = s.find('%', at + 1), ++count) {
                EXPECT_EQ(s.substr(at, 2), "%s") << "a % that is no placeholder: " << s;
            }
            placeholders.push_back(count);
        }
        EXPECT_EQ(placeholders[0], placeholders[1]);
        EXPECT_EQ(placeholders[0], placeholders[2]);
    }
}

// The element positions the module reads from the validator and the lookup window.
TEST_F(DemoInstallationTest, QueryDefinitionsAnswerAtThePositionsTheModuleReads) {
    // Each case runs one definition with its keys and checks the cell at [row][column]. LOOKUP
    // cases read row 1, so those lookups must return at least two rows.
    struct Case {
        const char* service;
        const char* table;
        const char* key;
        std::vector<Variant> keys;
        int row;
        int column;
        Variant expected;
    };
    const Case cases[] = {
        {"CHECK", "ADMMB", "01", {"TRQB58"}, 0, 0, "银行存款月结批次"},
        {"CHECK", "ADMMB", "01", {"TRQB58"}, 0, 4, "Y"},
        {"CHECK", "ADMMB", "01", {"TRQB58"}, 0, 7, "Bank Deposit Month-End Batch"},
        {"CHECK", "ADMMB", "11", {"TRQB58"}, 0, 3, "N"},
        {"CHECK", "NOTMA", "01", {"A001"}, 0, 5, "中国银行北京分行"},
        {"CHECK", "NOTMB", "02", {"A001", "USD", "Y"}, 0, 1, "美元"},
        {"LOOKUP", "NOTMA", "01", {""}, 1, 0, "A002"},
        {"LOOKUP", "NOTMA", "01", {""}, 1, 2, "招商银行上海分行"},
        {"LOOKUP", "NOTMB", "01", {"A001", "Y"}, 1, 0, "USD"},
        {"LOOKUP", "NOTMB", "01", {"A001", "Y"}, 1, 1, "美元"},
        {"LOOKUP", "VXRMA", "04", {""}, 1, 3, "wang@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.table + " " + c.key + " [" + std::to_string(c.row) + "][" +
                     std::to_string(c.column) + "]");
        const Variant rows = RunDefinition(c.service, c.table, c.key, c.keys);
        // Asserted rather than expected, so a short result stops the case before rows[c.row] is
        // indexed.
        ASSERT_GT(rows.Length(), c.row);
        EXPECT_EQ(rows[c.row][c.column], c.expected);
    }
}

// CHECK finds no row for code A999, nor for A002 with currency HKD and flag Y. The LOOKUP over
// A002 with flag Y still answers one row.
TEST_F(DemoInstallationTest, ChecksFindNothingForUnknownOrInactiveKeys) {
    EXPECT_EQ(RunDefinition("CHECK", "NOTMA", "01", {"A999"}).Length(), 0);
    EXPECT_EQ(RunDefinition("CHECK", "NOTMB", "02", {"A002", "HKD", "Y"}).Length(), 0);
    EXPECT_EQ(RunDefinition("LOOKUP", "NOTMB", "01", {"A002", "Y"}).Length(), 1);
}

// The GENES check runs on the server database: it finds nothing until a matching row is inserted
// there, then finds that row.
TEST_F(DemoInstallationTest, SchemeCheckRunsOnTheServerDatabase) {
    const std::vector<Variant> keys{"月初", "DS", "TRQB58"};
    EXPECT_EQ(RunDefinition("CHECK", "GENES", "01", keys).Length(), 0);
    ado::TVxADOConnection(suite::ServerDatabaseConnectionString())
        .ExecSQL("INSERT INTO GENES (NCONDITION, CREATOR, PROGRAMME, CREATE_DATE) VALUES ('月初', 'DS', 'TRQB58', '20240501')");
    EXPECT_EQ(RunDefinition("CHECK", "GENES", "01", keys).Length(), 1);
}

// The statements the module runs often find their rows through an index.
TEST_F(DemoInstallationTest, ModuleQueriesUseIndexes) {
    // EXPLAIN QUERY PLAN gives one row per plan step with its text in the detail column. The
    // expected text must appear among the joined steps. For NOTTS, any index will do.
    ado::TVxADOConnection company(suite::DatabaseConnectionString("DEMO"));
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT MAX(TC001) FROM ADMTC WHERE TC004 LIKE '20240501%'", "USING INDEX ADMTC_STAMP"},
        {"SELECT MAX(TD001) FROM ADMTD WHERE TD004 LIKE '20240501%'", "USING INDEX ADMTD_STAMP"},
        {"SELECT MD001 FROM TMCMD LEFT JOIN TMCMC ON MC001 = MD001 AND MC002 = MD002 WHERE UPPER(MC005) = 'X' AND MD004 = '6'",
         "USING INDEX TMCMD_EVENT"},
        {"SELECT TS012 FROM NOTTS WHERE TS001 = 'A' AND TS002 = '202405' AND TS003 = 'RMB'", "USING INDEX"},
    };
    for (const auto& [sql, index] : cases) {
        SCOPED_TRACE(sql);
        ado::TVxADOQuery q(&company);
        q.SetSQL(std::string("EXPLAIN QUERY PLAN ") + sql);
        q.Open();
        std::string steps;
        for (; !q.Eof(); q.Next()) steps += q.FieldByName("detail").AsString() + "\n";
        EXPECT_NE(steps.find(index), std::string::npos) << steps;
    }
}

// ---- where the databases are ----

class DatabaseLocationTest : public ostest::TempFolderTest {
protected:
    // Writes the server configuration and a registry file whose ServerPath names the server
    // folder, then points VX_REGISTRY at it. A second call overwrites both files and replaces the
    // ScopedEnv, so one test can try several configurations in turn.
    void Install(const std::string& serverIni) {
        WriteFile("server/CoravelS.ini", serverIni);
        WriteFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ServerPath\"=\"" + Folder() + "server\"\n");
        registry_.emplace("VX_REGISTRY", Folder() + "registry.reg");
    }
    std::optional<ostest::ScopedEnv> registry_;
};

// A relative MainServerName is taken below the server folder and an absolute one as it stands;
// without one, the server folder itself is used. The database type is matched without regard to
// case. MainDBName names the server database, and VXSERVER is used when it is absent.
TEST_F(DatabaseLocationTest, FolderIsRelativeToTheServerFolderOrAbsolute) {
    Install("[DBE Setting]\nMainDBType=sqlite\nMainServerName=db\n");
    EXPECT_EQ(suite::LocateDatabases().folder, Folder() + "server/db/");
    EXPECT_EQ(suite::LocateDatabases().serverDatabase, "VXSERVER");
    Install("[DBE Setting]\nMainDBType=SQLITE\nMainServerName=/srv/vx\nMainDBName=SYS\n");
    EXPECT_EQ(suite::LocateDatabases().folder, "/srv/vx/");
    // The server database in WAL mode, synced at every commit, waiting for the other writers.
    EXPECT_EQ(suite::ServerDatabaseConnectionString(),
              "Provider=SQLite;Data Source=/srv/vx/SYS.db;Initial Catalog=SYS;Busy Timeout=15000;Journal Mode=WAL;"
              "Synchronous=FULL");
    // A company database gets a plain connection string. Only the server database's string adds
    // the busy timeout, WAL journal and full sync.
    EXPECT_EQ(suite::DatabaseConnectionString("DEMO"), "Provider=SQLite;Data Source=/srv/vx/DEMO.db;Initial Catalog=DEMO");
    Install("[DBE Setting]\nMainDBType=SQLITE\n");
    EXPECT_EQ(suite::LocateDatabases().folder, Folder() + "server/");
}

// A missing registry file, a missing configuration file and a database type other than SQLite each
// make LocateDatabases throw EDatabaseError. Each prepare step replaces the registry setting left
// by the one before.
TEST_F(DatabaseLocationTest, UnusableConfigurationIsAClearError) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no registry", [&] { registry_.emplace("VX_REGISTRY", Folder() + "missing.reg"); }},
        {"no configuration file", [&] { Install(""); std::filesystem::remove(Folder() + "server/CoravelS.ini"); }},
        {"another database type", [&] { Install("[DBE Setting]\nMainDBType=MSSQL\n"); }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        prepare();
        EXPECT_THROW(suite::LocateDatabases(), ado::EDatabaseError);
    }
}

// The empty name is refused, and so are names with a parent step, a slash or backslash, a dot, a
// space or a drive colon. DatabaseFileName throws for each of them instead of building a path from
// it.
TEST(DatabaseName, OnlyNamesThatStayInTheFolder) {
    for (const char* name : {"DEMO", "demo_2024", "公司-A"}) EXPECT_TRUE(suite::IsValidDatabaseName(name)) << name;
    for (const char* name : {"", "../DEMO", "a/b", "a\\b", "DEMO.db", "a b", "C:x"}) {
        EXPECT_FALSE(suite::IsValidDatabaseName(name)) << name;
        EXPECT_THROW(suite::DatabaseFileName({"/d/", "S"}, name), ado::EDatabaseError) << name;
    }
}

}  // namespace
