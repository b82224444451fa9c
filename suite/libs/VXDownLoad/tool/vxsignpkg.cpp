// vxsignpkg: the publisher's tool for the signed package folders that
// workstations update their server parts from.

#include "platform/crypto/Signature.h"
#include "suite/libs/VXDownLoad/PackageList.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Printed to standard output with status 0 for a lone --help or -h, and to standard error with
// status 2 for any argument list Run does not recognise.
constexpr const char* kUsage = R"(Usage: vxsignpkg --new-key KEYFILE
       vxsignpkg --public-key KEYFILE
       vxsignpkg --key KEYFILE FOLDER [FILE...]

  --new-key KEYFILE     makes a new private key in KEYFILE (readable by its owner
                        only; an existing file is never replaced) and prints the
                        registry lines that give workstations its public key
  --public-key KEYFILE  prints those registry lines for an existing key
  --key KEYFILE FOLDER  signs the package folder FOLDER: packs each FILE into
                        FOLDER first (TRQB58S.so becomes trqb58s.dll.zip), then
                        writes packages.manifest with the SHA-256 and version of
                        every *.zip in FOLDER and its signature packages.manifest.sig.
                        An archive whose contents changed gets the next version.

Keep KEYFILE with the publisher, never on a workstation or in a package folder.
)";

// The public key is derived from the private one, so --new-key and --public-key print the same
// lines for the same key file.
void PrintRegistryLines(const std::string& privateKey) {
    std::cout << "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n"
              << "\"PublicKey\"=\"" << crypto::Hex(crypto::Ed25519PublicKey(privateKey)) << "\"\n";
}

void Sign(const std::string& keyFile, const std::string& folder, const std::vector<std::string>& files) {
    namespace packages = suite::packages;
    const std::string key = crypto::ReadEd25519PrivateKeyFile(keyFile);
    // A trailing slash is added so that root plus an archive name forms a path; "pkg" and "pkg/"
    // both become "pkg/".
    const std::string root = folder.ends_with('/') ? folder : folder + "/";
    // Signing the folder as it is first refuses a key the folder's list is not
    // signed with before any archive of it changes.
    if (!files.empty()) packages::SignPackageFolder(root, key);
    // Each FILE is packed alone into its own archive in the folder, named by PackageArchiveName.
    for (const std::string& file : files) packages::WritePackageArchive(root + packages::PackageArchiveName(file), {file});
    // This second signing comes after packing so that the list covers the new archives; each
    // listed package is then printed with its version.
    for (const packages::TPackage& package : packages::SignPackageFolder(root, key))
        std::cout << package.name << " version " << package.version << "\n";
}

// Returns the exit status: 0 after a command, 2 for an unrecognised argument list. Failures inside
// a command reach main as exceptions.
int Run(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "--new-key") {
        const std::string key = crypto::NewEd25519PrivateKey();
        crypto::WriteEd25519PrivateKeyFile(args[1], key);
        PrintRegistryLines(key);
        return 0;
    }
    if (args.size() == 2 && args[0] == "--public-key") {
        PrintRegistryLines(crypto::ReadEd25519PrivateKeyFile(args[1]));
        return 0;
    }
    // The key file and folder come first, then zero or more files. With no files, the folder is
    // only re-signed as it stands.
    if (args.size() >= 3 && args[0] == "--key") {
        Sign(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // Any std::exception from a command, such as an unreadable key file, becomes a one-line
    // message on standard error and exit status 1.
    try {
        return Run(args);
    } catch (const std::exception& error) {
        std::cerr << "vxsignpkg: " << error.what() << "\n";
        return 1;
    }
}
