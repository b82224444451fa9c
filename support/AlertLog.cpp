#include "support/AlertLog.h"

#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/os/SysInfo.h"

namespace vx {

using os::ExecutableFolder;
using os::ForceDirectories;
using os::TRegistry;
using rtl::FormatDateTime;
using rtl::Now;
using rtl::TDateTime;

namespace {

// The folder the Kestrune log falls back to when the registry cannot be read at all.
constexpr std::string_view kFixedTempFolder = "/tmp";

std::string LogFolderBelow(std::string_view baseFolder) {
    std::string folder = std::string(baseFolder) + "\\Log";
    ForceDirectories(folder);  // a folder that cannot be made shows up as a failing open
    return folder;
}

std::string DateStamp(std::string_view period, TDateTime date) {
    if (period == "M") return FormatDateTime("yyyymm", date);
    if (period == "Y") return FormatDateTime("yyyy", date);
    return FormatDateTime("yyyymmdd", date);
}

// Appends the line and a CR LF to the file, creating it when missing. The line
// goes out in one write, so that lines of other processes never cut into it.
bool AppendLine(const std::string& fileName, std::string_view line) {
    return os::AppendToFile(fileName, std::string(line) + "\r\n");
}

bool WriteStampedLine(std::string_view baseFolder, std::string_view logName, std::string_view text,
                      std::string_view period) {
    TDateTime now = Now();
    std::string line = "[" + FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", now) + "] " + std::string(text);
    return AppendLine(AlertLogFileName(LogFolderBelow(baseFolder), logName, period, now), line);
}

std::string KestruneBaseFolder() {
    std::string folder;
    try {
        folder = GetLogBaseFolder();
    } catch (...) {
        return std::string(kFixedTempFolder);
    }
    return folder.empty() ? os::TempFolder() : folder;
}

}  // namespace

std::string GetLogBaseFolder() {
    TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(kCoravelRegistryKey)) return {};
    std::string folder = registry.ReadString("ClientPath");
    return folder.empty() ? registry.ReadString("ServerPath") : folder;
}

std::string AlertLogFileName(std::string_view logFolder, std::string_view logName, std::string_view period,
                             TDateTime date) {
    std::string name = std::string(logFolder) + "\\Alert_" + std::string(logName) + "_" + DateStamp(period, date);
    if (logName.find('.') == std::string_view::npos) name += ".log";
    return name;
}

bool WriteAlertLog(std::string_view logName, std::string_view text, std::string_view period) noexcept {
    try {
        std::string base = GetLogBaseFolder();
        return WriteStampedLine(base.empty() ? ExecutableFolder() : base, logName, text, period);
    } catch (...) {
        return false;
    }
}

bool WriteDownloadLog(std::string_view logName, std::string_view text, std::string_view period) noexcept {
    try {
        return WriteStampedLine(ExecutableFolder(), logName, text, period);
    } catch (...) {
        return false;
    }
}

bool WriteKestruneLog(std::string_view text) noexcept {
    try {
        TDateTime now = Now();
        std::string fileName = LogFolderBelow(KestruneBaseFolder()) + "\\Alert_Kestrune_" +
                               FormatDateTime("yyyymmdd", now) + ".log";
        return AppendLine(fileName, "[" + rtl::DateTimeToStr(now) + "] " + std::string(text));
    } catch (...) {
        return false;
    }
}

}  // namespace vx
