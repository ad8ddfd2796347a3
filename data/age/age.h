#pragma once
// Binary age files (version 1 header, one X25519 or scrypt recipient stanza, header MAC,
// ChaCha20-Poly1305 STREAM payload in 64 KiB chunks) and their Bech32 identity texts.
// Decryption is all or nothing: a damaged file yields no plaintext (a streamed one fails,
// and what it handed out is thrown away).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/age/crypto.h"
#include "data/age/error.h"
#include "data/age/stream.h"
#include "data/secret.h"

namespace vek::data::age {

// The most of a file's start that holds its header when it is read as a stream; one with
// a longer header is refused as truncated.
inline constexpr size_t kMaxHeaderSize = 64 * 1024;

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

// The salt and wrap key of one new passphrase file, derived ahead of its seal so the
// seconds of scrypt need not be spent then. It seals one file only; the file key is still
// drawn fresh at the seal.
struct PassphraseWrap {
  Secret passphrase;  // what it was derived from
  int log_n = 0;
  std::array<uint8_t, 16> salt{};
  Key32 wrap_key;
};
AgeResult<PassphraseWrap> derive_passphrase_wrap(std::string_view passphrase, int log_n);
// Whether the wrap was derived from this passphrase at this work factor.
bool wrap_fits(const PassphraseWrap& wrap, std::string_view passphrase, int log_n);

AgeResult<Secret> decrypt_with_identity(std::span<const uint8_t> file, std::string_view identity);
// Refuses a stanza whose work factor is above max_log_n (itself capped at kMaxScryptLogN)
// before any scrypt work is done.
AgeResult<Secret> decrypt_with_passphrase(std::span<const uint8_t> file, std::string_view passphrase,
                                          int max_log_n);

// The same, streamed: the plaintext or the file is read from the source and the output
// handed to the sink in pieces of at most about 1 MiB sealed (16 chunks) and 64 KiB opened,
// so neither is ever held whole. A failed
// decryption may have handed the sink the chunks before the fault: the caller keeps none.
AgeResult<Unit> encrypt_to_recipient(const Source& plaintext, std::string_view recipient, const Sink& file);
AgeResult<Unit> encrypt_with_passphrase(const Source& plaintext, std::string_view passphrase, int log_n,
                                        const Sink& file);
// Seals under the wrap's passphrase and work factor, with a fresh file key.
AgeResult<Unit> encrypt_with_wrap(const Source& plaintext, PassphraseWrap wrap, const Sink& file);
AgeResult<Unit> decrypt_with_identity(const Source& file, std::string_view identity, const Sink& plaintext);
AgeResult<Unit> decrypt_with_passphrase(const Source& file, std::string_view passphrase, int max_log_n,
                                        const Sink& plaintext);

// Whether the key opens the file, from its header alone: a stanza unwraps the file key and
// the header MAC holds. `file_start` needs to hold the header only; the payload is not read.
AgeResult<Unit> check_identity(std::span<const uint8_t> file_start, std::string_view identity);
AgeResult<Unit> check_passphrase(std::span<const uint8_t> file_start, std::string_view passphrase,
                                 int max_log_n);

}  // namespace vek::data::age
