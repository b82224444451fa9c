#pragma once
// The installation's configuration: the registry key that names the
// installation folders and the two configuration files, CoravelC.ini for the
// workstation and CoravelS.ini for the server side.
//
// A reader reads the registry and its file completely when it is made, then
// only holds the values; it writes nothing. Settings are never cached: make a
// reader for each use, take the values and free it, so that every use sees the
// current files. A reader raises nothing: failures show in its fields (an
// empty InstallPath, a non-empty ErrorCode, an empty server list). A registry
// or configuration file that exists but cannot be read counts as missing, and
// the reason goes to the Kestrune log as an error report (see ErrorReport.h).
//
// Paths keep the configuration's spelling: "\" and "/" both separate folders,
// drive ("C:") and share ("\\srv") prefixes keep their meaning, a POSIX path
// beginning with "/" is absolute; files are opened through their native form.

#include "platform/os/IniFile.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// What an empty password is stored as, and what a stored password that cannot
// be read back yields.
inline constexpr std::string_view kEmptyPasswordMarker = "VX_Say_NoPassWord_ThePassWordIsEmpty";
inline constexpr std::string_view kPasswordErrorMarker = "VX_Say_Password_Error";

// The stored form of a password: every byte transformed by its 1-based
// position (keyless and reversible for every byte value) and written as two
// lower-case hexadecimal digits. An empty password is stored as the scrambled
// empty-password marker.
std::string ScramblePassword(std::string_view password);

// The clear password of a stored form, read two digits at a time (an odd last
// digit is ignored). The scrambled empty-password marker and the empty text
// give "". A pair that is not hexadecimal gives kPasswordErrorMarker and an
// error report naming the place and the failure, never the stored text.
std::string UnscramblePassword(std::string_view stored);
// The same for a password read from `source` (file, section and key): the
// report names the source, and is written once per process for the same
// source and failure, however often the configuration is read again (every
// database a session opens reads it); once the source reads well, a new
// failure is reported again.
std::string UnscramblePassword(std::string_view stored, std::string_view source);

// The fields and the loading steps both readers share.
class TCoravelIni {
public:
    virtual ~TCoravelIni() = default;

    // Reads everything again: clears ErrorCode and sets the defaults, reads
    // the registry and the file, derives the conversion modes. False when the
    // registry key is missing ("E;000015"), the installation folder is empty
    // (no code) or the reader's own rules fail.
    bool Load();

    std::string InstallPath;     // the installation folder, with a trailing separator
    std::string ProfilePath;     // the folder of the file that was read
    std::string ProfileType;     // "" or "0": one file for all users; else per-user files
    std::string UserName;        // "Default", or the login name with per-user files
    std::string UICodePage;      // "936", "950" or "437"
    std::string DBCodePage;
    std::string SystemCodePage;  // the system code page: "936", "950", or "437" for any other
    std::uint8_t UIConvertMode = 0;  // 2 (UI 950), 4 (UI 936 on a 950 system), else 0
    std::uint8_t DBConvertMode = 0;  // 2 (UI 950, DB 936), 1 (UI 936, DB 950), else 0
    bool SupportCallBack = false;
    std::string IniFileName;     // the full name of the file read
    std::string ErrorCode;       // the message code of the last failure, "" after success
    std::vector<std::string> WorkDLLPaths;  // absolute folders, each with a trailing separator
    std::string Version;

protected:
    // The registry value naming the installation folder, the file's name, and the
    // package folder that serves when no work folder is configured.
    TCoravelIni(std::string_view installPathValue, std::string_view iniFileName, std::string_view packageFolder);

    // Resets the reader's own fields to their defaults.
    virtual void SetOwnDefaults() = 0;
    // Reads the reader's keys from the located file; false when its rules fail.
    virtual bool ReadKeys(const os::TIniFile& ini) = 0;

    // SupportCallBack's text: "1", "Y", "YES" or "TRUE" in any case.
    static bool IsCallBackOn(std::string_view text);
    // The WorkDLLPath section as folders (see ResolvePath); the installation
    // folder + the package folder when the section has no lines.
    std::vector<std::string> ReadWorkFolders(const os::TIniFile& ini) const;
    // The value made absolute: drive, share and POSIX-rooted values stay, a
    // value starting with "\" hangs below the installation folder without it,
    // any other value below the installation folder; always with a trailing separator.
    std::string ResolvePath(std::string_view value) const;

private:
    void SetDefaults();
    void ComputeConvertModes();
    bool ReadRegistry();
    void LocateFile();

    std::string installPathValue_;
    std::string iniFileName_;
    std::string packageFolder_;
};

// The workstation's configuration (CoravelC.ini below ClientPath), without
// the task message center's settings.
class TCoravelIniCCore : public TCoravelIni {
public:
    TCoravelIniCCore() : TCoravelIniCCore(true) {}

    // Application servers: row 0 names, row 1 ports, column i server i; empty
    // when the file names none.
    rtl::Variant Servers;
    std::string LangType;
    std::string CreateGifBeforeSendEF;

protected:
    // A reader that extends this one loads once it is complete.
    explicit TCoravelIniCCore(bool load);

    void SetOwnDefaults() override;
    bool ReadKeys(const os::TIniFile& ini) override;

private:
    bool SplitServers(const std::string& computerNames, int port);
};

// The workstation's configuration with the task message center's settings
// (section "TaskMessageCenter Setting").
class TCoravelIniC final : public TCoravelIniCCore {
public:
    TCoravelIniC();

    std::string AutoCheckNewMsg;
    std::string CheckInterval;
    std::string PopupMsg;
    std::string LoginCheck;

private:
    void SetOwnDefaults() override;
    bool ReadKeys(const os::TIniFile& ini) override;
};

// The server side's configuration (CoravelS.ini below ServerPath), without
// the system control addresses.
class TCoravelIniSCore : public TCoravelIni {
public:
    TCoravelIniSCore() : TCoravelIniSCore(true) {}

    // Replaces the list's content with the work folders.
    void GetWorkDLLPaths(std::vector<std::string>& list) const { list = WorkDLLPaths; }

    // Database and connection settings, bounds [0..3, 0..7]: row 0 the main
    // database (alias, user, password, type, name, server, connection and
    // command time-outs), row 1 the temporary database (alias, user, password,
    // type, name, driver, time-outs), row 2 the application server (computer,
    // port, client socket port, collation), row 3 the interchange database
    // (alias, user, password). Integers as integer variants, texts as texts.
    rtl::Variant DBSettings;
    std::uint8_t DBKind = 0;  // 1 "ORACLE", 2 "DB2" (any case), else 0

protected:
    // A reader that extends this one loads once it is complete.
    explicit TCoravelIniSCore(bool load);

    void SetOwnDefaults() override;
    bool ReadKeys(const os::TIniFile& ini) override;

private:
    void ReadDatabaseKeys(const os::TIniFile& ini);
    void ReadServerKeys(const os::TIniFile& ini);
    void DeriveSettings();
};

// The server side's configuration with the system control addresses of
// section "DBE Setting" (the main database server when empty).
class TCoravelIniS final : public TCoravelIniSCore {
public:
    TCoravelIniS();

    std::string SystemControlAddress;
    std::string OtherSystemControlAddress;

private:
    void SetOwnDefaults() override;
    bool ReadKeys(const os::TIniFile& ini) override;
};

}  // namespace vx
