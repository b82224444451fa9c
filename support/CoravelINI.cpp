#include "support/CoravelINI.h"

#include "support/AlertLog.h"
#include "support/ErrorReport.h"

#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessMarks.h"
#include "platform/rtl/StrUtils.h"

#include <cstdint>
#include <ios>
#include <system_error>

namespace vx {

using os::TIniFile;
using os::TRegistry;
using rtl::ArrayBound;
using rtl::Format;
using rtl::Trim;
using rtl::UpperCase;
using rtl::Variant;

namespace {

// ---- Passwords ------------------------------------------------------------

// The transformation of the byte at a 1-based position: an exclusive-or with a
// value of the position, then a rotation by it. Both steps can be undone for
// every byte, so every byte value survives the round trip at every position.
std::uint8_t PositionMask(std::size_t position) { return static_cast<std::uint8_t>(position * 0x3B + 0xA7); }
unsigned PositionTurn(std::size_t position) { return static_cast<unsigned>(position % 8); }

std::uint8_t RotateLeft(std::uint8_t value, unsigned turn) {
    return static_cast<std::uint8_t>((value << turn) | (value >> ((8 - turn) % 8)));
}
std::uint8_t RotateRight(std::uint8_t value, unsigned turn) {
    return static_cast<std::uint8_t>((value >> turn) | (value << ((8 - turn) % 8)));
}

std::uint8_t ScrambleByte(std::uint8_t clear, std::size_t position) {
    return RotateLeft(clear ^ PositionMask(position), PositionTurn(position));
}
std::uint8_t UnscrambleByte(std::uint8_t stored, std::size_t position) {
    return RotateRight(stored, PositionTurn(position)) ^ PositionMask(position);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes the stored pairs stand for. The error names the pair's number,
// never its text: the stored text is a secret.
std::string DecodeStoredPairs(std::string_view stored) {
    std::string clear;
    for (std::size_t pair = 0; 2 * pair + 1 < stored.size(); ++pair) {
        int high = HexDigitValue(stored[2 * pair]);
        int low = HexDigitValue(stored[2 * pair + 1]);
        if (high < 0 || low < 0)
            throw rtl::EConvertError(Format("Character pair %d of the stored password is not a hexadecimal number",
                                            static_cast<int>(pair + 1)));
        clear.push_back(static_cast<char>(UnscrambleByte(static_cast<std::uint8_t>(high * 16 + low), pair + 1)));
    }
    return clear;
}

// The process mark of a stored password's source ("" for the failure: all of them).
std::string PasswordMark(std::string_view source, std::string_view failure = {}) {
    return "unreadable password\n" + std::string(source) + "\n" + std::string(failure);
}

void ReportUnreadablePassword(const rtl::EConvertError& error) {
    WriteErrorReport(&error, ScramblePassword("DecodeSQLSa"), "解析 Sa 时发生错误!");
}

// ---- Paths and texts ------------------------------------------------------

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A value that names its own root: a drive ("D:"), a share ("\\srv") or a POSIX root ("/").
bool HasOwnRoot(std::string_view path) {
    if (path.starts_with('/') || path.starts_with("\\\\")) return true;
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// The path with a separator at its end: the kind it already uses, "\" when it
// has none, as the configuration's paths are written.
std::string WithTrailingSeparator(std::string_view path) {
    std::string result(path);
    if (!result.empty() && os::IsPathSeparator(result.back())) return result;
    std::size_t last = result.find_last_of("/\\");
    result.push_back(last == std::string::npos ? '\\' : result[last]);
    return result;
}

// The first characters of a UTF-8 text, at most `count` of them.
std::string FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

// The login name as a 32-character buffer holds it.
std::string LoginName() { return FirstCharacters(os::UserName(), 31); }

std::string SystemCodePageText() {
    std::string codePage = std::to_string(rtl::SystemCodePage());
    return codePage == "936" || codePage == "950" ? codePage : "437";
}

// The pieces of the text between ";" separators, from left to right; empty pieces stay.
std::vector<std::string> SplitAtSemicolons(std::string_view text) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(';', start);
        pieces.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// Writes an error report on a configuration source that exists but cannot be
// read; the reader goes on with what it has, as for a missing source.
void ReportUnreadable(std::string_view fileName, std::error_code error) {
    if (!error) return;
    const std::ios_base::failure failure("Cannot read " + std::string(fileName), error);
    WriteErrorReport(&failure, "TCoravelIni.Load", "The configuration cannot be read; its defaults are used.");
}

}  // namespace

std::string ScramblePassword(std::string_view password) {
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    std::string_view clear = password.empty() ? kEmptyPasswordMarker : password;
    std::string stored;
    for (std::size_t i = 0; i < clear.size(); ++i) {
        std::uint8_t scrambled = ScrambleByte(static_cast<std::uint8_t>(clear[i]), i + 1);
        stored.push_back(kHexDigits[scrambled >> 4]);
        stored.push_back(kHexDigits[scrambled & 0x0F]);
    }
    return stored;
}

std::string UnscramblePassword(std::string_view stored) {
    try {
        std::string clear = DecodeStoredPairs(stored);
        return clear == kEmptyPasswordMarker ? std::string() : clear;
    } catch (const rtl::EConvertError& error) {
        ReportUnreadablePassword(error);
        return std::string(kPasswordErrorMarker);
    }
}

std::string UnscramblePassword(std::string_view stored, std::string_view source) {
    try {
        std::string clear = DecodeStoredPairs(stored);
        rtl::ClearProcessMarks(PasswordMark(source));
        return clear == kEmptyPasswordMarker ? std::string() : clear;
    } catch (const rtl::EConvertError& error) {
        if (rtl::SetProcessMark(PasswordMark(source, error.Message())))
            ReportUnreadablePassword(rtl::EConvertError(std::string(source) + ": " + error.Message()));
        return std::string(kPasswordErrorMarker);
    }
}

// ---- The shared reader ------------------------------------------------------

TCoravelIni::TCoravelIni(std::string_view installPathValue, std::string_view iniFileName,
                         std::string_view packageFolder)
    : installPathValue_(installPathValue), iniFileName_(iniFileName), packageFolder_(packageFolder) {}

bool TCoravelIni::Load() {
    SetDefaults();
    if (!ReadRegistry()) return false;
    LocateFile();
    const TIniFile ini(IniFileName);
    ReportUnreadable(IniFileName, ini.ReadError());
    bool read = ReadKeys(ini);
    ComputeConvertModes();
    return read;
}

void TCoravelIni::SetDefaults() {
    InstallPath.clear();
    ProfilePath.clear();
    ProfileType = "0";
    UserName = "Default";
    DBCodePage = "936";
    SystemCodePage = SystemCodePageText();
    UICodePage = SystemCodePage;
    SupportCallBack = false;
    IniFileName.clear();
    ErrorCode.clear();
    WorkDLLPaths.clear();
    Version.clear();
    SetOwnDefaults();
    ComputeConvertModes();
}

// Code pages compare as exact texts: "0950" is not "950".
void TCoravelIni::ComputeConvertModes() {
    UIConvertMode = UICodePage == "950" ? 2 : UICodePage == "936" && SystemCodePage == "950" ? 4 : 0;
    DBConvertMode = UICodePage == "950" && DBCodePage == "936"   ? 2
                    : UICodePage == "936" && DBCodePage == "950" ? 1
                                                                 : 0;
}

bool TCoravelIni::ReadRegistry() {
    TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(kCoravelRegistryKey)) {
        ReportUnreadable(os::RegistryFileName(), registry.ReadError());
        ErrorCode = "E;000015";
        return false;
    }
    InstallPath = registry.ReadString(installPathValue_);
    ProfileType = registry.ReadString("ProfileType");
    if (InstallPath.empty()) return false;
    InstallPath = WithTrailingSeparator(InstallPath);
    return true;
}

// The per-user profile folder when profiles are per user and the user's file
// exists there; the installation folder otherwise.
void TCoravelIni::LocateFile() {
    ProfilePath = InstallPath;
    if (!ProfileType.empty() && ProfileType != "0") {
        UserName = LoginName();
        const char separator = InstallPath.back();
        ProfilePath = InstallPath + "Profile" + separator + UserName + separator;
    }
    IniFileName = ProfilePath + iniFileName_;
    if (os::FileExists(IniFileName)) return;
    ProfilePath = InstallPath;
    IniFileName = InstallPath + iniFileName_;
}

bool TCoravelIni::IsCallBackOn(std::string_view text) {
    std::string upper = UpperCase(text);
    return upper == "1" || upper == "Y" || upper == "YES" || upper == "TRUE";
}

std::vector<std::string> TCoravelIni::ReadWorkFolders(const TIniFile& ini) const {
    std::vector<std::string> keys = ini.ReadSection("WorkDLLPath");
    if (keys.empty()) return {InstallPath + packageFolder_ + InstallPath.back()};
    std::vector<std::string> folders;
    // Looked up by key: two lines with the same key both take the first one's value.
    for (const std::string& key : keys) folders.push_back(ResolvePath(ini.ReadString("WorkDLLPath", key, "")));
    return folders;
}

std::string TCoravelIni::ResolvePath(std::string_view value) const {
    if (HasOwnRoot(value)) return WithTrailingSeparator(value);
    if (value.starts_with('\\')) value.remove_prefix(1);
    return WithTrailingSeparator(InstallPath + std::string(value));
}

// ---- The workstation reader ---------------------------------------------------

TCoravelIniCCore::TCoravelIniCCore(bool load) : TCoravelIni("ClientPath", "CoravelC.ini", "C_PKG") {
    if (load) Load();
}

void TCoravelIniCCore::SetOwnDefaults() {
    Servers = Variant();
    LangType.clear();
    CreateGifBeforeSendEF.clear();
}

bool TCoravelIniCCore::ReadKeys(const TIniFile& ini) {
    LangType = ini.ReadString("Client Components", "LangType", "ENG");
    Version = ini.ReadString("ProductVersion", "Version", "");
    CreateGifBeforeSendEF = ini.ReadString("UserDefine", "CreateGifBeforeSendEF", "Y");
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
    SupportCallBack = IsCallBackOn(ini.ReadString("Server Information", "SupportCallBack", "0"));
    std::string computerNames = ini.ReadString("Server Information", "ComputerName", "127.0.0.1");
    int port = ini.ReadInteger("Server Information", "ServerPort", 211);
    // Kept as raw lines unless the server list is valid.
    WorkDLLPaths = ini.ReadSectionValues("WorkDLLPath");
    if (!SplitServers(computerNames, port)) return false;
    WorkDLLPaths = ReadWorkFolders(ini);
    return true;
}

TCoravelIniC::TCoravelIniC() : TCoravelIniCCore(false) { Load(); }

void TCoravelIniC::SetOwnDefaults() {
    TCoravelIniCCore::SetOwnDefaults();
    AutoCheckNewMsg.clear();
    CheckInterval.clear();
    PopupMsg.clear();
    LoginCheck.clear();
}

// The task message center's keys are read also when the server list fails.
bool TCoravelIniC::ReadKeys(const TIniFile& ini) {
    const bool read = TCoravelIniCCore::ReadKeys(ini);
    AutoCheckNewMsg = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");
    return read;
}

// One column per name between ";" (one trailing ";" ends the list); every
// server gets the same port. Names are not trimmed, and empty names between
// two ";" stay.
bool TCoravelIniCCore::SplitServers(const std::string& computerNames, int port) {
    std::string names = Trim(computerNames);
    if (names.ends_with(';')) names.pop_back();
    if (names.empty()) {
        ErrorCode = "E;000016";
        return false;
    }
    Servers = Variant::CreateArray({ArrayBound{0, 1}, ArrayBound{0, 0}});
    int column = 0;
    for (const std::string& name : SplitAtSemicolons(names)) {
        if (column > 0) Servers.RedimHigh(column);
        Servers.At({0, column}) = Variant(name);
        Servers.At({1, column}) = Variant(port);
        ++column;
    }
    return true;
}

// ---- The server reader -------------------------------------------------------------

TCoravelIniSCore::TCoravelIniSCore(bool load) : TCoravelIni("ServerPath", "CoravelS.ini", "S_PKG") {
    if (load) Load();
}

void TCoravelIniSCore::SetOwnDefaults() {
    DBSettings = Variant::CreateArray({ArrayBound{0, 3}, ArrayBound{0, 7}});
    DBKind = 0;
}

bool TCoravelIniSCore::ReadKeys(const TIniFile& ini) {
    Version = ini.ReadString("ProductVersion", "Version", "");
    UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
    ReadDatabaseKeys(ini);
    ReadServerKeys(ini);
    WorkDLLPaths = ReadWorkFolders(ini);
    DeriveSettings();
    return true;
}

void TCoravelIniSCore::ReadDatabaseKeys(const TIniFile& ini) {
    const char* const section = "DBE Setting";
    auto text = [&](const char* key, const char* defaultValue) { return Variant(ini.ReadString(section, key, defaultValue)); };
    auto number = [&](const char* key, int defaultValue) { return Variant(ini.ReadInteger(section, key, defaultValue)); };
    Variant& s = DBSettings;
    s.At({0, 1}) = text("MainUserName", "sa");
    s.At({0, 2}) = text("XXXXXX", "");
    s.At({0, 0}) = text("MainAlias", "Tessel");
    s.At({0, 3}) = text("MainDBType", "MSSQL");
    s.At({0, 4}) = text("MainDBName", "");
    s.At({0, 5}) = text("MainServerName", "");
    s.At({0, 6}) = number("MainConnectionTimeOut", 300);
    s.At({0, 7}) = number("MainCommandTimeOut", 3000);
    s.At({1, 0}) = text("TempAlias", "TesselTemp");
    s.At({1, 1}) = text("TempUserName", "sa");
    s.At({1, 2}) = text("TempPassword", "");
    s.At({1, 3}) = text("TempDBType", "PARADOX");
    s.At({1, 4}) = text("TempDBName", "");
    s.At({1, 5}) = text("TempDriverName", "PostgreSQL");
    s.At({1, 6}) = number("TempConnectionTimeOut", 300);
    s.At({1, 7}) = number("TempCommandTimeOut", 3000);
    s.At({2, 3}) = text("DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
    s.At({3, 0}) = text("EctAlias", "EDIDATA");
    s.At({3, 1}) = text("EctUserName", "sa");
    s.At({3, 2}) = text("EctPassword", "");  // taken as stored
}

// The application server's connection lives in its own section on the server side.
void TCoravelIniSCore::ReadServerKeys(const TIniFile& ini) {
    const char* const section = "DBPasswordCtrl";
    DBSettings.At({2, 0}) = Variant(Trim(ini.ReadString(section, "ComputerName", "")));
    DBSettings.At({2, 1}) = Variant(ini.ReadInteger(section, "ServerPort", 211));
    DBSettings.At({2, 2}) = Variant(ini.ReadInteger(section, "ClientSocketPort", 1024));
    SupportCallBack = IsCallBackOn(ini.ReadString(section, "SupportCallBack", "0"));
}

void TCoravelIniSCore::DeriveSettings() {
    Variant& s = DBSettings;
    s.At({0, 2}) = Variant(UnscramblePassword(s.At({0, 2}).AsString(), IniFileName + " [DBE Setting] XXXXXX"));
    s.At({1, 2}) = Variant(UnscramblePassword(s.At({1, 2}).AsString(), IniFileName + " [DBE Setting] TempPassword"));
    std::string dbType = UpperCase(s.At({0, 3}).AsString());
    DBKind = dbType == "ORACLE" ? 1 : dbType == "DB2" ? 2 : 0;
}

TCoravelIniS::TCoravelIniS() : TCoravelIniSCore(false) { Load(); }

void TCoravelIniS::SetOwnDefaults() {
    TCoravelIniSCore::SetOwnDefaults();
    SystemControlAddress.clear();
    OtherSystemControlAddress.clear();
}

bool TCoravelIniS::ReadKeys(const TIniFile& ini) {
    const bool read = TCoravelIniSCore::ReadKeys(ini);
    const char* const section = "DBE Setting";
    SystemControlAddress = ini.ReadString(section, "SystemControlAddress", "");
    OtherSystemControlAddress = ini.ReadString(section, "OtherSystemControlAddress", "");
    const std::string mainServer = DBSettings.At({0, 5}).AsString();
    if (Trim(SystemControlAddress).empty()) SystemControlAddress = mainServer;
    if (Trim(OtherSystemControlAddress).empty()) OtherSystemControlAddress = mainServer;
    return read;
}

}  // namespace vx
