/*
 * Builds a P-256 key and an X.509 certificate signed by that same key, and returns both as PEM
 * text. Make fills in the fields and extensions first and signs last, because the signature covers
 * them. The OpenSSL objects sit in unique_ptrs, so a failed Check that throws midway still frees
 * them.
 */
#include "support/net/SelfSignedCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace BriskoTestSupport {

namespace {

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Subject and issuer are the same certificate because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
  // X509_add_ext appends a copy at position -1, so ext still frees its own object.
  Check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

std::string ToPem(const std::function<int(BIO*)>& write) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(bio && write(bio.get()) == 1, "PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // The data pointer leads into the BIO's own buffer, so the text is copied out before bio is
  // freed.
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

SelfSignedCertificate SelfSignedCertificate::Make(const std::vector<std::string>& dnsNames,
                                                  const std::vector<std::string>& ips) {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  CertPtr cert(X509_new());
  Check(cert != nullptr, "certificate");
  // The version field counts from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starting a minute in the past keeps the certificate valid for a peer whose clock is slightly
  // behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Brisko test CA"), -1, -1, 0);
  // The name is copied here, so the CN has to be in it already.
  X509_set_issuer_name(cert.get(), name);
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  std::string altNames;
  // Names a and b with one address x give "DNS:a,DNS:b,IP:x"; the empty check puts a comma before
  // each entry but the first.
  for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
  for (const auto& ip : ips) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
  if (!altNames.empty()) AddExtension(cert.get(), NID_subject_alt_name, altNames);
  // X509_sign returns the signature's size, not 1, on success.
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  SelfSignedCertificate out;
  out.certificatePem = ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
  out.privateKeyPem = ToPem([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return out;
}

}  // namespace BriskoTestSupport
