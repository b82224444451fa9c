/*
 * Builds the asio TLS contexts for both ends of the application server connection and finds the
 * trust file a client uses. NewContext applies the settings common to both ends. Load runs one
 * OpenSSL setup step and turns its failure into an ETlsSetupError naming the file and OpenSSL's
 * reason.
 */
#include "platform/midas/TlsContext.h"

#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/rtl/StrUtils.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace midas {
namespace {

// OpenSSL's reason for the last failure, its error queue emptied.
std::string OpenSslReason() {
    std::string reason;
    // ERR_get_error returns 0 once the queue is empty. Every entry is read, so none is left over
    // for a later failure to report.
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = text;  // the last one is the outermost
    }
    return reason.empty() ? "unknown error" : reason;
}

std::shared_ptr<asio::ssl::context> NewContext(asio::ssl::context::method method) {
    auto context = std::make_shared<asio::ssl::context>(method);
    // Refuses protocol versions older than TLS 1.2 and turns off TLS compression.
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression);
    return context;
}

template <class Use>
void Load(const char* what, const std::string& file, Use&& use) {
    // Cleared first so that the reason read after a failure comes from this step alone, not from
    // an earlier one.
    ERR_clear_error();
    if (!use()) throw ETlsSetupError("The " + std::string(what) + " " + file + " cannot be used: " + OpenSslReason());
}

}  // namespace

std::shared_ptr<asio::ssl::context> ServerTlsContext(const std::string& certificateFile, const std::string& keyFile) {
    auto context = NewContext(asio::ssl::context::tls_server);
    SSL_CTX* native = context->native_handle();
    // No session tickets are issued on any connection this context serves.
    SSL_CTX_set_num_tickets(native, 0);
    Load("certificate file", certificateFile,
         [&] { return SSL_CTX_use_certificate_chain_file(native, certificateFile.c_str()) == 1; });
    Load("private key file", keyFile,
         [&] { return SSL_CTX_use_PrivateKey_file(native, keyFile.c_str(), SSL_FILETYPE_PEM) == 1; });
    // Checks that the loaded key belongs to the loaded certificate; the message names both files.
    Load("private key file", keyFile + " (for the certificate " + certificateFile + ")",
         [&] { return SSL_CTX_check_private_key(native) == 1; });
    return context;
}

std::shared_ptr<asio::ssl::context> ClientTlsContext(const std::string& trustedCertificatesFile) {
    auto context = NewContext(asio::ssl::context::tls_client);
    SSL_CTX* native = context->native_handle();
    // An empty name selects OpenSSL's default verify paths, the system store; its error message
    // then names no file.
    if (trustedCertificatesFile.empty())
        Load("system trust store", "", [&] { return SSL_CTX_set_default_verify_paths(native) == 1; });
    else
        Load("trusted certificates file", trustedCertificatesFile,
             [&] { return SSL_CTX_load_verify_locations(native, trustedCertificatesFile.c_str(), nullptr) == 1; });
    return context;
}

std::string ConfiguredTrustedCertificates() {
    os::TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    // When the key cannot be opened, the result is "", the system trust store. A value that is
    // blank after trimming does the same.
    if (!registry.OpenKeyReadOnly("\\Software\\VXR\\Coravel")) return {};
    const std::string file = rtl::Trim(registry.ReadString("TrustedCertificates"));
    // An absolute path is used as it is. A relative one, e.g. "trust.pem", is joined to the folder
    // of the registry file.
    if (file.empty() || os::IsAbsolutePath(file)) return file;
    return os::ExtractFilePath(os::RegistryFileName()) + file;
}

}  // namespace midas
