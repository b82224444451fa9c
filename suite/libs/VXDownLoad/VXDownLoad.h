#pragma once
// The suite's download library, loaded by the module as "VXDownLoad.dll". It
// refreshes installation files from the server: it tells whether a local file
// is older than the server's copy, fetches the server's zip archive of a file
// from a local or mounted server folder, and unpacks an archive into a folder.
//
// Texts are zero-terminated; a message buffer holds kDownloadMessageSize bytes
// and receives at most that many minus one bytes and a terminating zero. Every
// entry point answers non-zero for success (for CompareFileToDown: "replace").

#include <cstdint>

// The size of the message buffers the entry points fill.
inline constexpr int kDownloadMessageSize = 256;

extern "C" {

// Non-zero when the local file must be replaced by the server's copy: the
// local file is missing, or the server's modification stamp
// ("yyyy-mm-dd hh:nn:ss", local time) is later than the local file's
// modification time (by more than the two seconds a zip archive may round it
// to). A local library name ending in ".dll" also finds its shared library,
// as the loader does. A stamp that is empty or not in that form cannot tell,
// and an existing local file is kept.
using TCompareFileToDown = int (*)(const char* modifyStamp, const char* localFile);

// Copies the archive `source` to the file `target`, together with the signed
// package list of the source's folder ("packages.manifest" and
// "packages.manifest.sig", see PackageList.h) into the target's folder, each
// through a new file renamed over its name (nothing there is written
// through). The source's folder and file names are matched without regard to
// case, as on the file server; a source without a folder is refused, never
// looked up in the current folder. `mode`, `key`, `owner`, `timeout` and
// `flag` are kept for the transport of remote servers; a folder copy does not
// use them. `size` receives the number of bytes fetched; `message` the reason
// of a failure; `reserved` is not used. Any of the three may be null.
using TVXDownLoadFileEx = int (*)(int mode, const char* key, const char* owner, const char* timeout,
                                  const char* source, const char* target, std::int32_t* size, char* message,
                                  std::int32_t* reserved, std::uint8_t flag);

// Unpacks every entry of the zip archive into the folder (made when missing),
// replacing files of the same names, with the entries' modification times.
// First the archive is verified: the package list beside it must carry the
// Ed25519 signature of the installation's key (registry value PublicKey of
// HKEY_LOCAL_MACHINE\Software\TORV\Fenwold, 64 hexadecimal digits), name
// the archive (in any case) with the SHA-256 of its bytes, and give a version
// not older than the one the folder's "packages.installed" records for it;
// the archive is unpacked from the very bytes checked, and the record takes
// its version. Names are matched without regard to case, as fetching and
// loading match them: an entry replaces the existing file (and goes into the
// existing folder) whose name differs from its own in case only, keeping
// that name. A file entry replaces a link of its name; a link where an entry
// needs a folder refuses the archive. An archive with an entry that would
// land outside the folder (an absolute name, a drive, or a ".." step) is
// refused as a whole, and so is one whose entries cannot all land (two files
// for one path, a file where a folder is or must go, a folder where a file
// is, an entry named like the record) and one that cannot be read to its end
// or put in place in full: nothing in the folder changes then. `message`
// receives the reason of a failure; `reserved` is not used.
using TUnZipFilesOrDir = int (*)(const char* zipFile, const char* targetFolder, char* message,
                                 std::int32_t* reserved);

int CompareFileToDown(const char* modifyStamp, const char* localFile);
int VXDownLoadFileEx(int mode, const char* key, const char* owner, const char* timeout, const char* source,
                     const char* target, std::int32_t* size, char* message, std::int32_t* reserved,
                     std::uint8_t flag);
int UnZipFilesOrDir(const char* zipFile, const char* targetFolder, char* message, std::int32_t* reserved);
}
