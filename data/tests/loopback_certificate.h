#pragma once
// A self-signed certificate for 127.0.0.1, for loopback TLS servers in tests and benchmarks:
// only a client told to trust `pem` accepts it.

#include <openssl/types.h>

#include <string>

namespace vek::data::testing {

struct LoopbackCertificate {
  LoopbackCertificate();
  ~LoopbackCertificate();
  LoopbackCertificate(const LoopbackCertificate&) = delete;
  LoopbackCertificate& operator=(const LoopbackCertificate&) = delete;

  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string pem;
};

}  // namespace vek::data::testing
