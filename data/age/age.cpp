/*
 * Encrypts and decrypts age files under an X25519 recipient or a passphrase, in memory or from a
 * Source to a Sink. Writing goes from a random file key and a wrap key, through a header with one
 * stanza and its MAC, to the payload sealed under the file key. Reading parses the header, lets an
 * unwrapper object try the stanzas, checks the header MAC with the recovered file key, and then
 * opens the payload. The unwrappers share one call shape, so the same templates serve both kinds
 * of key. The check functions stop after the MAC and leave the payload alone.
 */
#include "data/age/age.h"

#include <optional>

#include "data/age/base64.h"
#include "data/age/bech32.h"
#include "data/age/crypto.h"
#include "data/age/header.h"
#include "data/age/payload.h"

namespace vek::data::age {

namespace {

// Both the writer and the reader feed this label to HKDF, so a changed byte would give other wrap
// keys and leave existing files unreadable.
constexpr std::string_view kX25519Label = "age-encryption.org/v1/X25519";
constexpr std::string_view kIdentityHrp = "age-secret-key-";
constexpr std::string_view kRecipientHrp = "age";
// The sealed file key is its own length plus the authentication tag. A body of another length is
// refused before decryption.
constexpr size_t kWrappedKeySize = kFileKeySize + kAeadTagSize;
// The nonce for wrapping file keys is constant, so a wrap key must not seal two different file
// keys. The X25519 path meets this with a new ephemeral key per file, the passphrase path with a
// new salt.
constexpr std::array<uint8_t, 12> kZeroNonce = {};

Error age_error(Error::Kind kind, std::string message) { return Error{kind, std::move(message)}; }

AgeResult<Key32> parse_identity(std::string_view text) {
  auto decoded = bech32_decode(text);
  if (!decoded)
    return Err(age_error(Error::Kind::IdentityParse, "malformed secret key: invalid Bech32 encoding"));
  // Only the prefix is quoted in the message, so the secret data part stays out of error texts.
  if (decoded->hrp != kIdentityHrp)
    return Err(
        age_error(Error::Kind::IdentityParse, "malformed secret key: unknown type \"" + decoded->hrp + "\""));
  // The copy below is bounded by the source, not by the 32-byte destination, so the length has to
  // be settled first.
  if (decoded->data.size() != 32)
    return Err(age_error(Error::Kind::IdentityParse, "malformed secret key: wrong length"));
  Key32 out;
  std::copy(decoded->data.bytes().begin(), decoded->data.bytes().end(), out.b.begin());
  return out;
}

AgeResult<std::array<uint8_t, 32>> parse_recipient(std::string_view text) {
  auto decoded = bech32_decode(text);
  if (!decoded)
    return Err(age_error(Error::Kind::IdentityParse, "malformed recipient: invalid Bech32 encoding"));
  // Prefix and length share one message. An identity text pasted here by mistake has the prefix
  // "age-secret-key-" and fails this test.
  if (decoded->hrp != kRecipientHrp || decoded->data.size() != 32)
    return Err(age_error(Error::Kind::IdentityParse, "malformed recipient \"" + std::string(text) + "\""));
  std::array<uint8_t, 32> out{};
  std::copy(decoded->data.bytes().begin(), decoded->data.bytes().end(), out.begin());
  return out;
}

// The X25519 wrap key: HKDF over the shared secret, salted with both public keys.
bool x25519_wrap_key(const Key32& shared, std::span<const uint8_t, 32> ephemeral_share,
                     std::span<const uint8_t, 32> recipient, Key32& out) {
  // Bytes 0 to 31 hold the ephemeral share and 32 to 63 the recipient's public key. The order is
  // part of the derivation: swapped halves would give a different wrap key.
  std::array<uint8_t, 64> salt{};
  std::copy(ephemeral_share.begin(), ephemeral_share.end(), salt.begin());
  std::copy(recipient.begin(), recipient.end(), salt.begin() + 32);
  return hkdf_sha256(shared.span(), salt, kX25519Label, out.b);
}

// The header with the one stanza that wraps the file key, its MAC line included.
AgeResult<std::string> stanza_header(const FileKey& file_key, const Key32& wrap_key,
                                     std::initializer_list<std::string_view> args) {
  std::array<uint8_t, kWrappedKeySize> body{};
  Aead aead;
  if (!aead.seal(wrap_key.b, kZeroNonce, file_key.span(), body.data()))
    return Err(age_error(Error::Kind::Encrypt, "file key wrapping failed"));
  std::string header = header_with_stanza(args, body);
  // The MAC is keyed from the file key and closes the header, so it comes after the stanza has
  // been written.
  if (!close_header(header, file_key)) return Err(age_error(Error::Kind::Encrypt, "header MAC failed"));
  return header;
}

// The header, then the payload.
AgeResult<std::vector<uint8_t>> seal_with_stanza(std::span<const uint8_t> plaintext, const FileKey& file_key,
                                                 const Key32& wrap_key,
                                                 std::initializer_list<std::string_view> args) {
  VEK_TRY(const std::string header, stanza_header(file_key, wrap_key, args));
  std::vector<uint8_t> out(header.begin(), header.end());
  VEK_TRY(seal_payload(plaintext, file_key, out));
  return out;
}

// The header reaches the sink before the payload is sealed. A later failure therefore leaves a
// partial file there, and the caller has to discard it on error.
AgeResult<Unit> seal_with_stanza(const Source& plaintext, const FileKey& file_key, const Key32& wrap_key,
                                 std::initializer_list<std::string_view> args, const Sink& out) {
  VEK_TRY(const std::string header, stanza_header(file_key, wrap_key, args));
  VEK_TRY(out({reinterpret_cast<const uint8_t*>(header.data()), header.size()}));
  return seal_payload(plaintext, file_key, out);
}

// The file key a wrap key opens, or none when the body does not authenticate.
std::optional<FileKey> unwrap_body(const Key32& wrap_key, const std::vector<uint8_t>& body) {
  if (body.size() != kWrappedKeySize) return std::nullopt;
  FileKey key;
  Aead aead;
  if (!aead.open(wrap_key.b, kZeroNonce, body, key.data())) return std::nullopt;
  return key;
}

// The key check tells callers why a key failed. It stays Unknown for malformed stanzas and failed
// derivations, which say nothing about whether the key was right.
Error no_match(std::string message, Error::KeyCheck key = Error::KeyCheck::Unknown) {
  Error e = age_error(Error::Kind::NoMatch, std::move(message));
  e.key = key;
  return e;
}

// What one stanza gives: none when it is not of the key's type or does not open with it.
using Unwrapped = AgeResult<std::optional<FileKey>>;

// X25519 stanzas of the identity; others are passed over.
class X25519Unwrapper {
 public:
  // The public key is derived once here, because each unwrap needs it for the salt and
  // recipient_of needs it as its result.
  static AgeResult<X25519Unwrapper> from_text(std::string_view identity) {
    VEK_TRY(auto secret, parse_identity(identity));
    X25519Unwrapper u;
    u.secret_ = secret;
    if (!x25519_public(u.secret_.b, u.public_))
      return Err(age_error(Error::Kind::IdentityParse, "X25519 public key failed"));
    return u;
  }

  // The span points into this object, so it is valid only as long as the unwrapper lives.
  std::span<const uint8_t, 32> public_key() const { return public_; }

  // Three outcomes matter to unlock: an empty optional moves on to the next stanza, a key ends the
  // search, and an error ends the whole attempt. A malformed X25519 stanza is thus fatal even if a
  // later one would have matched.
  Unwrapped operator()(const Stanza& st, const Header&) const {
    if (st.args.empty() || st.args[0] != "X25519") return std::optional<FileKey>{};
    auto share = st.args.size() == 2 ? base64_decode(st.args[1]) : std::nullopt;
    if (!share || share->size() != 32 || st.body.size() != kWrappedKeySize)
      return Err(no_match("invalid X25519 recipient stanza"));
    const std::span<const uint8_t, 32> share32(share->data(), 32);
    Key32 shared;
    if (!x25519_shared(secret_.b, share32, shared.b)) return Err(no_match("invalid X25519 recipient stanza"));
    Key32 wrap_key;
    if (!x25519_wrap_key(shared, share32, public_, wrap_key))
      return Err(no_match("wrap key derivation failed"));
    // A failed authentication comes back as an empty optional, not an error, since the stanza may
    // be meant for another recipient of the same file.
    return unwrap_body(wrap_key, st.body);
  }

 private:
  Key32 secret_;
  std::array<uint8_t, 32> public_{};
};

// The scrypt stanza, which must be the only one; a work factor above the cap is refused
// before any scrypt work.
class ScryptUnwrapper {
 public:
  // The smaller limit wins: a caller's 30 becomes 22, while 18 stays 18. With a limit below 1
  // every scrypt stanza is refused.
  ScryptUnwrapper(std::string_view passphrase, int max_log_n)
      : passphrase_(passphrase), cap_(std::min(max_log_n, kMaxScryptLogN)) {}

  Unwrapped operator()(const Stanza& st, const Header& h) const {
    if (st.args.empty() || st.args[0] != "scrypt") return std::optional<FileKey>{};
    // The count covers stanzas of all types. With an X25519 stanza first and a scrypt one second,
    // the first is passed over and the second ends here with an error.
    if (h.stanzas.size() != 1) return Err(no_match("an scrypt recipient must be the only one in the header"));
    auto salt = st.args.size() == 3 ? base64_decode(st.args[1]) : std::nullopt;
    // A missing salt also covers a wrong argument count, so past this point args[2] is known to
    // exist.
    if (!salt || salt->size() != 16 || st.body.size() != kWrappedKeySize)
      return Err(no_match("invalid scrypt recipient stanza"));
    const std::string& wf = st.args[2];
    // Accepts one or two decimal digits with no leading zero: "9" and "18" pass, "08", "+9" and
    // "100" do not. This also keeps the std::stoi below from throwing, as its input lies between 1
    // and 99.
    if (wf.empty() || wf.size() > 2 || wf[0] < '1' || wf[0] > '9' ||
        (wf.size() == 2 && (wf[1] < '0' || wf[1] > '9')))
      return Err(no_match("invalid scrypt work factor"));
    const int log_n = std::stoi(wf);
    if (log_n > cap_)
      return Err(no_match("scrypt work factor too large: " + wf + " (at most " + std::to_string(cap_) + ")",
                          Error::KeyCheck::TooMuchWork));
    Key32 wrap_key;
    if (!scrypt_age(passphrase_, *salt, log_n, wrap_key.b)) return Err(no_match("scrypt failed"));
    auto key = unwrap_body(wrap_key, st.body);
    // This is the only stanza, so there is nothing left to try and a body that does not open is
    // reported as a refused passphrase.
    if (!key) return Err(no_match("incorrect passphrase", Error::KeyCheck::Refused));
    return key;
  }

 private:
  // Only a view is held, so the caller's passphrase must outlive the unwrapper.
  std::string_view passphrase_;
  int cap_;
};

// Finds the file key in the header and checks the header MAC.
template <class Unwrap>
AgeResult<FileKey> unlock(std::span<const uint8_t> file, const Header& h, const Unwrap& unwrap) {
  std::optional<FileKey> key;
  for (const Stanza& st : h.stanzas) {
    VEK_TRY(key, unwrap(st, h));
    if (key) break;
  }
  // Also reached when the kind of key does not fit the file, such as a passphrase for a file with
  // only X25519 stanzas, because each stanza was passed over.
  if (!key) return Err(no_match("no identity matched any of the recipients", Error::KeyCheck::Refused));
  // The MAC can be checked only now, since its key comes from the file key. No payload byte is
  // opened before it matches.
  if (!header_mac_matches(file, h, *key))
    return Err(no_match("bad header MAC", Error::KeyCheck::HeaderChanged));
  return std::move(*key);
}

template <class Unwrap>
AgeResult<Secret> open_file(std::span<const uint8_t> file, const Unwrap& unwrap) {
  VEK_TRY(const Header h, parse_header(file));
  VEK_TRY(const FileKey key, unlock(file, h, unwrap));
  return open_payload(file.subspan(h.payload_start), key);
}

// The header is read from the first kMaxHeaderSize bytes of the source.
template <class Unwrap>
AgeResult<Unit> open_file(const Source& file, const Unwrap& unwrap, const Sink& plaintext) {
  std::vector<uint8_t> start(kMaxHeaderSize);
  VEK_TRY(const size_t held, read_full(file, start));
  // Drops the unread tail of a short source, so the parser does not take the buffer's zero filling
  // for file content.
  start.resize(held);
  VEK_TRY(const Header h, parse_header(start));
  VEK_TRY(const FileKey key, unlock(start, h, unwrap));
  // The first read usually runs past the header, and those bytes are already gone from the source.
  // If the header is 200 bytes and 1000 were read, the 800 left over are handed on as the
  // beginning of the payload.
  return open_payload(std::span<const uint8_t>(start).subspan(h.payload_start), file, key, plaintext);
}

// The bytes given must hold the complete header. Success proves the key and the header MAC but
// says nothing about the payload.
template <class Unwrap>
AgeResult<Unit> check_header(std::span<const uint8_t> file_start, const Unwrap& unwrap) {
  VEK_TRY(const Header h, parse_header(file_start));
  VEK_TRY(unlock(file_start, h, unwrap));
  return Unit{};
}

}  // namespace

AgeResult<Secret> generate_identity() {
  Key32 secret;
  if (!random_bytes(secret.b)) return Err(age_error(Error::Kind::Encrypt, "random source failed"));
  std::string text = bech32_encode(kIdentityHrp, secret.span());
  // The text is encoded in lower case first, with its checksum, and raised afterwards. Digits and
  // hyphens stay as they are; 'a' (97) becomes 'A' (65).
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return Secret::adopt(std::move(text));
}

AgeResult<std::string> recipient_of(std::string_view identity) {
  VEK_TRY(const auto unwrapper, X25519Unwrapper::from_text(identity));
  return bech32_encode(kRecipientHrp, unwrapper.public_key());
}

namespace {

// The file key and the wrap key of a new file to the recipient, with the stanza's share.
struct RecipientKeys {
  FileKey file_key;
  Key32 wrap_key;
  std::string share;
};

// The ephemeral secret stays local to this function. Only its public share leaves, in base64, and
// the recipient needs that share to reach the same shared secret.
AgeResult<RecipientKeys> recipient_keys(std::string_view recipient) {
  auto encrypt_error = [](std::string m) { return Err(age_error(Error::Kind::Encrypt, std::move(m))); };
  VEK_TRY(const auto pub, parse_recipient(recipient));
  RecipientKeys out;
  Key32 ephemeral;
  if (!random_bytes(out.file_key.b) || !random_bytes(ephemeral.b))
    return encrypt_error("random source failed");
  std::array<uint8_t, 32> share{};
  Key32 shared;
  if (!x25519_public(ephemeral.b, share) || !x25519_shared(ephemeral.b, pub, shared.b))
    return encrypt_error("X25519 key agreement failed");
  if (!x25519_wrap_key(shared, share, pub, out.wrap_key)) return encrypt_error("wrap key derivation failed");
  out.share = base64_encode(share);
  return out;
}

// The file key and the wrap key of a new file under the passphrase, with the stanza's salt.
struct PassphraseKeys {
  FileKey file_key;
  Key32 wrap_key;
  std::string salt;
};

// Each call draws a new salt and pays for one scrypt run, so two files under the same passphrase
// get different wrap keys.
AgeResult<PassphraseKeys> passphrase_keys(std::string_view passphrase, int log_n) {
  VEK_TRY(PassphraseWrap wrap, derive_passphrase_wrap(passphrase, log_n));
  PassphraseKeys out;
  if (!random_bytes(out.file_key.b)) return Err(age_error(Error::Kind::Encrypt, "random source failed"));
  out.wrap_key = wrap.wrap_key;
  out.salt = base64_encode(wrap.salt);
  return out;
}

}  // namespace

// Holds the slow part of passphrase encryption, so a caller can run it ahead of time and pass the
// result to encrypt_with_wrap.
AgeResult<PassphraseWrap> derive_passphrase_wrap(std::string_view passphrase, int log_n) {
  auto encrypt_error = [](std::string m) { return Err(age_error(Error::Kind::Encrypt, std::move(m))); };
  // Checked before scrypt runs, as memory doubles with each step: 18 takes 256 MiB, 19 takes 512
  // MiB. The upper bound equals the readers' highest cap.
  if (log_n < 1 || log_n > kMaxScryptLogN)
    return encrypt_error("scrypt work factor " + std::to_string(log_n) + " out of range");
  PassphraseWrap out;
  // Kept so that wrap_fits can later tell whether this wrap belongs to a given passphrase.
  out.passphrase = Secret(passphrase);
  out.log_n = log_n;
  if (!random_bytes(out.salt)) return encrypt_error("random source failed");
  if (!scrypt_age(passphrase, out.salt, log_n, out.wrap_key.b)) return encrypt_error("scrypt failed");
  return out;
}

// Both must agree: a wrap derived at 18 does not fit a request for 19 even with the same
// passphrase.
bool wrap_fits(const PassphraseWrap& wrap, std::string_view passphrase, int log_n) {
  return wrap.log_n == log_n && wrap.passphrase.view() == passphrase;
}

AgeResult<std::vector<uint8_t>> encrypt_to_recipient(std::span<const uint8_t> plaintext,
                                                     std::string_view recipient) {
  VEK_TRY(const RecipientKeys k, recipient_keys(recipient));
  return seal_with_stanza(plaintext, k.file_key, k.wrap_key, {"X25519", k.share});
}

AgeResult<Unit> encrypt_to_recipient(const Source& plaintext, std::string_view recipient, const Sink& file) {
  VEK_TRY(const RecipientKeys k, recipient_keys(recipient));
  return seal_with_stanza(plaintext, k.file_key, k.wrap_key, {"X25519", k.share}, file);
}

AgeResult<std::vector<uint8_t>> encrypt_with_passphrase(std::span<const uint8_t> plaintext,
                                                        std::string_view passphrase, int log_n) {
  VEK_TRY(const PassphraseKeys k, passphrase_keys(passphrase, log_n));
  // The work factor is written as decimal text, which the reader parses back. The temporary string
  // lives until the call returns, long enough for the views in the list.
  return seal_with_stanza(plaintext, k.file_key, k.wrap_key, {"scrypt", k.salt, std::to_string(log_n)});
}

AgeResult<Unit> encrypt_with_passphrase(const Source& plaintext, std::string_view passphrase, int log_n,
                                        const Sink& file) {
  VEK_TRY(const PassphraseKeys k, passphrase_keys(passphrase, log_n));
  return seal_with_stanza(plaintext, k.file_key, k.wrap_key, {"scrypt", k.salt, std::to_string(log_n)}, file);
}

// The file key is new on each call, but the salt and wrap key come from the wrap. Use a wrap for
// one file only, because the wrapping nonce is fixed.
AgeResult<Unit> encrypt_with_wrap(const Source& plaintext, PassphraseWrap wrap, const Sink& file) {
  FileKey file_key;
  if (!random_bytes(file_key.b)) return Err(age_error(Error::Kind::Encrypt, "random source failed"));
  return seal_with_stanza(plaintext, file_key, wrap.wrap_key,
                          {"scrypt", base64_encode(wrap.salt), std::to_string(wrap.log_n)}, file);
}

AgeResult<Secret> decrypt_with_identity(std::span<const uint8_t> file, std::string_view identity) {
  VEK_TRY(const auto unwrapper, X25519Unwrapper::from_text(identity));
  return open_file(file, unwrapper);
}

AgeResult<Secret> decrypt_with_passphrase(std::span<const uint8_t> file, std::string_view passphrase,
                                          int max_log_n) {
  return open_file(file, ScryptUnwrapper(passphrase, max_log_n));
}

AgeResult<Unit> decrypt_with_identity(const Source& file, std::string_view identity, const Sink& plaintext) {
  VEK_TRY(const auto unwrapper, X25519Unwrapper::from_text(identity));
  return open_file(file, unwrapper, plaintext);
}

AgeResult<Unit> decrypt_with_passphrase(const Source& file, std::string_view passphrase, int max_log_n,
                                        const Sink& plaintext) {
  return open_file(file, ScryptUnwrapper(passphrase, max_log_n), plaintext);
}

AgeResult<Unit> check_identity(std::span<const uint8_t> file_start, std::string_view identity) {
  VEK_TRY(const auto unwrapper, X25519Unwrapper::from_text(identity));
  return check_header(file_start, unwrapper);
}

// Costs a full scrypt run at the file's work factor, the same as the key step of a real
// decryption.
AgeResult<Unit> check_passphrase(std::span<const uint8_t> file_start, std::string_view passphrase,
                                 int max_log_n) {
  return check_header(file_start, ScryptUnwrapper(passphrase, max_log_n));
}

}  // namespace vek::data::age
