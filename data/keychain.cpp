/*
 * Keeps secrets under a service and account name, in memory or in private files, and decides which
 * back end to use. The choice follows a marker in the keyring folder, which a wrapper writes after
 * the first successful store, so that later runs return to the place that holds the secret. The
 * file store checks names first, then folders, then the opened file. The memory store guards its
 * items, preset failures and hook with one mutex.
 */
#include "data/keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/unicode.h"
#include "data/dirs.h"
#include "data/private_file.h"
#include "data/unique_fd.h"
#include "log/log.h"

namespace vek::data::keychain {

namespace {
namespace keychain_detail {

constexpr std::string_view kLogTarget = "vek_data::keychain";
// choose() compares the marker's text with these two names. If one changes, markers written under
// the old name no longer match and the choice rests on reachability alone.
constexpr std::string_view kSecretServiceName = "secret-service";
constexpr std::string_view kFileName = "file";

// A name of one path component that cannot climb out of the folder or hide.
bool valid_component(std::string_view s) {
  // Refusing a leading dot rules out "." and "..", and keeps accounts apart from the temporary
  // files of FileKeyStore::set, whose names start with one.
  if (s.empty() || s.size() > 200 || s[0] == '.') return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-' || c == '@';
    if (!ok) return false;
  }
  return true;
}

KeyError bad_entry(std::string_view service, std::string_view account) {
  return {KeyError::Kind::BadEntry,
          "invalid keychain item name \"" + std::string(service) + "\" / \"" + std::string(account) + "\""};
}

KeyError failure(std::string message) { return {KeyError::Kind::Failure, std::move(message)}; }

// The folder is ours and no one else may change what is in it.
std::optional<std::string> check_folder(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return std::nullopt;  // a missing folder is checked by the caller
  if (st.st_uid != ::geteuid())
    return "key folder " + dir.string() + " is not owned by the current user; refusing to use it";
  // The mask covers write permission for group and others: 0755 passes, 0775 is refused. Read
  // permission is left to the stricter test on the key file.
  if (st.st_mode & 022)
    return "key folder " + dir.string() + " can be changed by other users; refusing to use it";
  return std::nullopt;
}

// Records which back end holds the items once the first one is stored.
class RecordingStore : public KeyStore {
 public:
  RecordingStore(std::unique_ptr<KeyStore> inner, std::filesystem::path marker)
      : inner_(std::move(inner)), marker_(std::move(marker)) {}
  std::string_view backend() const override { return inner_->backend(); }
  Result<Secret, KeyError> get(std::string_view s, std::string_view a) override { return inner_->get(s, a); }
  Result<Unit, KeyError> remove(std::string_view s, std::string_view a) override {
    return inner_->remove(s, a);
  }
  Result<Unit, KeyError> set(std::string_view s, std::string_view a, const Secret& v) override {
    auto r = inner_->set(s, a, v);
    // Only a successful store writes the marker, so a back end that took no item is not recorded.
    // A marker that exists is left as it is.
    if (r.ok() && !std::filesystem::exists(marker_)) {
      const std::string name(inner_->backend());
      auto dirs = private_file::create_dirs(marker_.parent_path());
      // A default WriteError takes the place of a failed folder creation, so both failures reach
      // the one test below.
      auto w = dirs.ok() ? private_file::replace(marker_, marker_.string() + ".tmp", name + "\n")
                         : Result<Unit, private_file::WriteError>(Err(private_file::WriteError{}));
      // The item is already stored at this point, so a marker that cannot be written is only
      // logged and the caller still gets the result of the store.
      if (!w.ok())
        log::warn(kLogTarget, "could not record the keychain back end", {{"path", marker_.string()}});
    }
    return r;
  }

 private:
  std::unique_ptr<KeyStore> inner_;
  std::filesystem::path marker_;
};

}  // namespace keychain_detail
}  // namespace

bool is_access_denied(std::string_view text) {
  // The text is lowered first, so the words in the list must be lower case. They match as
  // substrings: "cancel" also finds "Cancelled".
  const std::string lower = core::unicode::ascii_lower(text);
  for (std::string_view word : {"denied", "cancel", "locked", "-25308", "errsecinteractionnotallowed"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// ---- memory ----

Result<Secret, KeyError> MemoryKeyStore::get(std::string_view service, std::string_view account) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mu_);
    // The hook is copied under the lock but runs after its release, so it may itself call this
    // store. The lock is then taken again, and the lookup sees whatever the hook changed.
    hook = on_get_;
  }
  if (hook) hook();
  std::lock_guard lock(mu_);
  // A preset failure wins over a stored item and stays in force for later calls until fail_get()
  // replaces the message; an empty message turns it off.
  if (!fail_get_.empty()) return Err(keychain_detail::failure(fail_get_));
  auto it = items_.find({std::string(service), std::string(account)});
  if (it == items_.end()) return Err(KeyError{KeyError::Kind::NoEntry, std::string(kNoEntryMessage)});
  return it->second.clone();
}

Result<Unit, KeyError> MemoryKeyStore::set(std::string_view service, std::string_view account,
                                           const Secret& value) {
  std::lock_guard lock(mu_);
  if (!fail_set_.empty()) return Err(keychain_detail::failure(fail_set_));
  // Indexing inserts a new pair or overwrites the value of an existing one, so storing twice under
  // the same names leaves size() unchanged.
  items_[{std::string(service), std::string(account)}] = value.clone();
  return Unit{};
}

Result<Unit, KeyError> MemoryKeyStore::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(mu_);
  if (!fail_remove_.empty()) return Err(keychain_detail::failure(fail_remove_));
  // Erasing nothing is reported as NoEntry, which lets the caller tell an absent item from a
  // failed removal.
  if (items_.erase({std::string(service), std::string(account)}) == 0)
    return Err(KeyError{KeyError::Kind::NoEntry, std::string(kNoEntryMessage)});
  return Unit{};
}

void MemoryKeyStore::fail_get(std::string m) {
  std::lock_guard lock(mu_);
  fail_get_ = std::move(m);
}
void MemoryKeyStore::fail_set(std::string m) {
  std::lock_guard lock(mu_);
  fail_set_ = std::move(m);
}
void MemoryKeyStore::fail_remove(std::string m) {
  std::lock_guard lock(mu_);
  fail_remove_ = std::move(m);
}
void MemoryKeyStore::on_get(std::function<void()> hook) {
  std::lock_guard lock(mu_);
  on_get_ = std::move(hook);
}
size_t MemoryKeyStore::size() const {
  std::lock_guard lock(mu_);
  return items_.size();
}

// ---- file ----

Result<Secret, KeyError> FileKeyStore::get(std::string_view service, std::string_view account) {
  using namespace keychain_detail;  // NOLINT: function scope
  // The names become path components below, so they must pass before a path is built from them.
  if (!valid_component(service) || !valid_component(account)) return Err(bad_entry(service, account));
  const auto dir = folder_ / std::string(service);
  for (const auto& d : {folder_, dir})
    if (auto refused = check_folder(d)) return Err(failure(*refused));
  const auto path = dir / std::string(account);
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and O_CLOEXEC
  // closes the descriptor in programs this process executes.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.is_open()) {
    // A missing file, a missing folder and a path component that is no folder all mean that
    // nothing was stored.
    if (errno == ENOENT || errno == ENOTDIR)
      return Err(KeyError{KeyError::Kind::NoEntry, std::string(kNoEntryMessage)});
    return Err(failure("cannot open key file " + path.string() + ": " + private_file::os_error(errno)));
  }
  struct stat st {};
  // The checks go through the descriptor rather than the path, so they describe the very file that
  // is read, even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0)
    return Err(failure("cannot read key file " + path.string() + ": " + private_file::os_error(errno)));
  if (!S_ISREG(st.st_mode)) return Err(failure("key file " + path.string() + " is not a regular file"));
  if (st.st_uid != ::geteuid())
    return Err(
        failure("key file " + path.string() + " is not owned by the current user; refusing to use it"));
  // Any permission bit for group or others is refused: 0600 and 0400 pass, 0640 does not.
  if (st.st_mode & 077)
    return Err(
        failure("key file " + path.string() + " is readable by other users; refusing to use it (chmod 600)"));
  Secret out;
  uint8_t* p = out.resize_for_write(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // One read may return less than asked: if 20 of 32 bytes arrive, the next call asks for 12 at
  // offset 20. A call interrupted by a signal is repeated.
  while (got < static_cast<size_t>(st.st_size)) {
    const ssize_t r = ::read(fd.get(), p + got, static_cast<size_t>(st.st_size) - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  out.truncate(got);
  return out;
}

Result<Unit, KeyError> FileKeyStore::set(std::string_view service, std::string_view account,
                                         const Secret& value) {
  using namespace keychain_detail;  // NOLINT: function scope
  if (!valid_component(service) || !valid_component(account)) return Err(bad_entry(service, account));
  const auto dir = folder_ / std::string(service);
  // Creation comes before the folder checks because check_folder lets a missing folder pass; this
  // way both levels exist when they are examined.
  if (auto made = private_file::create_dirs(dir); !made)
    return Err(failure("cannot create key folder " + dir.string() + ": " + made.error().message));
  for (const auto& d : {folder_, dir})
    if (auto refused = check_folder(d)) return Err(failure(*refused));
  const auto path = dir / std::string(account);
  // No account can have this name, since valid_component refuses the leading dot, and the process
  // id keeps two processes from sharing a temporary file.
  const auto tmp = dir / ("." + std::string(account) + ".tmp." + std::to_string(::getpid()));
  auto w = private_file::replace(path, tmp, value.bytes());
  if (!w) {
    std::error_code ec;
    // The error_code overload does not throw when the temporary file was never created, so the
    // write error is what the caller gets.
    std::filesystem::remove(tmp, ec);
    return Err(failure("cannot write key file " + path.string() + ": " + w.error().message));
  }
  return Unit{};
}

Result<Unit, KeyError> FileKeyStore::remove(std::string_view service, std::string_view account) {
  using namespace keychain_detail;  // NOLINT: function scope
  if (!valid_component(service) || !valid_component(account)) return Err(bad_entry(service, account));
  const auto path = folder_ / std::string(service) / std::string(account);
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return Err(KeyError{KeyError::Kind::NoEntry, std::string(kNoEntryMessage)});
    return Err(failure("cannot remove key file " + path.string() + ": " + private_file::os_error(errno)));
  }
  // Unlinking changes the folder's entries, so the folder is what gets synced.
  private_file::sync_dir(path.parent_path());
  return Unit{};
}

// ---- choice ----

Choice choose(const Env& env, const std::function<bool()>& reachable) {
  using namespace keychain_detail;  // NOLINT: function scope
  auto user_dir = paths::platform_data_dir(env);
  // With no folder there is no place for a marker or a lock, so the keyring store is returned
  // without the recording wrapper and the lock path stays empty.
  if (!user_dir) {
    if (reachable && reachable()) {
      log::info(kLogTarget, "keychain back end chosen", {{"backend", std::string(kSecretServiceName)}});
      return {std::shared_ptr<KeyStore>(make_secret_service_store()), {}};
    }
    log::warn(kLogTarget, "no keychain available: no desktop keyring and no home folder for a key file");
    return {std::make_shared<UnavailableKeyStore>(
                "no desktop keyring (Secret Service) and no home folder for a key file"),
            {}};
  }
  const auto folder = *user_dir / "keyring";
  const auto marker = folder / "backend";
  const auto lock = folder / "create.lock";

  std::string recorded;
  // A marker that cannot be read leaves the record empty, and the choice then falls to
  // reachability as on a first run. Trimming removes the line feed that RecordingStore writes.
  if (auto text = private_file::read_all(marker)) {
    recorded = std::string(core::unicode::trim(*text));
  }
  std::unique_ptr<KeyStore> store;
  std::string why;
  // The record outranks a keyring that has since become reachable; switching to it would leave the
  // items in the files behind.
  if (recorded == kFileName) {
    store = std::make_unique<FileKeyStore>(folder);
    why = "recorded";
  } else if (recorded == kSecretServiceName) {
    if (reachable && reachable()) {
      store = make_secret_service_store();
      why = "recorded";
    } else {
      // There is no fall back to files here: an empty file store would report NoEntry for a key
      // that does exist in the keyring.
      log::warn(kLogTarget, "the database key is in the desktop keyring, which this session cannot reach");
      return {std::make_shared<UnavailableKeyStore>(
                  "the key is kept in the desktop keyring (Secret Service), which this session cannot reach"),
              lock};
    }
  } else if (reachable && reachable()) {
    store = make_secret_service_store();
    why = "session bus answers";
  } else {
    store = std::make_unique<FileKeyStore>(folder);
    why = "no session bus with a Secret Service";
  }
  // The name is read from the store before the return below moves it into the wrapper.
  log::info(kLogTarget, "keychain back end chosen",
            {{"backend", std::string(store->backend())}, {"reason", why}});
  return {std::make_shared<RecordingStore>(std::move(store), marker), lock};
}

}  // namespace vek::data::keychain
