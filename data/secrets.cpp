/*
 * Keeps credentials as a JSON record in an encrypted file, with a copy in memory behind a mutex.
 * Loading decrypts and parses the file; changes go through one update routine that edits a clone,
 * writes it out and only then replaces the copy in memory. The write path takes the key's mutex
 * while the record's mutex is held, so the two must not be taken the other way round. One
 * process-wide slot holds the opened store, and the reset functions at the end empty it reference
 * by reference.
 */
#include "data/secrets.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <cstdio>

#include "core/json.h"
#include "data/at_rest.h"
#include "data/private_file.h"
#include "log/log.h"

namespace vek::data {

namespace {
namespace secrets_detail {

constexpr std::string_view kLogTarget = "vek_data::secrets";
constexpr std::string_view kLegacyService = "com.vek.snaptrade";

DataError text_error(std::string text) { return DataError::other(std::move(text)); }

// Overwrites every string a parsed JSON value holds.
void wipe_json(core::json::Value& v) {
  wipe(v.text);
  for (auto& item : v.items) wipe_json(item);
  for (auto& [key, member] : v.members) {
    // Object keys need wiping too, because the "secrets" object uses the references as its keys.
    wipe(key);
    wipe_json(member);
  }
}

// Wipes the parsed tree on whichever path parse_secrets leaves, early error returns included.
struct WipedJson {
  core::json::Value value;
  ~WipedJson() { wipe_json(value); }
};

// Line and column (1-based) of the last character that is not white space: where a
// record-level error is found once the whole object has been read.
std::pair<size_t, size_t> end_position(std::string_view text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) end = text.empty() ? 0 : text.size() - 1;
  size_t line = 1, col = 0;
  for (size_t i = 0; i < text.size() && i <= end; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 0;
    } else {
      ++col;
    }
  }
  return {line, col};
}

// Only a position goes into the error. The reader's own message is dropped, so nothing it may
// quote from the decrypted text travels on. An empty message stands for a record-level error and
// yields the end of the text.
DataError parse_error(std::string_view text, std::string_view reader_message) {
  size_t line = 0, col = 0;
  const auto at = reader_message.find("line ");
  // The reader names the position of syntax errors ("… at line 3, column 7: …").
  if (at == std::string_view::npos ||
      std::sscanf(std::string(reader_message.substr(at)).c_str(), "line %zu, column %zu", &line, &col) != 2)
    std::tie(line, col) = end_position(text);
  return text_error("secrets file parse error at line " + std::to_string(line) + " column " +
                    std::to_string(col));
}

// Absent and null both become an empty optional, and any other kind that is not a string is an
// error. The bool in it carries no meaning: the caller builds the real parse error.
Result<std::optional<Secret>, bool> optional_string(const core::json::Value* v) {
  if (!v || v->is_null()) return std::optional<Secret>{};
  if (v->kind != core::json::Value::Kind::String) return Err(false);
  return std::optional<Secret>(Secret(v->text));
}

size_t escaped_bound(std::string_view s) { return s.size() * 6 + 2; }

void append_optional(std::string& out, const std::optional<Secret>& s) {
  if (s)
    core::json::append_string(out, s->view());
  else
    out += "null";
}

}  // namespace secrets_detail
}  // namespace

SecretsData SecretsData::clone() const {
  // Copied field by field, as Secret has no copy constructor. A field added to the record must be
  // added here too, or the next update would write the file without it.
  SecretsData out;
  out.version = version;
  if (snaptrade.user_id) out.snaptrade.user_id = snaptrade.user_id->clone();
  if (snaptrade.user_secret_ref) out.snaptrade.user_secret_ref = snaptrade.user_secret_ref->clone();
  for (const auto& [ref, secret] : snaptrade.secrets)
    out.snaptrade.secrets.emplace(ref.clone(), secret.clone());
  return out;
}

Secret serialize_secrets(const SecretsData& data) {
  using secrets_detail::escaped_bound;
  const auto& st = data.snaptrade;
  // Room for the worst case up front: the buffer never moves, so no copy is left behind.
  size_t bound = 128;
  if (st.user_id) bound += escaped_bound(st.user_id->view());
  if (st.user_secret_ref) bound += escaped_bound(st.user_secret_ref->view());
  for (const auto& [ref, secret] : st.secrets)
    bound += escaped_bound(ref.view()) + escaped_bound(secret.view()) + 2;
  std::string out;
  // The fixed text, two nulls and a ten-digit version come to 87 bytes, within the 128 above; each
  // map entry's extra 2 covers its colon and comma. A new field has to be counted as well, or the
  // string could reallocate and leave an unwiped copy.
  out.reserve(bound);
  out += "{\"version\":";
  out += std::to_string(data.version);
  out += ",\"snaptrade\":{\"user_id\":";
  secrets_detail::append_optional(out, st.user_id);
  out += ",\"user_secret_ref\":";
  secrets_detail::append_optional(out, st.user_secret_ref);
  out += ",\"secrets\":{";
  bool first = true;
  for (const auto& [ref, secret] : st.secrets) {
    if (!first) out += ',';
    first = false;
    core::json::append_string(out, ref.view());
    out += ':';
    core::json::append_string(out, secret.view());
  }
  out += "}}}";
  return Secret::adopt(std::move(out));
}

Result<SecretsData, DataError> parse_secrets(std::string_view text) {
  namespace json = core::json;
  using secrets_detail::parse_error;
  auto parsed = json::parse(text);
  if (!parsed) return Err(parse_error(text, parsed.error().message));
  secrets_detail::WipedJson root{std::move(parsed).value()};

  // The numbers given to required and get are positions in this list, so reordering the names
  // means changing those calls. The list for the nested object works the same way.
  static constexpr std::string_view kTop[] = {"version", "snaptrade"};
  auto top = json::Fields::bind(root.value, "SecretsData", kTop);
  if (!top) return Err(parse_error(text, ""));
  auto version = top->required(0, json::read_u32);
  if (!version) return Err(parse_error(text, ""));
  SecretsData out;
  out.version = *version;

  // The version is required but this object is not: {"version":1} parses to a record without
  // credentials.
  if (const json::Value* st = top->get(1)) {
    static constexpr std::string_view kSt[] = {"user_id", "user_secret_ref", "secrets"};
    auto fields = json::Fields::bind(*st, "SnapTradeSecrets", kSt);
    if (!fields || st->kind != json::Value::Kind::Object) return Err(parse_error(text, ""));
    auto user_id = secrets_detail::optional_string(fields->get(0));
    auto ref = secrets_detail::optional_string(fields->get(1));
    if (!user_id || !ref) return Err(parse_error(text, ""));
    out.snaptrade.user_id = std::move(*user_id);
    out.snaptrade.user_secret_ref = std::move(*ref);
    if (const json::Value* map = fields->get(2)) {
      if (map->kind != json::Value::Kind::Object) return Err(parse_error(text, ""));
      for (const auto& [key, value] : map->members) {
        if (value.kind != json::Value::Kind::String) return Err(parse_error(text, ""));
        // Should a reference occur twice among the members, the later value wins.
        out.snaptrade.secrets.insert_or_assign(Secret(key), Secret(value.text));
      }
    }
  }
  return out;
}

std::string mint_secret_ref() {
  // Sixteen random bytes become 32 hex digits, high half first: 0x3f is written as "3f".
  uint8_t bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    // The generator failed: fall back to the kernel's source.
    FILE* f = std::fopen("/dev/urandom", "rb");
    // Going on with unfilled bytes could repeat a reference, and storing under a repeated one
    // replaces the secret already there, so the process stops instead.
    if (!f || std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) std::abort();
    std::fclose(f);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

Result<std::unique_ptr<SecretsStore>, DataError> SecretsStore::load(
    std::filesystem::path path, at_rest::AtRestKey key, std::shared_ptr<keychain::KeyStore> legacy) {
  // The store keeps the resolver beyond this call, so the key gets a shared owner and each call
  // hands out a clone.
  auto shared = std::make_shared<at_rest::AtRestKey>(std::move(key));
  return load(
      std::move(path), [shared]() -> Result<at_rest::AtRestKey, DataError> { return shared->clone(); },
      std::move(legacy));
}

Result<std::unique_ptr<SecretsStore>, DataError> SecretsStore::load(
    std::filesystem::path path, at_rest::KeyResolver make_key, std::shared_ptr<keychain::KeyStore> legacy) {
  using secrets_detail::text_error;
  SecretsData data;
  std::optional<at_rest::AtRestKey> key;
  // A missing file is no error: the store starts with an empty record and no key, and the resolver
  // is first asked when something has to be written.
  if (at_rest::path_exists(path)) {
    auto bytes = private_file::read_all(path);
    if (!bytes) return Err(text_error("failed to read " + path.string() + ": " + bytes.error().message));
    if (!make_key) return Err(text_error("no key for " + path.string()));
    VEK_TRY(key, make_key());
    VEK_TRY(Secret plain,
            at_rest::decrypt({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, *key));
    auto parsed = parse_secrets(plain.view());
    // The parsed record has its own copies, so the decrypted text is wiped now, before the checks
    // that may return.
    plain.clear();
    VEK_TRY(parsed);
    // Older versions are accepted and keep their number, since cloning and serializing carry it
    // along unchanged.
    if (parsed->version > SecretsData::kVersion)
      return Err(text_error("secrets file version " + std::to_string(parsed->version) +
                            " is newer than supported " + std::to_string(SecretsData::kVersion) +
                            "; refusing to open"));
    data = std::move(parsed).value();
  }
  return std::unique_ptr<SecretsStore>(new SecretsStore(std::move(path), std::move(key), std::move(make_key),
                                                        std::move(legacy), std::move(data)));
}

// The resolver runs at most once with success; after a failure the next call asks again. The
// pointer is used after the lock is released, which works because a key that has been set is not
// replaced.
Result<const at_rest::AtRestKey*, DataError> SecretsStore::key() const {
  std::lock_guard lock(key_mu_);
  if (!key_) {
    if (!make_key_) return Err(secrets_detail::text_error("no key for " + path_.string()));
    VEK_TRY(key_, make_key_());
  }
  return &*key_;
}

bool SecretsStore::has_key() const {
  std::lock_guard lock(key_mu_);
  return key_.has_value();
}

// Returns a clone because an update may replace the whole map as soon as the lock is released.
std::optional<Secret> SecretsStore::lookup(std::string_view ref) const {
  std::lock_guard lock(mu_);
  auto it = data_.snaptrade.secrets.find(ref);
  if (it == data_.snaptrade.secrets.end()) return std::nullopt;
  return it->second.clone();
}

SecretsData SecretsStore::snapshot() const {
  std::lock_guard lock(mu_);
  return data_.clone();
}

// The mutex stays held through the file write, so concurrent changes queue up and none is lost.
// The callback runs under it as well: it must edit only the record it is given and not call a
// method that locks the store again.
Result<Unit, DataError> SecretsStore::update(const std::function<void(SecretsData&)>& change) {
  std::lock_guard lock(mu_);
  SecretsData copy = data_.clone();
  change(copy);
  // Writing comes first: if it fails, memory still matches the last record that was saved.
  if (auto p = persist(copy); !p) return p;  // the copy is wiped as it goes
  data_ = std::move(copy);
  return Unit{};
}

// The second value is the reference, not the secret; lookup turns it into the secret. With only
// one of the two set there is no result.
std::optional<std::pair<Secret, Secret>> SecretsStore::snaptrade_credentials() const {
  std::lock_guard lock(mu_);
  const SnapTradeSecrets& st = data_.snaptrade;
  if (!st.user_id || !st.user_secret_ref) return std::nullopt;
  return std::pair{st.user_id->clone(), st.user_secret_ref->clone()};
}

Result<Unit, DataError> SecretsStore::update_snaptrade() {
  // A fresh value drops the user id, the reference and the whole map of secrets in a single write.
  return update([](SecretsData& d) { d.snaptrade = SnapTradeSecrets{}; });
}

Result<Unit, DataError> SecretsStore::set_snaptrade_user(std::string_view user_id,
                                                         std::string_view user_secret_ref) {
  {
    // Saves an encryption and a file write when both values are already in place. The block ends
    // before update, which takes the same mutex.
    std::lock_guard lock(mu_);
    const SnapTradeSecrets& st = data_.snaptrade;
    if (st.user_id && st.user_secret_ref && st.user_id->view() == user_id &&
        st.user_secret_ref->view() == user_secret_ref)
      return Unit{};
  }
  return update([&](SecretsData& d) {
    d.snaptrade.user_id = Secret(user_id);
    d.snaptrade.user_secret_ref = Secret(user_secret_ref);
  });
}

Result<std::string, DataError> SecretsStore::store_snaptrade_secret(std::string_view user_id,
                                                                    const Secret& secret) {
  const std::string ref = mint_secret_ref();
  // All three values go into one write, so the file cannot name a reference whose secret was not
  // stored. A secret under an earlier reference stays until it is deleted.
  auto r = update([&](SecretsData& d) {
    d.snaptrade.user_id = Secret(user_id);
    d.snaptrade.user_secret_ref = Secret(ref);
    d.snaptrade.secrets.insert_or_assign(Secret(ref), secret.clone());
  });
  VEK_TRY(r);
  log::info(secrets_detail::kLogTarget, "stored snaptrade user secret in secrets store");
  return ref;
}

Result<Unit, DataError> SecretsStore::put_snaptrade_secret(std::string_view ref, const Secret& secret) {
  return update([&](SecretsData& d) { d.snaptrade.secrets.insert_or_assign(Secret(ref), secret.clone()); });
}

Result<Secret, DataError> SecretsStore::get_snaptrade_secret(std::string_view ref) {
  using secrets_detail::text_error;
  using Kind = keychain::KeyError::Kind;
  // The store's own record comes first; the older keychain is asked only for a reference it lacks,
  // and a hit is moved over.
  if (auto found = lookup(ref)) return std::move(*found);
  const std::string missing = "no stored snaptrade secret for ref " + std::string(ref);
  if (!legacy_) return Err(text_error(missing));
  auto item = legacy_->get(secrets_detail::kLegacyService, ref);
  if (!item) {
    const auto& e = item.error();
    if (e.kind == Kind::NoEntry) return Err(text_error(missing));
    if (e.kind == Kind::BadEntry) return Err(text_error("keyring entry creation failed: " + e.message));
    return Err(text_error("keyring load failed: " + e.message));
  }
  // Saved before it is removed: if the write fails, the keychain item is still there for another
  // try. If only the removal fails, the next call finds the secret in the store, so a warning is
  // enough.
  VEK_TRY(put_snaptrade_secret(ref, *item));
  if (auto removed = legacy_->remove(secrets_detail::kLegacyService, ref); !removed)
    log::warn(secrets_detail::kLogTarget,
              "legacy snaptrade keychain item not deleted: " + removed.error().message);
  return std::move(item).value();
}

Result<Unit, DataError> SecretsStore::delete_snaptrade_secret(std::string_view ref) {
  auto r = update([&](SecretsData& d) {
    if (auto it = d.snaptrade.secrets.find(ref); it != d.snaptrade.secrets.end())
      d.snaptrade.secrets.erase(it);
    // Deleting the active reference also signs the user off. With "a1" active, deleting "b2"
    // leaves the user id and reference alone.
    if (d.snaptrade.user_secret_ref && d.snaptrade.user_secret_ref->view() == ref) {
      d.snaptrade.user_id.reset();
      d.snaptrade.user_secret_ref.reset();
    }
  });
  if (!r) return r;
  if (legacy_) {
    auto removed = legacy_->remove(secrets_detail::kLegacyService, ref);
    // NoEntry is the normal case for a secret that never was in the keychain or has been moved out
    // of it.
    if (!removed && removed.error().kind != keychain::KeyError::Kind::NoEntry)
      log::warn(secrets_detail::kLogTarget,
                "legacy snaptrade keychain item not deleted: " + removed.error().message);
  }
  return Unit{};
}

Result<Unit, DataError> SecretsStore::persist(const SecretsData& record) const {
  // An empty record is still written when a file exists; otherwise the deleted credentials would
  // be back at the next load.
  const SnapTradeSecrets& st = record.snaptrade;
  // Nothing to seal and nothing sealed before: no file, and no key made for one.
  if (!st.user_id && !st.user_secret_ref && st.secrets.empty() && !has_key() && !at_rest::path_exists(path_))
    return Unit{};
  return write_sealed(path_, record);
}

Result<bool, DataError> SecretsStore::copy_to(const std::filesystem::path& file) const {
  // Works on a snapshot, so the store is not locked during encryption and writing. False means
  // there was nothing to copy and no file was made.
  const SecretsData record = snapshot();
  const SnapTradeSecrets& st = record.snaptrade;
  if (!st.user_id && !st.user_secret_ref && st.secrets.empty()) return false;
  VEK_TRY(write_sealed(file, record));
  return true;
}

Result<Unit, DataError> SecretsStore::write_sealed(const std::filesystem::path& file,
                                                   const SecretsData& record) const {
  using secrets_detail::text_error;
  // The key is fetched before the record is serialized, so without a key no plaintext is produced.
  VEK_TRY(const at_rest::AtRestKey* key, key());
  Secret json = serialize_secrets(record);
  auto sealed = at_rest::encrypt(json.bytes(), *key);
  json.clear();
  VEK_TRY(sealed);
  const auto folder = file.parent_path();
  if (!folder.empty() && !at_rest::path_exists(folder)) {
    if (auto made = private_file::create_dirs(folder); !made)
      return Err(text_error("create " + folder.string() + ": " + made.error().message));
  }
  auto tmp = file;
  // For process 42, "secrets.age" gives "secrets.age.tmp.42". It lies in the target's folder, so
  // the final rename stays on one file system, and the process id keeps two processes apart.
  tmp.replace_extension("age.tmp." + std::to_string(::getpid()));
  auto w = private_file::replace(file, tmp, *sealed);
  if (!w) {
    using Step = private_file::WriteError::Step;
    switch (w.error().step) {
      case Step::Create: return Err(text_error("create " + tmp.string() + ": " + w.error().message));
      case Step::Write: return Err(text_error("write " + tmp.string() + ": " + w.error().message));
      case Step::Sync: return Err(text_error("sync " + tmp.string() + ": " + w.error().message));
      case Step::Rename: return Err(text_error("rename into " + file.string() + ": " + w.error().message));
    }
  }
  return Unit{};
}

namespace secrets_store {

namespace {
namespace secrets_store_detail {
struct Slot {
  std::mutex mu;
  std::unique_ptr<SecretsStore> store;
};
// A function-local static is built on first use, under the language's own locking, so callers do
// not depend on the order of static initialization.
Slot& slot() {
  static Slot s;
  return s;
}
}  // namespace secrets_store_detail
}  // namespace

Result<Unit, DataError> open(const std::filesystem::path& path, at_rest::AtRestKey key,
                             std::shared_ptr<keychain::KeyStore> legacy) {
  auto& s = secrets_store_detail::slot();
  std::lock_guard lock(s.mu);
  // A second open succeeds but changes nothing: its path, key and keychain are ignored in favour
  // of the store already there.
  if (s.store) return Unit{};
  VEK_TRY(s.store, SecretsStore::load(path, std::move(key), std::move(legacy)));
  return Unit{};
}

Result<Unit, DataError> open(const std::filesystem::path& path, at_rest::KeyResolver make_key,
                             std::shared_ptr<keychain::KeyStore> legacy) {
  auto& s = secrets_store_detail::slot();
  std::lock_guard lock(s.mu);
  if (s.store) return Unit{};
  VEK_TRY(s.store, SecretsStore::load(path, std::move(make_key), std::move(legacy)));
  return Unit{};
}

Result<SecretsStore*, DataError> get() {
  auto& s = secrets_store_detail::slot();
  std::lock_guard lock(s.mu);
  if (!s.store) return Err(DataError::other(std::string(kNotInitialized)));
  // The pointer is used without the slot's lock. That holds because a store, once set, is neither
  // replaced nor released before the process ends.
  return s.store.get();
}

// None means either that no store is open or that the reference is unknown.
std::optional<Secret> lookup(std::string_view ref) {
  auto store = get();
  if (!store) return std::nullopt;
  return (*store)->lookup(ref);
}

}  // namespace secrets_store

namespace reset {

std::vector<std::string> SecretsClearError::lines() const {
  std::vector<std::string> out;
  out.reserve(failures.size());
  for (const Failure& f : failures) out.push_back(f.ref + ": " + f.error.fmt());
  return out;
}

Result<uint64_t, SecretsClearError> clear_snaptrade_secrets(const std::vector<std::string>& refs,
                                                            SecretsStore* store) {
  uint64_t removed = 0;
  SecretsClearError failed;
  // A failure does not stop the loop. With three references and the second failing, the other two
  // are gone, yet the result is an error listing that one and the count is not returned. A null
  // store turns each reference into a failure.
  for (const std::string& ref : refs) {
    auto r =
        store ? store->delete_snaptrade_secret(ref)
              : Result<Unit, DataError>(Err(DataError::other(std::string(secrets_store::kNotInitialized))));
    if (r)
      ++removed;
    else
      failed.failures.push_back({ref, std::move(r).error()});
  }
  // Clears what the list did not name: the user id, the active reference and leftover secrets.
  if (store)
    if (auto r = store->update_snaptrade(); !r)
      failed.failures.push_back({"clear_snaptrade", std::move(r).error()});
  if (!failed.failures.empty()) return Err(std::move(failed));
  return removed;
}

Result<uint64_t, SecretsClearError> clear_snaptrade_secrets(const std::vector<std::string>& refs) {
  auto store = secrets_store::get();
  return clear_snaptrade_secrets(refs, store ? *store : nullptr);
}

}  // namespace reset

}  // namespace vek::data
