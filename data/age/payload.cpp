/*
 * Seals and opens the payload as a stream of chunks, so large data needs only fixed buffers. Both
 * directions derive the key from the file key and the leading nonce, then count chunks from zero
 * and flag the last one in its nonce. Each reads one byte more than it is about to process, to
 * learn whether the current data is the end, and carries that byte to the front of the next read.
 * The overloads for data in memory wrap the streaming ones.
 */
#include "data/age/payload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace vek::data::age {

namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kSealedChunkSize = kChunkSize + kAeadTagSize;
constexpr size_t kPayloadNonceSize = 16;
// Chunks read, sealed and handed on together: a large file goes through in a few hundred
// reads and writes, not one of each per chunk.
constexpr size_t kBatchChunks = 16;

// The counter is stored big-endian in bytes 3 to 10, bytes 0 to 2 stay zero, and byte 11 is the
// flag. Counter 258 on a last chunk gives byte 9 = 1, byte 10 = 2 and byte 11 = 1.
std::array<uint8_t, 12> chunk_nonce(uint64_t counter, bool last) {
  std::array<uint8_t, 12> nonce{};
  for (int b = 0; b < 8; ++b) nonce[10 - b] = static_cast<uint8_t>(counter >> (8 * b));
  nonce[11] = last ? 1 : 0;
  return nonce;
}

bool payload_key(const FileKey& file_key, std::span<const uint8_t> nonce, Key32& out) {
  return hkdf_sha256(file_key.span(), nonce, "payload", out.b);
}

// A chunk buffer that may hold plaintext: wiped when it goes.
struct ChunkBuffer {
  explicit ChunkBuffer(size_t n) : bytes(n) {}
  ChunkBuffer(const ChunkBuffer&) = delete;
  ChunkBuffer& operator=(const ChunkBuffer&) = delete;
  ~ChunkBuffer() { wipe(bytes.data(), bytes.size()); }
  // Sized once in the constructor: growing it would free the old block unwiped, since the
  // destructor wipes only the block held at the end.
  std::vector<uint8_t> bytes;
};

}  // namespace

// The bytes are not copied, so they must outlive the source. The cursor sits behind a shared
// pointer because std::function copies its callable; copies of one source advance together.
Source span_source(std::span<const uint8_t> bytes) {
  auto at = std::make_shared<size_t>(0);
  return [bytes, at](std::span<uint8_t> into) -> AgeResult<size_t> {
    const size_t n = std::min(into.size(), bytes.size() - *at);
    if (n > 0) std::memcpy(into.data(), bytes.data() + *at, n);
    *at += n;
    return n;
  };
}

AgeResult<size_t> read_full(const Source& source, std::span<uint8_t> into) {
  size_t held = 0;
  while (held < into.size()) {
    VEK_TRY(const size_t n, source(into.subspan(held)));
    // A short read is not the end; only a read of 0 is. Callers can therefore take a result
    // smaller than the span as the end of the data.
    if (n == 0) break;
    held += n;
  }
  return held;
}

AgeResult<Unit> seal_payload(const Source& plaintext, const FileKey& file_key, const Sink& out) {
  auto encrypt_error = [](std::string m) { return Err(Error{Error::Kind::Encrypt, std::move(m)}); };
  std::array<uint8_t, kPayloadNonceSize> nonce{};
  // A new nonce gives each payload its own key, which is what lets the chunk counter start at zero
  // every time.
  if (!random_bytes(nonce)) return encrypt_error("random source failed");
  Key32 key;
  if (!payload_key(file_key, nonce, key)) return encrypt_error("payload key derivation failed");
  VEK_TRY(out(nonce));

  // One byte past a batch tells whether another follows; an empty plaintext is one empty
  // last chunk.
  constexpr size_t kBatch = kBatchChunks * kChunkSize;
  ChunkBuffer in(kBatch + 1);
  std::vector<uint8_t> sealed(kBatchChunks * kSealedChunkSize);
  VEK_TRY(size_t held, read_full(plaintext, in.bytes));
  Aead aead;
  // The counter runs on across batches, because a chunk nonce must not repeat under one key.
  for (uint64_t i = 0;;) {
    // Exactly 1 MiB of plaintext is one batch whose sixteenth chunk carries the flag. One byte
    // more makes this false: sixteen unflagged chunks go out, then a one-byte chunk with counter
    // 16 and the flag.
    const bool last_batch = held <= kBatch;
    const size_t batch = last_batch ? held : kBatch;
    size_t at = 0, sealed_size = 0;
    do {
      const size_t len = std::min(kChunkSize, batch - at);
      const bool last = last_batch && at + len == batch;
      if (!aead.seal(key.b, chunk_nonce(i++, last), std::span(in.bytes).subspan(at, len),
                     sealed.data() + sealed_size))
        return encrypt_error("payload encryption failed");
      at += len;
      sealed_size += len + kAeadTagSize;
    } while (at < batch);
    VEK_TRY(out(std::span(sealed).first(sealed_size)));
    if (last_batch) break;
    in.bytes[0] = in.bytes[kBatch];
    VEK_TRY(const size_t more, read_full(plaintext, std::span(in.bytes).subspan(1)));
    held = 1 + more;
  }
  return Unit{};
}

AgeResult<Unit> seal_payload(std::span<const uint8_t> plaintext, const FileKey& file_key,
                             std::vector<uint8_t>& out) {
  // Rounds up, with one chunk for empty input: 65537 bytes make 2 chunks, so 16 + 65537 + 32 =
  // 65585 bytes are reserved.
  const size_t chunks = plaintext.empty() ? 1 : (plaintext.size() + kChunkSize - 1) / kChunkSize;
  out.reserve(out.size() + kPayloadNonceSize + plaintext.size() + chunks * kAeadTagSize);
  return seal_payload(span_source(plaintext), file_key,
                      [&out](std::span<const uint8_t> piece) -> AgeResult<Unit> {
                        out.insert(out.end(), piece.begin(), piece.end());
                        return Unit{};
                      });
}

AgeResult<Unit> open_payload(std::span<const uint8_t> head, const Source& rest, const FileKey& file_key,
                             const Sink& out) {
  auto read_error = [](std::string m) { return Err(Error{Error::Kind::Payload, std::move(m)}); };
  const Source head_source = span_source(head);
  size_t head_left = head.size();
  const Source input = [&](std::span<uint8_t> into) -> AgeResult<size_t> {
    // A read stops at the end of the head, and the next one goes to the rest. Moving over only
    // once the head is used up means no read returns 0 at the seam, which read_full would take for
    // the end.
    if (head_left == 0) return rest(into);
    VEK_TRY(const size_t n, head_source(into));
    head_left -= n;
    return n;
  };

  std::array<uint8_t, kPayloadNonceSize> nonce{};
  VEK_TRY(const size_t nonce_read, read_full(input, nonce));
  if (nonce_read < kPayloadNonceSize) return read_error("payload nonce is truncated");
  Key32 key;
  if (!payload_key(file_key, nonce, key)) return read_error("payload key derivation failed");

  // One byte past a sealed chunk tells whether another follows.
  std::vector<uint8_t> in(kSealedChunkSize + 1);
  ChunkBuffer plain(kChunkSize);
  VEK_TRY(size_t held, read_full(input, in));
  Aead aead;
  for (uint64_t counter = 0;; ++counter) {
    // A chunk holds at least its tag; this also keeps the plaintext length below from wrapping
    // under zero.
    if (held < kAeadTagSize)
      return read_error(held == 0 && counter > 0 ? "payload is truncated: last chunk missing"
                                                 : "payload is truncated");
    // A payload cut right after a full middle chunk leaves 65552 bytes, which are taken as last.
    // The flag in the nonce then differs from the one used in sealing, and authentication fails.
    const bool last = held <= kSealedChunkSize;
    const size_t len = last ? held : kSealedChunkSize;
    if (!aead.open(key.b, chunk_nonce(counter, last), std::span(in).first(len), plain.bytes.data()))
      return read_error(last ? "failed to decrypt and authenticate the final chunk"
                             : "failed to decrypt and authenticate payload chunk");
    // An empty chunk stands only for an empty plaintext, as the first and sole chunk; sealing ends
    // 65536 bytes with a full flagged chunk instead.
    if (last && len == kAeadTagSize && counter > 0) return read_error("last chunk is empty");
    VEK_TRY(out(std::span(plain.bytes).first(len - kAeadTagSize)));
    if (last) break;
    in[0] = in[kSealedChunkSize];
    VEK_TRY(const size_t more, read_full(input, std::span(in).subspan(1)));
    held = 1 + more;
  }
  return Unit{};
}

AgeResult<Secret> open_payload(std::span<const uint8_t> payload, const FileKey& file_key) {
  Secret out;
  // Plaintext is never longer than the ciphertext; sizing it up front leaves no copies.
  uint8_t* dst = out.resize_for_write(payload.size());
  size_t produced = 0;
  auto opened = open_payload(
      payload, [](std::span<uint8_t>) -> AgeResult<size_t> { return size_t{0}; }, file_key,
      [&](std::span<const uint8_t> piece) -> AgeResult<Unit> {
        if (piece.empty()) return Unit{};
        std::memcpy(dst + produced, piece.data(), piece.size());
        produced += piece.size();
        return Unit{};
      });
  if (!opened) {
    // Chunks before the failure were already written here, so they are dropped.
    out.clear();
    return Err(opened.error());
  }
  // Cuts off the room taken by the nonce and tags: a 42-byte payload yields 42 - 16 - 16 = 10
  // bytes.
  out.truncate(produced);
  return out;
}

}  // namespace vek::data::age
