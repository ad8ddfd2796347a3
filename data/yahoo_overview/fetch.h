#pragma once
// The company overview of one symbol from Yahoo: the quote-summary answer of the overview
// modules (renewing a refused session once), the record built from it, then the related
// securities from the recommendations and quote answers. Calls block the calling worker
// thread; every request is bounded by the client's request time-out.

#include <memory>
#include <string>
#include <string_view>

#include "core/overview.h"
#include "core/result.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/yahoo_overview/session.h"

namespace vek::data::yahoo_overview {

class YahooOverviewClient {
 public:
  // Checks the cookie seed, crumb, quote-summary, recommendations and quote endpoints
  // against the environment's allowlist, in that order, then builds the session's client.
  static vek::Result<std::shared_ptr<YahooOverviewClient>, DataError> create(const net::NetEnvironment& env);

  const Session& session() const { return *session_; }
  const std::string& quote_summary_base() const { return quote_summary_base_; }
  const std::string& recommendations_base() const { return recommendations_base_; }
  const std::string& quote_url() const { return quote_url_; }

  YahooOverviewClient(std::unique_ptr<Session> session, std::string quote_summary_base,
                      std::string recommendations_base, std::string quote_url)
      : session_(std::move(session)),
        quote_summary_base_(std::move(quote_summary_base)),
        recommendations_base_(std::move(recommendations_base)),
        quote_url_(std::move(quote_url)) {}

 private:
  std::unique_ptr<Session> session_;
  std::string quote_summary_base_;
  std::string recommendations_base_;
  std::string quote_url_;
};

// One attempt with the session's crumb: the body, or Refused on 401, 403 or a refusal in
// the body. The symbol goes into the URL percent-encoded. Errors: "yahoo overview send: {}",
// "yahoo overview http {status} for {symbol}", "yahoo overview body: {}" and the crumb's.
vek::Result<Attempt<std::string>, DataError> fetch_quote_summary(const YahooOverviewClient& client,
                                                                 std::string_view symbol);

// The overview of a symbol ("invalid ticker: {}" for one outside A-Z a-z 0-9 - . = ^, with
// nothing sent), "yahoo overview auth failed twice for {}" after two refusals, "yahoo
// overview empty for {}" when the answer builds no record. A failure of the related
// requests only leaves `related` empty.
vek::Result<core::CompanyOverview, DataError> fetch_overview(const YahooOverviewClient& client,
                                                             std::string_view symbol);

// The debug record of a related-securities request that failed.
void log_related_fetch_failed(const DataError& error, std::string_view ticker);

}  // namespace vek::data::yahoo_overview
