#pragma once
// Certificates made at run time for the TLS tests (a certificate authority and
// server certificates it signs), and this machine's address off the loopback.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace midastest {

// The first IPv4 address of an interface that is up and not the loopback;
// "" when the machine has none.
inline std::string NetworkAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "";
    std::string found;
    for (const ifaddrs* entry = list; entry && found.empty(); entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

// A key and a certificate, kept in memory and written to PEM files.
class TestIdentity {
public:
    // Self-signed when no issuer is given (a certificate authority); else
    // signed by the issuer, for the subject alternative names ("IP:...",
    // "DNS:...").
    TestIdentity(const std::string& commonName, const std::string& altNames, const TestIdentity* issuer = nullptr)
        : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), certificate_(X509_new(), X509_free) {
        if (!key_ || !certificate_) throw std::runtime_error("cannot make a test key");
        X509* cert = certificate_.get();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial_);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key_.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        X509* signer = issuer ? issuer->certificate_.get() : cert;
        X509_set_issuer_name(cert, X509_get_subject_name(signer));
        X509V3_CTX context;
        X509V3_set_ctx(&context, signer, cert, nullptr, nullptr, 0);
        AddExtension(&context, NID_basic_constraints, issuer ? "critical,CA:FALSE" : "critical,CA:TRUE");
        if (!altNames.empty()) AddExtension(&context, NID_subject_alt_name, altNames);
        if (X509_sign(cert, issuer ? issuer->key_.get() : key_.get(), EVP_sha256()) == 0)
            throw std::runtime_error("cannot sign a test certificate");
    }

    void WriteCertificate(const std::string& file) const {
        Write(file, [&](FILE* out) { return PEM_write_X509(out, certificate_.get()); });
    }
    void WriteKey(const std::string& file) const {
        Write(file, [&](FILE* out) {
            return PEM_write_PrivateKey(out, key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
    }

private:
    void AddExtension(X509V3_CTX* context, int nid, const std::string& value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
        if (!extension) throw std::runtime_error("bad test certificate extension " + value);
        X509_add_ext(certificate_.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }

    template <class WritePem>
    static void Write(const std::string& file, WritePem&& write) {
        FILE* out = std::fopen(file.c_str(), "w");
        if (!out || write(out) != 1) throw std::runtime_error("cannot write " + file);
        std::fclose(out);
    }

    static inline long serial_ = 0;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    std::unique_ptr<X509, decltype(&X509_free)> certificate_;
};

}  // namespace midastest
