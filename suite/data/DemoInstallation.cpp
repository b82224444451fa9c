#include "suite/data/DemoInstallation.h"

#include "platform/ado/VxADO.h"
#include "platform/crypto/Signature.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "suite/data/Databases.h"
#include "suite/data/LanguagePackages.h"
#include "suite/data/SqlScripts.h"
#include "suite/libs/VXDownLoad/PackageList.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <vector>

namespace suite {
namespace {

namespace fs = std::filesystem;
namespace packages = suite::packages;

// The data folder's name. It must match MainServerName in ServerIni, or LocateDatabases would look
// for the files elsewhere.
constexpr std::string_view kDataFolder = "Data";

// A registry value in quotes, "\" and quotes escaped.
std::string RegistryText(const std::string& value) {
    // Backslashes and quotes get a backslash before them: C:\x"y becomes "C:\\x\"y".
    std::string text = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"') text += '\\';
        text += c;
    }
    return text + "\"";
}

void WriteTextFile(const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream state is checked after close, so a failed open, write or final flush raises
    // EOSError.
    if (!out) throw rtl::EOSError("Cannot write " + file);
}

// The job queue's worker that the in-process server object starts when none runs.
std::string WorkerEntry(const TDemoInstallationOptions& options) {
    // Without a worker program there is no LocalServer32 entry at all.
    if (options.workerProgram.empty()) return {};
    return "[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\LocalServer32]\n"
           "@=" + RegistryText(options.workerProgram) + "\n";
}

std::string RegistryFile(const TDemoInstallation& files, const TDemoInstallationOptions& options,
                         const std::string& publicKey) {
    // Ties ClientPath and ServerPath to the folders of this layout. The PublicKey is the hex form
    // of the key derived from the private key that signs the packages.
    return "; Registry of the demo installation, written by vxmkinstall.\n"
           "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n"
           "\"ClientPath\"=" + RegistryText(files.clientFolder) + "\n"
           "\"ServerPath\"=" + RegistryText(files.serverFolder) + "\n"
           "\"ProfileType\"=\"0\"\n"
           "[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n"
           "@=" + RegistryText(options.serverLibrary) + "\n" + WorkerEntry(options) +
           "; The self-update of server parts, checked against the package list signed with this key.\n"
           "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n"
           "\"GoAhead\"=\"1\"\n"
           "\"PublicKey\"=" + RegistryText(crypto::Hex(publicKey)) + "\n";
}

std::string LanguageOf(const std::string& codePage) {
    // 936 maps to "CHS" and 950 to "CHT". Anything else, which after CheckOptions can only be 437,
    // maps to "ENG".
    if (codePage == "936") return "CHS";
    if (codePage == "950") return "CHT";
    return "ENG";
}

std::string ClientIni(const TDemoInstallationOptions& options) {
    return "; Workstation configuration of the demo installation.\n"
           "[Client Components]\n"
           "LangType=" + LanguageOf(options.uiCodePage) + "\n"
           "[CodePage]\n"
           "UICodePage=" + options.uiCodePage + "\n"
           "DBCodePage=936\n"
           "[Server Information]\n"
           "ComputerName=127.0.0.1\n"
           "ServerPort=211\n"
           "SupportCallBack=0\n";
}

// MainServerName and MainDBName name the same folder and file that DemoInstallationFiles gives the
// server database, so the server finds the database that was written.
std::string ServerIni(const TDemoInstallationOptions& options) {
    return "; Server configuration of the demo installation.\n"
           "[CodePage]\n"
           "UICodePage=" + options.uiCodePage + "\n"
           "DBCodePage=936\n"
           "[DBE Setting]\n"
           "MainDBType=SQLITE\n"
           "MainServerName=" + std::string(kDataFolder) + "\n"
           "MainDBName=" + std::string(kDefaultServerDatabase) + "\n"
           "[DBPasswordCtrl]\n"
           "ComputerName=127.0.0.1\n"
           "ServerPort=211\n"
           "[AppServer]\n"
           "BindAddress=127.0.0.1\n"
           "[Portal]\n"
           "Port=" + std::to_string(options.portalPort) + "\n"
           "BindAddress=127.0.0.1\n";
}

// Runs the scripts, then `finish`, into a new database next to `file` and
// moves it into place only when all of them ran.
void CreateDatabase(const std::string& file, std::initializer_list<std::string_view> scripts,
                    const std::function<void(ado::TVxADOConnection&)>& finish = {}) {
    // The previous leftover ".new" is removed first, so the create mode starts from an empty file.
    const std::string building = file + ".new";
    fs::create_directories(fs::path(file).parent_path());
    fs::remove(building);
    try {
        ado::TVxADOConnection db(ado::MakeConnectionString({building, "", ado::TOpenMode::ReadWriteCreate}));
        // All scripts and `finish` run in one transaction. On any failure the ".new" file is
        // deleted and an existing database is left untouched.
        ado::TTransaction transaction(db);
        for (std::string_view script : scripts) db.ExecSQL(script);
        if (finish) finish(db);
        transaction.Commit();
    } catch (...) {
        fs::remove(building);
        throw;
    }
    // Sits after the try block, so the connection is already closed. The finished file replaces
    // any existing database only now.
    fs::rename(building, file);
}

// The server parts keep their file names in the server's work folder, where
// each also lies packed as the archive workstations fetch, in the package
// list signed with the installation's key.
void CopyServerParts(const TDemoInstallation& files, const std::vector<std::string>& parts,
                     const std::string& privateKey) {
    fs::create_directories(files.serverPartFolder);
    for (const std::string& part : parts) {
        // Each part is copied under its own file name, overwriting an earlier copy.
        fs::copy_file(part, files.serverPartFolder + fs::path(part).filename().string(),
                      fs::copy_options::overwrite_existing);
        // Each part is also packed alone into the archive that PackageArchiveName names for it.
        packages::WritePackageArchive(files.serverPartFolder + packages::PackageArchiveName(part), {part});
    }
    // Signed only after every part and archive is in place, so the signed list covers them all.
    packages::SignPackageFolder(files.serverPartFolder, privateKey);
}

// The installation's private key: the one kept from an earlier layout, or a
// new one in a folder that only its owner may enter.
std::string PackageKey(const TDemoInstallation& files) {
    // An existing key is reused, so a laid-out-again installation keeps the public key its
    // workstations already know.
    if (fs::exists(files.packageKeyFile)) return crypto::ReadEd25519PrivateKeyFile(files.packageKeyFile);
    const fs::path folder = fs::path(files.packageKeyFile).parent_path();
    fs::create_directories(folder);
    // Sets exactly owner read, write and execute, removing group and others, before the key is
    // written into the folder.
    fs::permissions(folder, fs::perms::owner_all);
    const std::string key = crypto::NewEd25519PrivateKey();
    crypto::WriteEd25519PrivateKeyFile(files.packageKeyFile, key);
    return key;
}

// The forms of the receivers dialogs, which the earlier edition lacks.
bool IsReceiversDialog(std::string_view className) {
    return className == "TfrmNotify" || className == "TfrmPortalUser" || className == "TfrmVXDialog";
}

// Every language's packages, whatever the chosen user-interface code page:
// the workstation's code page picks the folder the forms read. The earlier
// edition gets none for the receivers dialogs, and a replaced installation
// keeps none of theirs.
void WriteLanguagePackages(const TDemoInstallation& files, int edition) {
    for (const TLanguagePackage& package : LanguagePackages()) {
        const std::string file = files.clientFolder + "MultiLanguage/" + std::string(package.language) + "/" +
                                 std::string(package.className) + ".Lng";
        // For the earlier edition, these files are removed rather than skipped, so a replaced
        // installation loses any it had.
        if (edition == kEarlierEdition && IsReceiversDialog(package.className)) fs::remove(file);
        else WriteTextFile(file, std::string(package.text));
    }
}

void CheckOptions(const TDemoInstallationOptions& options) {
    if (options.uiCodePage != "936" && options.uiCodePage != "950" && options.uiCodePage != "437") {
        throw rtl::Exception("The user-interface code page must be 936, 950 or 437, not \"" + options.uiCodePage + "\"");
    }
    if (options.serverLibrary.empty()) throw rtl::Exception("The application server library is not named");
    // Only 0 is refused here.
    if (options.portalPort == 0) throw rtl::Exception("The portal service's port must be 1 to 65535, not 0");
    if (options.edition != kCurrentEdition && options.edition != kEarlierEdition)
        throw rtl::Exception("The edition must be " + std::to_string(kCurrentEdition) + " or " +
                             std::to_string(kEarlierEdition) + ", not " + std::to_string(options.edition));
    // Every server part must be a regular file before anything is written.
    for (const std::string& part : options.serverParts) {
        if (!fs::is_regular_file(part)) throw rtl::Exception("The server part \"" + part + "\" is not a file");
    }
}

void CheckNothingToReplace(const TDemoInstallation& files) {
    std::string existing;
    // All five files are checked, and every one that exists is listed in a single message.
    for (const std::string& file : {files.registryFile, files.clientFolder + "CoravelC.ini",
                                    files.serverFolder + "CoravelS.ini", files.companyDatabase, files.serverDatabase}) {
        if (fs::exists(file)) existing += "\n  " + file;
    }
    if (!existing.empty()) throw rtl::Exception("An installation exists already and replacing it was not asked for; nothing was written:" + existing);
}

}  // namespace

TDemoInstallation DemoInstallationFiles(const std::string& folder) {
    // Made absolute and normalised, so the registry paths do not depend on the working directory:
    // "demo" run from /tmp gives "/tmp/demo/".
    const std::string root = os::IncludeTrailingSeparator(fs::absolute(folder).lexically_normal().string());
    const std::string server = root + "server/";
    const std::string data = server + std::string(kDataFolder) + "/";
    // The server-part folder is "<server>/S_PKG/", the default work folder where the application
    // server looks for "<program id>S.DLL".
    return {root + "registry.reg", root + "client/", server, data + std::string(kDemoDatabase) + ".db",
            data + std::string(kDefaultServerDatabase) + ".db", server + "S_PKG/", root + "publisher/packages.key"};
}

TDemoInstallation LayOutDemoInstallation(const std::string& folder, const TDemoInstallationOptions& options) {
    // Every option is checked before anything on disk is touched.
    CheckOptions(options);
    const TDemoInstallation files = DemoInstallationFiles(folder);
    // Replacing skips only this check. The files below are overwritten in place.
    if (!options.replace) CheckNothingToReplace(files);
    CreateCompanyDatabase(files.companyDatabase, PortalServiceUrl(options.portalPort));
    CreateServerDatabase(files.serverDatabase);
    WriteTextFile(files.clientFolder + "CoravelC.ini", ClientIni(options));
    WriteLanguagePackages(files, options.edition);
    WriteTextFile(files.serverFolder + "CoravelS.ini", ServerIni(options));
    // Must come before the registry file, which needs the public key, and before CopyServerParts,
    // which signs with the private key.
    const std::string key = PackageKey(files);
    WriteTextFile(files.registryFile, RegistryFile(files, options, crypto::Ed25519PublicKey(key)));
    CopyServerParts(files, options.serverParts, key);
    return files;
}

std::string PortalServiceUrl(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/portal/ws"; }

void CreateCompanyDatabase(const std::string& file, const std::string& portalServiceUrl) {
    // Runs inside the same transaction, after all scripts. It turns on the StartupPortal flag and
    // stores the URL as 'Portal WS' in VXRINTMA.
    const auto runPortal = [&portalServiceUrl](ado::TVxADOConnection& db) {
        // An empty URL leaves both settings as the demo scripts set them.
        if (portalServiceUrl.empty()) return;
        ado::TVxADOQuery settings(&db);
        settings.SetSQL("UPDATE VXRINTMA SET MA003 = 'Y' WHERE MA001 = 'StartupPortal'; "
                        "UPDATE VXRINTMA SET MA003 = :URL WHERE MA001 = 'Portal WS'");
        settings.Parameters().ParamByName("URL").Value = rtl::Variant(portalServiceUrl);
        settings.ExecSQL();
    };
    // Scripts run in list order, so the schema exists before the messages, queries and demo rows
    // go in.
    CreateDatabase(file, {sql::kCompanySchema, sql::kCompanyMessages, sql::kCompanyQueries, sql::kCompanyDemo},
                   runPortal);
}

void CreateServerDatabase(const std::string& file) {
    // The server database needs no finishing step. Its portal tables come from kPortalSchema and
    // kPortalDemo.
    CreateDatabase(file, {sql::kServerSchema, sql::kServerDemo, sql::kPortalSchema, sql::kPortalDemo});
}

}  // namespace suite
