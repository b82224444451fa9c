#pragma once
// Alert logs: plain-text files under a "Log" folder to which each call appends
// one stamped line. They record failures that happen away from the user's
// eyes. Writing never interrupts the caller: a writer that cannot open, create
// or write its file returns false and nothing else happens.
//
// Files are written in UTF-8 with lines ending in CR LF; the text of a line is
// written unchanged, so a text with line breaks continues on further lines
// without a stamp. Every call opens, appends to and closes its file.

#include "platform/rtl/DateTime.h"

#include <string>
#include <string_view>

namespace vx {

// The registry key (below HKEY_LOCAL_MACHINE) that names the installation folders.
inline constexpr std::string_view kCoravelRegistryKey = "\\Software\\VXR\\Coravel";

// The installation folder named by the registry: ClientPath, else ServerPath,
// as found (a trailing separator is kept, giving a doubled one before "Log");
// "" when the key or both values are missing.
std::string GetLogBaseFolder();

// The file of an alert log in the log folder on the date:
// <logFolder>\Alert_<logName>_<stamp>, with ".log" appended unless the log
// name contains ".". The period code chooses the stamp: "M" yyyymm, "Y" yyyy,
// anything else yyyymmdd.
std::string AlertLogFileName(std::string_view logFolder, std::string_view logName, std::string_view period,
                             rtl::TDateTime date);

// Appends "[yyyy/mm/dd hh:nn:ss:zzz] text" (with the date and time separators
// of the format settings) to the alert log below GetLogBaseFolder, or below
// the executable's folder when that is empty. True when the line was written.
bool WriteAlertLog(std::string_view logName, std::string_view text, std::string_view period) noexcept;

// As WriteAlertLog, always below the executable's folder.
bool WriteDownloadLog(std::string_view logName, std::string_view text, std::string_view period) noexcept;

// Appends "[<short date> <long time>] text" (the date alone at midnight) to
// Log\Alert_Kestrune_yyyymmdd.log below GetLogBaseFolder, else below the
// temporary folder. True when the line was written.
bool WriteKestruneLog(std::string_view text) noexcept;

}  // namespace vx
