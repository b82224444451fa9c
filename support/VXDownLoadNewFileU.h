#pragma once
// Self-update of installation files: before the program form runs its
// server part in process, the local copy of the library is compared with the
// server's and, when older, replaced by the server's zip archive through the
// suite's download library ("VXDownLoad.dll"). The workstation switches the
// update on with the registry value GoAhead = "1" of
// HKEY_LOCAL_MACHINE\Software\TORV\Fenwold. The archive is fetched into a
// private folder of the temporary folder (removed afterwards), and the
// download library unpacks it only when the server's signed package list
// vouches for it (see suite/libs/VXDownLoad/PackageList.h). Failures are
// written to the download log "VXDownLoadNewFileU" below the program's folder.

#include "platform/os/DynLib.h"
#include "suite/libs/VXDownLoad/VXDownLoad.h"

#include <string>
#include <string_view>

namespace vx {

// The binding of the download library: loaded when made, unloaded when freed.
// An entry point the library lacks (or every one, when it cannot be loaded)
// is null.
class TVXDownLoad {
public:
    TVXDownLoad();
    TVXDownLoad(const TVXDownLoad&) = delete;
    TVXDownLoad& operator=(const TVXDownLoad&) = delete;

    os::TDynamicLibrary Library;
    TVXDownLoadFileEx VXDownLoadFileEx = nullptr;
    TUnZipFilesOrDir UnZipFilesOrDir = nullptr;
    TCompareFileToDown CompareFileToDown = nullptr;
    // The key text every download passes (always empty).
    std::string DownloadKey;
};

// The two fields of the server's description of a file (GetFileList).
struct TFileDescription {
    std::string Modify;  // the modification stamp
    std::string Path;    // the full file name on the server
};

// Reads "<Modify>...</Modify>" and "<Path>...</Path>", or where a tag is
// missing "Modify = '...'" and "Path = '...'"; a field without its closing
// mark is empty.
TFileDescription ParseFileDescription(std::string_view description);

// Whether the registry switches the update on; a missing key is logged.
bool IsUpgradeEnabled();

// Brings the local file up to date with the server's copy described by the
// stamp and the server folder. True when nothing was needed or the file was
// replaced; false with the reason in message (and the download log) after a
// failure. Interactive: a failed download or unpacking asks Abort or Retry.
bool UpdateFile(const std::string& modifyStamp, const std::string& serverFolder, const std::string& localFile,
                std::string& message, bool interactive);

// UpdateFile with the stamp and the server path's folder from the server's description.
bool UpdateFileFromDescription(const std::string& description, const std::string& localFile, std::string& message,
                               bool interactive);

}  // namespace vx
