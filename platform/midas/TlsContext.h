#pragma once
// The TLS settings of the application server's connections (asio over
// OpenSSL): TLS 1.2 or later, the peer's certificate verified by the client.
// Servers send no session tickets: connections live long and are not resumed,
// and a client reads anything arriving on an idle connection as the server
// closing it.

#include "platform/rtl/SysUtils.h"

#include <asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace midas {

// A certificate, key or trust file that cannot be used; the text names the
// file and OpenSSL's reason.
class ETlsSetupError : public rtl::Exception {
public:
    using Exception::Exception;
};

// A server's: its certificate (PEM, followed by any intermediate certificates)
// and its private key (PEM), which must belong together.
std::shared_ptr<asio::ssl::context> ServerTlsContext(const std::string& certificateFile, const std::string& keyFile);

// A client's: it trusts the certificates of the PEM file, or those of the
// system's trust store when the file name is "".
std::shared_ptr<asio::ssl::context> ClientTlsContext(const std::string& trustedCertificatesFile);

// The certificates this workstation trusts for application servers: the file
// the registry names under HKEY_LOCAL_MACHINE\Software\VXR\Coravel, value
// TrustedCertificates (relative to the registry file's folder); "" for the
// system's trust store.
std::string ConfiguredTrustedCertificates();

}  // namespace midas
