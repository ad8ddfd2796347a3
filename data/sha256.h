#pragma once
// The one SHA-256 of the data layer, written as the lower-case hexadecimal text that
// fingerprints statement files, vault notes and remembered column maps.

#include <memory>
#include <string>
#include <string_view>

namespace vek::data {

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// The same digest over bytes given piece by piece, for what is too large to hold whole.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view bytes);
  // The digest of everything given; the object is spent afterwards.
  std::string finish_hex();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

}  // namespace vek::data
