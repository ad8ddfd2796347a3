#pragma once
// Binary age files (version 1 header, one X25519 or scrypt recipient stanza, header MAC,
// ChaCha20-Poly1305 STREAM payload in 64 KiB chunks), their Bech32 identity texts and
// unpadded base64. Decryption is all or nothing: a damaged file yields no plaintext.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "data/secret.h"

namespace vek::data::age {

struct Error {
  enum class Kind {
    IdentityParse,  // an identity or recipient text does not parse
    Header,         // not an age file, or a malformed or truncated header
    NoMatch,        // no stanza opens with the key, header MAC mismatch, work factor too high
    Payload,        // damaged or truncated payload
    Encrypt,        // setting up the encryption failed
  };
  Kind kind;
  std::string message;
};

template <class T>
using AgeResult = Result<T, Error>;

// The highest scrypt work factor (log2 N) a reader ever accepts: 2^22 blocks of 1 KiB,
// 4 GiB of memory.
inline constexpr int kMaxScryptLogN = 22;

// A fresh X25519 identity in the standard text form, upper case ("AGE-SECRET-KEY-1…").
AgeResult<Secret> generate_identity();
// The recipient ("age1…") of an identity text (either case).
AgeResult<std::string> recipient_of(std::string_view identity);

AgeResult<std::vector<uint8_t>> encrypt_to_recipient(std::span<const uint8_t> plaintext,
                                                      std::string_view recipient);
AgeResult<std::vector<uint8_t>> encrypt_with_passphrase(std::span<const uint8_t> plaintext,
                                                         std::string_view passphrase, int log_n);

AgeResult<Secret> decrypt_with_identity(std::span<const uint8_t> file, std::string_view identity);
// Refuses a stanza whose work factor is above max_log_n (itself capped at kMaxScryptLogN)
// before any scrypt work is done.
AgeResult<Secret> decrypt_with_passphrase(std::span<const uint8_t> file, std::string_view passphrase,
                                          int max_log_n);

// Seconds-scale helpers used by the key calibration: scrypt with the age salt label.
bool scrypt_once(std::string_view passphrase, int log_n);

// Encodings of the format, exposed for tests.
std::string base64_encode(std::span<const uint8_t> bytes);
// Canonical unpadded base64 only; none on any other text.
bool base64_decode(std::string_view text, std::vector<uint8_t>& out);
std::string bech32_encode(std::string_view hrp, std::span<const uint8_t> data);
// Lower-case hrp and the data bytes; false for a bad checksum, mixed case or bad padding.
bool bech32_decode(std::string_view text, std::string& hrp, std::vector<uint8_t>& data);

}  // namespace vek::data::age
