/*
 * Sends the requests behind a company overview and hands each body to a parser. fetch_overview
 * checks the symbol, gets the quote summary with one session renewal, builds the record, and only
 * then asks for the related securities, whose failure is logged and dropped. The requests share
 * the client's session, which holds the HTTP client and the crumb, and ensure_crumb has to succeed
 * before a URL carrying the crumb can be built.
 */
#include "data/yahoo_overview/fetch.h"

#include "data/net/url.h"
#include "data/yahoo_overview/builder.h"
#include "data/yahoo_overview/related.h"
#include "log/log.h"

namespace vek::data::yahoo_overview {

namespace {
namespace overview_fetch_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo_overview";

bool body_error(const net::HttpError& e) { return e.kind == net::HttpError::Kind::BodyTooLarge; }

// The body of any answer; `name` labels the request in the error texts.
vek::Result<std::string, DataError> get_body(const net::HttpClient& http, std::string url,
                                             std::string_view name) {
  net::Request request;
  request.url = std::move(url);
  auto answer = net::send(http, request);
  // The failure text tells an answer cut off by the size cap from one that never arrived, as in
  // "yahoo quote body: " against "yahoo quote send: ".
  if (!answer) {
    const char* step = body_error(answer.error()) ? " body: " : " send: ";
    return Err(DataError::other("yahoo " + std::string(name) + step + answer.error().fmt()));
  }
  // An error page is returned like any other body; the parsers give an empty list for text that is
  // not the JSON they expect.
  return std::move(answer->body);
}

// The related securities; the status of either answer is not examined.
vek::Result<std::vector<core::RelatedSecurity>, DataError> fetch_related(const YahooOverviewClient& client,
                                                                         std::string_view symbol) {
  VEK_TRY(std::string crumb, ensure_crumb(client.session()));
  // Encoded once for both URLs, since a crumb may hold characters that have a meaning of their own
  // in a query string.
  const std::string encoded_crumb = net::encode_component(crumb);
  VEK_TRY(std::string recommendations,
          get_body(client.session().http(),
                   client.recommendations_base() + "/" + net::encode_path_segment(symbol) +
                       "?crumb=" + encoded_crumb,
                   "recommend"));
  std::vector<std::string> symbols = parse_recommended_symbols(recommendations);
  // With nothing recommended there is nothing to quote, so the second request is skipped; the
  // empty list counts as success and is not logged.
  if (symbols.empty()) return std::vector<core::RelatedSecurity>{};
  std::string joined;
  for (const std::string& s : symbols) {
    // Each symbol is encoded on its own and the comma between them stays bare, so "AAPL" and
    // "BRK-B" join as "AAPL,BRK-B".
    if (!joined.empty()) joined += ",";
    joined += net::encode_component(s);
  }
  VEK_TRY(std::string quotes,
          get_body(client.session().http(),
                   client.quote_url() + "?symbols=" + joined + "&crumb=" + encoded_crumb, "quote"));
  // The symbols go along because the quotes are matched to them and put in their order.
  return parse_related_quotes(quotes, symbols);
}

}  // namespace overview_fetch_detail
}  // namespace

vek::Result<std::shared_ptr<YahooOverviewClient>, DataError> YahooOverviewClient::create(
    const net::NetEnvironment& env) {
  // session_endpoints gives two URLs, at 0 and 1, so the three added below sit at 2, 3 and 4. The
  // constructor call at the end relies on these positions: a change in either list has to be
  // matched there.
  std::vector<std::string> endpoints = session_endpoints(env.bases);
  endpoints.push_back(env.bases.yahoo_query2 + "/v10/finance/quoteSummary");
  endpoints.push_back(env.bases.yahoo_query2 + "/v6/finance/recommendationsbysymbol");
  endpoints.push_back(env.bases.yahoo_query1 + "/v7/finance/quote");
  // Checked before the session is opened, so a host outside the allowlist ends here with no client
  // built.
  VEK_TRY(check_endpoints(env.allowlist, endpoints));
  VEK_TRY(std::unique_ptr<Session> session,
          open_session(env, "yahoo_overview", "yahoo overview client build failed"));
  return std::make_shared<YahooOverviewClient>(std::move(session), endpoints[2], endpoints[3], endpoints[4]);
}

vek::Result<Attempt<std::string>, DataError> fetch_quote_summary(const YahooOverviewClient& client,
                                                                 std::string_view symbol) {
  VEK_TRY(std::string crumb, ensure_crumb(client.session()));
  net::Request request;
  request.url = client.quote_summary_base() + "/" + net::encode_path_segment(symbol) +
                "?modules=" + std::string(kOverviewModules) + "&crumb=" + net::encode_component(crumb);
  auto answer = net::send(client.session().http(), request);
  if (!answer) {
    const char* step =
        overview_fetch_detail::body_error(answer.error()) ? "yahoo overview body: " : "yahoo overview send: ";
    return Err(DataError::other(step + answer.error().fmt()));
  }
  // A refusal is returned as a value and not as an error, which lets the caller tell a session to
  // renew from a request that failed.
  if (answer->status == 401 || answer->status == 403) return Attempt<std::string>(Refused{});
  if (answer->status < 200 || answer->status > 299) {
    return Err(DataError::other("yahoo overview http " + std::to_string(answer->status) + " for " +
                                std::string(symbol)));
  }
  // A refusal can also arrive under a 2xx status, so the text is searched too. This comes after
  // the status check: a 500 page is reported as an HTTP error whatever it says.
  if (refused_body(answer->body)) return Attempt<std::string>(Refused{});
  return Attempt<std::string>(std::move(answer->body));
}

vek::Result<core::CompanyOverview, DataError> fetch_overview(const YahooOverviewClient& client,
                                                             std::string_view symbol) {
  // Tested before the crumb is asked for, so a bad symbol costs no network traffic.
  if (!valid_symbol(symbol)) return Err(DataError::other("invalid ticker: " + std::string(symbol)));
  // The lambda runs the whole attempt again, ensure_crumb included, so a second attempt builds its
  // URL from the crumb the session holds by then.
  VEK_TRY(std::string body, with_one_renewal<std::string>(
                                client.session(), [&] { return fetch_quote_summary(client, symbol); },
                                "yahoo overview auth failed twice for " + std::string(symbol)));
  auto overview = parse_overview(body, symbol, core::now_utc());
  if (!overview) return Err(DataError::other("yahoo overview empty for " + std::string(symbol)));
  // From here on the overview is complete and no failure can lose it. A refused crumb is not
  // noticed in this step, as get_body ignores the status; it just yields no related securities.
  auto related = overview_fetch_detail::fetch_related(client, symbol);
  if (related)
    overview->related = std::move(*related);
  else
    log_related_fetch_failed(related.error(), symbol);
  return std::move(*overview);
}

void log_related_fetch_failed(const DataError& error, std::string_view ticker) {
  log::debug(overview_fetch_detail::kLogTarget, "related fetch failed: " + error.fmt(),
             {{"ticker", std::string(ticker)}});
}

}  // namespace vek::data::yahoo_overview
