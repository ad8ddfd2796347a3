#pragma once
// The payload of an age file: a 16-byte nonce, then the plaintext in 64 KiB chunks, each
// sealed with ChaCha20-Poly1305 under a key derived from the file key and the nonce. The
// chunk nonce is an 11-byte counter and a last-chunk flag (the STREAM construction).

#include <cstdint>
#include <span>
#include <vector>

#include "data/age/error.h"
#include "data/age/header.h"
#include "data/age/stream.h"
#include "data/secret.h"

namespace vek::data::age {

// Hands the nonce and the sealed chunks to `out`, reading the plaintext a chunk at a time.
AgeResult<Unit> seal_payload(const Source& plaintext, const FileKey& file_key, const Sink& out);
// Appends the nonce and the sealed chunks to `out`.
AgeResult<Unit> seal_payload(std::span<const uint8_t> plaintext, const FileKey& file_key,
                             std::vector<uint8_t>& out);

// The payload's bytes are `head` and then what `rest` reads; each chunk's plaintext goes to
// `out` once it authenticates. A damaged or truncated payload fails after the chunks before
// the fault were handed out: a caller keeps none of them.
AgeResult<Unit> open_payload(std::span<const uint8_t> head, const Source& rest, const FileKey& file_key,
                             const Sink& out);
// All of the plaintext or an error; a damaged or truncated payload yields none of it.
AgeResult<Secret> open_payload(std::span<const uint8_t> payload, const FileKey& file_key);

}  // namespace vek::data::age
