/*
 * Resolves the key that files are sealed with, and seals, opens or checks age files with it. A key
 * comes from a passphrase if the source gives one, else from the keychain, and each operation then
 * branches on which kind it holds. Whole-buffer and streamed calls share the work factor and the
 * keychain lookup. Process-wide state is the captured passphrase, the pinned work factor and the
 * chosen keychain; a SealAhead adds its own worker, whose result the streamed passphrase seal may
 * take.
 */
#include "data/encrypt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "data/age/age.h"
#include "data/private_file.h"
#include "data/unique_fd.h"
#include "log/log.h"

namespace vek::data::at_rest {

namespace {
namespace encrypt_detail {

constexpr std::string_view kLogTarget = "vek_data::at_rest";
// Ten steps lower: about a tenth of a core's share against a busy thread.
constexpr int kSealAheadNice = 10;

DataError msg(std::string_view prefix, std::string_view detail) {
  return DataError::other(std::string(prefix) + std::string(detail));
}

// The prefix tells which stage failed, and the age message follows it unchanged.
DataError from_age(const age::Error& e) {
  switch (e.kind) {
    case age::Error::Kind::IdentityParse: return msg("identity parse error: ", e.message);
    case age::Error::Kind::Header: return msg("decryption init error: ", e.message);
    case age::Error::Kind::NoMatch: return msg("decryption error: ", e.message);
    case age::Error::Kind::Payload: return msg("decryption read error: ", e.message);
    case age::Error::Kind::Encrypt: return msg("encryption error: ", e.message);
  }
  return msg("encryption error: ", e.message);
}

// A copy that does not open, with why: the start names the cause and offers what opens.
DataError unopened(const age::Error& e) {
  using Why = DataError::Unopened;
  Why why = Why::Unknown;
  switch (e.kind) {
    case age::Error::Kind::IdentityParse: why = Why::KeyUnavailable; break;
    case age::Error::Kind::Header: why = Why::Unreadable; break;
    case age::Error::Kind::Payload: why = Why::Damaged; break;
    case age::Error::Kind::Encrypt: why = Why::Unknown; break;
    // That no key matched does not yet say why, so the key check decides: a refused key is a wrong
    // key, while a changed header counts as damage.
    case age::Error::Kind::NoMatch:
      switch (e.key) {
        case age::Error::KeyCheck::Refused: why = Why::WrongKey; break;
        case age::Error::KeyCheck::HeaderChanged: why = Why::Damaged; break;
        case age::Error::KeyCheck::TooMuchWork: why = Why::TooMuchWork; break;
        case age::Error::KeyCheck::Unknown: why = Why::Unreadable; break;
      }
      break;
  }
  const DataError text = from_age(e);
  return DataError::encrypted_db_unreadable(text.fmt(), why);
}

// Two facts are kept apart: captured with no value means the environment was already looked at and
// gave nothing usable, so it is not looked at again.
struct CapturedPassphrase {
  std::mutex mu;
  bool captured = false;
  std::optional<Secret> value;
};

CapturedPassphrase& captured() {
  static CapturedPassphrase c;
  return c;
}

// Holds an exclusive advisory lock on a file for its lifetime (closing releases it).
class ExclusiveFileLock {
 public:
  // Waits until any other holder releases the lock. Every failure just leaves the object without a
  // lock, so callers must ask held(). O_NOFOLLOW refuses a symbolic link as the last path
  // component, and O_CLOEXEC keeps the descriptor, and with it the lock, from programs started by
  // exec.
  explicit ExclusiveFileLock(const std::filesystem::path& path) {
    if (path.empty()) return;
    if (!private_file::create_dirs(path.parent_path())) return;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.is_open()) return;
    int rc;
    // A signal can interrupt the blocking flock; that is no refusal, so the call is repeated.
    do rc = ::flock(fd.get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    // The descriptor is kept only once locked; otherwise the local one closes it on return.
    if (rc == 0) fd_ = std::move(fd);
  }
  bool held() const { return fd_.is_open(); }

 private:
  UniqueFd fd_;
};

// Zero means nothing is pinned. It is atomic because a seal and the code that pins may run on
// different threads.
std::atomic<int>& pinned_work_factor() {
  static std::atomic<int> pinned{0};
  return pinned;
}

}  // namespace encrypt_detail
}  // namespace

// The secrets are duplicated through their own clone(), while a keychain key copies its shared
// pointer, so both copies read the same store.
AtRestKey AtRestKey::clone() const {
  if (auto* p = std::get_if<PassphraseKey>(&v)) return {PassphraseKey{p->passphrase.clone()}};
  if (auto* i = std::get_if<IdentityKey>(&v)) return {IdentityKey{i->identity.clone()}};
  return {std::get<KeychainKey>(v)};
}

void capture_passphrase_from_environment() {
  auto& c = encrypt_detail::captured();
  std::lock_guard lock(c.mu);
  if (c.captured) return;
  // Set before the variable is looked up, so that an absent variable also counts as captured and
  // later calls do nothing.
  c.captured = true;
  const std::string name(kPassphraseVar);
  if (char* value = std::getenv(name.c_str())) {
    // Comes before the copy below, so core dumps are already dealt with when the process takes its
    // own copy of the passphrase.
    keep_out_of_core_dumps();
    // Text that is not UTF-8 is not kept, yet it is still wiped and unset below; from then on the
    // passphrase reads as absent.
    if (is_valid_utf8(value)) c.value = Secret(std::string_view(value));
    // Overwrite the value where the environment keeps it, then drop the variable.
    wipe(value, std::strlen(value));
    ::unsetenv(name.c_str());
  }
}

std::optional<Secret> passphrase_from_environment(const Env& env) {
  {
    auto& c = encrypt_detail::captured();
    std::lock_guard lock(c.mu);
    // After a capture this answer is final, even when it is none: the env argument is consulted
    // only in a process that never captured. The caller gets a clone, so the held value serves
    // later calls too.
    if (c.captured) {
      if (!c.value) return std::nullopt;
      return c.value->clone();
    }
  }
  auto v = env.text(kPassphraseVar);
  if (!v) return std::nullopt;
  return Secret::adopt(std::move(*v));
}

KeySource default_key_source() {
  // The keychain is chosen once per process, so every source made here shares one store and one
  // lock path. The passphrase is not fixed here; it is asked for at each resolve.
  static const keychain::Choice choice = keychain::choose();
  return KeySource{[] { return passphrase_from_environment(); }, choice.store, choice.creation_lock};
}

Result<AtRestKey, DataError> resolve_key(const KeySource& source) {
  // From here on the process holds a key.
  keep_out_of_core_dumps();
  // An empty std::function throws when called, so a source without a passphrase function is tested
  // for first and goes straight to the keychain.
  if (source.passphrase) {
    if (auto p = source.passphrase()) return AtRestKey{PassphraseKey{std::move(*p)}};
  }
  return load_or_create_key(source);
}

Result<AtRestKey, DataError> resolve_existing_key(const KeySource& source) {
  keep_out_of_core_dumps();
  if (source.passphrase) {
    if (auto p = source.passphrase()) return AtRestKey{PassphraseKey{std::move(*p)}};
  }
  // Nothing is minted on this path. A null store or a missing item comes back as an error from
  // keychain_get.
  VEK_TRY(auto identity, keychain_get(source.store.get(), kKeyService, kKeyAccount));
  return AtRestKey{IdentityKey{std::move(identity)}};
}

Result<AtRestKey, DataError> load_or_create_key(const KeySource& source) {
  using encrypt_detail::msg;
  using Kind = keychain::KeyError::Kind;
  if (!source.store) return Err(msg("keyring error: ", "no keychain is available"));
  keychain::KeyStore& store = *source.store;

  // Only NoEntry becomes an empty result, and only an empty result leads to minting. Any other
  // failure must stay an error: if an unreadable keychain counted as empty, a new key could take
  // the place of the one existing files were sealed with.
  auto read = [&]() -> Result<std::optional<Secret>, DataError> {
    auto got = store.get(kKeyService, kKeyAccount);
    if (got) return std::optional<Secret>(std::move(got).value());
    const auto& e = got.error();
    if (e.kind == Kind::NoEntry) return std::optional<Secret>{};
    if (e.kind == Kind::BadEntry) return Err(msg("keyring error: ", e.message));
    return Err(msg("keyring get error: ", e.message));
  };

  // The usual start finds the identity here and never touches the lock file.
  VEK_TRY(auto first, read());
  if (first) return AtRestKey{IdentityKey{std::move(*first)}};

  // Two first launches must not each mint a key: mint under a lock, and look again once
  // the lock is ours.
  encrypt_detail::ExclusiveFileLock lock(source.creation_lock);
  // An empty path asked for no lock, so only a path that could not be locked is reported. Minting
  // goes on either way.
  if (!source.creation_lock.empty() && !lock.held())
    log::warn(encrypt_detail::kLogTarget, "could not lock key creation; creating the key without the lock");
  VEK_TRY(auto again, read());
  if (again) return AtRestKey{IdentityKey{std::move(*again)}};

  auto minted = age::generate_identity();
  if (!minted) return Err(msg("keyring set error: ", minted.error().message));
  // A key that could not be stored is not returned, because files sealed with it could not be
  // opened in a later run.
  if (auto stored = store.set(kKeyService, kKeyAccount, *minted); !stored)
    return Err(msg(stored.error().kind == Kind::BadEntry ? "keyring error: " : "keyring set error: ",
                   stored.error().message));
  log::info(encrypt_detail::kLogTarget, "created the database encryption key",
            {{"backend", std::string(store.backend())}});
  // What the keychain holds is the key from now on.
  VEK_TRY(auto stored, read());
  if (!stored) return Err(msg("keyring get error: ", keychain::kNoEntryMessage));
  return AtRestKey{IdentityKey{std::move(*stored)}};
}

Result<Secret, DataError> keychain_get(keychain::KeyStore* store, std::string_view service,
                                       std::string_view account) {
  using encrypt_detail::msg;
  if (!store) return Err(msg("keyring error: ", "no keychain is available"));
  auto got = store->get(service, account);
  if (got) return std::move(got).value();
  if (got.error().kind == keychain::KeyError::Kind::BadEntry)
    return Err(msg("keyring error: ", got.error().message));
  // A missing entry ends here too; unlike in load_or_create_key, it is an error and not a reason
  // to mint.
  return Err(msg("keyring get error: ", got.error().message));
}

int scrypt_work_factor() {
  if (const int pinned = encrypt_detail::pinned_work_factor().load()) return pinned;
  return kScryptWriteLogN;
}

void pin_scrypt_work_factor(int log_n) {
  // Zero and negative values are stored as 0, which scrypt_work_factor reads as unpinned. Larger
  // ones are capped at the limit that decryption passes, so a pinned seal never asks for more work
  // than this code accepts when reading.
  encrypt_detail::pinned_work_factor().store(log_n <= 0 ? 0 : std::min(log_n, age::kMaxScryptLogN));
}

Result<std::vector<uint8_t>, DataError> encrypt_with_passphrase(std::span<const uint8_t> plaintext,
                                                                std::string_view passphrase) {
  auto r = age::encrypt_with_passphrase(plaintext, passphrase, scrypt_work_factor());
  if (!r) return Err(encrypt_detail::from_age(r.error()));
  return std::move(r).value();
}

Result<std::vector<uint8_t>, DataError> encrypt_to_identity(std::span<const uint8_t> plaintext,
                                                            std::string_view identity) {
  // age seals to the public recipient, which is derived from the secret identity each time; a
  // malformed identity therefore fails here, before any encryption.
  auto recipient = age::recipient_of(identity);
  if (!recipient) return Err(encrypt_detail::from_age(recipient.error()));
  auto r = age::encrypt_to_recipient(plaintext, *recipient);
  if (!r) return Err(encrypt_detail::from_age(r.error()));
  return std::move(r).value();
}

Result<Secret, DataError> decrypt_with_passphrase(std::span<const uint8_t> file,
                                                  std::string_view passphrase) {
  // The limit is the maximum and not scrypt_work_factor(), so pinning a cheap factor for writing
  // does not stop costlier files from being read.
  auto r = age::decrypt_with_passphrase(file, passphrase, age::kMaxScryptLogN);
  if (!r) return Err(encrypt_detail::from_age(r.error()));
  return std::move(r).value();
}

Result<Secret, DataError> decrypt_with_identity(std::span<const uint8_t> file, std::string_view identity) {
  auto r = age::decrypt_with_identity(file, identity);
  if (!r) return Err(encrypt_detail::from_age(r.error()));
  return std::move(r).value();
}

Result<std::vector<uint8_t>, DataError> encrypt(std::span<const uint8_t> plaintext, const AtRestKey& key) {
  if (auto* p = std::get_if<PassphraseKey>(&key.v))
    return encrypt_with_passphrase(plaintext, p->passphrase.view());
  if (auto* i = std::get_if<IdentityKey>(&key.v)) return encrypt_to_identity(plaintext, i->identity.view());
  // The two branches above have returned, so only the keychain alternative is left for std::get.
  // The text is fetched anew on each call, so a changed item takes effect at the next one.
  const auto& k = std::get<KeychainKey>(key.v);
  VEK_TRY(const Secret text, keychain_get(k.store.get(), k.service, k.account));
  return encrypt_to_identity(plaintext, text.view());
}

Result<Secret, DataError> decrypt(std::span<const uint8_t> file, const AtRestKey& key) {
  if (auto* p = std::get_if<PassphraseKey>(&key.v))
    return decrypt_with_passphrase(file, p->passphrase.view());
  if (auto* i = std::get_if<IdentityKey>(&key.v)) return decrypt_with_identity(file, i->identity.view());
  const auto& k = std::get<KeychainKey>(key.v);
  VEK_TRY(const Secret text, keychain_get(k.store.get(), k.service, k.account));
  return decrypt_with_identity(file, text.view());
}

Result<Unit, DataError> encrypt(const age::Source& plaintext, const AtRestKey& key, const age::Sink& file,
                                SealAhead* ahead) {
  auto sealed = [](age::AgeResult<Unit> r) -> Result<Unit, DataError> {
    if (!r) return Err(encrypt_detail::from_age(r.error()));
    return Unit{};
  };
  auto to_identity = [&](std::string_view identity) -> Result<Unit, DataError> {
    auto recipient = age::recipient_of(identity);
    if (!recipient) return Err(encrypt_detail::from_age(recipient.error()));
    return sealed(age::encrypt_to_recipient(plaintext, *recipient, file));
  };
  if (auto* p = std::get_if<PassphraseKey>(&key.v)) {
    // Read once, so the prepared wrap and the fallback derivation are held to the same factor even
    // if the pin changes in between.
    const int log_n = scrypt_work_factor();
    // The wrap is moved into the seal, so it serves one file. Without a SealAhead, or when take
    // gives none, the scrypt work is done below as part of this call.
    if (auto wrap = ahead ? ahead->take(p->passphrase.view(), log_n) : std::nullopt)
      return sealed(age::encrypt_with_wrap(plaintext, std::move(*wrap), file));
    return sealed(age::encrypt_with_passphrase(plaintext, p->passphrase.view(), log_n, file));
  }
  if (auto* i = std::get_if<IdentityKey>(&key.v)) return to_identity(i->identity.view());
  const auto& k = std::get<KeychainKey>(key.v);
  VEK_TRY(const Secret text, keychain_get(k.store.get(), k.service, k.account));
  return to_identity(text.view());
}

SealAhead::~SealAhead() {
  // Destroying a joinable std::thread ends the program, and the worker uses this object's members
  // until its last step.
  if (worker_.joinable()) worker_.join();
}

// The worker gets its own clone of the passphrase, so the key may go away as soon as this returns.
// A key of another kind returns before started_ is set and does not use up the one start.
void SealAhead::start(const AtRestKey& key, std::function<void()> before) {
  const auto* p = std::get_if<PassphraseKey>(&key.v);
  if (!p) return;
  std::lock_guard lock(mu_);
  if (started_) return;
  started_ = true;
  // Set before the thread exists, so a take right after start waits for the result and does not
  // find nothing and derive a second time.
  running_ = true;
  // Read here, so the wrap is made at the work factor of the moment it was asked for.
  const int log_n = scrypt_work_factor();
  log::info(encrypt_detail::kLogTarget, "preparing the next seal's key");
  // Nothing waits for it but a quit: below the window's and the loaders' priority, it takes
  // only a core they leave idle.
  worker_ = std::thread([this, log_n, passphrase = p->passphrase.clone(), before = std::move(before)] {
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), encrypt_detail::kSealAheadNice);
    // On Linux a nice value set by thread id applies to that thread alone, so the rest of the
    // process keeps its priority.
    if (before) before();
    auto wrap = age::derive_passphrase_wrap(passphrase.view(), log_n);
    if (wrap)
      log::info(encrypt_detail::kLogTarget, "the next seal's key is ready");
    else
      log::warn(encrypt_detail::kLogTarget, "could not prepare the next seal: " + wrap.error().message);
    // The lock is taken only after the slow derivation, so used() is not held up by it. The result
    // and running_ change under the same lock, so a waiter that sees the work ended also sees the
    // wrap. running_ is cleared on failure as well, or waiters would never return.
    std::lock_guard done(mu_);
    if (wrap) ready_ = std::move(wrap).value();
    running_ = false;
    done_.notify_all();
  });
}

void SealAhead::wait() const {
  std::unique_lock lock(mu_);
  // The predicate is tested before sleeping, so this returns at once when nothing was started or
  // the work has already ended.
  done_.wait(lock, [this] { return !running_; });
}

std::optional<age::PassphraseWrap> SealAhead::take(std::string_view passphrase, int log_n) {
  std::unique_lock lock(mu_);
  done_.wait(lock, [this] { return !running_; });
  std::optional<age::PassphraseWrap> out = std::move(ready_);
  // Moving out of an optional leaves it engaged, so without the reset a later call would hand out
  // a moved-from wrap.
  ready_.reset();
  // Checked after the slot is emptied, so a misfit uses up the wrap. One prepared at 18 and asked
  // for at 10 gives none, and asking again at 18 also gives none, since start runs only once.
  if (!out || !age::wrap_fits(*out, passphrase, log_n)) return std::nullopt;
  ++used_;
  return out;
}

int SealAhead::used() const {
  std::lock_guard lock(mu_);
  return used_;
}

Result<Unit, DataError> decrypt(const age::Source& file, const AtRestKey& key, const age::Sink& plaintext) {
  // Failures of the file go through unopened, which adds the reason, where the whole-buffer
  // decrypt gives only the text. A keychain that cannot be read returns its own keyring error
  // before the file is tried.
  auto opened = [](age::AgeResult<Unit> r) -> Result<Unit, DataError> {
    if (!r) return Err(encrypt_detail::unopened(r.error()));
    return Unit{};
  };
  if (auto* p = std::get_if<PassphraseKey>(&key.v))
    return opened(age::decrypt_with_passphrase(file, p->passphrase.view(), age::kMaxScryptLogN, plaintext));
  if (auto* i = std::get_if<IdentityKey>(&key.v))
    return opened(age::decrypt_with_identity(file, i->identity.view(), plaintext));
  const auto& k = std::get<KeychainKey>(key.v);
  VEK_TRY(const Secret text, keychain_get(k.store.get(), k.service, k.account));
  return opened(age::decrypt_with_identity(file, text.view(), plaintext));
}

// Branches as the streamed decrypt does and passes the same work limit, so the two do not disagree
// about which factors are acceptable. Nothing is written, so a caller can try a key before it sets
// up an output.
Result<Unit, DataError> check_key(std::span<const uint8_t> file_start, const AtRestKey& key) {
  auto checked = [](age::AgeResult<Unit> r) -> Result<Unit, DataError> {
    if (!r) return Err(encrypt_detail::unopened(r.error()));
    return Unit{};
  };
  if (auto* p = std::get_if<PassphraseKey>(&key.v))
    return checked(age::check_passphrase(file_start, p->passphrase.view(), age::kMaxScryptLogN));
  if (auto* i = std::get_if<IdentityKey>(&key.v))
    return checked(age::check_identity(file_start, i->identity.view()));
  const auto& k = std::get<KeychainKey>(key.v);
  VEK_TRY(const Secret text, keychain_get(k.store.get(), k.service, k.account));
  return checked(age::check_identity(file_start, text.view()));
}

}  // namespace vek::data::at_rest
