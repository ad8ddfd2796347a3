#pragma once
// Where the database identity and legacy credentials are kept: a small key store with
// get, set and delete of a text under (service, account). Back ends: the desktop's
// Secret Service when a session bus answers, otherwise an owner-only key file in the
// user's data folder, and an in-memory store for tests.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "data/env.h"
#include "data/secret.h"

namespace vek::data::keychain {

// Whether a keychain failure is a refusal (the user or the system declined access, or
// the keychain is locked) rather than anything else.
bool is_access_denied(std::string_view text);

struct KeyError {
  enum class Kind {
    BadEntry,  // the service or account name cannot name an item
    NoEntry,   // no item under that service and account
    Failure,   // the store could not be read or written
  };
  Kind kind;
  std::string message;
};

// The message of a missing item.
inline constexpr std::string_view kNoEntryMessage = "no matching entry found in secure storage";

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // "secret-service", "file", "memory" or "unavailable"; logged when the store is chosen.
  virtual std::string_view backend() const = 0;
  virtual Result<Secret, KeyError> get(std::string_view service, std::string_view account) = 0;
  virtual Result<Unit, KeyError> set(std::string_view service, std::string_view account,
                                     const Secret& value) = 0;
  virtual Result<Unit, KeyError> remove(std::string_view service, std::string_view account) = 0;
};

// For tests: items in memory, with failures that can be switched on.
class MemoryKeyStore : public KeyStore {
 public:
  std::string_view backend() const override { return "memory"; }
  Result<Secret, KeyError> get(std::string_view service, std::string_view account) override;
  Result<Unit, KeyError> set(std::string_view service, std::string_view account,
                             const Secret& value) override;
  Result<Unit, KeyError> remove(std::string_view service, std::string_view account) override;

  // Each operation of that kind fails with the message while set (empty: no failure).
  void fail_get(std::string message);
  void fail_set(std::string message);
  void fail_remove(std::string message);
  // Runs before every get (tests use it to widen race windows).
  void on_get(std::function<void()> hook);
  size_t size() const;

 private:
  mutable std::mutex mu_;
  std::map<std::pair<std::string, std::string>, Secret> items_;
  std::string fail_get_, fail_set_, fail_remove_;
  std::function<void()> on_get_;
};

// Items as files <folder>/<service>/<account>: folders 0700, files 0600, written through
// a temporary file and a rename. A file not owned by the user or open to other users,
// or a folder others may write to, is refused.
class FileKeyStore : public KeyStore {
 public:
  explicit FileKeyStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::string_view backend() const override { return "file"; }
  Result<Secret, KeyError> get(std::string_view service, std::string_view account) override;
  Result<Unit, KeyError> set(std::string_view service, std::string_view account,
                             const Secret& value) override;
  Result<Unit, KeyError> remove(std::string_view service, std::string_view account) override;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Every operation fails with the reason the store cannot be used.
class UnavailableKeyStore : public KeyStore {
 public:
  explicit UnavailableKeyStore(std::string reason) : reason_(std::move(reason)) {}
  std::string_view backend() const override { return "unavailable"; }
  Result<Secret, KeyError> get(std::string_view, std::string_view) override { return Err(error()); }
  Result<Unit, KeyError> set(std::string_view, std::string_view, const Secret&) override {
    return Err(error());
  }
  Result<Unit, KeyError> remove(std::string_view, std::string_view) override { return Err(error()); }

 private:
  KeyError error() const { return {KeyError::Kind::Failure, reason_}; }
  std::string reason_;
};

// The desktop keyring over D-Bus (libsecret).
std::unique_ptr<KeyStore> make_secret_service_store();

// How the session bus of DBUS_SESSION_BUS_ADDRESS answered: no address, no bus there (the
// connection refused), no answer within the wait, the wait ended by a quit, or an answer.
enum class BusAnswer : uint8_t { NoAddress, Refused, Silent, Quit, Answered };
struct BusProbe {
  BusAnswer answer = BusAnswer::NoAddress;
  bool offers_secret_service = false;  // running or activatable
};
// What a probe waits at most: a bus that answers does so in milliseconds.
inline constexpr std::chrono::milliseconds kBusProbeWait{3000};
// Connects and asks for the Secret Service, waiting at most `wait` in all, and no longer once
// `quit_fd` (when not -1) is readable.
BusProbe probe_session_bus(std::chrono::milliseconds wait = kBusProbeWait, int quit_fd = -1);
// True when a session bus answers within kBusProbeWait and offers the Secret Service.
bool secret_service_reachable();

struct Choice {
  std::shared_ptr<KeyStore> store;
  // Lock file taken while a new key is minted; empty when there is no user data folder.
  std::filesystem::path creation_lock;
};

// Chooses the store of this user. The back end that first stored an item is recorded in
// <user data folder>/keyring/backend and kept from then on, so a session without a
// desktop never mints a second key beside the one in the desktop keyring (and the other
// way round). `reachable` probes the Secret Service (injectable for tests).
Choice choose(const Env& env = Env::process(),
              const std::function<bool()>& reachable = secret_service_reachable);

}  // namespace vek::data::keychain
