#include "data/yahoo_overview/session.h"

#include <mutex>

#include "core/unicode.h"
#include "data/net/allowlist.h"
#include "data/runtime.h"

namespace vek::data::yahoo_overview {

namespace {
namespace session_detail {

DataError failure(std::string_view what, const net::HttpError& e) {
  return DataError::other(std::string(what) + e.fmt());
}

// The transport reads the body with the answer; a body past the cap is the one body error.
bool body_error(const net::HttpError& e) { return e.kind == net::HttpError::Kind::BodyTooLarge; }

vek::Result<std::string, DataError> fetch_crumb(const net::HttpClient& http, const std::string& cookie_url,
                                                const std::string& crumb_url) {
  net::Request seed;
  seed.url = cookie_url;
  // Only the cookies matter: any status, and a redirect off the allowlist still counts.
  seed.keep_refused_redirect = true;
  if (auto seeded = net::send(http, seed); !seeded && !body_error(seeded.error()))
    return Err(failure("yahoo cookie seed: ", seeded.error()));

  net::Request request;
  request.url = crumb_url;
  auto answer = net::send(http, request);
  if (!answer) {
    return Err(
        failure(body_error(answer.error()) ? "yahoo crumb body: " : "yahoo crumb send: ", answer.error()));
  }
  if (answer->status < 200 || answer->status > 299)
    return Err(DataError::other("yahoo crumb http " + std::to_string(answer->status)));
  const std::string_view crumb = core::unicode::trim(answer->body);
  if (crumb.empty()) return Err(DataError::other("yahoo crumb empty"));
  return std::string(crumb);
}

}  // namespace session_detail
}  // namespace

vek::Result<std::string, DataError> ensure_crumb(const Session& session) {
  std::unique_lock lock(session.mu_);
  while (true) {
    if (session.crumb_) return *session.crumb_;
    if (!session.fetching_) break;
    // Another caller's fetch is on the network: wait for its end as for the network itself,
    // and take its failure too. Offline, each waiter sending in turn held a worker for every
    // attempt and the reads a person waited for queued behind them.
    const uint64_t awaited = session.fetches_;
    {
      const OutsideWait waiting;
      session.fetched_.wait(lock, [&] { return !session.fetching_ || session.fetches_ != awaited; });
    }
    if (session.crumb_) return *session.crumb_;
    if (session.last_failure_) return Err(*session.last_failure_);
    // Dropped by a refusal meanwhile: this caller fetches a new one.
  }
  session.fetching_ = true;
  ++session.fetches_;
  lock.unlock();
  auto crumb = session_detail::fetch_crumb(session.http_, session.cookie_url_, session.crumb_url_);
  lock.lock();
  session.fetching_ = false;
  if (crumb) {
    session.crumb_ = *crumb;
    session.last_failure_.reset();
  } else {
    session.last_failure_ = crumb.error();
  }
  session.fetched_.notify_all();
  return crumb;
}

void invalidate_crumb(const Session& session) {
  std::lock_guard lock(session.mu_);
  session.crumb_.reset();
  session.last_failure_.reset();
}

bool refused_body(std::string_view body) {
  return body.find("Invalid Crumb") != std::string_view::npos ||
         body.find("\"Unauthorized\"") != std::string_view::npos ||
         body.find("Invalid Cookie") != std::string_view::npos;
}

std::vector<std::string> session_endpoints(const net::ServiceBases& bases) {
  return {bases.yahoo_cookie + "/", bases.yahoo_query1 + "/v1/test/getcrumb"};
}

vek::Result<Unit, DataError> check_endpoints(const net::Allowlist& allowlist,
                                             const std::vector<std::string>& urls) {
  for (const std::string& url : urls) {
    if (!net::url_allowed(allowlist, url))
      return Err(DataError::other("host not in network allowlist: " + url));
  }
  return Unit{};
}

vek::Result<std::unique_ptr<Session>, DataError> open_session(const net::NetEnvironment& env,
                                                              std::string name,
                                                              std::string_view build_label) {
  net::ClientSettings settings;
  settings.name = std::move(name);
  settings.user_agent = std::string(net::kBrowserUserAgent);
  settings.request_timeout = env.timeouts.yahoo_request;
  settings.cookie_jar = true;
  settings.body_cap = net::kYahooBodyCap;
  auto http = net::build_client(env, std::move(settings));
  if (!http) return Err(DataError::other(std::string(build_label) + ": " + http.error().fmt()));
  const std::vector<std::string> endpoints = session_endpoints(env.bases);
  return std::make_unique<Session>(std::move(*http), endpoints[0], endpoints[1]);
}

}  // namespace vek::data::yahoo_overview
