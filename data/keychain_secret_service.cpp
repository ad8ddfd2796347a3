// The desktop keyring through libsecret. Built outside the unity batches: the GLib
// headers define macros (TRUE, MIN, MAX, …) that must not reach other sources.
#include <fcntl.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <thread>

#include "data/keychain.h"

namespace vek::data::keychain {

namespace {
namespace secret_service_detail {

const SecretSchema* schema() {
  static const SecretSchema s = {"finance.vek.Password",
                                 SECRET_SCHEMA_NONE,
                                 {
                                     {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

KeyError from_gerror(GError* err) {
  KeyError e{KeyError::Kind::Failure, err && err->message ? err->message : "secret service error"};
  if (err) g_error_free(err);
  return e;
}

class SecretServiceStore : public KeyStore {
 public:
  std::string_view backend() const override { return "secret-service"; }

  Result<Secret, KeyError> get(std::string_view service, std::string_view account) override {
    if (service.empty() || account.empty())
      return Err(KeyError{KeyError::Kind::BadEntry, "empty keychain item name"});
    const std::string s(service), a(account);
    GError* err = nullptr;
    gchar* pw = secret_password_lookup_sync(schema(), nullptr, &err, "service", s.c_str(), "account",
                                            a.c_str(), nullptr);
    if (err) return Err(from_gerror(err));
    if (!pw) return Err(KeyError{KeyError::Kind::NoEntry, std::string(kNoEntryMessage)});
    Secret out{std::string_view(pw)};
    secret_password_free(pw);  // wipes the buffer
    return out;
  }

  Result<Unit, KeyError> set(std::string_view service, std::string_view account,
                             const Secret& value) override {
    if (service.empty() || account.empty())
      return Err(KeyError{KeyError::Kind::BadEntry, "empty keychain item name"});
    const std::string s(service), a(account);
    const std::string label = "Vek: " + s + " (" + a + ")";
    // The buffer of a Secret always ends in a terminator, as the call needs.
    GError* err = nullptr;
    gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.data(), nullptr,
                                   &err, "service", s.c_str(), "account", a.c_str(), nullptr);
    if (err || !ok) return Err(from_gerror(err));
    return Unit{};
  }

  Result<Unit, KeyError> remove(std::string_view service, std::string_view account) override {
    if (service.empty() || account.empty())
      return Err(KeyError{KeyError::Kind::BadEntry, "empty keychain item name"});
    const std::string s(service), a(account);
    GError* err = nullptr;
    gboolean removed = secret_password_clear_sync(schema(), nullptr, &err, "service", s.c_str(), "account",
                                                  a.c_str(), nullptr);
    if (err) return Err(from_gerror(err));
    if (!removed) return Err(KeyError{KeyError::Kind::NoEntry, std::string(kNoEntryMessage)});
    return Unit{};
  }
};

// Asks the bus daemon whether a name is owned now or can be started on demand.
bool bus_offers(GDBusConnection* bus, const char* name, GCancellable* cancel) {
  GError* err = nullptr;
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, cancel, &err);
  if (err) {
    g_error_free(err);
    return false;
  }
  gboolean has = FALSE;
  g_variant_get(owned, "(b)", &has);
  g_variant_unref(owned);
  if (has) return true;
  GVariant* names = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
      nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, cancel, &err);
  if (err) {
    g_error_free(err);
    return false;
  }
  bool found = false;
  GVariantIter* iter = nullptr;
  const gchar* n = nullptr;
  g_variant_get(names, "(as)", &iter);
  while (g_variant_iter_loop(iter, "&s", &n))
    if (g_strcmp0(n, name) == 0) found = true;
  g_variant_iter_free(iter);
  g_variant_unref(names);
  return found;
}

// Whether every address of the list (";"-separated) is a "unix:path=" socket that does not
// exist, or the list is "disabled:"; any other kind of address is left to GIO.
bool only_missing_sockets(std::string_view addresses) {
  if (addresses.starts_with("disabled:")) return true;
  bool any = false;
  while (!addresses.empty()) {
    const size_t end = addresses.find(';');
    std::string_view one = addresses.substr(0, end);
    addresses = end == std::string_view::npos ? std::string_view() : addresses.substr(end + 1);
    if (one.empty()) continue;
    constexpr std::string_view kPath = "unix:path=";
    if (!one.starts_with(kPath)) return false;
    std::string_view path = one.substr(kPath.size());
    path = path.substr(0, path.find(','));
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(std::string(path)), ec)) return false;
    any = true;
  }
  return any;
}

}  // namespace secret_service_detail
}  // namespace

std::unique_ptr<KeyStore> make_secret_service_store() {
  return std::make_unique<secret_service_detail::SecretServiceStore>();
}

BusProbe probe_session_bus(std::chrono::milliseconds wait, int quit_fd) {
  // Without an address GIO would try to start a bus of its own; no address, no desktop.
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return {};
  // A bus whose every address is a socket path that is not there refuses at once; telling it
  // here keeps GIO from starting its worker thread, which would stay for the process.
  if (secret_service_detail::only_missing_sockets(address)) return {BusAnswer::Refused, false};
  int done[2];
  if (::pipe2(done, O_CLOEXEC) != 0) return {BusAnswer::Refused, false};
  GCancellable* cancel = g_cancellable_new();
  bool connected = false;
  bool offered = false;
  // GDBus has no time-out for the connection's handshake: the wait is ours, and the
  // cancellable ends the connection attempt or the call under way.
  std::thread worker([&] {
    GError* err = nullptr;
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancel, &err)) {
      connected = true;
      offered = secret_service_detail::bus_offers(bus, "org.freedesktop.secrets", cancel);
      g_object_unref(bus);
    } else if (err) {
      g_error_free(err);
    }
    const char b = 1;
    ssize_t ignored = ::write(done[1], &b, 1);
    (void)ignored;
  });
  const auto until = std::chrono::steady_clock::now() + wait;
  BusAnswer answer = BusAnswer::Silent;
  for (;;) {
    pollfd fds[2] = {{done[0], POLLIN, 0}, {quit_fd, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const int n = ::poll(fds, quit_fd >= 0 ? 2 : 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && (fds[0].revents & POLLIN)) {
      answer = BusAnswer::Answered;
    } else if (n > 0 && quit_fd >= 0 && fds[1].revents) {
      answer = BusAnswer::Quit;
    }
    break;
  }
  if (answer != BusAnswer::Answered) g_cancellable_cancel(cancel);
  worker.join();
  g_object_unref(cancel);
  ::close(done[0]);
  ::close(done[1]);
  if (answer == BusAnswer::Answered && !connected) answer = BusAnswer::Refused;
  return {answer, answer == BusAnswer::Answered && offered};
}

bool secret_service_reachable() { return probe_session_bus().offers_secret_service; }

}  // namespace vek::data::keychain
