/*
 * Wraps OpenSSL calls so that each returns plain success or failure and frees its objects on every
 * path. The functions keep no state between calls; only Aead holds a context, which it sets up
 * anew with key and nonce on each seal or open. Output buffers belong to the caller and have
 * meaning only after a true result.
 */
#include "data/age/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <string>

namespace vek::data::age {

namespace {

// Owners of the OpenSSL objects: each is freed once, by its holder.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct KdfFree {
  void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
};
struct KdfCtxFree {
  void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using KdfPtr = std::unique_ptr<EVP_KDF, KdfFree>;
using KdfCtxPtr = std::unique_ptr<EVP_KDF_CTX, KdfCtxFree>;

constexpr std::string_view kScryptSaltLabel = "age-encryption.org/v1/scrypt";

}  // namespace

bool random_bytes(std::span<uint8_t> out) {
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

// Extract and expand in one call, filling all of `out`. The parameters only point at the caller's
// buffers, so these must live until the derivation returns.
bool hkdf_sha256(std::span<const uint8_t> ikm, std::span<const uint8_t> salt, std::string_view info,
                 std::span<uint8_t> out) {
  const KdfPtr kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
  if (!kdf) return false;
  const KdfCtxPtr ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) return false;
  // Room for digest, key, salt, info and the end marker.
  OSSL_PARAM params[5];
  size_t n = 0;
  // A writable array because the constructor takes a non-const pointer; the length 0 passed with
  // it means the string is measured up to its null.
  char digest[] = "SHA256";
  params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  params[n++] =
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(ikm.data()), ikm.size());
  // An empty salt is left out, and HKDF then uses its default of zero bytes.
  if (!salt.empty())
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(salt.data()),
                                                    salt.size());
  params[n++] =
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size());
  params[n] = OSSL_PARAM_construct_end();
  return EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) == 1;
}

bool hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message, std::span<uint8_t, 32> out) {
  unsigned int len = 32;
  return HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
              out.data(), &len) &&
         len == 32;
}

void Aead::Free::operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }

// Allocation may fail here without a sign; seal and open test the pointer and return false.
Aead::Aead() : ctx_(EVP_CIPHER_CTX_new()) {}

Aead::~Aead() = default;

// The key and nonce pair must not repeat for different input, as that would expose the relation
// between the plaintexts and weaken the tag.
bool Aead::seal(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                std::span<const uint8_t> in, uint8_t* out) {
  EVP_CIPHER_CTX* c = ctx_.get();
  if (!c || EVP_EncryptInit_ex(c, EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) != 1)
    return false;
  int len = 0;
  // Empty input skips the update and yields just the 16-byte tag.
  if (!in.empty() && EVP_EncryptUpdate(c, out, &len, in.data(), static_cast<int>(in.size())) != 1)
    return false;
  int fin = 0;
  if (EVP_EncryptFinal_ex(c, out + len, &fin) != 1) return false;
  // The ciphertext is as long as the input, so the tag starts at in.size(): 65536 bytes in give
  // 65552 out.
  return EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_AEAD_GET_TAG, kAeadTagSize, out + in.size()) == 1;
}

// Plaintext reaches `out` before the tag is checked, so after a false result the caller must
// discard what was written there.
bool Aead::open(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                std::span<const uint8_t> in, uint8_t* out) {
  EVP_CIPHER_CTX* c = ctx_.get();
  // Guards the subtraction below, which would wrap for input shorter than a tag.
  if (in.size() < kAeadTagSize || !c) return false;
  const size_t body = in.size() - kAeadTagSize;
  if (EVP_DecryptInit_ex(c, EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) != 1) return false;
  int len = 0;
  if (body && EVP_DecryptUpdate(c, out, &len, in.data(), static_cast<int>(body)) != 1) return false;
  // The expected tag has to be set before the final call, which does the comparison.
  if (EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_AEAD_SET_TAG, kAeadTagSize, const_cast<uint8_t*>(in.data() + body)) !=
      1)
    return false;
  int fin = 0;
  return EVP_DecryptFinal_ex(c, out + len, &fin) == 1;
}

bool x25519_public(std::span<const uint8_t, 32> secret, std::span<uint8_t, 32> pub) {
  const PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), 32));
  // Goes in as the buffer size and comes back as the number of bytes written.
  size_t len = 32;
  return key && EVP_PKEY_get_raw_public_key(key.get(), pub.data(), &len) == 1 && len == 32;
}

bool x25519_shared(std::span<const uint8_t, 32> secret, std::span<const uint8_t, 32> peer,
                   std::span<uint8_t, 32> out) {
  const PkeyPtr mine(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), 32));
  const PkeyPtr theirs(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.data(), 32));
  if (!mine || !theirs) return false;
  const PkeyCtxPtr ctx(EVP_PKEY_CTX_new(mine.get(), nullptr));
  if (!ctx) return false;
  size_t len = 32;
  if (EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), theirs.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &len) != 1 || len != 32)
    return false;
  static constexpr uint8_t zero[32] = {};
  // Compares in constant time, so the timing does not show how many leading bytes of the secret
  // are zero.
  return CRYPTO_memcmp(out.data(), zero, 32) != 0;
}

// Derives the 32-byte key from the passphrase. Cost grows with 2^log_n, so a log_n read from a
// file has to be capped before this call.
bool scrypt_age(std::string_view passphrase, std::span<const uint8_t> salt, int log_n,
                std::span<uint8_t, 32> out) {
  // Keeps the shift below inside 64 bits and N at 2 or more, the least scrypt accepts.
  if (log_n < 1 || log_n > 62) return false;
  std::string labelled(kScryptSaltLabel);
  // The label comes first: its 28 bytes and a 16-byte salt make a 44-byte scrypt salt.
  labelled.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  const uint64_t n = uint64_t{1} << log_n;
  const uint64_t r = 8, p = 1;
  // Memory the KDF needs (128·r·(N+2) plus p blocks), with room to spare; callers refuse
  // work factors above their cap before calling.
  const uint64_t maxmem = 128 * r * (n + 2) + 128 * r * p + (1u << 20);
  return EVP_PBE_scrypt(passphrase.data(), passphrase.size(),
                        reinterpret_cast<const uint8_t*>(labelled.data()), labelled.size(), n, r, p, maxmem,
                        out.data(), 32) == 1;
}

}  // namespace vek::data::age
