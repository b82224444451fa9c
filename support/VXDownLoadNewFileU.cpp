#include "support/VXDownLoadNewFileU.h"

#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "support/AlertLog.h"
#include "support/LibStrs.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vx {
namespace {

constexpr const char* kLibraryName = "VXDownLoad.dll";
constexpr std::string_view kLogName = "VXDownLoadNewFileU";
constexpr std::string_view kLogPeriod = "D";
constexpr std::string_view kUpgradeKey = "\\Software\\TORV\\Fenwold";
constexpr std::string_view kUpgradeValue = "GoAhead";
// The owner and time-out texts every download passes to the library.
constexpr const char* kDownloadOwner = "TORV";
constexpr const char* kDownloadTimeout = "60";

// A failure of the update; its text is the caller's message and the log line.
class EUpdateFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text between the opening mark and the next closing mark after it: none
// when the opening mark is missing, empty when the closing one is.
std::optional<std::string> Between(std::string_view text, std::string_view open, std::string_view close) {
    const std::size_t start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t from = start + open.size();
    const std::size_t end = text.find(close, from);
    if (end == std::string_view::npos) return std::string();
    return std::string(text.substr(from, end - from));
}

std::string DescriptionField(std::string_view description, const std::string& name) {
    if (auto tagged = Between(description, "<" + name + ">", "</" + name + ">")) return *tagged;
    return Between(description, name + " = '", "'").value_or(std::string());
}

// A file on a share ("\\server\share\...", natively "//server/share/...")
// belongs to everyone and is not refreshed from one workstation.
bool IsNetworkPath(std::string_view file) {
    return file.find("\\\\") != std::string_view::npos || file.starts_with("//");
}

// The text a library wrote into a message buffer, up to its first zero.
std::string BufferText(const char* buffer) {
    return std::string(buffer, strnlen(buffer, kDownloadMessageSize));
}

// Runs one step of the library until it succeeds. After a failure the text
// (the format filled with the local file and the library's message) is shown
// with Abort and Retry when interactive; anything but Retry fails the update.
void RunStep(const char* failureFormat, const std::string& localFile, bool interactive,
             const std::function<bool(char* message)>& step) {
    for (;;) {
        char message[kDownloadMessageSize] = {};
        if (step(message)) return;
        const std::string text = rtl::Format(failureFormat, localFile, BufferText(message));
        if (!interactive || vcl::MessageDlg(text, vcl::mtError, {vcl::mbAbort, vcl::mbRetry}) != vcl::mrRetry)
            throw EUpdateFailure(text);
    }
}

void SetMessage(char* buffer, std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), kDownloadMessageSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The server's archive of the file: in lower case, as the server keeps it.
std::string ServerArchiveName(const std::string& serverFolder, const std::string& file) {
    std::string folder = rtl::Trim(serverFolder);
    if (!folder.empty()) folder = os::IncludeTrailingSeparator(folder);
    return rtl::LowerCase(folder + file) + ".zip";
}

std::string TemporaryFolder() {
    return os::IncludeTrailingSeparator(rtl::Trim(GetLongTempFolder()));
}

// A new folder of the temporary folder that only this user may enter: the
// archive is fetched into it under a name nobody else can prepare (as a link
// or a file of their own), and it goes with its contents afterwards.
class TDownloadFolder {
public:
    TDownloadFolder() {
        std::error_code error;
        path_ = os::MakePrivateFolder(TemporaryFolder(), "vxupdate-", error);
        if (path_.empty())
            throw EUpdateFailure(rtl::Format("Cannot make a download folder in %s: %s", TemporaryFolder(), error.message()));
    }
    ~TDownloadFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TDownloadFolder(const TDownloadFolder&) = delete;
    TDownloadFolder& operator=(const TDownloadFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Replaces the local file by the server's copy when the library says it is older.
void Update(TVXDownLoad& binding, const std::string& modifyStamp, const std::string& serverFolder,
            const std::string& localFile, bool interactive) {
    if (!binding.CompareFileToDown) throw EUpdateFailure("function VxDownLoad.CompareFileToDown not found!");
    if (binding.CompareFileToDown(modifyStamp.c_str(), localFile.c_str()) == 0) return;
    if (IsNetworkPath(localFile)) throw EUpdateFailure(rtl::Format("Net File can't update![%s]", localFile));

    const std::string file = os::ExtractFileName(localFile);
    const std::string source = ServerArchiveName(serverFolder, file);
    const TDownloadFolder download;
    const std::string target = download.Path() + file + ".zip";
    RunStep("DownLoad new file[%s] failed. %s", localFile, interactive, [&](char* message) {
        if (!binding.VXDownLoadFileEx) {
            SetMessage(message, "function VxDownLoad.VXDownLoadFile not found!");
            return false;
        }
        std::int32_t size = 0;
        std::int32_t reserved = 0;
        return binding.VXDownLoadFileEx(0, binding.DownloadKey.c_str(), kDownloadOwner, kDownloadTimeout,
                                        source.c_str(), target.c_str(), &size, message, &reserved, 0) != 0;
    });
    const std::string folder = os::ExtractFilePath(localFile);
    RunStep("Unzip new file[%s] failed. %s", localFile, interactive, [&](char* message) {
        if (!binding.UnZipFilesOrDir) {
            SetMessage(message, "function VxDownLoad.UnZipFilesOrDir not found!");
            return false;
        }
        std::int32_t reserved = 0;
        return binding.UnZipFilesOrDir(target.c_str(), folder.c_str(), message, &reserved) != 0;
    });
}

}  // namespace

TVXDownLoad::TVXDownLoad() : Library(kLibraryName) {
    if (!Library.Loaded()) return;
    VXDownLoadFileEx = Library.Proc<TVXDownLoadFileEx>("VXDownLoadFileEx");
    UnZipFilesOrDir = Library.Proc<TUnZipFilesOrDir>("UnZipFilesOrDir");
    CompareFileToDown = Library.Proc<TCompareFileToDown>("CompareFileToDown");
}

TFileDescription ParseFileDescription(std::string_view description) {
    return {DescriptionField(description, "Modify"), DescriptionField(description, "Path")};
}

bool IsUpgradeEnabled() {
    os::TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(kUpgradeKey)) {
        WriteDownloadLog(kLogName, "Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH", kLogPeriod);
        return false;
    }
    return rtl::Trim(registry.ReadString(kUpgradeValue)) == "1";
}

bool UpdateFile(const std::string& modifyStamp, const std::string& serverFolder, const std::string& localFile,
                std::string& message, bool interactive) {
    if (!IsUpgradeEnabled()) return true;
    TVXDownLoad binding;
    try {
        Update(binding, modifyStamp, serverFolder, localFile, interactive);
        return true;
    } catch (const std::exception& failure) {
        message = failure.what();
        WriteDownloadLog(kLogName, message, kLogPeriod);
        return false;
    }
}

bool UpdateFileFromDescription(const std::string& description, const std::string& localFile, std::string& message,
                               bool interactive) {
    const TFileDescription fields = ParseFileDescription(description);
    return UpdateFile(fields.Modify, os::ExtractFilePath(fields.Path), localFile, message, interactive);
}

}  // namespace vx
