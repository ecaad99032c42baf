#pragma once

#include <string>
#include <vector>

namespace BriskoTestSupport {

// A throwaway certificate authority that is also the server's certificate, made in memory with
// OpenSSL for TLS tests. Nothing of it is ever written to the repository.
struct SelfSignedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;

  // An EC P-256 key and a certificate valid for one hour naming the given DNS names and IP addresses.
  static SelfSignedCertificate Make(const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ips);
};

}  // namespace BriskoTestSupport
