#include "data/yahoo_profile/fetch.h"

#include "data/net/url.h"
#include "data/yahoo_overview/related.h"

namespace vek::data::yahoo_profile {

namespace {
namespace profile_fetch_detail {

FetchedSectorProfile unknown_profile() {
  FetchedSectorProfile p;
  p.profile.coverage = core::Coverage::Unknown;
  return p;
}

}  // namespace profile_fetch_detail
}  // namespace

vek::Result<std::shared_ptr<YahooProfileClient>, DataError> YahooProfileClient::create(
    const net::NetEnvironment& env) {
  std::vector<std::string> endpoints = yahoo_overview::session_endpoints(env.bases);
  endpoints.push_back(env.bases.yahoo_query2 + "/v10/finance/quoteSummary");
  VEK_TRY(yahoo_overview::check_endpoints(env.allowlist, endpoints));
  VEK_TRY(std::unique_ptr<yahoo_overview::Session> session,
          yahoo_overview::open_session(env, "yahoo_profile", "yahoo profile client build failed"));
  return std::make_shared<YahooProfileClient>(std::move(session), endpoints[2]);
}

vek::Result<yahoo_overview::Attempt<FetchedSectorProfile>, DataError> fetch_profile_once(
    const YahooProfileClient& client, std::string_view symbol) {
  using Outcome = yahoo_overview::Attempt<FetchedSectorProfile>;
  if (!yahoo_overview::valid_symbol(symbol)) return Outcome(profile_fetch_detail::unknown_profile());
  VEK_TRY(std::string crumb, yahoo_overview::ensure_crumb(client.session()));
  net::Request request;
  request.url = client.quote_summary_base() + "/" + net::encode_path_segment(symbol) +
                "?modules=assetProfile,topHoldings&crumb=" + net::encode_component(crumb);
  auto answer = net::send(client.session().http(), request);
  if (!answer) {
    const bool body = answer.error().kind == net::HttpError::Kind::BodyTooLarge;
    return Err(
        DataError::other((body ? "yahoo profile body: " : "yahoo profile send: ") + answer.error().fmt()));
  }
  if (answer->status == 401 || answer->status == 403) return Outcome(yahoo_overview::Refused{});
  if (answer->status == 404) return Outcome(profile_fetch_detail::unknown_profile());
  if (answer->status < 200 || answer->status > 299) {
    return Err(DataError::other("yahoo profile http " + std::to_string(answer->status) + " for " +
                                std::string(symbol)));
  }
  if (yahoo_overview::refused_body(answer->body)) return Outcome(yahoo_overview::Refused{});
  return Outcome(parse_sector_profile(answer->body));
}

vek::Result<FetchedSectorProfile, DataError> fetch_profile(const YahooProfileClient& client,
                                                           std::string_view symbol) {
  return yahoo_overview::with_one_renewal<FetchedSectorProfile>(
      client.session(), [&] { return fetch_profile_once(client, symbol); },
      "yahoo profile auth failed twice for " + std::string(symbol));
}

}  // namespace vek::data::yahoo_profile
