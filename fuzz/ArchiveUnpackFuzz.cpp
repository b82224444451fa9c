// Feeds archives to the download library's unpacking, each into a fresh
// folder. The first byte chooses how the rest becomes an archive: as raw
// bytes of a zip file, or as entries written with libzip, so that hostile
// entry names ("..", absolute names, drives, "\" separators, names that meet
// the unpacker's own part files) are tried in well-formed archives.
//
// Every archive is signed into the package list beside it with a key the
// sandbox's registry trusts, so that the unpacking itself is what is tried.
//
// Checked for every input: nothing appears outside the target folder; an
// archive that is refused leaves no file in it; an archive that is accepted
// had only names inside the folder, and every file holds its entry's bytes.
#include "suite/libs/VXDownLoad/VXDownLoad.h"

#include "platform/crypto/Signature.h"
#include "suite/libs/VXDownLoad/PackageList.h"

#include <zip.h>

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the run: the archive lies in the base folder with its
// signed list and the registry, the target folder below "run", which must
// hold nothing else afterwards.
class TSandbox {
public:
    TSandbox() {
        std::string pattern = (fs::temp_directory_path() / "vxfuzz_unpack_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) __builtin_trap();
        base_ = pattern;
        std::ofstream(base_ / "registry.reg") << "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n\"PublicKey\"=\""
                                              << crypto::Hex(crypto::Ed25519PublicKey(key_)) << "\"\n";
        ::setenv("VX_REGISTRY", (base_ / "registry.reg").c_str(), 1);
    }
    ~TSandbox() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

    fs::path Archive() const { return base_ / "archive.zip"; }
    void Sign() const { suite::packages::SignPackageFolder(base_.string(), key_); }
    fs::path Run() const { return base_ / "run"; }
    fs::path Target() const { return Run() / "target"; }

    void Reset() const {
        fs::remove_all(Run());
        fs::remove(Archive());
        fs::create_directory(Run());
    }

    // Only the archive with its list, the registry, the run folder and the target folder may exist.
    void CheckNothingOutside() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(base_)) {
            const std::string name = entry.path().filename().string();
            if (entry.path() != Archive() && entry.path() != Run() && name != "registry.reg" &&
                name != suite::packages::kManifestFile && name != suite::packages::kSignatureFile)
                __builtin_trap();
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(Run())) {
            if (entry.path() != Target()) __builtin_trap();
        }
    }

private:
    fs::path base_;
    std::string key_ = crypto::NewEd25519PrivateKey();
};

const TSandbox& Sandbox() {
    static const TSandbox sandbox;
    return sandbox;
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entries from text split at zero bytes: name, contents, name, contents...
// A name ending in "/" is a folder. Names libzip refuses are left out.
void WriteArchive(const fs::path& file, std::string_view entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) __builtin_trap();
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= entries.size();) {
        const std::size_t end = std::min(entries.find('\0', start), entries.size());
        parts.emplace_back(entries.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() % 2 != 0) parts.emplace_back();  // the last name's contents
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        const std::string& name = parts[i];
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_GUESS);
            continue;
        }
        const std::string& contents = parts[i + 1];
        zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) zip_source_free(source);
    }
    // The buffers are read while the archive is written, before parts go.
    if (zip_close(archive) != 0) zip_discard(archive);
}

// Where an entry name lands below the folder, read on its own terms: "/"
// and "\" separate folders; none for a name that would leave the folder.
std::optional<fs::path> Landing(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    if (name.empty() || name.front() == '/' || (name.size() >= 2 && name[1] == ':')) return std::nullopt;
    fs::path relative;
    for (const fs::path& part : fs::path(name)) {
        if (part == "..") return std::nullopt;
        if (part != "." && !part.empty()) relative /= part;
    }
    return relative;
}

std::string EntryBytes(zip_t* archive, zip_uint64_t index) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) __builtin_trap();  // the unpacker read it, so it can be read
    std::string bytes;
    char buffer[4096];
    for (zip_int64_t read; (read = zip_fread(entry, buffer, sizeof buffer)) > 0;) bytes.append(buffer, read);
    zip_fclose(entry);
    return bytes;
}

// After an accepted archive: every entry's name stays inside the folder and
// every file entry's bytes are where its name says.
void CheckAccepted(const fs::path& archiveFile, const fs::path& target) {
    int error = 0;
    zip_t* archive = zip_open(archiveFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) __builtin_trap();
    std::map<fs::path, std::string> files;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        const std::optional<fs::path> landing = Landing(name);
        if (!landing) __builtin_trap();
        if (name.back() == '/' || name.back() == '\\') continue;
        files[*landing] = EntryBytes(archive, static_cast<zip_uint64_t>(i));
    }
    zip_discard(archive);
    for (const auto& [relative, bytes] : files) {
        if (ReadFile(target / relative) != bytes) __builtin_trap();
    }
}

// After a refused archive the target folder holds no file.
void CheckRefused(const fs::path& target) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(target, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const TSandbox& sandbox = Sandbox();
    sandbox.Reset();
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        WriteFile(sandbox.Archive(), rest);
    } else {
        WriteArchive(sandbox.Archive(), rest);
    }
    sandbox.Sign();
    char message[kDownloadMessageSize];
    std::int32_t reserved = 0;
    const bool accepted = UnZipFilesOrDir(sandbox.Archive().c_str(), sandbox.Target().c_str(), message, &reserved) != 0;
    sandbox.CheckNothingOutside();
    if (accepted) {
        CheckAccepted(sandbox.Archive(), sandbox.Target());
    } else {
        if (message[0] == '\0') __builtin_trap();  // a refusal says why
        CheckRefused(sandbox.Target());
    }
    return 0;
}
