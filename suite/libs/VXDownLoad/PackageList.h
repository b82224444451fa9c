#pragma once
// The signed list of a package folder's archives. Beside its zip archives a
// server's package folder holds
//
//   packages.manifest      the line "vxpackages 1", then one line per archive:
//                          "VERSION SHA256 NAME" (a decimal version that grows
//                          with every new content of the archive, its SHA-256
//                          in hexadecimal, its file name)
//   packages.manifest.sig  the Ed25519 signature of the manifest's bytes in
//                          hexadecimal, made with the installation's private key
//
// A workstation unpacks an archive only when the manifest verifies with the
// installation's public key and names the archive with its digest, at a
// version not older than the one recorded in the target folder's
// packages.installed (the same format, unsigned), so that an older archive
// signed earlier cannot be brought back.

#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace suite::packages {

inline constexpr std::string_view kManifestFile = "packages.manifest";
inline constexpr std::string_view kSignatureFile = "packages.manifest.sig";
inline constexpr std::string_view kInstalledFile = "packages.installed";

// A list is malformed, does not verify, or an archive does not match it.
class EPackageError : public rtl::Exception {
public:
    using Exception::Exception;
};

struct TPackage {
    std::string name;  // the archive's file name
    std::uint64_t version = 0;
    std::string sha256;  // the archive's digest (raw bytes)
};

using TPackageList = std::vector<TPackage>;

// The archive of the name, matched without regard to case as the server's
// share matches names; null when the list has none.
const TPackage* FindPackage(const TPackageList& list, std::string_view name);

std::string FormatPackageList(const TPackageList& list);
// EPackageError for anything but the format above (a name at most once).
TPackageList ParsePackageList(std::string_view text);

// The list's entry of the archive when the manifest's signature verifies
// with the public key and the archive's bytes have its digest; EPackageError
// with the reason otherwise (a phrase about the archive, e.g. "its SHA-256 ...").
TPackage VerifyArchive(std::string_view manifest, std::string_view signature, std::string_view publicKey,
                       std::string_view archiveName, std::string_view archiveBytes);

// The archive name of a file as workstations ask for it: the file name in
// lower case with ".zip" appended, a shared library by its ".dll" name
// ("TRQB58S.so" gives "trqb58s.dll.zip").
std::string PackageArchiveName(std::string_view file);

// Packs the files (each under its own file name) into a new zip archive that
// replaces the archive file whole.
void WritePackageArchive(const std::string& archive, const std::vector<std::string>& files);

// Signs the package folder: writes its manifest of every "*.zip" file in it
// and the manifest's signature. An archive keeps its version while its digest
// is the one the current manifest lists and otherwise gets the next one; a
// new archive starts at 1. The current manifest counts only when it verifies
// with the key (EPackageError otherwise). Answers the new list.
TPackageList SignPackageFolder(const std::string& folder, std::string_view privateKey);

}  // namespace suite::packages
