#pragma once
// The primitives age is built from, on OpenSSL 3: random bytes, HKDF-SHA-256,
// HMAC-SHA-256, ChaCha20-Poly1305, X25519 and scrypt. Each says only whether it worked;
// the format layer turns a failure into its own error text.

#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "data/secret.h"

namespace vek::data::age {

inline constexpr size_t kAeadTagSize = 16;

// Fixed-size key material, zeroed when it goes out of scope.
template <size_t N>
struct WipedArray {
  std::array<uint8_t, N> b{};
  WipedArray() = default;
  WipedArray(const WipedArray&) = default;
  WipedArray& operator=(const WipedArray&) = default;
  ~WipedArray() { wipe(b.data(), N); }
  uint8_t* data() { return b.data(); }
  const uint8_t* data() const { return b.data(); }
  static constexpr size_t size() { return N; }
  std::span<const uint8_t> span() const { return b; }
};

using Key32 = WipedArray<32>;

[[nodiscard]] bool random_bytes(std::span<uint8_t> out);
[[nodiscard]] bool hkdf_sha256(std::span<const uint8_t> ikm, std::span<const uint8_t> salt,
                               std::string_view info, std::span<uint8_t> out);
[[nodiscard]] bool hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message,
                               std::span<uint8_t, 32> out);

// One ChaCha20-Poly1305 context, reused for every chunk of a file.
class Aead {
 public:
  Aead();
  Aead(const Aead&) = delete;
  Aead& operator=(const Aead&) = delete;
  ~Aead();

  // Writes the ciphertext and then the tag: in.size() + kAeadTagSize bytes.
  [[nodiscard]] bool seal(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                          std::span<const uint8_t> in, uint8_t* out);
  // `in` is ciphertext then tag; writes in.size() - kAeadTagSize bytes. False when the tag
  // does not authenticate.
  [[nodiscard]] bool open(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                          std::span<const uint8_t> in, uint8_t* out);

 private:
  struct Free {
    void operator()(EVP_CIPHER_CTX* ctx) const;
  };
  std::unique_ptr<EVP_CIPHER_CTX, Free> ctx_;
};

[[nodiscard]] bool x25519_public(std::span<const uint8_t, 32> secret, std::span<uint8_t, 32> pub);
// False also for a low-order peer point (an all-zero shared secret), which age refuses.
[[nodiscard]] bool x25519_shared(std::span<const uint8_t, 32> secret, std::span<const uint8_t, 32> peer,
                                 std::span<uint8_t, 32> out);
// scrypt with r = 8, p = 1 and N = 2^log_n over the age salt label followed by `salt`.
[[nodiscard]] bool scrypt_age(std::string_view passphrase, std::span<const uint8_t> salt, int log_n,
                              std::span<uint8_t, 32> out);

}  // namespace vek::data::age
