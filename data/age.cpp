/*
 * Encrypts and decrypts files in the age v1 format, for an X25519 key pair or a passphrase.
 * Encryption draws a random file key, wraps it in one header stanza under a key derived from the
 * recipient or passphrase, adds a header MAC and seals the payload in numbered chunks. Decryption
 * goes the other way: parse the header, unwrap the file key, check the MAC, and only then open the
 * payload. The header MAC key and the payload key both come from the file key, so nothing can be
 * checked before a stanza yields it.
 */
#include "data/age.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <optional>

namespace vek::data::age {

namespace {

constexpr std::string_view kVersionLine = "age-encryption.org/v1";
constexpr std::string_view kX25519Label = "age-encryption.org/v1/X25519";
constexpr std::string_view kScryptLabel = "age-encryption.org/v1/scrypt";
// Both prefixes are kept in lower case because bech32_decode folds the prefix it returns, which
// lets an upper-case identity match.
constexpr std::string_view kIdentityHrp = "age-secret-key-";
constexpr std::string_view kRecipientHrp = "age";
constexpr size_t kFileKeySize = 16;
// Plaintext bytes per payload chunk. Sealed, each full chunk takes kTagSize more, 65,552 bytes in
// the file.
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kTagSize = 16;
constexpr size_t kNonceSize = 16;
constexpr size_t kBodyColumns = 64;

using Bytes = std::vector<uint8_t>;
using Key32 = std::array<uint8_t, 32>;

Error fail(Error::Kind kind, std::string message) { return Error{kind, std::move(message)}; }

// Zeroes fixed-size key material when it goes out of scope.
template <size_t N>
struct WipedArray {
  std::array<uint8_t, N> b{};
  ~WipedArray() { wipe(b.data(), N); }
  uint8_t* data() { return b.data(); }
  const uint8_t* data() const { return b.data(); }
  static constexpr size_t size() { return N; }
};

// Wipes the whole capacity, so bytes left beyond the current size go too. Growing the vector would
// free an old block unwiped, so space is reserved before key data goes in.
struct WipedBytes {
  Bytes b;
  ~WipedBytes() { wipe(b.data(), b.capacity()); }
};

// ---- base64 (standard alphabet, no padding, canonical) ----

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for every character outside the alphabet, including '=' and '\r', so padded text and
// lines ending in CRLF fail to decode.
int b64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// ---- Bech32 (checksum constant 1, no length limit) ----

constexpr char kBech32Chars[] = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

// The checksum register is 30 bits wide. Each step pushes the top five bits out, shifts the next
// value in, and folds the lost bits back through the generator constants.
uint32_t bech32_polymod(const std::vector<uint8_t>& values) {
  static constexpr uint32_t gen[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
  uint32_t chk = 1;
  for (uint8_t v : values) {
    uint8_t top = chk >> 25;
    chk = (chk & 0x1ffffff) << 5 ^ v;
    for (int i = 0; i < 5; ++i)
      if ((top >> i) & 1) chk ^= gen[i];
  }
  return chk;
}

// The prefix enters the checksum as the high three bits of each character, a zero, then the low
// five bits of each: 'a' (97) gives 3 in the first part and 1 in the second.
std::vector<uint8_t> bech32_hrp_expand(std::string_view hrp) {
  std::vector<uint8_t> out;
  for (char c : hrp) out.push_back(static_cast<uint8_t>(c) >> 5);
  out.push_back(0);
  for (char c : hrp) out.push_back(static_cast<uint8_t>(c) & 31);
  return out;
}

// Regroups a bit stream, highest bits first. The accumulator is not masked after output: old bits
// drift off the top, and only its lowest `bits` bits still count.
bool convert_bits(std::span<const uint8_t> in, int from, int to, bool pad, std::vector<uint8_t>& out) {
  uint32_t acc = 0;
  int bits = 0;
  const uint32_t maxv = (1u << to) - 1;
  for (uint8_t v : in) {
    // A value wider than `from` bits would spill into the bits of its neighbour, so it is refused.
    if (v >> from) return false;
    acc = (acc << from) | v;
    bits += from;
    while (bits >= to) {
      bits -= to;
      out.push_back((acc >> bits) & maxv);
    }
  }
  // Encoding pads with zero bits and decoding demands them. 32 bytes are 256 bits, 51 full groups
  // of five and one bit over, so 52 groups; back again, 260 bits give 32 bytes and four spare
  // bits, which must be zero. Five or more spare bits would mean a superfluous group.
  if (pad) {
    if (bits) out.push_back((acc << (to - bits)) & maxv);
  } else if (bits >= from || ((acc << (to - bits)) & maxv)) {
    return false;
  }
  wipe(&acc, sizeof acc);
  return true;
}

// ---- OpenSSL primitives ----

std::string ossl_error(std::string_view what) { return std::string(what) + " failed"; }

bool random_bytes(uint8_t* out, size_t n) { return RAND_bytes(out, static_cast<int>(n)) == 1; }

bool hkdf_sha256(std::span<const uint8_t> ikm, std::span<const uint8_t> salt, std::string_view info,
                 uint8_t* out, size_t out_len) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (!kdf) return false;
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  // The context holds its own reference to the algorithm, so the fetched one can be released here
  // and the later exits have only the context to free.
  EVP_KDF_free(kdf);
  if (!ctx) return false;
  // Room for digest, key, salt, info and the end marker; another parameter needs a larger array.
  OSSL_PARAM params[5];
  size_t n = 0;
  char digest[] = "SHA256";
  params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(ikm.data()),
                                                  ikm.size());
  // Without a salt the parameter is left out, and HKDF then uses its default salt of zero bytes.
  // The header MAC key is derived that way.
  if (!salt.empty())
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                                    const_cast<uint8_t*>(salt.data()), salt.size());
  params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()),
                                                  info.size());
  params[n] = OSSL_PARAM_construct_end();
  const bool ok = EVP_KDF_derive(ctx, out, out_len, params) == 1;
  EVP_KDF_CTX_free(ctx);
  return ok;
}

bool hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> msg, uint8_t out[32]) {
  unsigned int len = 32;
  return HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), msg.data(), msg.size(), out, &len) &&
         len == 32;
}

// Allocation can fail and leave a null context, which aead_seal and aead_open test before use. One
// context serves all chunks of a payload, since each call sets the key and nonce anew.
struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// ChaCha20-Poly1305 seal: out = ciphertext || tag.
bool aead_seal(CipherCtx& c, const uint8_t key[32], const uint8_t nonce[12], const uint8_t* in, size_t n,
               uint8_t* out) {
  // `out` needs room for n + 16 bytes. With n zero the update is skipped and the result is the tag
  // alone, which is how an empty payload is stored.
  int len = 0;
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_chacha20_poly1305(), nullptr, key, nonce) != 1) return false;
  if (n && EVP_EncryptUpdate(c.ctx, out, &len, in, static_cast<int>(n)) != 1) return false;
  int fin = 0;
  if (EVP_EncryptFinal_ex(c.ctx, out + len, &fin) != 1) return false;
  return EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_GET_TAG, kTagSize, out + n) == 1;
}

// ChaCha20-Poly1305 open of ciphertext || tag (n includes the tag).
bool aead_open(CipherCtx& c, const uint8_t key[32], const uint8_t nonce[12], const uint8_t* in, size_t n,
               uint8_t* out) {
  // Input shorter than a tag is refused first, or the subtraction below would wrap around.
  if (n < kTagSize || !c.ctx) return false;
  const size_t body = n - kTagSize;
  int len = 0;
  if (EVP_DecryptInit_ex(c.ctx, EVP_chacha20_poly1305(), nullptr, key, nonce) != 1) return false;
  // Plaintext reaches `out` before the tag has been checked, so its contents count only when the
  // function returns true.
  if (body && EVP_DecryptUpdate(c.ctx, out, &len, in, static_cast<int>(body)) != 1) return false;
  // The expected tag has to be set before the final call, because that call does the comparison
  // and fails on a mismatch.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_TAG, kTagSize, const_cast<uint8_t*>(in + body)) != 1)
    return false;
  int fin = 0;
  return EVP_DecryptFinal_ex(c.ctx, out + len, &fin) == 1;
}

struct PKey {
  EVP_PKEY* k = nullptr;
  ~PKey() { EVP_PKEY_free(k); }
};

bool x25519_public(const uint8_t secret[32], uint8_t pub[32]) {
  PKey key;
  key.k = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret, 32);
  size_t len = 32;
  return key.k && EVP_PKEY_get_raw_public_key(key.k, pub, &len) == 1 && len == 32;
}

bool x25519_shared(const uint8_t secret[32], const uint8_t peer[32], uint8_t out[32]) {
  PKey mine, theirs;
  mine.k = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret, 32);
  theirs.k = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer, 32);
  if (!mine.k || !theirs.k) return false;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(mine.k, nullptr);
  if (!ctx) return false;
  size_t len = 32;
  const bool ok = EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, theirs.k) == 1 &&
                  EVP_PKEY_derive(ctx, out, &len) == 1 && len == 32;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) return false;
  // A low-order peer point gives the all-zero secret; age refuses it.
  static constexpr uint8_t zero[32] = {};
  return CRYPTO_memcmp(out, zero, 32) != 0;
}

// Derives the wrap key from a passphrase. The salt given to scrypt is the label followed by the 16
// bytes from the stanza, and N is 2 to the power log_n, so each step up doubles both time and
// memory.
bool scrypt_key(std::string_view passphrase, std::span<const uint8_t> salt16, int log_n, uint8_t out[32]) {
  std::string salt(kScryptLabel);
  salt.append(reinterpret_cast<const char*>(salt16.data()), salt16.size());
  const uint64_t n = uint64_t{1} << log_n;
  const uint64_t r = 8, p = 1;
  // Memory the KDF needs (128·r·(N+2) plus p blocks), with room to spare; anything above
  // the work-factor cap was refused before we got here.
  const uint64_t maxmem = 128 * r * (n + 2) + 128 * r * p + (1u << 20);
  // OpenSSL refuses to run when the parameters need more than maxmem. For log_n 10 the limit is
  // 1,050,624 + 1,024 + 1,048,576 bytes, a little over 2 MiB.
  return EVP_PBE_scrypt(passphrase.data(), passphrase.size(), reinterpret_cast<const uint8_t*>(salt.data()),
                        salt.size(), n, r, p, maxmem, out, 32) == 1;
}

// ---- identities ----

AgeResult<WipedArray<32>> parse_identity(std::string_view text) {
  std::string hrp;
  WipedBytes data;
  if (!bech32_decode(text, hrp, data.b))
    return Err(fail(Error::Kind::IdentityParse, "malformed secret key: invalid Bech32 encoding"));
  if (hrp != kIdentityHrp)
    return Err(fail(Error::Kind::IdentityParse, "malformed secret key: unknown type \"" + hrp + "\""));
  if (data.b.size() != 32)
    return Err(fail(Error::Kind::IdentityParse, "malformed secret key: wrong length"));
  // The key is moved from the decoded vector into a fixed-size array; both wipe themselves, so no
  // early return needs its own cleanup.
  WipedArray<32> out;
  std::copy(data.b.begin(), data.b.end(), out.b.begin());
  return out;
}

AgeResult<Key32> parse_recipient(std::string_view text) {
  std::string hrp;
  Bytes data;
  if (!bech32_decode(text, hrp, data))
    return Err(fail(Error::Kind::IdentityParse, "malformed recipient: invalid Bech32 encoding"));
  // A well-formed Bech32 string of another kind, such as an identity, decodes without error and is
  // turned away here by its prefix.
  if (hrp != kRecipientHrp || data.size() != 32)
    return Err(fail(Error::Kind::IdentityParse, "malformed recipient \"" + std::string(text) + "\""));
  Key32 out;
  std::copy(data.begin(), data.end(), out.begin());
  return out;
}

// ---- header ----

struct Stanza {
  std::vector<std::string> args;  // type first
  Bytes body;
};

struct Header {
  std::vector<Stanza> stanzas;
  size_t mac_input_len = 0;  // header bytes up to and including "---"
  Key32 mac{};
  // Offset of the first byte after the closing line's newline, where the payload nonce starts.
  size_t payload_start = 0;
};

bool is_vchar_arg(std::string_view a) {
  if (a.empty()) return false;
  // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, below
  // 0x21, or above 0x7e.
  for (char c : a)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

// Keeps empty pieces: "a  b" with two spaces gives "a", "" and "b". is_vchar_arg then rejects the
// empty one, so doubled or trailing spaces make a stanza line malformed.
std::vector<std::string> split_spaces(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t sp = s.find(' ', start);
    out.emplace_back(s.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
    if (sp == std::string_view::npos) break;
    start = sp + 1;
  }
  return out;
}

// Reads the header line by line and records where the MAC input ends and the payload begins. It
// checks form only; whether the MAC is right is settled in unlock, once the file key is known.
AgeResult<Header> parse_header(std::span<const uint8_t> file) {
  const std::string_view all(reinterpret_cast<const char*>(file.data()), file.size());
  size_t pos = 0;
  auto next_line = [&](std::string_view& line) -> bool {
    size_t nl = all.find('\n', pos);
    // A line counts only with its newline, so a file that ends in the middle of a header line is
    // reported as truncated.
    if (nl == std::string_view::npos) return false;
    line = all.substr(pos, nl - pos);
    pos = nl + 1;
    return true;
  };
  auto header_error = [](std::string m) { return Err(fail(Error::Kind::Header, std::move(m))); };

  std::string_view line;
  if (all.starts_with("-----BEGIN AGE ENCRYPTED FILE-----"))
    return header_error("armored files are not accepted");
  if (!next_line(line)) return header_error("header is truncated");
  if (line != kVersionLine) return header_error("unknown format or version");

  Header h;
  for (;;) {
    // Kept because the MAC covers the header up to and including the three dashes of the closing
    // line, and `pos` is past that line by the time it is recognised.
    const size_t line_start = pos;
    if (!next_line(line)) return header_error("header is truncated");
    if (line.starts_with("-> ")) {
      Stanza st;
      st.args = split_spaces(line.substr(3));
      for (const auto& a : st.args)
        if (!is_vchar_arg(a)) return header_error("malformed stanza opening line");
      // A line of exactly 64 columns means the body goes on, and a shorter one ends it. A body of
      // 48 bytes therefore fills one line and must be followed by an empty one.
      for (;;) {
        if (!next_line(line)) return header_error("header is truncated");
        if (line.size() > kBodyColumns) return header_error("stanza body line too long");
        Bytes chunk;
        // Lines can be decoded one at a time because 64 characters are exactly 48 bytes, leaving
        // no bits to carry over.
        if (!base64_decode(line, chunk)) return header_error("malformed stanza body");
        st.body.insert(st.body.end(), chunk.begin(), chunk.end());
        if (line.size() < kBodyColumns) break;
      }
      h.stanzas.push_back(std::move(st));
      continue;
    }
    if (line.starts_with("---")) {
      if (!line.starts_with("--- ")) return header_error("malformed closing line");
      Bytes mac;
      if (!base64_decode(line.substr(4), mac) || mac.size() != 32)
        return header_error("malformed header MAC");
      std::copy(mac.begin(), mac.end(), h.mac.begin());
      h.mac_input_len = line_start + 3;
      h.payload_start = pos;
      break;
    }
    return header_error("unexpected line in header");
  }
  if (h.stanzas.empty()) return header_error("no recipient stanzas");
  return h;
}

void append_stanza(std::string& out, std::initializer_list<std::string_view> args, std::span<const uint8_t> body) {
  out += "->";
  for (auto a : args) {
    out += ' ';
    out += a;
  }
  out += '\n';
  // The writing side of the body loop in parse_header. A wrapped file key is 16 + 16 bytes, which
  // encodes to 43 characters and so takes a single short line.
  const std::string b64 = base64_encode(body);
  size_t i = 0;
  // Full lines of 64 columns, then one shorter (possibly empty) final line.
  while (b64.size() - i >= kBodyColumns) {
    out.append(b64, i, kBodyColumns);
    out += '\n';
    i += kBodyColumns;
  }
  out.append(b64, i, std::string::npos);
  out += '\n';
}

// ---- file key wrapping and the payload ----

constexpr uint8_t kZeroNonce[12] = {};

// Shared by writing and reading, so both must pass the same bytes: everything from the version
// line through "---", without the space and MAC that follow. The HMAC key is derived from the file
// key with its own info string, which keeps it apart from the payload key.
bool header_mac(const uint8_t file_key[kFileKeySize], std::string_view header, uint8_t mac[32]) {
  WipedArray<32> hmac_key;
  if (!hkdf_sha256({file_key, kFileKeySize}, {}, "header", hmac_key.data(), 32)) return false;
  return hmac_sha256({hmac_key.data(), 32},
                     {reinterpret_cast<const uint8_t*>(header.data()), header.size()}, mac);
}

AgeResult<std::vector<uint8_t>> seal_file(std::span<const uint8_t> plaintext, const uint8_t file_key[kFileKeySize],
                                          std::string header) {
  auto encrypt_error = [](std::string m) { return Err(fail(Error::Kind::Encrypt, std::move(m))); };
  // The dashes are added before the MAC is computed and the rest of the line after it, matching
  // mac_input_len on the reading side.
  header += "---";
  uint8_t mac[32];
  if (!header_mac(file_key, header, mac)) return encrypt_error(ossl_error("header MAC"));
  header += ' ';
  header += base64_encode({mac, 32});
  header += '\n';

  // This nonce salts the payload key and is stored in front of the chunks. Chunk counters start
  // from zero in each file, so the key has to differ from file to file.
  uint8_t nonce[kNonceSize];
  if (!random_bytes(nonce, kNonceSize)) return encrypt_error(ossl_error("random source"));
  WipedArray<32> payload_key;
  if (!hkdf_sha256({file_key, kFileKeySize}, {nonce, kNonceSize}, "payload", payload_key.data(), 32))
    return encrypt_error(ossl_error("payload key derivation"));

  // Rounds up, with at least one chunk: 65,536 bytes make one chunk and 65,537 make two, while an
  // empty plaintext still gets a chunk holding only a tag.
  const size_t chunks = plaintext.empty() ? 1 : (plaintext.size() + kChunkSize - 1) / kChunkSize;
  std::vector<uint8_t> out;
  out.reserve(header.size() + kNonceSize + plaintext.size() + chunks * kTagSize);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), nonce, nonce + kNonceSize);
  CipherCtx ctx;
  uint8_t chunk_nonce[12] = {};
  for (size_t i = 0; i < chunks; ++i) {
    const size_t off = i * kChunkSize;
    const size_t len = std::min(kChunkSize, plaintext.size() - off);
    // 11-byte big-endian counter, then the last-chunk flag.
    for (int b = 0; b < 8; ++b) chunk_nonce[10 - b] = static_cast<uint8_t>(uint64_t{i} >> (8 * b));
    // The flag is part of the nonce, so a chunk sealed as a middle one cannot be opened as the
    // last, and a file cut at a chunk boundary fails to authenticate.
    chunk_nonce[11] = i + 1 == chunks ? 1 : 0;
    const size_t at = out.size();
    out.resize(at + len + kTagSize);
    if (!aead_seal(ctx, payload_key.data(), chunk_nonce, plaintext.data() + off, len, out.data() + at))
      return encrypt_error(ossl_error("payload encryption"));
  }
  return out;
}

// The header with the one stanza that wraps the file key, then the payload.
AgeResult<std::vector<uint8_t>> seal_with_stanza(std::span<const uint8_t> plaintext,
                                                 const uint8_t file_key[kFileKeySize], const uint8_t wrap_key[32],
                                                 std::initializer_list<std::string_view> args) {
  uint8_t body[kFileKeySize + kTagSize];
  CipherCtx ctx;
  // A fixed nonce serves because each wrap key seals one message: both callers derive the key from
  // fresh random input, an ephemeral secret or a salt.
  if (!aead_seal(ctx, wrap_key, kZeroNonce, file_key, kFileKeySize, body))
    return Err(fail(Error::Kind::Encrypt, ossl_error("file key wrapping")));
  std::string header(kVersionLine);
  header += '\n';
  append_stanza(header, args, {body, sizeof body});
  return seal_file(plaintext, file_key, std::move(header));
}

// Opens the chunks in order into one buffer and returns it only when every chunk has
// authenticated. The file key must come from unlock, so that the header has been checked first.
AgeResult<Secret> open_payload(std::span<const uint8_t> file, size_t start, const uint8_t file_key[kFileKeySize]) {
  auto read_error = [](std::string m) { return Err(fail(Error::Kind::Payload, std::move(m))); };
  // The subtraction cannot wrap: parse_header sets `start` just past a newline inside the file.
  if (file.size() - start < kNonceSize) return read_error("payload nonce is truncated");
  const uint8_t* nonce = file.data() + start;
  WipedArray<32> payload_key;
  if (!hkdf_sha256({file_key, kFileKeySize}, {nonce, kNonceSize}, "payload", payload_key.data(), 32))
    return read_error(ossl_error("payload key derivation"));

  size_t pos = start + kNonceSize;
  const size_t total = file.size();
  Secret out;
  // Plaintext is never longer than the ciphertext; reserving up front avoids copies.
  uint8_t* dst = out.resize_for_write(total - pos);
  size_t produced = 0;
  CipherCtx ctx;
  uint8_t chunk_nonce[12] = {};
  for (uint64_t counter = 0;; ++counter) {
    const size_t rem = total - pos;
    if (rem < kTagSize) {
      out.clear();
      return read_error(rem == 0 && counter > 0 ? "payload is truncated: last chunk missing"
                                                : "payload is truncated");
    }
    // The last chunk is recognised by size alone: 65,552 remaining bytes or fewer are the last
    // chunk, 65,553 are a full chunk with more to follow. The flag derived from this must match
    // the one used in sealing, or the tag fails.
    const bool last = rem <= kChunkSize + kTagSize;
    const size_t len = last ? rem : kChunkSize + kTagSize;
    for (int b = 0; b < 8; ++b) chunk_nonce[10 - b] = static_cast<uint8_t>(counter >> (8 * b));
    chunk_nonce[11] = last ? 1 : 0;
    if (!aead_open(ctx, payload_key.data(), chunk_nonce, file.data() + pos, len, dst + produced)) {
      // Earlier chunks may already be decrypted in the buffer; they are given up too, and the
      // caller gets an error instead of partial plaintext.
      out.clear();
      return read_error(last ? "failed to decrypt and authenticate the final chunk"
                             : "failed to decrypt and authenticate payload chunk");
    }
    // A last chunk of only a tag is accepted just as the first and sole chunk, for an empty
    // plaintext. Otherwise the same content could be stored two ways, with or without an empty
    // chunk at the end.
    if (last && len == kTagSize && counter > 0) {
      out.clear();
      return read_error("last chunk is empty");
    }
    produced += len - kTagSize;
    pos += len;
    if (last) break;
  }
  // The buffer was sized for the ciphertext, tags included, so the surplus is cut off at the end.
  out.truncate(produced);
  return out;
}

// Finds the file key in the header and checks the header MAC.
template <class Unwrap>
AgeResult<WipedArray<kFileKeySize>> unlock(std::span<const uint8_t> file, const Header& h, Unwrap&& unwrap) {
  auto no_match = [](std::string m) { return Err(fail(Error::Kind::NoMatch, std::move(m))); };
  std::optional<WipedArray<kFileKeySize>> key;
  for (const Stanza& st : h.stanzas) {
    // The callback has three outcomes: an error ends the search, an empty result moves on to the
    // next stanza, and a key stops the loop. It also gets the whole header, which the passphrase
    // case needs to count stanzas.
    auto r = unwrap(st, h);
    if (!r) return Err(std::move(r).error());
    if (r.value()) {
      key.emplace();
      std::copy(r.value()->b.begin(), r.value()->b.end(), key->b.begin());
      break;
    }
  }
  if (!key) return no_match("no identity matched any of the recipients");
  uint8_t mac[32];
  const std::string_view header(reinterpret_cast<const char*>(file.data()), h.mac_input_len);
  if (!header_mac(key->data(), header, mac)) return no_match(ossl_error("header MAC"));
  // Shows that the header is the one written by a holder of the file key, and compares in time
  // that does not depend on where the bytes differ. It runs before either caller touches the
  // payload.
  if (CRYPTO_memcmp(mac, h.mac.data(), 32) != 0) return no_match("bad header MAC");
  return std::move(*key);
}

using MaybeKey = std::optional<WipedArray<kFileKeySize>>;

// `out` is set only when the tag checks. On false it keeps what it held, so a caller passing an
// empty one can read it directly as "no match".
bool unwrap_body(const uint8_t wrap_key[32], const Bytes& body, MaybeKey& out) {
  if (body.size() != kFileKeySize + kTagSize) return false;
  WipedArray<kFileKeySize> key;
  CipherCtx ctx;
  if (!aead_open(ctx, wrap_key, kZeroNonce, body.data(), body.size(), key.data())) return false;
  out.emplace();
  out->b = key.b;
  return true;
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> in) {
  std::string out;
  // The exact unpadded length, four thirds rounded up: 1 byte gives 2 characters, 2 give 3 and 32
  // give 43.
  out.reserve((in.size() * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  // One leftover byte becomes two characters and two become three, with the unused low bits zero,
  // as base64_decode requires.
  if (in.size() - i == 1) {
    uint32_t v = in[i] << 16;
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
  } else if (in.size() - i == 2) {
    uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
  }
  return out;
}

// Each byte string has one accepted spelling. "QQ" leaves 4 spare bits that are zero and decodes
// to "A", while "QR" leaves a 1 there and is refused. On failure `out` may hold the bytes decoded
// so far.
bool base64_decode(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  // A single character over a group of four carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = b64_value(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  // Canonical form: the unused low bits of the last character are zero.
  return (acc & ((1u << bits) - 1)) == 0;
}

std::string bech32_encode(std::string_view hrp, std::span<const uint8_t> data) {
  // Buffers are sized up front: growing them would leave copies of key bits behind.
  std::vector<uint8_t> values;
  values.reserve(data.size() * 8 / 5 + 1);
  convert_bits(data, 8, 5, true, values);
  std::vector<uint8_t> check = bech32_hrp_expand(hrp);
  check.reserve(check.size() + values.size() + 6);
  check.insert(check.end(), values.begin(), values.end());
  check.insert(check.end(), 6, 0);
  // Six zero values hold the place of the checksum, and the XOR with 1 makes the finished string's
  // remainder come out as 1, the value bech32_decode tests for.
  const uint32_t mod = bech32_polymod(check) ^ 1;
  std::string out;
  out.reserve(hrp.size() + 1 + values.size() + 6);
  out += hrp;
  out += '1';
  for (uint8_t v : values) out += kBech32Chars[v];
  // Splits the 30-bit checksum into six groups of five, highest first: shifts of 25, 20, 15, 10, 5
  // and 0.
  for (int i = 0; i < 6; ++i) out += kBech32Chars[(mod >> (5 * (5 - i))) & 31];
  wipe(values.data(), values.capacity());
  wipe(check.data(), check.capacity());
  return out;
}

// Checks the characters, case, separator and checksum before any data is converted. `hrp` is
// already overwritten when a later check fails, so the outputs count only on true.
bool bech32_decode(std::string_view text, std::string& hrp, std::vector<uint8_t>& data) {
  bool lower = false, upper = false;
  for (char c : text) {
    if (c < 33 || c > 126) return false;
    if (c >= 'a' && c <= 'z') lower = true;
    if (c >= 'A' && c <= 'Z') upper = true;
  }
  if (lower && upper) return false;
  // The last '1' is the separator, since a prefix may contain one and the data alphabet does not.
  // At least six characters must follow it for the checksum, which also keeps the size - 6 below
  // from wrapping.
  const size_t sep = text.rfind('1');
  if (sep == std::string_view::npos || sep == 0 || sep + 7 > text.size()) return false;
  hrp.clear();
  for (char c : text.substr(0, sep)) hrp += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  WipedBytes values;
  values.b.reserve(text.size());
  for (char c : text.substr(sep + 1)) {
    const char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const char* p = std::char_traits<char>::find(kBech32Chars, 32, lc);
    if (!p) return false;
    values.b.push_back(static_cast<uint8_t>(p - kBech32Chars));
  }
  WipedBytes check;
  check.b = bech32_hrp_expand(hrp);
  check.b.reserve(check.b.size() + values.b.size());
  check.b.insert(check.b.end(), values.b.begin(), values.b.end());
  if (bech32_polymod(check.b) != 1) return false;
  data.clear();
  data.reserve(values.b.size() * 5 / 8 + 1);
  return convert_bits({values.b.data(), values.b.size() - 6}, 5, 8, false, data);
}

AgeResult<Secret> generate_identity() {
  WipedArray<32> secret;
  if (!random_bytes(secret.data(), 32))
    return Err(fail(Error::Kind::Encrypt, ossl_error("random source")));
  std::string text = bech32_encode(kIdentityHrp, {secret.data(), 32});
  // Upper-casing afterwards leaves the checksum valid, because decoding folds the case before
  // computing it. It is done in place, so no second string with the key arises.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return Secret::adopt(std::move(text));
}

// The public key is computed from the secret, so a recipient never has to be stored beside its
// identity.
AgeResult<std::string> recipient_of(std::string_view identity) {
  auto secret = parse_identity(identity);
  if (!secret) return Err(std::move(secret).error());
  uint8_t pub[32];
  if (!x25519_public(secret->data(), pub))
    return Err(fail(Error::Kind::IdentityParse, ossl_error("X25519 public key")));
  return bech32_encode(kRecipientHrp, {pub, 32});
}

AgeResult<std::vector<uint8_t>> encrypt_to_recipient(std::span<const uint8_t> plaintext,
                                                      std::string_view recipient) {
  auto encrypt_error = [](std::string m) { return Err(fail(Error::Kind::Encrypt, std::move(m))); };
  auto pub = parse_recipient(recipient);
  if (!pub) return Err(std::move(pub).error());
  WipedArray<kFileKeySize> file_key;
  // A key pair made for this one file. Its public half travels in the stanza, and its secret half
  // is wiped on return, so the writer cannot unwrap the file again from it.
  WipedArray<32> eph;
  if (!random_bytes(file_key.data(), kFileKeySize) || !random_bytes(eph.data(), 32))
    return encrypt_error(ossl_error("random source"));
  uint8_t share[32];
  WipedArray<32> shared;
  if (!x25519_public(eph.data(), share) || !x25519_shared(eph.data(), pub->data(), shared.data()))
    return encrypt_error(ossl_error("X25519 key agreement"));
  // Ephemeral public key first, recipient's second. decrypt_with_identity must build the salt in
  // the same order or it derives another wrap key.
  uint8_t salt[64];
  std::copy(share, share + 32, salt);
  std::copy(pub->begin(), pub->end(), salt + 32);
  WipedArray<32> wrap_key;
  if (!hkdf_sha256({shared.data(), 32}, {salt, 64}, kX25519Label, wrap_key.data(), 32))
    return encrypt_error(ossl_error("wrap key derivation"));
  // The stanza arguments are views into temporaries, which live until this full expression ends,
  // after the call has used them.
  return seal_with_stanza(plaintext, file_key.data(), wrap_key.data(), {"X25519", base64_encode({share, 32})});
}

AgeResult<std::vector<uint8_t>> encrypt_with_passphrase(std::span<const uint8_t> plaintext,
                                                         std::string_view passphrase, int log_n) {
  auto encrypt_error = [](std::string m) { return Err(fail(Error::Kind::Encrypt, std::move(m))); };
  if (log_n < 1 || log_n > kMaxScryptLogN)
    return encrypt_error("scrypt work factor " + std::to_string(log_n) + " out of range");
  WipedArray<kFileKeySize> file_key;
  uint8_t salt[16];
  if (!random_bytes(file_key.data(), kFileKeySize) || !random_bytes(salt, sizeof salt))
    return encrypt_error(ossl_error("random source"));
  WipedArray<32> wrap_key;
  if (!scrypt_key(passphrase, {salt, 16}, log_n, wrap_key.data())) return encrypt_error(ossl_error("scrypt"));
  // The salt and the work factor go into the stanza in readable form, since the reader needs both
  // to repeat the derivation.
  return seal_with_stanza(plaintext, file_key.data(), wrap_key.data(),
                          {"scrypt", base64_encode({salt, 16}), std::to_string(log_n)});
}

AgeResult<Secret> decrypt_with_identity(std::span<const uint8_t> file, std::string_view identity) {
  auto secret = parse_identity(identity);
  if (!secret) return Err(std::move(secret).error());
  uint8_t own_pub[32];
  // The stanza carries only the ephemeral key, but the salt also takes the recipient's public key,
  // so it is recomputed from the identity.
  if (!x25519_public(secret->data(), own_pub))
    return Err(fail(Error::Kind::IdentityParse, ossl_error("X25519 public key")));
  auto h = parse_header(file);
  if (!h) return Err(std::move(h).error());

  auto unwrap = [&](const Stanza& st, const Header&) -> AgeResult<MaybeKey> {
    auto no_match = [](std::string m) { return Err(fail(Error::Kind::NoMatch, std::move(m))); };
    // Stanzas of other types are skipped, whereas an X25519 stanza of the wrong shape ends the
    // whole decryption with an error.
    if (st.args.empty() || st.args[0] != "X25519") return MaybeKey{};
    Bytes share;
    if (st.args.size() != 2 || !base64_decode(st.args[1], share) || share.size() != 32 ||
        st.body.size() != kFileKeySize + kTagSize)
      return no_match("invalid X25519 recipient stanza");
    WipedArray<32> shared;
    if (!x25519_shared(secret->data(), share.data(), shared.data()))
      return no_match("invalid X25519 recipient stanza");
    uint8_t salt[64];
    std::copy(share.begin(), share.end(), salt);
    std::copy(own_pub, own_pub + 32, salt + 32);
    WipedArray<32> wrap_key;
    if (!hkdf_sha256({shared.data(), 32}, {salt, 64}, kX25519Label, wrap_key.data(), 32))
      return no_match(ossl_error("wrap key derivation"));
    MaybeKey key;
    // The result is ignored because a failed tag only means the stanza was made for another
    // recipient: `key` stays empty and unlock tries the next one.
    unwrap_body(wrap_key.data(), st.body, key);
    return key;
  };
  auto key = unlock(file, *h, unwrap);
  if (!key) return Err(std::move(key).error());
  return open_payload(file, h->payload_start, key->data());
}

AgeResult<Secret> decrypt_with_passphrase(std::span<const uint8_t> file, std::string_view passphrase,
                                          int max_log_n) {
  auto h = parse_header(file);
  if (!h) return Err(std::move(h).error());
  // The caller can lower the limit but not raise it past kMaxScryptLogN.
  const int cap = std::min(max_log_n, kMaxScryptLogN);

  auto unwrap = [&](const Stanza& st, const Header& hdr) -> AgeResult<MaybeKey> {
    auto no_match = [](std::string m) { return Err(fail(Error::Kind::NoMatch, std::move(m))); };
    if (st.args.empty() || st.args[0] != "scrypt") return MaybeKey{};
    // A passphrase stanza next to any other stanza is refused before the costly derivation is
    // started.
    if (hdr.stanzas.size() != 1) return no_match("an scrypt recipient must be the only one in the header");
    Bytes salt;
    if (st.args.size() != 3 || !base64_decode(st.args[1], salt) || salt.size() != 16 ||
        st.body.size() != kFileKeySize + kTagSize)
      return no_match("invalid scrypt recipient stanza");
    const std::string& wf = st.args[2];
    // One or two digits without a leading zero or sign, so stoi gets a value from 1 to 99 and
    // cannot throw.
    if (wf.empty() || wf.size() > 2 || wf[0] < '1' || wf[0] > '9' ||
        (wf.size() == 2 && (wf[1] < '0' || wf[1] > '9')))
      return no_match("invalid scrypt work factor");
    const int log_n = std::stoi(wf);
    // The work factor comes from the file, so it is held to the cap before scrypt spends time and
    // memory on it.
    if (log_n > cap)
      return no_match("scrypt work factor too large: " + wf + " (at most " + std::to_string(cap) + ")");
    WipedArray<32> wrap_key;
    if (!scrypt_key(passphrase, {salt.data(), 16}, log_n, wrap_key.data())) return no_match(ossl_error("scrypt"));
    MaybeKey key;
    // Unlike the X25519 case, a failed tag is final: this is the only stanza, so no other could
    // still match.
    if (!unwrap_body(wrap_key.data(), st.body, key)) return no_match("incorrect passphrase");
    return key;
  };
  auto key = unlock(file, *h, unwrap);
  if (!key) return Err(std::move(key).error());
  return open_payload(file, h->payload_start, key->data());
}

// Runs one derivation at the given work factor and discards the key, reporting only whether scrypt
// succeeded with the memory it needs.
bool scrypt_once(std::string_view passphrase, int log_n) {
  uint8_t salt[16] = {};
  WipedArray<32> out;
  return scrypt_key(passphrase, {salt, 16}, log_n, out.data());
}

}  // namespace vek::data::age
