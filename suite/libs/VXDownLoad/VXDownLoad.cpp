#include "suite/libs/VXDownLoad/VXDownLoad.h"

#include "platform/crypto/Digest.h"
#include "platform/os/DynLib.h"
#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "suite/libs/VXDownLoad/PackageList.h"

#include <zip.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
namespace packages = suite::packages;

namespace {

// Zip archives keep modification times to two seconds.
constexpr double kStampTolerance = 2.0 / rtl::SecsPerDay;
// The workstation's update settings: the installation's public key that
// signs the package lists, as 64 hexadecimal digits.
constexpr std::string_view kUpdateKey = "\\Software\\TORV\\Fenwold";
constexpr std::string_view kPublicKeyValue = "PublicKey";

// A failure whose text goes into the caller's message buffer.
class TDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void SetMessage(char* buffer, std::string_view text) {
    if (!buffer) return;
    const std::size_t length = std::min<std::size_t>(text.size(), kDownloadMessageSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Runs the body; an exception becomes the message and the answer 0.
template <typename Body>
int Guarded(char* message, Body&& body) {
    SetMessage(message, "");
    try {
        body();
        return 1;
    } catch (const std::exception& error) {
        SetMessage(message, error.what());
    } catch (...) {
        SetMessage(message, "unknown failure");
    }
    return 0;
}

// ---- Names ---------------------------------------------------------------------------

// The entry of the folder whose name matches without regard to case (the
// exact name first; among several variants the first in byte order).
std::optional<fs::path> FindEntryNoCase(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::exists(folder / name, error)) return folder / name;
    std::optional<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        if (rtl::SameText(candidate, name) && (!found || candidate < *found)) found = candidate;
    }
    if (!found) return std::nullopt;
    return folder / *found;
}

// The existing file a name stands for when every folder and the file itself
// are matched without regard to case, as on the server's file share.
std::optional<fs::path> ResolveNoCase(const std::string& name) {
    const fs::path path(os::NativePath(name));
    fs::path resolved = path.has_root_path() ? path.root_path() : fs::path(".");
    for (const fs::path& part : path.relative_path()) {
        const std::string component = part.string();
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            resolved /= component;
            continue;
        }
        std::optional<fs::path> next = FindEntryNoCase(resolved, component);
        if (!next) return std::nullopt;
        resolved = *next;
    }
    std::error_code error;
    if (!fs::is_regular_file(resolved, error)) return std::nullopt;
    return resolved;
}

// The local file a name stands for: the file itself, or the shared library a
// library name finds; none when neither exists.
std::optional<fs::path> LocalFile(const std::string& name) {
    if (os::FileExists(name)) return fs::path(os::NativePath(name));
    const std::string library = os::FindLibraryFile(name);
    if (library.empty()) return std::nullopt;
    return fs::path(library);
}

// Where an entry lands below the folder: each folder level and the file
// itself take the name of an existing entry that matches without regard to
// case, as the server's share and the loader match names, so that an entry
// "trqb58s.so" replaces the installed "TRQB58S.so" instead of landing beside
// it. Levels below the first one that does not exist keep their names.
fs::path LandingPath(const fs::path& folder, const fs::path& relative) {
    fs::path landed;
    bool existing = true;
    for (const fs::path& part : relative) {
        std::optional<fs::path> found;
        if (existing) found = FindEntryNoCase(folder / landed, part.string());
        existing = found.has_value();
        landed /= existing ? found->filename() : part;
    }
    return landed;
}

// ---- Times ---------------------------------------------------------------------------

// A stamp "yyyy-mm-dd hh:nn:ss" as a local date and time.
std::optional<rtl::TDateTime> ParseStamp(const std::string& stamp) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    const std::string text = rtl::Trim(stamp);
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) != 6 ||
        consumed != static_cast<int>(text.size()))
        return std::nullopt;
    rtl::TDateTime result;
    if (!rtl::TryEncodeDateTime(year, month, day, hour, minute, second, 0, result)) return std::nullopt;
    return result;
}

rtl::TDateTime ModificationTime(const fs::path& file) {
    const auto written = fs::last_write_time(file);
    return rtl::LocalDateTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(written)));
}

void SetModificationTime(const fs::path& file, std::time_t time) {
    const auto instant = std::chrono::system_clock::from_time_t(time);
    std::error_code ignored;  // the contents count; a time that cannot be set only costs a later refresh
    fs::last_write_time(file, std::chrono::file_clock::from_sys(instant), ignored);
}

// ---- Copying -------------------------------------------------------------------------

std::string ReadWhole(const fs::path& file, const char* what) {
    const os::TFileContent content = os::ReadFileContent(file.string());
    if (!content.WasRead())
        throw TDownloadError(std::string(what) + " " + file.string() + ": " +
                             (content.error ? content.error.message() : "No such file"));
    return content.bytes;
}

// Copies the source over the target through a new file beside it: a copy
// that breaks off leaves the target as it was, and nothing at the target's
// name is written through.
std::uintmax_t CopyWhole(const fs::path& source, const fs::path& target) {
    const std::string bytes = ReadWhole(source, "Cannot read");
    if (const std::error_code error = os::ReplaceFileContent(target.string(), bytes))
        throw TDownloadError("Cannot copy " + source.string() + " to " + target.string() + ": " + error.message());
    return bytes.size();
}

// The file of the server's package folder that goes with every archive
// fetched from it.
fs::path PackageFolderFile(const fs::path& archive, std::string_view name) {
    const std::optional<fs::path> found = ResolveNoCase((archive.parent_path() / std::string(name)).string());
    if (!found)
        throw TDownloadError("The server's package folder has no signed package list (" + std::string(name) + ")");
    return *found;
}

// ---- Verifying -----------------------------------------------------------------------

// The installation's public key as the workstation's registry gives it.
std::string InstallationPublicKey() {
    os::TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    const std::string hex =
        registry.OpenKeyReadOnly(kUpdateKey) ? rtl::Trim(registry.ReadString(kPublicKeyValue)) : std::string();
    if (hex.empty()) throw TDownloadError("no package key is configured (PublicKey of HKEY_LOCAL_MACHINE" + std::string(kUpdateKey) + ")");
    std::string key;
    try {
        key = crypto::FromHex(hex);
    } catch (const std::exception&) {
    }
    if (key.size() != 32) throw TDownloadError("the configured package key is not 64 hexadecimal digits");
    return key;
}

// The signed package list's entry of the archive, checked against the
// archive's bytes and the versions installed in the folder: never older than
// what the folder holds.
packages::TPackage VerifiedPackage(const fs::path& archive, const std::string& bytes, const packages::TPackageList& installed,
                                   const fs::path& folder) {
    const std::string name = archive.filename().string();
    try {
        const std::string key = InstallationPublicKey();
        const fs::path listFolder = archive.parent_path();
        const os::TFileContent manifest = os::ReadFileContent((listFolder / std::string(packages::kManifestFile)).string());
        const os::TFileContent signature = os::ReadFileContent((listFolder / std::string(packages::kSignatureFile)).string());
        if (!manifest.WasRead() || !signature.WasRead())
            throw TDownloadError("it is not signed (no " + std::string(packages::kManifestFile) + " and " +
                                 std::string(packages::kSignatureFile) + " beside it)");
        const packages::TPackage package = packages::VerifyArchive(manifest.bytes, signature.bytes, key, name, bytes);
        const packages::TPackage* current = packages::FindPackage(installed, package.name);
        if (current && package.version < current->version)
            throw TDownloadError("it is version " + std::to_string(package.version) + ", older than version " +
                                 std::to_string(current->version) + " installed in " + folder.string());
        return package;
    } catch (const std::exception& error) {
        throw TDownloadError("Refused archive " + name + ": " + error.what());
    }
}

// The versions installed in the folder; none when it has no record yet.
packages::TPackageList InstalledPackages(const fs::path& folder) {
    const fs::path record = folder / std::string(packages::kInstalledFile);
    const os::TFileContent content = os::ReadFileContent(record.string());
    if (!content.found) return {};
    try {
        if (!content.WasRead()) throw TDownloadError(content.error.message());
        return packages::ParsePackageList(content.bytes);
    } catch (const std::exception& error) {
        throw TDownloadError("Cannot read the installed versions " + record.string() + ": " + error.what());
    }
}

// The record with the package in place of its earlier version.
std::string RecordWith(packages::TPackageList installed, const packages::TPackage& package) {
    std::erase_if(installed, [&](const packages::TPackage& other) { return rtl::SameText(other.name, package.name); });
    installed.push_back(package);
    return packages::FormatPackageList(installed);
}

// ---- Archives ------------------------------------------------------------------------

struct TArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;

struct TEntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using TEntryFile = std::unique_ptr<zip_file_t, TEntryCloser>;

// Opens the archive from its bytes, the very bytes that were verified.
TArchive OpenArchive(const std::string& name, const std::string& bytes) {
    // libzip reads no bytes at all as an archive without entries; no file ever is one.
    if (bytes.empty()) throw TDownloadError("Cannot open archive " + name + ": the file is empty");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    TArchive archive(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr);
    if (!archive) {
        if (source) zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw TDownloadError("Cannot open archive " + name + ": " + reason);
    }
    zip_error_fini(&error);
    return archive;
}

// One entry of an archive and where it goes below the target folder.
struct TEntry {
    zip_uint64_t index = 0;
    std::string name;
    fs::path relative;
    bool folder = false;
    zip_uint64_t size = 0;
    std::time_t time = 0;
};

// The entry's name as a path inside the target folder; none when it would
// leave it (absolute, a drive or share, a ".." step) or names nothing.
// Archives made on either system separate folders with "/" or "\".
std::optional<fs::path> SafeRelativePath(std::string_view name) {
    if (name.empty() || os::IsPathSeparator(name.front())) return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;
    fs::path relative;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !os::IsPathSeparator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= std::string(part);
        start = end + 1;
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

std::vector<TEntry> ListEntries(zip_t* archive) {
    std::vector<TEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw TDownloadError(std::string("Cannot read the archive's entries: ") + zip_strerror(archive));
        const std::string_view name(stat.name);
        const std::optional<fs::path> relative = SafeRelativePath(name);
        if (!relative) throw TDownloadError("Refused archive entry outside the target folder: " + std::string(name));
        TEntry entry;
        entry.index = static_cast<zip_uint64_t>(i);
        entry.name = std::string(name);
        entry.relative = *relative;
        entry.folder = os::IsPathSeparator(name.back());
        entry.size = stat.valid & ZIP_STAT_SIZE ? stat.size : 0;
        entry.time = stat.valid & ZIP_STAT_MTIME ? stat.mtime : 0;
        entries.push_back(entry);
    }
    return entries;
}

// Writes the entry's contents into the file; the whole entry or a failure.
void ExtractEntry(zip_t* archive, const TEntry& entry, const fs::path& file) {
    TEntryFile source(zip_fopen_index(archive, entry.index, 0));
    if (!source) throw TDownloadError("Cannot read " + entry.relative.string() + ": " + zip_strerror(archive));
    std::ofstream target(file, std::ios::binary | std::ios::trunc);
    if (!target) throw TDownloadError("Cannot write " + file.string());
    char buffer[64 * 1024];
    zip_uint64_t total = 0;
    for (zip_int64_t read; (read = zip_fread(source.get(), buffer, sizeof buffer)) != 0;) {
        if (read < 0)
            throw TDownloadError("Cannot read " + entry.relative.string() + ": " + zip_file_strerror(source.get()));
        target.write(buffer, read);
        total += static_cast<zip_uint64_t>(read);
    }
    target.close();
    if (!target) throw TDownloadError("Cannot write " + file.string());
    if (total != entry.size) throw TDownloadError("Archive entry " + entry.relative.string() + " is incomplete");
}

// ---- Unpacking ----------------------------------------------------------------------

// The entry's path as the target folder's file system compares names.
std::string PathKey(const fs::path& relative, bool ignoreCase) {
    const std::string key = relative.generic_string();
    return ignoreCase ? rtl::AnsiLowerCase(key) : key;
}

// What the name holds itself (a link is a link, whatever it points to).
fs::file_status OwnStatus(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error);
}

// Refuses an archive whose entries cannot all land side by side: two file
// entries for one path, a file where an entry or the target folder needs or
// has a folder, or a folder where the target folder has a file or a link
// (unpacking never writes through a link to somewhere else).
void CheckEntriesFit(const std::vector<TEntry>& entries, const fs::path& folder, bool ignoreCase) {
    std::map<std::string, const TEntry*> files;
    std::map<std::string, std::pair<fs::path, const TEntry*>> folders;  // each folder and an entry needing it
    for (const TEntry& entry : entries) {
        if (rtl::SameText(entry.relative.begin()->string(), packages::kInstalledFile))
            throw TDownloadError("Refused archive entry " + entry.name + ": the name is the folder's record of installed versions");
        if (!entry.folder) {
            const auto [found, added] = files.emplace(PathKey(entry.relative, ignoreCase), &entry);
            if (!added)
                throw TDownloadError("Refused archive entry " + entry.name + ": it names the same file as " +
                                     found->second->name);
        }
        for (fs::path part = entry.folder ? entry.relative : entry.relative.parent_path(); !part.empty();
             part = part.parent_path())
            folders.try_emplace(PathKey(part, ignoreCase), part, &entry);
    }
    for (const auto& [key, file] : files) {
        if (const auto found = folders.find(key); found != folders.end())
            throw TDownloadError("Refused archive entry " + file->name + ": entry " + found->second.second->name +
                                 " needs a folder of that name");
        if (fs::is_directory(OwnStatus(folder / file->relative)))
            throw TDownloadError("Refused archive entry " + file->name + ": the target folder has a folder of that name");
    }
    // Shorter paths first: a link is found before anything is looked up through it.
    for (const auto& [key, needed] : folders) {
        const fs::file_status status = OwnStatus(folder / needed.first);
        if (fs::is_symlink(status))
            throw TDownloadError("Refused archive entry " + needed.second->name + ": the target folder has a link named " +
                                 needed.first.generic_string());
        if (fs::exists(status) && !fs::is_directory(status))
            throw TDownloadError("Refused archive entry " + needed.second->name + ": the target folder has a file named " +
                                 needed.first.generic_string());
    }
}

// The folder the entries are written to before any of them moves into
// place: inside the target folder, so that the moves stay on one file
// system, under a name no entry takes, with numbered files that no entry
// name can meet. It goes with whatever it still holds.
class TStagingFolder {
public:
    TStagingFolder(const fs::path& folder, const std::vector<TEntry>& entries) {
        do {
            Remove();
            std::string pattern = (folder / ".vxunzip-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw TDownloadError("Cannot make a work folder in " + folder.string() + ": " + std::strerror(errno));
            path_ = pattern;
        } while (TakenByAnEntry(entries));
    }
    ~TStagingFolder() { Remove(); }
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;

    fs::path File(std::string_view kind, std::size_t number) const {
        return path_ / (std::string(kind) + std::to_string(number));
    }

    // Whether the file system matches names without regard to case: it then
    // finds this folder under its name in capitals too.
    bool IgnoresCase() const {
        std::error_code error;
        return fs::exists(path_.parent_path() / rtl::UpperCase(path_.filename().string()), error);
    }

private:
    bool TakenByAnEntry(const std::vector<TEntry>& entries) const {
        const std::string name = path_.filename().string();
        return std::any_of(entries.begin(), entries.end(), [&](const TEntry& entry) {
            return rtl::AnsiSameText(entry.relative.begin()->string(), name);
        });
    }
    void Remove() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }

    fs::path path_;
};

// Puts staged files into place one by one and remembers how to take every
// step back: the folders it made and, for each file it replaced, the
// original kept aside in the staging folder until the end.
class TPlacement {
public:
    TPlacement(const fs::path& folder, const TStagingFolder& staging) : folder_(folder), staging_(staging) {}

    // Makes each missing folder level of the relative path.
    void MakeFolders(const fs::path& relative) {
        fs::path path = folder_;
        for (const fs::path& part : relative) {
            path /= part;
            std::error_code error;
            if (fs::create_directory(path, error)) made_.push_back(path);
            if (error) throw TDownloadError("Cannot make the folder " + path.string() + ": " + error.message());
        }
    }

    // Moves the staged file over the target; the original, if any, is
    // linked aside first so that the target is replaced in one step.
    void Replace(const fs::path& staged, const fs::path& target) {
        std::error_code error;
        std::optional<fs::path> original;
        if (fs::exists(fs::symlink_status(target, error))) {
            original = staging_.File("old-", moves_.size());
            fs::create_hard_link(target, *original, error);
            if (error) fs::rename(target, *original, error);
            if (error) throw TDownloadError("Cannot replace " + target.string() + ": " + error.message());
        }
        fs::rename(staged, target, error);
        if (error) {
            std::error_code ignored;
            if (original) fs::rename(*original, target, ignored);
            throw TDownloadError("Cannot replace " + target.string() + ": " + error.message());
        }
        moves_.push_back({target, original});
    }

    // Brings the target folder back to how it was before the first step.
    void Undo() noexcept {
        std::error_code ignored;
        for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
            if (move->original)
                fs::rename(*move->original, move->target, ignored);
            else
                fs::remove(move->target, ignored);
        }
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) fs::remove(*folder, ignored);
        moves_.clear();
        made_.clear();
    }

private:
    struct TMove {
        fs::path target;
        std::optional<fs::path> original;
    };
    fs::path folder_;
    const TStagingFolder& staging_;
    std::vector<fs::path> made_;
    std::vector<TMove> moves_;
};

// Puts every entry in place and then the record of installed versions.
void PlaceEntries(const std::vector<TEntry>& entries, const fs::path& folder, const TStagingFolder& staging,
                  const fs::path& stagedRecord) {
    TPlacement placement(folder, staging);
    try {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TEntry& entry = entries[i];
            placement.MakeFolders(entry.folder ? entry.relative : entry.relative.parent_path());
            if (!entry.folder) placement.Replace(staging.File("new-", i), folder / entry.relative);
        }
        placement.Replace(stagedRecord, folder / std::string(packages::kInstalledFile));
    } catch (...) {
        placement.Undo();
        throw;
    }
}

// Verifies the archive against its signed package list, checks it as a
// whole, writes every file into a staging folder and only then moves them
// into place, all or none, recording the version installed; an entry
// replaces the file or folder its name matches in any case.
void Unzip(const std::string& zipFile, const std::string& targetFolder) {
    const fs::path zipPath(os::NativePath(zipFile));
    const std::string bytes = ReadWhole(zipPath, "Cannot open archive");
    const fs::path folder(os::NativePath(targetFolder.empty() ? "." : targetFolder));
    const packages::TPackageList installed = InstalledPackages(folder);
    const packages::TPackage package = VerifiedPackage(zipPath, bytes, installed, folder);
    const TArchive archive = OpenArchive(zipFile, bytes);
    std::vector<TEntry> entries = ListEntries(archive.get());
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder)) throw TDownloadError("Cannot make the folder " + folder.string());
    for (TEntry& entry : entries) entry.relative = LandingPath(folder, entry.relative);
    const TStagingFolder staging(folder, entries);
    CheckEntriesFit(entries, folder, staging.IgnoresCase());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].folder) continue;
        const fs::path staged = staging.File("new-", i);
        ExtractEntry(archive.get(), entries[i], staged);
        SetModificationTime(staged, entries[i].time);
    }
    const fs::path stagedRecord = staging.File("record-", 0);
    if (const std::error_code failure = os::ReplaceFileContent(stagedRecord.string(), RecordWith(installed, package)))
        throw TDownloadError("Cannot write " + stagedRecord.string() + ": " + failure.message());
    PlaceEntries(entries, folder, staging, stagedRecord);
}

}  // namespace

extern "C" {

int CompareFileToDown(const char* modifyStamp, const char* localFile) {
    try {
        const std::optional<fs::path> local = LocalFile(Text(localFile));
        if (!local) return 1;
        const std::optional<rtl::TDateTime> server = ParseStamp(Text(modifyStamp));
        return server && *server - ModificationTime(*local) > kStampTolerance ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

int VXDownLoadFileEx(int, const char*, const char*, const char*, const char* source, const char* target,
                     std::int32_t* size, char* message, std::int32_t*, std::uint8_t) {
    if (size) *size = 0;
    return Guarded(message, [&] {
        // A name without its folder would be looked up in the current folder, which is no server's.
        if (!os::IsAbsolutePath(Text(source))) throw TDownloadError("No server folder is named for " + Text(source));
        const std::optional<fs::path> found = ResolveNoCase(Text(source));
        if (!found) throw TDownloadError("File not found on the server: " + Text(source));
        const std::string targetName = Text(target);
        if (targetName.empty()) throw TDownloadError("No target file for " + Text(source));
        const fs::path targetPath(os::NativePath(targetName));
        for (std::string_view name : {packages::kManifestFile, packages::kSignatureFile})
            CopyWhole(PackageFolderFile(*found, name), targetPath.parent_path() / std::string(name));
        const std::uintmax_t copied = CopyWhole(*found, targetPath);
        if (size) *size = static_cast<std::int32_t>(std::min<std::uintmax_t>(copied, INT32_MAX));
    });
}

int UnZipFilesOrDir(const char* zipFile, const char* targetFolder, char* message, std::int32_t*) {
    return Guarded(message, [&] { Unzip(Text(zipFile), Text(targetFolder)); });
}
}
