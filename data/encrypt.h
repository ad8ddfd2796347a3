#pragma once
// The key of the encrypted files (the database copy and the secrets store): a passphrase
// from the environment or an X25519 identity kept in the keychain; and the four age file
// operations on it. Failures are DataError texts the callers show as they are.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "core/result.h"
#include "data/age/age.h"
#include "data/age/stream.h"
#include "data/env.h"
#include "data/error.h"
#include "data/keychain.h"
#include "data/secret.h"

namespace vek::data::at_rest {

inline constexpr std::string_view kKeyService = "com.vek.encryption";
inline constexpr std::string_view kKeyAccount = "db_key";
inline constexpr std::string_view kPassphraseVar = "VEK_ENCRYPTION_PASSPHRASE";

struct PassphraseKey {
  Secret passphrase;
};
struct IdentityKey {
  Secret identity;  // "AGE-SECRET-KEY-1…"
};
// The identity text is read from the keychain item at each use.
struct KeychainKey {
  std::string service;
  std::string account;
  std::shared_ptr<keychain::KeyStore> store;
};

struct AtRestKey {
  std::variant<PassphraseKey, IdentityKey, KeychainKey> v;
  AtRestKey clone() const;
  bool is_passphrase() const { return std::holds_alternative<PassphraseKey>(v); }
};

// Where the key of a run comes from.
struct KeySource {
  // The passphrase variable: none when absent (an empty value is an empty passphrase).
  std::function<std::optional<Secret>()> passphrase;
  std::shared_ptr<keychain::KeyStore> store;  // null: no keychain at all
  // Lock file held while a new identity is minted and stored; empty: none.
  std::filesystem::path creation_lock;
};

// Reads VEK_ENCRYPTION_PASSPHRASE into the process and removes it from the environment,
// so no child process inherits it. Called once at the very start, before threads exist.
void capture_passphrase_from_environment();
// The captured passphrase, else the variable as it is in the environment (valid UTF-8).
std::optional<Secret> passphrase_from_environment(const Env& env = Env::process());
// The passphrase of the environment and the user's keychain.
KeySource default_key_source();

// The passphrase when VEK_ENCRYPTION_PASSPHRASE is present, else the keychain identity.
Result<AtRestKey, DataError> resolve_key(const KeySource& source);
// The identity under ("com.vek.encryption", "db_key"), minted and stored on first use.
Result<AtRestKey, DataError> load_or_create_key(const KeySource& source);
// As resolve_key, but a keychain without the identity is an error: a key made now could not
// open a copy sealed before it.
Result<AtRestKey, DataError> resolve_existing_key(const KeySource& source);
// The identity text of an item; never creates one.
Result<Secret, DataError> keychain_get(keychain::KeyStore* store, std::string_view service,
                                       std::string_view account);

// log2 of scrypt's N for new passphrase files: 2^18 blocks, 256 MiB a derivation. Fixed, so
// a start's memory never follows how busy the machine was when it was measured.
inline constexpr int kScryptWriteLogN = 18;
// The work factor new passphrase files are written with: kScryptWriteLogN unless pinned.
int scrypt_work_factor();
// Uses this work factor for the rest of the process instead (tests pick a cheap one); 0 or
// less goes back to kScryptWriteLogN.
void pin_scrypt_work_factor(int log_n);

Result<std::vector<uint8_t>, DataError> encrypt_with_passphrase(std::span<const uint8_t> plaintext,
                                                                std::string_view passphrase);
Result<std::vector<uint8_t>, DataError> encrypt_to_identity(std::span<const uint8_t> plaintext,
                                                            std::string_view identity);
// Accepts every work factor up to age::kMaxScryptLogN: files from earlier versions, which
// timed the machine, carry up to that.
Result<Secret, DataError> decrypt_with_passphrase(std::span<const uint8_t> file, std::string_view passphrase);
Result<Secret, DataError> decrypt_with_identity(std::span<const uint8_t> file, std::string_view identity);

// Dispatch on the key; a keychain key's text is fetched and wiped after use.
Result<std::vector<uint8_t>, DataError> encrypt(std::span<const uint8_t> plaintext, const AtRestKey& key);
Result<Secret, DataError> decrypt(std::span<const uint8_t> file, const AtRestKey& key);
// Streamed: the input is read from the source and the output handed to the sink in pieces,
// never whole in memory. A failed decryption may have handed the sink part of the
// plaintext, which the caller throws away.
// A passphrase seal takes the wrap `ahead` prepared when it fits.
class SealAhead;
Result<Unit, DataError> encrypt(const age::Source& plaintext, const AtRestKey& key, const age::Sink& file,
                                SealAhead* ahead = nullptr);

// The scrypt work of the next passphrase seal, done on a thread of its own early in the run,
// so the quit need not spend it. A seal takes what was prepared once; it derives as before
// when nothing was started, or what was made is for another passphrase or work factor.
class SealAhead {
 public:
  SealAhead() = default;
  SealAhead(const SealAhead&) = delete;
  SealAhead& operator=(const SealAhead&) = delete;
  ~SealAhead();  // waits for a derivation under way

  // Begins the derivation for a passphrase key, at most once; other keys need none.
  // `before` runs on the derivation's thread first (tests hold it there).
  void start(const AtRestKey& key, std::function<void()> before = {});
  // Returns once no derivation is under way.
  void wait() const;
  // What was prepared, when it was made from this passphrase at this work factor; a wrap
  // that does not fit is dropped. Waits for a derivation under way; none when none was
  // started or it failed. The next call gives none.
  std::optional<age::PassphraseWrap> take(std::string_view passphrase, int log_n);
  // How many wraps were handed out.
  int used() const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable done_;
  bool started_ = false;
  bool running_ = false;
  std::optional<age::PassphraseWrap> ready_;
  int used_ = 0;
  std::thread worker_;
};

// A copy that does not open fails as EncryptedDbUnreadable, saying why (a key that opens
// nothing in it, damage, a header asking for too much work) beside the text.
Result<Unit, DataError> decrypt(const age::Source& file, const AtRestKey& key, const age::Sink& plaintext);
// Whether the key opens the file, from the start of it that holds the header; no payload is
// decrypted. The failures are those of `decrypt`.
Result<Unit, DataError> check_key(std::span<const uint8_t> file_start, const AtRestKey& key);

}  // namespace vek::data::at_rest
