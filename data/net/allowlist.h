#pragma once
// The fixed set of hosts the application may talk to, and the checks of a URL against it.
// The transport checks every connection, redirect hops included; the checks here let a
// client refuse an endpoint before it is ever used.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "data/error.h"

namespace vek::data::net {

// Lower-case host names without scheme, port, path or trailing dot. Membership is exact
// text equality: no wildcards, no subdomains.
struct Allowlist {
  std::vector<std::string> hosts;
  friend bool operator==(const Allowlist&, const Allowlist&) = default;
};

bool allows(const Allowlist& list, std::string_view host);

// A new list on every call: the Yahoo query hosts 1 and 2, the Yahoo cookie host, the
// brokerage API host, our web host, our release download host, the EDGAR data host.
Allowlist default_hosts();

// The lower-cased host of a URL text, or empty when it has none. A plain text split: the
// piece after the first "://" up to the next "/", after the last "@", before the first
// ":". "?" and "#" are no separators here, so a host followed directly by a query matches
// nothing; the transport reads the URL the way the connection will.
std::string host_of(std::string_view url);

// The URL when its host is listed; otherwise one warning and
// Other("host not in network allowlist: {host}").
vek::Result<std::string, DataError> check_url(const Allowlist& list, std::string_view url);

// The same check without the warning, for constructors that give their own message.
bool url_allowed(const Allowlist& list, std::string_view url);

// The warning every refusal logs once (field `host`).
void log_blocked_host(std::string_view host);

}  // namespace vek::data::net
