#pragma once
// Signed package folders for the tests of the download library and the
// self-update: archives written with libzip and listed in a package list
// signed with a key of the test's own.

#include "ZipTestSupport.h"

#include "platform/crypto/Signature.h"
#include "suite/libs/VXDownLoad/PackageList.h"

#include <ctime>
#include <string>
#include <vector>

namespace ziptest {

class TPackageSigner {
public:
    // The registry value that makes a workstation trust this signer.
    std::string PublicKeyLine() const {
        return "\"PublicKey\"=\"" + crypto::Hex(crypto::Ed25519PublicKey(key_)) + "\"\n";
    }
    // The workstation's update key: switched on and trusting this signer.
    std::string RegistryKey() const { return "[HKEY_LOCAL_MACHINE\\Software\\TORV\\Fenwold]\n\"GoAhead\"=\"1\"\n" + PublicKeyLine(); }

    // Writes the archive into the package folder (a trailing "/") and signs the folder's list again.
    void Publish(const std::string& folder, const std::string& archive, const std::vector<TZipEntry>& entries,
                 std::time_t time = 0) const {
        WriteZip(folder + archive, entries, time);
        Sign(folder);
    }
    void Sign(const std::string& folder) const { suite::packages::SignPackageFolder(folder, key_); }

private:
    std::string key_ = crypto::NewEd25519PrivateKey();
};

}  // namespace ziptest
