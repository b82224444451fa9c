/*
 * Reads, writes and signs package lists in the format described beside their declarations.
 * ParsePackageList walks the text line by line, hands each line to ParseLine and uses FindPackage
 * to refuse a name given twice; FormatPackageList writes lines that ParsePackageList reads back.
 * VerifyArchive checks the signature before it parses anything, then compares the archive's digest
 * with the listed one. SignPackageFolder reads the folder's current list through CurrentList,
 * hashes every zip file, carries each version forward, and writes the manifest and then its
 * signature.
 */
#include "suite/libs/VXDownLoad/PackageList.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Signature.h"
#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>

namespace suite::packages {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "vxpackages 1";

// A name the list can hold: one line, no folder.
bool IsListableName(std::string_view name) {
    // Control characters and DEL would break the one-line-per-archive format, and a separator
    // would point into another folder; spaces are allowed because the name is the rest of the
    // line.
    return !name.empty() && std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f || os::IsPathSeparator(static_cast<char>(c));
    });
}

TPackage ParseLine(std::string_view line) {
    const std::size_t firstSpace = line.find(' ');
    // A missing first space carries npos into secondSpace, so one check covers both. With "3 <64
    // hex digits> my pack.zip" the version is "3" and the name is "my pack.zip".
    const std::size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) throw EPackageError("A package line is not \"VERSION SHA256 NAME\": " + std::string(line));
    const std::string_view version = line.substr(0, firstSpace);
    const std::string_view digest = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    TPackage package;
    package.name = std::string(line.substr(secondSpace + 1));
    // The end check refuses trailing text such as "3x", a value too large for 64 bits fails with
    // result_out_of_range, and zero is refused because versions start at 1.
    const auto [end, failure] = std::from_chars(version.data(), version.data() + version.size(), package.version);
    if (version.empty() || failure != std::errc() || end != version.data() + version.size() || package.version == 0)
        throw EPackageError("The version of " + package.name + " is not a positive number: " + std::string(version));
    // The length is checked before decoding, so a digest of the wrong length gets its own message
    // rather than a hex error.
    if (digest.size() != 2 * crypto::kSha256Size) throw EPackageError("The digest of " + package.name + " is not a SHA-256");
    try {
        package.sha256 = crypto::FromHex(digest);
    } catch (const crypto::ECryptoError&) {
        throw EPackageError("The digest of " + package.name + " is not hexadecimal");
    }
    // The name is checked last, and the message quotes the whole line because an empty name shows
    // nothing.
    if (!IsListableName(package.name)) throw EPackageError("A package line names no archive file: " + std::string(line));
    return package;
}

std::string ReadWhole(const std::string& file) {
    const os::TFileContent content = os::ReadFileContent(file);
    if (!content.WasRead())
        throw EPackageError("Cannot read " + file + (content.error ? ": " + content.error.message() : ""));
    return content.bytes;
}

void WriteWhole(const std::string& file, std::string_view bytes) {
    if (const std::error_code error = os::ReplaceFileContent(file, bytes))
        throw EPackageError("Cannot write " + file + ": " + error.message());
}

// The folder's current list when it has one; it must verify with the key.
TPackageList CurrentList(const std::string& folder, std::string_view publicKey) {
    const os::TFileContent manifest = os::ReadFileContent(folder + std::string(kManifestFile));
    // A folder without a manifest gives an empty list, so every archive starts at version 1.
    if (!manifest.found) return {};
    const os::TFileContent signature = os::ReadFileContent(folder + std::string(kSignatureFile));
    try {
        // A manifest or signature that cannot be read, hex that does not decode, and a signature
        // that fails all reach the single throw below; the crypto exception is swallowed so they
        // share one message.
        if (manifest.WasRead() && signature.WasRead() &&
            crypto::Ed25519Verify(publicKey, manifest.bytes, crypto::FromHex(rtl::Trim(signature.bytes))))
            return ParsePackageList(manifest.bytes);
    } catch (const crypto::ECryptoError&) {
    }
    throw EPackageError(folder + std::string(kManifestFile) +
                        " is not signed with this key: remove it and its signature to number the archives anew");
}

// zip_discard frees the archive without writing it; WritePackageArchive releases the pointer once
// zip_close has succeeded.
struct TArchiveFree {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

const TPackage* FindPackage(const TPackageList& list, std::string_view name) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [name](const TPackage& package) { return rtl::SameText(package.name, name); });
    // Answers the first match in list order; ParsePackageList keeps a list from ever holding two
    // matches.
    return found == list.end() ? nullptr : &*found;
}

std::string FormatPackageList(const TPackageList& list) {
    std::string text = std::string(kHeader) + "\n";
    for (const TPackage& package : list)
        text += std::to_string(package.version) + " " + crypto::Hex(package.sha256) + " " + package.name + "\n";
    return text;
}

TPackageList ParsePackageList(std::string_view text) {
    // A list with no archives is the header line alone, "vxpackages 1\n".
    if (!text.starts_with(std::string(kHeader) + "\n")) throw EPackageError("A package list begins with \"vxpackages 1\"");
    TPackageList list;
    text.remove_prefix(kHeader.size() + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The last line must end with a line break as well, matching what FormatPackageList
        // writes.
        if (end == std::string_view::npos) throw EPackageError("A package list ends with a line break");
        TPackage package = ParseLine(text.substr(0, end));
        // The search ignores case, so "A.zip" and "a.zip" in one list are refused; each line
        // searches all earlier ones.
        if (FindPackage(list, package.name)) throw EPackageError("A package list names " + package.name + " twice");
        list.push_back(std::move(package));
        text.remove_prefix(end + 1);
    }
    return list;
}

TPackage VerifyArchive(std::string_view manifest, std::string_view signature, std::string_view publicKey,
                       std::string_view archiveName, std::string_view archiveBytes) {
    const std::string name(archiveName);
    bool signedByKey = false;
    try {
        // The signature is trimmed because SignPackageFolder writes it with a trailing line break.
        // The manifest is parsed only once the signature has verified.
        signedByKey = crypto::Ed25519Verify(publicKey, manifest, crypto::FromHex(rtl::Trim(signature)));
    } catch (const crypto::ECryptoError& error) {
        throw EPackageError("its package list's signature cannot be checked: " + std::string(error.what()));
    }
    if (!signedByKey) throw EPackageError("its package list is not signed with the installation's key");
    const TPackageList list = ParsePackageList(manifest);
    const TPackage* package = FindPackage(list, name);
    if (!package) throw EPackageError("the signed package list does not name it");
    // Compares the digests in constant time.
    if (!crypto::ConstantTimeEqual(crypto::Sha256(archiveBytes), package->sha256))
        throw EPackageError("its SHA-256 is not the one the signed package list gives");
    return *package;
}

std::string PackageArchiveName(std::string_view file) {
    std::string name = os::ExtractFileName(file);
    // "TRQB58S.so" becomes "TRQB58S.dll" and then "trqb58s.dll.zip"; the extension is matched
    // without regard to case.
    if (rtl::SameText(os::ExtractFileExt(name), ".so")) name = os::ChangeFileExt(name, ".dll");
    return rtl::LowerCase(name) + ".zip";
}

void WritePackageArchive(const std::string& archive, const std::vector<std::string>& files) {
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive, so entries of an earlier archive at this path do
    // not survive.
    std::unique_ptr<zip_t, TArchiveFree> zip(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip) throw EPackageError("Cannot make the archive " + archive);
    for (const std::string& file : files) {
        zip_source_t* source = zip_source_file(zip.get(), file.c_str(), 0, 0);
        // Each file is stored under its bare name. With ZIP_FL_OVERWRITE, a later file of the same
        // name replaces the earlier entry. A source that was not added is still the caller's to
        // free.
        if (!source || zip_file_add(zip.get(), os::ExtractFileName(file).c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            if (source) zip_source_free(source);
            throw EPackageError("Cannot add " + file + " to " + archive + ": " + zip_strerror(zip.get()));
        }
    }
    if (zip_close(zip.get()) != 0) throw EPackageError("Cannot write " + archive + ": " + zip_strerror(zip.get()));
    // A successful zip_close has already freed the archive, so the pointer is released to keep the
    // deleter from discarding it again.
    zip.release();
}

TPackageList SignPackageFolder(const std::string& folder, std::string_view privateKey) {
    const std::string root = os::IncludeTrailingSeparator(folder);
    // The public key comes from the private key, so the current manifest counts only when it was
    // signed with this same key.
    const TPackageList current = CurrentList(root, crypto::Ed25519PublicKey(privateKey));
    std::map<std::string, std::string> archives;  // in name order, so that the list reads the same each time
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && rtl::SameText(os::ExtractFileExt(name), ".zip")) {
            if (!IsListableName(name)) throw EPackageError("The archive name cannot be listed: " + name);
            archives[name] = entry.path().string();
        }
    }
    TPackageList list;
    for (const auto& [name, path] : archives) {
        // The map orders names by bytes and keeps case, so names that differ only in case reach
        // this check one after another.
        if (FindPackage(list, name)) throw EPackageError("Two archives differ only in the case of their names: " + name);
        TPackage package{name, 1, crypto::Sha256(ReadWhole(path))};
        if (const TPackage* before = FindPackage(current, name))
            package.version = before->sha256 == package.sha256 ? before->version : before->version + 1;
        list.push_back(std::move(package));
    }
    const std::string manifest = FormatPackageList(list);
    WriteWhole(root + std::string(kManifestFile), manifest);
    // The signature covers exactly the bytes written to the manifest.
    WriteWhole(root + std::string(kSignatureFile), crypto::Hex(crypto::Ed25519Sign(privateKey, manifest)) + "\n");
    return list;
}

}  // namespace suite::packages
