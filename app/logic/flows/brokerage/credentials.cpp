/*
 * Keeps one pair of secrets for the whole process behind a single mutex. hold_credentials replaces
 * both under the lock and the readers hand out clones, so a caller's copy outlives a later
 * replacement. credentials_held looks at both under one lock and so can't see half of a
 * replacement.
 */
#include "app/logic/flows/brokerage/credentials.h"

#include <mutex>

#include "data/env.h"

namespace vek::app::snaptrade_flow {
namespace {
struct Holder {
  std::mutex mu;
  std::optional<data::Secret> client_id;
  std::optional<data::Secret> consumer_key;
};

Holder& holder() {
  static Holder h;  // destroyed at exit, which wipes both
  return h;
}

// Called with the holder's mutex held, since it reads the stored value in place.
std::optional<data::Secret> copy_of(const std::optional<data::Secret>& s) {
  if (!s) return std::nullopt;
  return s->clone();
}
}  // namespace

void hold_credentials(std::optional<std::string_view> client_id,
                      std::optional<std::string_view> consumer_key) {
  Holder& h = holder();
  std::lock_guard lock(h.mu);
  h.client_id = client_id ? std::optional<data::Secret>(data::Secret(*client_id)) : std::nullopt;
  h.consumer_key = consumer_key ? std::optional<data::Secret>(data::Secret(*consumer_key)) : std::nullopt;
}

std::optional<data::Secret> held_client_id() {
  std::lock_guard lock(holder().mu);
  return copy_of(holder().client_id);
}

std::optional<data::Secret> held_consumer_key() {
  std::lock_guard lock(holder().mu);
  return copy_of(holder().consumer_key);
}

bool credentials_held() {
  std::lock_guard lock(holder().mu);
  const Holder& h = holder();
  // Text validity is checked here, not on storing, so a getter can return a value while this is
  // false.
  return h.client_id && h.consumer_key && data::is_valid_utf8(h.client_id->view()) &&
         data::is_valid_utf8(h.consumer_key->view());
}

}  // namespace vek::app::snaptrade_flow
