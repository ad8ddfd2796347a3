#pragma once
// Credentials that must survive restarts but never sit in the database in plain form:
// one small age file, `secrets.age`, holding a compact JSON record. The store is opened
// once per process with the key of the run and rewritten atomically after every change;
// a change becomes visible only once it is on disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "data/at_rest.h"
#include "data/encrypt.h"
#include "data/error.h"
#include "data/keychain.h"
#include "data/secret.h"

namespace vek::data {

struct SecretLess {
  using is_transparent = void;
  bool operator()(const Secret& a, const Secret& b) const { return a.view() < b.view(); }
  bool operator()(const Secret& a, std::string_view b) const { return a.view() < b; }
  bool operator()(std::string_view a, const Secret& b) const { return a < b.view(); }
};

struct SnapTradeSecrets {
  std::optional<Secret> user_id;
  std::optional<Secret> user_secret_ref;
  std::map<Secret, Secret, SecretLess> secrets;  // reference → user secret
};

struct SecretsData {
  static constexpr uint32_t kVersion = 1;
  uint32_t version = kVersion;
  SnapTradeSecrets snaptrade;

  SecretsData clone() const;
};

// {"version":1,"snaptrade":{"user_id":…,"user_secret_ref":…,"secrets":{…}}}
Secret serialize_secrets(const SecretsData& data);
// Any malformed text or record: "secrets file parse error at line {} column {}".
Result<SecretsData, DataError> parse_secrets(std::string_view json);

// 16 random bytes as 32 lower-case hexadecimal digits.
std::string mint_secret_ref();

class SecretsStore {
 public:
  // Reads and decrypts the file (a missing file is an empty record). `legacy` is the
  // keychain older versions kept the brokerage secret in; it may be null.
  static Result<std::unique_ptr<SecretsStore>, DataError> load(std::filesystem::path path,
                                                               at_rest::AtRestKey key,
                                                               std::shared_ptr<keychain::KeyStore> legacy);
  // The same, with the key asked for only when there is a file to read or a credential
  // to seal: a store that never holds one makes no key.
  static Result<std::unique_ptr<SecretsStore>, DataError> load(std::filesystem::path path,
                                                               at_rest::KeyResolver make_key,
                                                               std::shared_ptr<keychain::KeyStore> legacy);

  // The secret under the reference, from the store alone.
  std::optional<Secret> lookup(std::string_view ref) const;
  // Registers the user and their secret under a fresh reference; gives the reference.
  Result<std::string, DataError> store_snaptrade_secret(std::string_view user_id, const Secret& secret);
  // Moves a legacy keychain item into the store when the reference is not here yet.
  Result<Secret, DataError> get_snaptrade_secret(std::string_view ref);
  Result<Unit, DataError> put_snaptrade_secret(std::string_view ref, const Secret& secret);
  Result<Unit, DataError> delete_snaptrade_secret(std::string_view ref);
  // The brokerage user and the reference of their secret, when both are stored.
  std::optional<std::pair<Secret, Secret>> snaptrade_credentials() const;
  // Forgets the brokerage user and every brokerage secret.
  Result<Unit, DataError> update_snaptrade();
  // Writes nothing when the same pair is stored already.
  Result<Unit, DataError> set_snaptrade_user(std::string_view user_id, std::string_view user_secret_ref);
  // Any other change: applied to a copy, persisted, then swapped in.
  Result<Unit, DataError> update(const std::function<void(SecretsData&)>& change);
  // Writes the record to the file (encrypt, temporary file, flush, rename, flush folder).
  // An empty record with no file and no key yet writes nothing.
  Result<Unit, DataError> persist(const SecretsData& record) const;
  // Writes the record held now, sealed as the store's own file is, to `file` instead; false
  // when there is nothing to seal.
  Result<bool, DataError> copy_to(const std::filesystem::path& file) const;
  // Whether the store has its key (given, or made for a file or a credential).
  bool has_key() const;

  SecretsData snapshot() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  SecretsStore(std::filesystem::path path, std::optional<at_rest::AtRestKey> key,
               at_rest::KeyResolver make_key, std::shared_ptr<keychain::KeyStore> legacy, SecretsData data)
      : path_(std::move(path)),
        key_(std::move(key)),
        make_key_(std::move(make_key)),
        legacy_(std::move(legacy)),
        data_(std::move(data)) {}
  Result<const at_rest::AtRestKey*, DataError> key() const;
  Result<Unit, DataError> write_sealed(const std::filesystem::path& file, const SecretsData& record) const;

  std::filesystem::path path_;
  mutable std::mutex key_mu_;
  mutable std::optional<at_rest::AtRestKey> key_;
  at_rest::KeyResolver make_key_;
  std::shared_ptr<keychain::KeyStore> legacy_;
  mutable std::mutex mu_;
  SecretsData data_;
};

// The process-wide store.
namespace secrets_store {
inline constexpr std::string_view kNotInitialized = "secrets store not initialized";
// Loads and installs the store; once installed, later calls do nothing.
Result<Unit, DataError> open(const std::filesystem::path& path, at_rest::AtRestKey key,
                             std::shared_ptr<keychain::KeyStore> legacy);
Result<Unit, DataError> open(const std::filesystem::path& path, at_rest::KeyResolver make_key,
                             std::shared_ptr<keychain::KeyStore> legacy);
// The installed store, or "secrets store not initialized".
Result<SecretsStore*, DataError> get();
// The secret under the reference; none when the store is not open.
std::optional<Secret> lookup(std::string_view ref);
}  // namespace secrets_store

namespace reset {
// The removals that failed, in order: each reference with its error, and last the
// emptying of the brokerage part under the name "clear_snaptrade".
struct SecretsClearError {
  struct Failure {
    std::string ref;
    DataError error;
    friend bool operator==(const Failure&, const Failure&) = default;
  };
  std::vector<Failure> failures;

  // One line per failure, "{ref}: {error}".
  std::vector<std::string> lines() const;
  friend bool operator==(const SecretsClearError&, const SecretsClearError&) = default;
};

// Removes each reference's secret, then empties the store's brokerage part. A failure
// does not stop the others; the failures, or the number removed. Without a store every
// removal fails and nothing is emptied.
Result<uint64_t, SecretsClearError> clear_snaptrade_secrets(const std::vector<std::string>& refs,
                                                            SecretsStore* store);
// The same against the process-wide store.
Result<uint64_t, SecretsClearError> clear_snaptrade_secrets(const std::vector<std::string>& refs);
}  // namespace reset

}  // namespace vek::data
