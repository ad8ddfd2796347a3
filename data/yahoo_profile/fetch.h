#pragma once
// The sector look-through of one symbol from Yahoo: the quote-summary answer of the modules
// "assetProfile" and "topHoldings" over a cookie-and-crumb session of this client's own.
// A symbol Yahoo does not know gives the empty Unknown profile, which callers store like
// any other. Calls block the calling worker thread, each request bounded by the client's
// request time-out.

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/yahoo_overview/session.h"
#include "data/yahoo_profile/sector_builder.h"

namespace vek::data::yahoo_profile {

class YahooProfileClient {
 public:
  // Checks the cookie seed, crumb and quote-summary endpoints against the environment's
  // allowlist, in that order, then builds the session's client.
  static vek::Result<std::shared_ptr<YahooProfileClient>, DataError> create(const net::NetEnvironment& env);

  const yahoo_overview::Session& session() const { return *session_; }
  const std::string& quote_summary_base() const { return quote_summary_base_; }

  YahooProfileClient(std::unique_ptr<yahoo_overview::Session> session, std::string quote_summary_base)
      : session_(std::move(session)), quote_summary_base_(std::move(quote_summary_base)) {}

 private:
  std::unique_ptr<yahoo_overview::Session> session_;
  std::string quote_summary_base_;
};

// One attempt, for callers that renew the session themselves (the background refresh): the
// profile, or Refused on 401, 403 or a refusal in the body. A symbol outside A-Z a-z 0-9
// - . = ^ and a 404 give the empty Unknown profile (nothing is sent for the symbol). Errors:
// "yahoo profile send: {}", "yahoo profile http {status} for {symbol}", "yahoo profile
// body: {}" and the crumb's.
vek::Result<yahoo_overview::Attempt<FetchedSectorProfile>, DataError> fetch_profile_once(
    const YahooProfileClient& client, std::string_view symbol);

// fetch_profile_once, renewing a refused session once; two refusals fail with "yahoo
// profile auth failed twice for {symbol}".
vek::Result<FetchedSectorProfile, DataError> fetch_profile(const YahooProfileClient& client,
                                                           std::string_view symbol);

}  // namespace vek::data::yahoo_profile
