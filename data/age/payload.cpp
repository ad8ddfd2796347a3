#include "data/age/payload.h"

#include <algorithm>
#include <array>
#include <string>

namespace vek::data::age {

namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kPayloadNonceSize = 16;

std::array<uint8_t, 12> chunk_nonce(uint64_t counter, bool last) {
  std::array<uint8_t, 12> nonce{};
  for (int b = 0; b < 8; ++b) nonce[10 - b] = static_cast<uint8_t>(counter >> (8 * b));
  nonce[11] = last ? 1 : 0;
  return nonce;
}

bool payload_key(const FileKey& file_key, std::span<const uint8_t> nonce, Key32& out) {
  return hkdf_sha256(file_key.span(), nonce, "payload", out.b);
}

}  // namespace

AgeResult<Unit> seal_payload(std::span<const uint8_t> plaintext, const FileKey& file_key,
                             std::vector<uint8_t>& out) {
  auto encrypt_error = [](std::string m) { return Err(Error{Error::Kind::Encrypt, std::move(m)}); };
  std::array<uint8_t, kPayloadNonceSize> nonce{};
  if (!random_bytes(nonce)) return encrypt_error("random source failed");
  Key32 key;
  if (!payload_key(file_key, nonce, key)) return encrypt_error("payload key derivation failed");

  // An empty plaintext is one empty last chunk.
  const size_t chunks = plaintext.empty() ? 1 : (plaintext.size() + kChunkSize - 1) / kChunkSize;
  out.reserve(out.size() + kPayloadNonceSize + plaintext.size() + chunks * kAeadTagSize);
  out.insert(out.end(), nonce.begin(), nonce.end());
  Aead aead;
  for (size_t i = 0; i < chunks; ++i) {
    const size_t off = i * kChunkSize;
    const size_t len = std::min(kChunkSize, plaintext.size() - off);
    const size_t at = out.size();
    out.resize(at + len + kAeadTagSize);
    if (!aead.seal(key.b, chunk_nonce(i, i + 1 == chunks), plaintext.subspan(off, len), out.data() + at))
      return encrypt_error("payload encryption failed");
  }
  return Unit{};
}

AgeResult<Secret> open_payload(std::span<const uint8_t> payload, const FileKey& file_key) {
  auto read_error = [](std::string m) { return Err(Error{Error::Kind::Payload, std::move(m)}); };
  if (payload.size() < kPayloadNonceSize) return read_error("payload nonce is truncated");
  Key32 key;
  if (!payload_key(file_key, payload.first(kPayloadNonceSize), key))
    return read_error("payload key derivation failed");

  const std::span<const uint8_t> chunks = payload.subspan(kPayloadNonceSize);
  Secret out;
  // Plaintext is never longer than the ciphertext; sizing it up front leaves no copies.
  uint8_t* dst = out.resize_for_write(chunks.size());
  size_t pos = 0;
  size_t produced = 0;
  Aead aead;
  for (uint64_t counter = 0;; ++counter) {
    const size_t rem = chunks.size() - pos;
    if (rem < kAeadTagSize) {
      out.clear();
      return read_error(rem == 0 && counter > 0 ? "payload is truncated: last chunk missing"
                                                : "payload is truncated");
    }
    const bool last = rem <= kChunkSize + kAeadTagSize;
    const size_t len = last ? rem : kChunkSize + kAeadTagSize;
    if (!aead.open(key.b, chunk_nonce(counter, last), chunks.subspan(pos, len), dst + produced)) {
      out.clear();
      return read_error(last ? "failed to decrypt and authenticate the final chunk"
                             : "failed to decrypt and authenticate payload chunk");
    }
    if (last && len == kAeadTagSize && counter > 0) {
      out.clear();
      return read_error("last chunk is empty");
    }
    produced += len - kAeadTagSize;
    pos += len;
    if (last) break;
  }
  out.truncate(produced);
  return out;
}

}  // namespace vek::data::age
