/*
 * Decides whether an outbound URL may be used by cutting its host out of the text and looking that
 * host up in a fixed list. The two URL checks share host_of and allows, so they cannot disagree;
 * they differ only in the logging and the error that check_url adds.
 */
#include "data/net/allowlist.h"

#include <algorithm>

#include "data/net/environment.h"
#include "log/log.h"

namespace vek::data::net {

namespace {
namespace allowlist_detail {
constexpr std::string_view kLogTarget = "vek_data::net::allowlist";

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string allowlist_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
}  // namespace allowlist_detail
}  // namespace

bool allows(const Allowlist& list, std::string_view host) {
  // The comparison is case-sensitive, so callers pass a lower-cased host. An empty host is refused
  // even if the list holds an empty entry.
  return !host.empty() && std::find(list.hosts.begin(), list.hosts.end(), host) != list.hosts.end();
}

Allowlist default_hosts() {
  return Allowlist{{
      std::string(kYahooQueryHost1),
      std::string(kYahooQueryHost2),
      std::string(kYahooCookieHost),
      std::string(kSnapTradeHost),
      std::string(kWebHost),
      std::string(kReleaseHost),
      std::string(kEdgarHost),
  }};
}

std::string host_of(std::string_view url) {
  using namespace allowlist_detail;  // NOLINT: function scope
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return {};
  std::string_view rest = url.substr(sep + 3);
  rest = rest.substr(0, rest.find("://"));
  rest = rest.substr(0, rest.find('/'));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  rest = rest.substr(0, rest.find(':'));
  return allowlist_lower(rest);
}

void log_blocked_host(std::string_view host) {
  using namespace allowlist_detail;  // NOLINT: function scope
  log::warn(kLogTarget, "outbound request blocked: host not in network allowlist",
            {{"host", std::string(host)}});
}

vek::Result<std::string, DataError> check_url(const Allowlist& list, std::string_view url) {
  std::string host = host_of(url);
  if (allows(list, host)) return std::string(url);
  log_blocked_host(host);
  return vek::Err(DataError::other("host not in network allowlist: " + host));
}

bool url_allowed(const Allowlist& list, std::string_view url) { return allows(list, host_of(url)); }

}  // namespace vek::data::net
